#include "FileWriting.h"

#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace platform {

namespace {

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    const QString shown = path.isEmpty() ? QStringLiteral("(no file name)") : path;
    throw std::runtime_error(
        QStringLiteral("Cannot create file \"%1\". %2").arg(shown, reason).toStdString());
}

} // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        fail(path, QStringLiteral("The path is empty."));
    QSaveFile file(path);
    // Never fall back to writing in place: a failed write must not truncate
    // the old file.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a write that fails (a full disk, a size limit) is
    // seen here: a failure only found when the buffer is flushed at commit()
    // would still put a truncated file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(path, file.errorString());
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError)
        fail(path, file.errorString());
    if (!file.commit())
        fail(path, file.errorString());
}

bool CreateEmptyUnicodeFile(const QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        return false;
    writeFileAtomically(path, QByteArray("\xFF\xFE", 2));
    return true;
}

} // namespace platform
