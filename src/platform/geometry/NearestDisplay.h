#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace platform {

// The display nearest to a point, among `displays` (their full bounds): the
// first that holds it, else the one whose edge is closest (the first of
// equals). -1 only when there are no displays.
int nearestDisplay(const QList<QRect>& displays, QPoint point);

} // namespace platform
