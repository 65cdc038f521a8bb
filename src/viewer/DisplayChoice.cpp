#include "DisplayChoice.h"

#include <climits>

namespace viewer {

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
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = i;
        }
    }
    return best;
}

int chooseViewerDisplay(const QList<QRect>& displays, QPoint cursor, int setting)
{
    const int cursorDisplay = nearestDisplay(displays, cursor);
    int choice = cursorDisplay;
    for (int i = 0; i < displays.size(); ++i) {
        if (i != cursorDisplay) {
            choice = i;
            break;
        }
    }
    if (setting > 0 && setting <= displays.size())
        choice = setting - 1;
    return choice;
}

int settingByName(const QStringList& names, const QString& name, int setting)
{
    const int index = name.isEmpty() ? -1 : int(names.indexOf(name));
    return index >= 0 ? index + 1 : setting;
}

int storedDisplaySetting(const QStringList& names, int index, const QString& name)
{
    if (index < 0 || index > names.size())
        index = -1;
    return settingByName(names, name, index);
}

} // namespace viewer
