#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sys/types.h>

// Helper processes that serve requests over a Unix socket: starting and
// ending them, messages with a file descriptor attached, and shared memory
// that a helper fills and its caller maps.
namespace platform {

// Owns one file descriptor and closes it.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// The descriptor under which a helper finds its end of the socket.
inline constexpr int kHelperSocketFd = 3;
// The largest message either side sends; larger data goes in shared memory.
inline constexpr std::size_t kMaxHelperMessageBytes = 16 * 1024;

// Sends one message on a sequenced-packet socket, with `passedFd` attached
// when it is one. False when the other end is gone or the message too long.
bool sendMessage(int socket, const QByteArray& bytes, int passedFd = -1);

enum class Received
{
    Message,  // `bytes` (and `passedFd`, when one came) hold it
    TimedOut, // nothing came before the timeout
    Closed,   // the other end is gone, or the message was malformed
};
// Waits up to `timeout` (negative: for ever) for one message.
Received receiveMessage(int socket, QByteArray& bytes, UniqueFd& passedFd,
                        std::chrono::milliseconds timeout);

// Anonymous shared memory of `size` bytes; invalid when it cannot be had.
UniqueFd createSharedMemory(const char* name, std::size_t size);

// Anonymous shared memory holding a copy of `size` bytes, sealed at that
// size; invalid when it cannot be had.
UniqueFd shareBytes(const char* name, const void* data, std::size_t size);

// A writable mapping of `size` bytes of shared memory from shareBytes(), its
// pages mapped in at once. Null unless the memory is sealed against
// shrinking and growing and holds `size` bytes, so that the mapping stays
// whole whatever the other process does. Release it with munmap.
void* mapSealedMemory(int fd, std::size_t size);

// The size of the memory behind `fd`; -1 when it has none.
std::int64_t sharedMemorySize(int fd);

// A mapping of shared memory, unmapped on destruction.
class MappedMemory
{
public:
    MappedMemory() = default;
    // Maps `size` bytes of `fd`; null data() when that fails.
    MappedMemory(int fd, std::size_t size, bool writable);
    MappedMemory(MappedMemory&& other) noexcept;
    MappedMemory& operator=(MappedMemory&&) = delete;
    MappedMemory(const MappedMemory&) = delete;
    ~MappedMemory();

    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

// One helper process: a program started with one end of a socket pair as
// descriptor kHelperSocketFd. Ending the object ends the process.
class HelperProcess
{
public:
    // Starts `program` with `arguments`; null when it cannot be started.
    static std::unique_ptr<HelperProcess> start(const QString& program,
                                                const QStringList& arguments);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    int socket() const { return m_socket.get(); }
    pid_t pid() const { return m_pid; }

    // Ends the process at once (SIGKILL). Any thread may call it while
    // another waits on the socket: that wait then ends as Closed.
    void kill();
    // Waits for the ended process and tells how it ended ("ended by signal
    // 11", "exited with code 3"). Call after kill() or once the socket closed.
    QString reap();

private:
    HelperProcess(pid_t pid, UniqueFd socket) : m_pid(pid), m_socket(std::move(socket)) {}

    pid_t m_pid;
    UniqueFd m_socket;
    // kill() may come from another thread than reap(): the flag and the
    // signal go under the lock, and the process keeps its number until the
    // lock is held to reap it, so a signal never reaches a process that
    // took the number over.
    std::mutex m_reapLock;
    bool m_reaped = false;
};

// For the helper's side: the process is ended when its parent ends.
void endWithParent();

// The process's address space now, in bytes; -1 when it cannot be read.
std::int64_t addressSpaceInUse();

// Limits the process's address space to what it uses now plus `extra`
// bytes: an allocation beyond fails. False when the limit cannot be set.
bool limitAddressSpace(std::int64_t extra);

} // namespace platform
