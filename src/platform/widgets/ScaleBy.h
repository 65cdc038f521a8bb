#pragma once

class QWidget;

namespace platform {

// Scales a widget and all its children by num/den, as a form designed at one
// pixel density is adapted to another: positions and sizes of widgets that no
// layout places, minimum and maximum sizes, fixed sizes, layout margins and
// spacings, the sections (column widths) of headers, and fonts that a widget
// sets itself (inherited fonts follow their parent). Font sizes given in pixels are scaled in pixels, point sizes in
// points. Each multiplication rounds to the nearest integer, halves away
// from zero.
void scaleWidgetTree(QWidget* root, int num, int den);

} // namespace platform
