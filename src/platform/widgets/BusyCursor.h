#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace platform {

// Shows the busy cursor (arrow with hourglass) for as long as it lives, so
// that the default cursor comes back on every way out of an operation.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace platform
