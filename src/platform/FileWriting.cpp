/*
 * Saves files with POSIX calls and reports failures as std::runtime_error texts built by fail().
 * writeFileAtomically() works out where the bytes must go, writes them to an mkostemp file beside
 * that target and renames it over the target. A TemporaryFile guard unlinks the temporary file
 * whenever fail() throws first. CreateEmptyUnicodeFile() builds on writeFileAtomically(), and
 * removeStaleTemporaryFiles() removes the temporary names that no guard could clean up.
 */
#include "FileWriting.h"

#include "platform/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason)
{
    const QString shown = path.isEmpty() ? QStringLiteral("(no file name)") : path;
    throw std::runtime_error(
        QStringLiteral("Cannot %1 file \"%2\". %3").arg(what, shown, reason).toStdString());
}

QString reasonOf(int error)
{
    return systemErrorText(error) + u'.';
}

// Permissions for a file that does not exist yet: what open(2) would give.
mode_t newFileMode()
{
    // The umask can be read only by setting it, so it is set and restored at once, and only once
    // per process; with a umask of 022, a new file gets 0644.
    static mode_t mode = [] {
        static std::mutex m;
        const std::lock_guard guard(m);
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// Unlinks the temporary file unless it was renamed into place.
struct TemporaryFile
{
    QByteArray name;
    int fd = -1;
    bool keep = false;
    // This also runs while fail()'s exception unwinds, which is how every failure after mkostemp
    // closes and removes the temporary file.
    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!keep && !name.isEmpty())
            ::unlink(name.constData());
    }
};

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        fail(QStringLiteral("create"), path, QStringLiteral("The path is empty."));
    QByteArray target = QFile::encodeName(path);
    mode_t mode = newFileMode();
    struct stat st = {};
    // lstat comes first so that a symbolic link is seen as one; stat then follows it, and a link
    // to a regular file is resolved with realpath() so the temporary file and the rename land
    // beside the target while the link itself stays.
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            if (::stat(target.constData(), &st) != 0)
                fail(QStringLiteral("write"), path,
                     QStringLiteral("It is a symbolic link to nothing that can be written (%1).")
                         .arg(systemErrorText(errno)));
            char resolved[PATH_MAX];
            if (S_ISREG(st.st_mode)) {
                if (!::realpath(target.constData(), resolved))
                    fail(QStringLiteral("write"), path, reasonOf(errno));
                target = resolved;
            }
        }
        if (!S_ISREG(st.st_mode))
            fail(QStringLiteral("write"), path,
                 QStringLiteral("It is not a regular file, so it is left as it is."));
        // The old file's permission bits, taken from the link's target when the link was followed,
        // carry over to the replacement.
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        fail(QStringLiteral("create"), path, reasonOf(errno));
    }

    TemporaryFile temp;
    temp.name = target + ".XXXXXX";
    temp.fd = ::mkostemp(temp.name.data(), O_CLOEXEC);
    if (temp.fd < 0) {
        const int error = errno;
        // Cleared so that the guard does not unlink a name mkostemp never created.
        temp.name.clear();
        fail(QStringLiteral("create"), path, reasonOf(error));
    }
    // mkostemp made the file 0600, so the wanted mode is set here; fsync runs before the rename so
    // the data is on disk before the new name takes over.
    if (::fchmod(temp.fd, mode) != 0 || !writeAll(temp.fd, bytes.constData(), bytes.size()) ||
        ::fsync(temp.fd) != 0)
        fail(QStringLiteral("write"), path, reasonOf(errno));
    const int fd = temp.fd;
    // The guard gives up the descriptor first, so a failing close() is not followed by a second
    // close in its destructor.
    temp.fd = -1;
    if (::close(fd) != 0)
        fail(QStringLiteral("write"), path, reasonOf(errno));
    if (::rename(temp.name.constData(), target.constData()) != 0)
        fail(QStringLiteral("write"), path, reasonOf(errno));
    // After the rename the temporary name belongs to the saved file, so the guard must not unlink
    // it.
    temp.keep = true;
}

bool CreateEmptyUnicodeFile(const QString& path)
{
    struct stat st = {};
    // lstat is used so that a dangling symbolic link also counts as existing; an empty path skips
    // the test and makes writeFileAtomically throw.
    if (!path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return false;
    writeFileAtomically(path, QByteArray("\xFF\xFE", 2));
    return true;
}

int removeStaleTemporaryFiles(const QString& folder, const QStringList& fileNames,
                              std::chrono::seconds age)
{
    if (folder.isEmpty())
        return 0;
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-age.count());
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : fileNames) {
        // mkostemp's six characters.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(name) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
        // The glob matches any six characters. The anchored pattern escapes the name so its dots
        // are literal and keeps only six letters or digits after "name.", as in
        // "notes.txt.a1B2c3". QDir::Hidden lets names starting with a dot through.
        const QFileInfoList found =
            dir.entryInfoList({name + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
        for (const QFileInfo& info : found) {
            // Symbolic links are never removed, and neither are files changed at or after the
            // current time minus age.
            if (info.isSymLink() || !pattern.match(info.fileName()).hasMatch() ||
                info.lastModified().toUTC() >= before)
                continue;
            if (QFile::remove(info.filePath()))
                ++removed;
        }
    }
    return removed;
}

} // namespace platform
