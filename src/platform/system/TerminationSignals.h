#pragma once

#include <functional>

class QObject;

namespace platform {

// Calls `handler` on the GUI thread when the process receives SIGTERM or
// SIGINT (a desktop session ending, Ctrl+C in a terminal). The handler runs
// from the event loop, never inside the signal handler. Install once; the
// handler lives as long as `context`.
void onTerminationSignal(QObject* context, std::function<void()> handler);

} // namespace platform
