/*
 * Wraps statx() and localtime_r() for file listings: fileStatus() turns one statx() result into
 * millisecond times, and localTimeOf() splits an instant into a local date and a time of day.
 */
#include "FileStatus.h"

#include <QFile>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace platform {

namespace {

qint64 msecs(const statx_timestamp& t)
{
    // Nanoseconds are truncated: 5 s and 999999999 ns give 5999.
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

std::optional<FileStatus> fileStatus(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // An empty name cannot be passed as a C string, and neither can one with an embedded NUL.
    if (name.isEmpty() || name.contains('\0'))
        return std::nullopt;
    struct statx st = {};
    if (statx(AT_FDCWD, name.constData(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
              &st) != 0)
        return std::nullopt;
    FileStatus status;
    status.regularFile = S_ISREG(st.stx_mode);
    status.size = qint64(st.stx_size);
    // The birth time is filled in only when the file system reported it in stx_mask.
    if (st.stx_mask & STATX_BTIME)
        status.birthTime = msecs(st.stx_btime);
    status.changeTime = msecs(st.stx_ctime);
    status.modificationTime = msecs(st.stx_mtime);
    return status;
}

std::optional<LocalTime> localTimeOf(qint64 msecsSinceEpoch)
{
    // localtime_r() reads the zone only once tzset() has run.
    static std::once_flag zoneRead;
    std::call_once(zoneRead, [] { tzset(); });
    qint64 seconds = msecsSinceEpoch / 1000;
    qint64 rest = msecsSinceEpoch % 1000;
    // Division truncates toward zero, so negative instants are floored here: -1500 ms gives
    // seconds -1 and rest -500, corrected to -2 and 500.
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    const time_t t = time_t(seconds);
    tm local = {};
    if (!localtime_r(&t, &local))
        return std::nullopt;
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     int((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 + rest)};
}

} // namespace platform
