#pragma once

class QScreen;

namespace app {

// The pixel density of a monitor used when the configured scaling is 0: the
// smaller of its horizontal and vertical logical DPI, rounded; the
// application's primary screen when `screen` is null; 96 when nothing is known.
int GetMonitorDPI(const QScreen* screen);

} // namespace app
