#pragma once

#include "Bitmap32.h"

#include <QFont>
#include <QString>

namespace platform {

// Draws `text` anti-aliased in `font` and `color` into `rect` of the bitmap,
// placed by `flags` (Qt::AlignmentFlag and Qt::TextFlag values), composited
// over the pixels already there.
void drawText(Bitmap32& bitmap, const QRect& rect, int flags, const QString& text,
              const QFont& font, Color32 color);

// The size `text` takes in `font`, laid out with `flags` in a rectangle as
// wide as `maxWidth` (no limit when 0).
QSize textExtent(const QFont& font, const QString& text, int flags = 0, int maxWidth = 0);

} // namespace platform
