#pragma once

#include "platform/geometry/NearestDisplay.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>

namespace viewer {

// The display index for the slideshow viewer among `displays` (their full
// bounds, in the system's order), given the mouse cursor position and the
// display setting (0 automatic, n the n-th display). Automatic: the first
// display that is not the cursor's (nearest to the cursor), or the cursor's
// own when there is only one. A setting that names no present display falls
// back to the automatic choice. -1 only when there are no displays.
int chooseViewerDisplay(const QList<QRect>& displays, QPoint cursor, int setting);

// The display setting once a display kept by name is looked for: the
// setting that names the display called `name` where it now stands among
// `names` (its index + 1), else `setting` unchanged (no name, or no such
// display present).
int settingByName(const QStringList& names, const QString& name, int setting);

// The display setting kept in the configuration (an index, 0 automatic, and
// the chosen display's name) among the displays called `names`: an index
// that names no display chooses none (-1); a display kept by name that is
// present is chosen wherever it now stands.
int storedDisplaySetting(const QStringList& names, int index, const QString& name);

// The display nearest to a point: the one that holds it, else the closest.
using platform::nearestDisplay;

} // namespace viewer
