/*
 * Starts helper programs with one end of a sequenced-packet socket pair as kHelperSocketFd and
 * moves single messages over such a socket, each optionally carrying one descriptor. Larger data
 * goes through memfd shared memory: shareBytes fills and seals a region whose descriptor
 * sendMessage can attach, and mapSealedMemory or MappedMemory maps it on the other side.
 * HelperProcess owns the child, and kill() and reap() share a mutex so a reaped process ID is
 * never signalled. endWithParent and limitAddressSpace bound a helper's own life and memory.
 */
#include "HelperProcess.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

int UniqueFd::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UniqueFd::reset(int fd)
{
    // Closes the old descriptor before taking the new one; reset() with no argument only closes.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool sendMessage(int socket, const QByteArray& bytes, int passedFd)
{
    // The receiver's buffer holds kMaxHelperMessageBytes, and a longer message would arrive
    // truncated, which receiveMessage reports as Closed.
    if (std::size_t(bytes.size()) > kMaxHelperMessageBytes)
        return false;
    iovec data{const_cast<char*>(bytes.constData()), std::size_t(bytes.size())};
    // Room for exactly one descriptor, aligned as cmsghdr. It is attached only when passedFd is
    // valid; otherwise msg_control stays null.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    if (passedFd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &passedFd, sizeof(int));
    }
    ssize_t sent;
    do
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    // MSG_NOSIGNAL turns a send to a gone peer into an error instead of SIGPIPE. Anything but the
    // full count is a failure.
    return sent == ssize_t(bytes.size());
}

Received receiveMessage(int socket, QByteArray& bytes, UniqueFd& passedFd,
                        std::chrono::milliseconds timeout)
{
    // An earlier descriptor is closed first, so passedFd holds only one that came with this
    // message.
    passedFd.reset();
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int wait = -1;
        if (timeout.count() >= 0) {
            // The time left is recomputed from a fixed deadline, so an interrupted poll does not
            // restart the whole wait. With 500 ms and an interruption at 200 ms, the next poll
            // waits 300 ms. A negative timeout keeps wait at -1, meaning no limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            wait = int(std::max<std::int64_t>(0, left.count()));
        }
        pollfd watched{socket, POLLIN, 0};
        const int ready = ::poll(&watched, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Received::Closed;
        if (ready == 0)
            return Received::TimedOut;
        // A hang-up also wakes poll. The recvmsg below then returns 0, and the call ends as
        // Closed.
        break;
    }

    bytes.resize(qsizetype(kMaxHelperMessageBytes));
    iovec data{bytes.data(), std::size_t(bytes.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do
        got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    // Descriptors are taken before the result is checked, so one arriving with a truncated or
    // failed message is owned and then closed.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
            header->cmsg_len == CMSG_LEN(sizeof(int))) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
            passedFd.reset(fd);
        }
    }
    if (got <= 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) {
        passedFd.reset();
        return Received::Closed;
    }
    bytes.resize(qsizetype(got));
    return Received::Message;
}

UniqueFd createSharedMemory(const char* name, std::size_t size)
{
    UniqueFd fd(::memfd_create(name, MFD_CLOEXEC));
    // ftruncate zero-fills the memory. It is not sealed, so mapSealedMemory refuses it.
    if (!fd.valid() || ::ftruncate(fd.get(), off_t(size)) != 0)
        return {};
    return fd;
}

UniqueFd shareBytes(const char* name, const void* data, std::size_t size)
{
    UniqueFd fd(::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid())
        return {};
    // Written rather than copied into a mapping: the kernel fills the pages
    // without a page fault for each.
    const char* next = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        const ssize_t written = ::write(fd.get(), next, left);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes, or a failure other than an interruption, gives up, and the UniqueFd
        // closes the memfd.
        if (written <= 0)
            return {};
        next += written;
        left -= std::size_t(written);
    }
    // Its size is fixed from here on, so that whoever maps it cannot have
    // the pages taken away under the mapping.
    if (::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        return {};
    return fd;
}

void* mapSealedMemory(int fd, std::size_t size)
{
    constexpr int kFixedSize = F_SEAL_SHRINK | F_SEAL_GROW;
    const int seals = ::fcntl(fd, F_GET_SEALS);
    // Both size seals must be set and the memory must hold at least `size` bytes, so no page of
    // the mapping lies past its end.
    if (size == 0 || seals < 0 || (seals & kFixedSize) != kFixedSize ||
        sharedMemorySize(fd) < std::int64_t(size))
        return nullptr;
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

std::int64_t sharedMemorySize(int fd)
{
    struct stat status
    {};
    // A memfd reports as a regular file; a socket or pipe gives -1.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return std::int64_t(status.st_size);
}

MappedMemory::MappedMemory(int fd, std::size_t size, bool writable)
{
    // A zero size maps nothing, leaving data() null as a failed mapping does.
    if (size == 0)
        return;
    void* mapped =
        ::mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED)
        return;
    m_data = mapped;
    m_size = size;
}

MappedMemory::MappedMemory(MappedMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{}

MappedMemory::~MappedMemory()
{
    if (m_data)
        ::munmap(m_data, m_size);
}

std::unique_ptr<HelperProcess> HelperProcess::start(const QString& program,
                                                    const QStringList& arguments)
{
    int ends[2];
    // Both ends are close-on-exec, so neither reaches other programs this process starts. The
    // helper gets its end through the dup2 below, whose copy does not carry the flag.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return nullptr;
    UniqueFd ours(ends[0]), theirs(ends[1]);

    const QByteArray path = QFile::encodeName(program);
    // `encoded` is filled before argv takes pointers into its arrays, since growing the vector
    // could move them.
    std::vector<QByteArray> encoded{path};
    for (const QString& argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Only the helper's end crosses over, as kHelperSocketFd; every other
    // descriptor of this process is opened close-on-exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), kHelperSocketFd);
    // Signals this process ignores or blocks stay out of the helper.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed =
        ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // `ours` and `theirs` close on return. On success this process then holds no copy of the
    // helper's end, so the helper's exit closes the socket here.
    if (failed != 0)
        return nullptr;
    return std::unique_ptr<HelperProcess>(new HelperProcess(pid, std::move(ours)));
}

HelperProcess::~HelperProcess()
{
    kill();
    reap();
}

void HelperProcess::kill()
{
    const std::lock_guard guard(m_reapLock);
    // The flag is read under the lock reap() sets it under, so no signal goes out once the ID is
    // released.
    if (!m_reaped)
        ::kill(m_pid, SIGKILL);
}

QString HelperProcess::reap()
{
    {
        const std::lock_guard guard(m_reapLock);
        if (m_reaped)
            return QStringLiteral("ended");
    }
    // Waits for the end without reaping, so that the number stays this
    // process's while kill() may still be sent to it.
    siginfo_t ended{};
    // WNOWAIT waits outside the lock and leaves the process a zombie, so its ID stays reserved
    // while kill() may still run.
    while (::waitid(P_PID, id_t(m_pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    int status = 0;
    pid_t got;
    {
        const std::lock_guard guard(m_reapLock);
        // Another thread may have reaped while this one waited.
        if (m_reaped)
            return QStringLiteral("ended");
        do
            got = ::waitpid(m_pid, &status, 0);
        while (got < 0 && errno == EINTR);
        m_reaped = true;
    }
    m_socket.reset();
    // A failed waitpid gives no status, so only "ended" is reported. exit(3) gives "exited with
    // code 3", and SIGKILL gives "ended by signal 9".
    if (got != m_pid)
        return QStringLiteral("ended");
    if (WIFSIGNALED(status))
        return QStringLiteral("ended by signal %1").arg(WTERMSIG(status));
    return QStringLiteral("exited with code %1").arg(WEXITSTATUS(status));
}

void endWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the line above took effect.
    if (::getppid() == 1)
        ::_exit(0);
}

std::int64_t addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The file reports no size, so it is read whole rather than up to an end.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:")) {
            bool ok = false;
            // "VmSize:   123456 kB" yields 123456 KiB, which is 126418944 bytes.
            const qint64 kib = line.mid(7).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? kib * 1024 : -1;
        }
    }
    return -1;
}

bool limitAddressSpace(std::int64_t extra)
{
    const std::int64_t used = addressSpaceInUse();
    if (used < 0 || extra < 0)
        return false;
    // Soft and hard limits are both set. With 200 MiB in use and 64 MiB extra, the limit is 264
    // MiB.
    rlimit limit{rlim_t(used + extra), rlim_t(used + extra)};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace platform
