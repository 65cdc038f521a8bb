#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFile;

namespace platform {

// Opens `path` for reading only when it is, or a symbolic link leads to, a
// regular file. FIFOs, devices, sockets and folders are refused without
// waiting: opening a FIFO would block until a writer comes, and a device
// would be read without end. Returns nullptr and sets `reason` (a text for
// the user) when the file cannot be opened or is not a regular file.
std::unique_ptr<QFile> openRegularFile(const QString& path, QString* reason = nullptr);

// The whole content of a regular file of at most `maxSize` bytes.
struct FileContent
{
    enum class Status
    {
        Read,       // `bytes` holds the file
        Missing,    // nothing at the path
        Unreadable, // something is there but cannot be read: see `reason`
    };
    Status status = Status::Missing;
    QByteArray bytes;
    QString reason;
};
FileContent readRegularFile(const QString& path, qint64 maxSize);

// The system's text for an errno value ("No space left on device").
QString systemErrorText(int error);

} // namespace platform
