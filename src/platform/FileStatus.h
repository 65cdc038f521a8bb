#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

// What one look at a path tells (symbolic links followed), with the times as
// milliseconds since 1970-01-01 UTC.
struct FileStatus
{
    bool regularFile = false;
    qint64 size = 0;
    std::optional<qint64> birthTime; // when the file system keeps it
    qint64 changeTime = 0;           // of the metadata
    qint64 modificationTime = 0;
};

// One statx() call; nothing when nothing is at the path or it cannot be
// looked at.
std::optional<FileStatus> fileStatus(const QString& path);

// The local calendar time of an instant as the C library gives it (the
// time zone read once, not looked up again for every call as QDateTime's
// conversions do): a list of 100,000 files converts hundreds of thousands
// of times. Nothing when the instant is out of the C library's range.
struct LocalTime
{
    int year = 0, month = 0, day = 0;
    int msecsSinceStartOfDay = 0;
};
std::optional<LocalTime> localTimeOf(qint64 msecsSinceEpoch);

} // namespace platform
