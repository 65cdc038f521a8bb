/*
 * Reports a screen's logical pixel density as the rounded smaller of its two axes, falling back to
 * the primary screen and then to 96.
 */
#include "DPIFunctions.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace app {

int GetMonitorDPI(const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    int h = 0;
    int v = 0;
    if (screen) {
        h = int(std::lround(screen->logicalDotsPerInchX()));
        v = int(std::lround(screen->logicalDotsPerInchY()));
    }
    if (h <= 0)
        return 96;
    return v > 0 ? std::min(h, v) : h;
}

} // namespace app
