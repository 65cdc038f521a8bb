/*
 * Chooses and restores the slideshow display. chooseViewerDisplay starts from the cursor's
 * display, moves to the first other display, and then lets a valid 1-based setting decide;
 * storedDisplaySetting limits a stored index and lets a display found by name override it.
 */
#include "DisplayChoice.h"

namespace viewer {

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
    // The index may equal names.size() because settings count from 1; with two names, 2 is kept
    // and 3 becomes -1.
    if (index < 0 || index > names.size())
        index = -1;
    return settingByName(names, name, index);
}

} // namespace viewer
