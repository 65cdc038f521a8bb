#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <ostream>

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

// Turns the mouse wheel by one notch (towards the user when `towardsUser`)
// with the pointer at the centre of `under`, delivered as the window system
// delivers it: to the widget under the pointer, passed on to its parents
// while they leave it unhandled. (An event sent straight to a widget is not
// passed on.)
void turnWheel(QWidget* under, bool towardsUser);

// UTF-16LE bytes of `text`, without byte-order mark.
QByteArray utf16le(const QString& text);

} // namespace testsupport

// Failed comparisons show strings as text.
void PrintTo(const QString& text, std::ostream* out);
