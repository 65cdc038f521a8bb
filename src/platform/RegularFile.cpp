#include "RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::unique_ptr<QFile> openRegularFile(const QString& path, QString* reason)
{
    const auto fail = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return nullptr;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("The path is empty."));
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it is
    // refused just below. O_NOCTTY: a terminal never becomes ours.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(systemErrorText(errno));
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        return fail(S_ISREG(st.st_mode) ? systemErrorText(error)
                                        : QStringLiteral("It is not a regular file."));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file->errorString());
    }
    return file;
}

FileContent readRegularFile(const QString& path, qint64 maxSize)
{
    FileContent content;
    struct stat st = {};
    // A dangling symbolic link counts as something that is there.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return content;
    content.status = FileContent::Status::Unreadable;
    const std::unique_ptr<QFile> file = openRegularFile(path, &content.reason);
    if (!file)
        return content;
    if (file->size() > maxSize) {
        content.reason = QStringLiteral("It is larger than %1 MiB.").arg(maxSize / (1024 * 1024));
        return content;
    }
    // One byte more than the size found: a file that grew past the limit
    // since is still caught, and no buffer of the limit's size is made.
    content.bytes = file->read(std::min(file->size(), maxSize) + 1);
    if (file->error() != QFileDevice::NoError) {
        content.reason = file->errorString();
        content.bytes.clear();
        return content;
    }
    if (content.bytes.size() > maxSize) {
        content.reason = QStringLiteral("It is larger than %1 MiB.").arg(maxSize / (1024 * 1024));
        content.bytes.clear();
        return content;
    }
    content.status = FileContent::Status::Read;
    return content;
}

} // namespace platform
