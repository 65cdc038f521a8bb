/*
 * Picks a display index for a point by a linear scan, returning at once when a display contains it
 * and otherwise keeping the smallest squared distance to a rectangle's edge.
 */
#include "NearestDisplay.h"

#include <climits>

namespace platform {

int nearestDisplay(const QList<QRect>& displays, QPoint point)
{
    int best = -1;
    long long bestDistance = LLONG_MAX;
    for (int i = 0; i < displays.size(); ++i) {
        const QRect& g = displays[i];
        if (g.contains(point))
            return i;
        const long long dx = point.x() < g.left()    ? g.left() - point.x()
                             : point.x() > g.right() ? point.x() - g.right()
                                                     : 0;
        const long long dy = point.y() < g.top()      ? g.top() - point.y()
                             : point.y() > g.bottom() ? point.y() - g.bottom()
                                                      : 0;
        // Strict less-than keeps the earliest of equally near displays; with no displays the loop
        // never runs and -1 stays.
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = i;
        }
    }
    return best;
}

} // namespace platform
