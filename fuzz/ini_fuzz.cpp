// libFuzzer target for the INI reader.
//
// Each input is read as a configuration file; every key the program uses is
// read in every type, two values are written (one into a section that may
// exist, one into a new one), the file is saved and read again, and both
// written values must read back as written.

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

const char* const kKeys[][2] = {
    {"Display", "Scaling"},
    {"Settings", "ListerViewModeThumbs"},
    {"Settings", "Thumbnails width"},
    {"Settings", "WatermarkFontName"},
    {"Settings", "WatermarkFontColor"},
    {"Window", "EXIF details visible"},
};

const QString& folder()
{
    // In memory when the system offers it: every run saves with fsync.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/ini-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/ini-fuzz-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    static const QString path = dir.path();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = folder() + QStringLiteral("/fuzz.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    platform::IniFile ini(path);
    size_t sink = 0;
    for (const auto& k : kKeys) {
        const QString section = QString::fromLatin1(k[0]);
        const QString key = QString::fromLatin1(k[1]);
        sink += size_t(ini.readInteger(section, key, 7));
        sink += ini.readBool(section, key, true);
        sink += size_t(ini.readString(section, key, QStringLiteral("d")).size());
    }
    if (sink == 0xFFFFFFFFFFFFull)
        std::abort();

    const QString s1 = QStringLiteral("Settings"), k1 = QStringLiteral("SlideshowInterval");
    const QString s2 = QStringLiteral("Fuzz Section"), k2 = QStringLiteral("Fuzz Key");
    ini.writeInteger(s1, k1, 12345);
    ini.writeString(s2, k2, QStringLiteral("fuzz value"));
    if (ini.readInteger(s1, k1, 0) != 12345)
        std::abort();
    ini.save();
    const platform::IniFile again(path);
    if (again.readInteger(s1, k1, 0) != 12345 ||
        again.readString(s2, k2, QString()) != QStringLiteral("fuzz value"))
        std::abort();
    return 0;
}
