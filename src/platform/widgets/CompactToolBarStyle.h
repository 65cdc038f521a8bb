#pragma once

class QToolBar;

namespace platform {

// Tight spacing between the toolbar's buttons, so that the captions fit beside
// the browser on a full-HD display. A toolbar's own style takes none of the
// application's: it is set again whenever the scaling changes.
void useCompactStyle(QToolBar* bar, int scaling);

} // namespace platform
