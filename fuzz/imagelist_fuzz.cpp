// libFuzzer target for the image list file reader.
//
// The first input byte picks the size of the chunks the file is read in, so
// that line breaks, CR LF pairs and UTF-16 units fall on chunk boundaries;
// the rest is the file. Counting must agree with reading, no line may hold a
// line break, and where the whole text decodes one way (a UTF-16 mark, or
// valid UTF-8) the lines must be those of the whole text split at once.

#include "imagelist/ImageListFileReader.h"
#include "platform/text/TextDecoding.h"

#include <QStringDecoder>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int fileOf(const uint8_t* data, size_t size)
{
    const int fd = memfd_create("imagelist-fuzz", 0);
    if (fd < 0)
        std::abort();
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            std::abort();
        written += size_t(n);
    }
    return fd;
}

bool decodesWhole(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 chunk = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int fd = fileOf(data + 1, size - 1);
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);

    imagelist::ImageListFileReader reader(path, chunk);
    const qint64 counted = reader.countLines();
    QStringList lines;
    while (const std::optional<QString> line = reader.next()) {
        if (line->contains(u'\r') || line->contains(u'\n'))
            std::abort();
        lines << *line;
    }
    close(fd);
    if (counted != lines.size())
        std::abort();

    if (decodesWhole(bytes)) {
        // After a UTF-8 mark, a second U+FEFF is text; decodeText would drop it.
        QString text = platform::decodeText(bytes);
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                          QStringDecoder::Flag::ConvertInitialBom);
            text = utf8.decode(bytes.mid(3));
        }
        QStringList expected = platform::splitLines(text);
        for (QString& line : expected)
            if (line.size() > imagelist::ImageListFileReader::kMaxLineLength)
                line.clear();
        if (expected != lines)
            std::abort();
    }
    return 0;
}
