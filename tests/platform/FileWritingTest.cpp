/*
 * Tests `writeFileAtomically` and the helpers around it. A write must go through a symbolic link
 * to a regular file and keep that file's mode. It must refuse FIFOs, folders and dangling links,
 * and report errors with the path and the system's reason. A file size limit must make the write
 * fail instead of killing the process. A further test checks that `removeStaleTemporaryFiles`
 * deletes only aged temporary names of the files it is given. Each test works in its own
 * `TempDir`.
 */
#include "platform/FileWriting.h"

#include "TestSupport.h"
#include "platform/system/FileSizeSignal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::writeFileAtomically;
using testsupport::TempDir;

namespace {

// Returns the file type bits of `path`, following a symbolic link only when `follow` is set, or 0
// when the path cannot be examined.
mode_t typeOf(const QString& path, bool follow = false)
{
    struct stat st = {};
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

// Creates a FIFO at `name` in `dir`. A failed `mkfifo` is reported without stopping the test, and
// the path is returned anyway.
QString makeFifo(const TempDir& dir, const QString& name)
{
    const QString path = dir.file(name);
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    return path;
}

} // namespace

TEST(FileWriting, ASymlinkedFileIsReplacedBehindItsLinkWithItsPermissions)
{
    TempDir dir;
    const QString target = dir.write(QStringLiteral("kept/dotfile.ini"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QString link = dir.file(QStringLiteral("link.ini"));
    // `link.ini` points at the real file in a subfolder, so an atomic replace has to happen beside
    // the target, not beside the link.
    ASSERT_TRUE(QFile::link(target, link));

    writeFileAtomically(link, "new");
    EXPECT_EQ(typeOf(link), mode_t(S_IFLNK)) << "the link stays a link";
    EXPECT_EQ(testsupport::readAll(target), QByteArray("new"));
    // These flags make up mode 0640, the mode set before the write.
    EXPECT_EQ(QFileInfo(target).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                   QFileDevice::ReadGroup);
}

TEST(FileWriting, WhatIsNotARegularFileIsNeitherReplacedNorCreatedThrough)
{
    TempDir dir;
    const QString fifo = makeFifo(dir, QStringLiteral("fifo"));
    const QString toFifo = dir.file(QStringLiteral("to-fifo.ini"));
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const QString folder = dir.file(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString toFolder = dir.file(QStringLiteral("to-folder.ini"));
    ASSERT_TRUE(QFile::link(folder, toFolder));
    const QString dangling = dir.file(QStringLiteral("dangling.ini"));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("gone/x.ini")), dangling));

    // Each kind of path must throw an error naming it, must keep its file type (a link stays a
    // link), and must make `CreateEmptyUnicodeFile` report false.
    for (const QString& path : {fifo, toFifo, folder, toFolder, dangling}) {
        SCOPED_TRACE(path.toStdString());
        const mode_t before = typeOf(path);
        try {
            writeFileAtomically(path, "bytes");
            // Reached only if no exception was thrown. An exception other than
            // `std::runtime_error` is not caught here and fails the test by itself.
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
        }
        EXPECT_EQ(typeOf(path), before);
        EXPECT_EQ(platform::CreateEmptyUnicodeFile(path), false) << "something is there";
    }
    EXPECT_EQ(typeOf(fifo), mode_t(S_IFIFO));
    // The write through the dangling link must not create the folder the link points into.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("gone"))));
    // Exactly the five entries made above: a temporary file left behind by any attempt would raise
    // the count.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(),
        5)
        << "no temporary file is left behind";
}

TEST(FileWriting, ErrorsNameTheFileAndTheSystemsReason)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("list.txt"), "old");
    try {
        // The limit is held for the whole write, so 100 bytes cannot fit under 16.
        testsupport::ScopedFileSizeLimit diskFull(16);
        writeFileAtomically(path, QByteArray(100, 'x'));
        FAIL() << "written";
    } catch (const std::runtime_error& e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains(path)) << e.what();
        // This is the system's message for the file size error, which shows that the reason comes
        // from the system.
        EXPECT_TRUE(text.contains(QStringLiteral("File too large"))) << e.what();
    }
    // The failed write leaves the old contents in place.
    EXPECT_EQ(testsupport::readAll(path), QByteArray("old"));
}

// A file size limit must not kill the process: the write fails with an error
// instead. Tried in a child process whose SIGXFSZ has its default action
// (the test harness ignores it).
TEST(FileWriting, AFileSizeLimitFailsTheWriteInsteadOfKillingTheProcess)
{
    TempDir dir;
    const QByteArray path = QFile::encodeName(dir.file(QStringLiteral("big.txt")));
    // The child changes signal disposition and resource limits, so it runs in its own process and
    // leaves the test process untouched.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        // A soft limit of 64 bytes with no hard limit. The 4096-byte write exceeds it, which would
        // raise SIGXFSZ if the signal were not ignored.
        const rlimit limit{64, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        platform::ignoreFileSizeSignal();
        try {
            // `_exit` ends the child without running the parent's exit handlers or flushing its
            // copied buffers. Exit 0 means the expected error, 2 another error, and 1 that the
            // write succeeded.
            writeFileAtomically(QFile::decodeName(path), QByteArray(4096, 'x'));
            ::_exit(1);
        } catch (const std::runtime_error& e) {
            ::_exit(QString::fromUtf8(e.what()).contains(QStringLiteral("File too large")) ? 0 : 2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A death by signal means the write was not turned into an error.
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The failed write must not leave the file, or a partial one, behind.
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path)));
}

TEST(FileWriting, OnlyOurOwnStaleTemporaryFilesAreRemoved)
{
    TempDir dir;
    // Files are aged one hour, well beyond the 60-second threshold below.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    const auto make = [&](const QString& name, bool aged) {
        const QString path = dir.write(name, "x");
        if (aged) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadWrite));
            EXPECT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        return path;
    };
    // Aged files named after a listed file plus a dot and a six-character mix of letters and
    // digits are the only ones removed.
    make(QStringLiteral("vistrello.ini.a1B2c3"), true);
    make(QStringLiteral("Last image list.txt.Zz9xY0"), true);
    // Kept: the listed file itself, a fresh temporary file, a suffix too short, a suffix
    // containing a hyphen, and a file whose base is not listed.
    const QStringList kept = {
        make(QStringLiteral("vistrello.ini"), true),
        make(QStringLiteral("vistrello.ini.k3Lm9Q"), false), // a save still running
        make(QStringLiteral("vistrello.ini.bak"), true),
        make(QStringLiteral("vistrello.ini.abc-12"), true),
        make(QStringLiteral("other.txt.a1B2c3"), true),
    };
    // The return value counts the files removed.
    EXPECT_EQ(platform::removeStaleTemporaryFiles(
                  dir.path(),
                  {QStringLiteral("vistrello.ini"), QStringLiteral("Last image list.txt")},
                  std::chrono::seconds(60)),
              2);
    QStringList left;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        left << dir.file(name);
    QStringList expected = kept;
    expected.sort();
    left.sort();
    EXPECT_EQ(left, expected);
}
