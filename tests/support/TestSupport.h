#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

class QWidget;

namespace testsupport {

// The per-test-run data home: XDG_DATA_HOME points here for the whole test
// executable, so tests never touch the real user's files.
QString dataHome();

// A fresh temporary folder that is removed with the object.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    // Path of `name` inside the folder.
    QString file(const QString& name) const;
    // Writes `bytes` to `name` inside the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    // Creates `name` with `size` bytes (sparse, so sizes of gigabytes are cheap).
    QString writeSized(const QString& name, std::int64_t size) const;

private:
    QTemporaryDir m_dir;
};

QByteArray readAll(const QString& path);

// While it lives, no file of this process may grow beyond `bytes`: writes past
// it fail (EFBIG) as on a full disk, also for root, who ignores permissions.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(std::int64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    std::uint64_t m_previous;
};

// While it lives, the process runs in the time zone `zone` (a TZ name).
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray m_previous;
    bool m_wasSet;
};

// While it lives, the calling thread obeys file permissions even when the
// process runs as root (its capabilities to override them are set aside), so
// that a file of mode 0000 is unreadable to it as to any user. Other threads
// are not affected.
class ScopedFilePermissionsObeyed
{
public:
    ScopedFilePermissionsObeyed();
    ~ScopedFilePermissionsObeyed();
    ScopedFilePermissionsObeyed(const ScopedFilePermissionsObeyed&) = delete;
    ScopedFilePermissionsObeyed& operator=(const ScopedFilePermissionsObeyed&) = delete;

private:
    std::uint32_t m_effective = 0;
};

// Turns the mouse wheel by one notch (towards the user when `towardsUser`)
// with the pointer at the centre of `under`, delivered as the window system
// delivers it: to the widget under the pointer, passed on to its parents
// while they leave it unhandled. (An event sent straight to a widget is not
// passed on.)
void turnWheel(QWidget* under, bool towardsUser);

// How a program run by runProgram ended and what it printed.
struct ProgramRun
{
    bool exited = false; // false when it was killed by a signal or timed out
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `program` with `arguments` and this process's environment, less the
// variables `unset` and with `set` added, with no input; waits up to
// `timeoutMs` (then kills it) and gives what it wrote. It is started with
// posix_spawn, not QProcess: QProcess starts a program from a clone that
// shares this process's memory, after which ThreadSanitizer no longer sees
// the locks this thread takes and reports races in code that is sound.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QStringList& unset = {},
                      const std::vector<std::pair<QString, QString>>& set = {},
                      int timeoutMs = 30000);

// UTF-16LE bytes of `text`, without byte-order mark.
QByteArray utf16le(const QString& text);

} // namespace testsupport

// Failed comparisons show strings as text.
void PrintTo(const QString& text, std::ostream* out);
