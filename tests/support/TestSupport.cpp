/*
 * Helpers that the tests share: temporary folders and files, wheel events injected through Qt's
 * window-system interface, and a child-process runner that captures output in files. Each scoped
 * class changes one piece of process or thread state when it is constructed: the file size limit,
 * the TZ variable, or the thread's capabilities to override file permissions. It saves what it
 * needs in its fields and puts the old state back in its destructor.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/capability.h>
#include <qpa/qwindowsysteminterface.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

QString dataHome()
{
    // Reads the variable that the test main sets before any test runs; the result is empty if
    // nothing set it.
    return qEnvironmentVariable("XDG_DATA_HOME");
}

TempDir::TempDir()
{
    // Throws rather than leaving a fixture with an empty path, so a test can't write outside a
    // folder of its own.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::file(const QString& name) const
{
    return m_dir.filePath(name);
}

QString TempDir::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    // Creates missing parent folders, so a name such as "a/b/c.png" works.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
    return path;
}

QString TempDir::writeSized(const QString& name, std::int64_t size) const
{
    const QString path = file(name);
    QFile f(path);
    // Growing an empty file with resize writes no data, so 4 GiB costs no disk blocks; the folder
    // of `name` must already exist.
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        throw std::runtime_error("cannot size test file");
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that can't be opened gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::int64_t bytes)
{
    // By default, a write past RLIMIT_FSIZE would kill the process with SIGXFSZ; with the signal
    // ignored, the write fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is saved and changed, and the hard limit is left alone, so an
    // unprivileged process can raise the soft limit back in the destructor.
    m_previous = limit.rlim_cur;
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_previous);
    setrlimit(RLIMIT_FSIZE, &limit);
}

namespace {

// The calling thread's capabilities (the first 32), through the system
// calls themselves: capability sets are per thread.
bool threadCapabilities(__user_cap_data_struct (&data)[2], bool set)
{
    // Version 3 uses two data structs, for capabilities 0–31 and 32–63; pid 0 names the calling
    // thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

// The two capabilities that let a process bypass file permission checks and directory read/search
// checks.
constexpr std::uint32_t kFileOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

ScopedFilePermissionsObeyed::ScopedFilePermissionsObeyed()
{
    __user_cap_data_struct data[2]{};
    // If the sets can't be read, nothing changes and m_effective stays 0, so the destructor does
    // nothing either.
    if (!threadCapabilities(data, false))
        return;
    // Keeps only the override bits that were actually effective, so the destructor restores no
    // capability the thread lacked.
    m_effective = data[0].effective & kFileOverrides;
    data[0].effective &= ~kFileOverrides;
    threadCapabilities(data, true);
}

ScopedFilePermissionsObeyed::~ScopedFilePermissionsObeyed()
{
    __user_cap_data_struct data[2]{};
    // Reads the sets again rather than reusing saved ones, so other changes made in the meantime
    // survive and only the saved bits are ORed back.
    if (!m_effective || !threadCapabilities(data, false))
        return;
    data[0].effective |= m_effective;
    threadCapabilities(data, true);
}

QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        // Low byte first. For example, U+00E9 gives E9 00; a character outside the BMP takes two
        // QChar units and so four bytes.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

ScopedTimeZone::ScopedTimeZone(const char* zone)
    : m_previous(qgetenv("TZ")), m_wasSet(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    // The C library reads TZ only in tzset, so time conversions keep the old zone until it is
    // called.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    // m_wasSet tells an unset TZ from one that was set to an empty value, so each case is restored
    // as it was.
    if (m_wasSet)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

void turnWheel(QWidget* under, bool towardsUser)
{
    QWidget* window = under->window();
    // windowHandle() is null until the native window exists.
    window->winId(); // the window system's window must exist
    const QPointF local = under->mapTo(window, under->rect().center());
    QWindowSystemInterface::handleWheelEvent(window->windowHandle(), local,
                                             window->mapToGlobal(local), QPoint(),
                                             QPoint(0, towardsUser ? -120 : 120));
    // Delivers the queued event before returning, so the caller sees its effects at once.
    QWindowSystemInterface::flushWindowSystemEvents();
}

ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QStringList& unset, const std::vector<std::pair<QString, QString>>& set,
                      int timeoutMs)
{
    ProgramRun run;
    const QTemporaryDir dir;
    const QByteArray outPath = QFile::encodeName(dir.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(dir.filePath(QStringLiteral("err")));

    // posix_spawn, unlike posix_spawnp, does not search PATH, so `program` must be a path.
    std::vector<QByteArray> args{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        args.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> env;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        // The name is everything before the first '='. With set = {{"LANG","C"}}, an inherited
        // LANG=… is dropped here and LANG=C is appended below.
        const QString name = QString::fromLocal8Bit(variable.left(variable.indexOf('=')));
        const bool replaced = std::any_of(set.begin(), set.end(),
                                          [&](const auto& pair) { return pair.first == name; });
        if (!unset.contains(name) && !replaced)
            env.push_back(variable);
    }
    for (const auto& [name, value] : set)
        env.push_back((name + u'=' + value).toLocal8Bit());
    // The char pointers point into the QByteArrays of args and env, which must stay alive until
    // posix_spawn returns. exec requires the null at the end.
    const auto pointers = [](std::vector<QByteArray>& list) {
        std::vector<char*> out;
        for (QByteArray& item : list)
            out.push_back(item.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input comes from /dev/null, so a child that reads input gets end-of-file instead of waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number rather than setting errno. On failure, exited stays
    // false and exitCode stays -1.
    if (spawned != 0) {
        run.err = QString::fromLocal8Bit(std::strerror(spawned));
        return run;
    }

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pid_t ended = 0;
    // Polls every 5 ms, so the default 30000 ms allows about 6000 checks before the kill.
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Still running at the deadline: the child is killed and reaped, and exited stays false.
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (ended == pid && WIFEXITED(status)) {
        run.exited = true;
        run.exitCode = WEXITSTATUS(status);
    }
    // The files are read after the child has ended, while the temporary folder still exists; it is
    // removed on return.
    run.out = QString::fromUtf8(readAll(QFile::decodeName(outPath)));
    run.err = QString::fromUtf8(readAll(QFile::decodeName(errPath)));
    return run;
}

} // namespace testsupport

// googletest uses this overload to print QString operands of failed assertions, as quoted UTF-8.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
