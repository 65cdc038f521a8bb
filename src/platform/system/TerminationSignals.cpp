/*
 * Routes SIGTERM and SIGINT to the Qt event loop through a socket pair. The signal handler writes
 * the signal number as one byte into one end. A QSocketNotifier on the other end wakes in the
 * event loop, drains the bytes and calls the handler.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Index 0 is written by the signal handler and index 1 is watched by the notifier; both are -1
// until the pair exists.
int g_signalSocket[2] = {-1, -1};

void signalHandler(int sig)
{
    const char byte = char(sig);
    // Only async-signal-safe calls here: hand the signal to the event loop.
    [[maybe_unused]] const auto written = ::write(g_signalSocket[0], &byte, 1);
}

} // namespace

void onTerminationSignal(QObject* context, std::function<void()> handler)
{
    // The pair is made on the first call only; if socketpair fails, no signal handling is
    // installed.
    if (g_signalSocket[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalSocket) != 0)
        return;
    ::fcntl(g_signalSocket[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signalSocket[1], F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signalSocket[0], F_SETFL, O_NONBLOCK);

    auto* notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [handler = std::move(handler)] {
                         char byte;
                         // Reading every queued byte turns several signals arriving together into
                         // one handler call; the read end is nonblocking, so the loop ends once it
                         // is empty.
                         while (::read(g_signalSocket[1], &byte, 1) == 1) {
                         }
                         handler();
                     });
    ::fcntl(g_signalSocket[1], F_SETFL, O_NONBLOCK);

    struct sigaction action = {};
    action.sa_handler = signalHandler;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace platform
