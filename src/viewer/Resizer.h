#pragma once

#include "platform/bitmap32/Bitmap32.h"

#include <QRect>
#include <QSize>

namespace viewer {

// Where a picture of size `source` lands when letterboxed into width x
// height: scaled by min(width / w, height / h) with each side truncated
// (computed exactly, so the limiting side always fills the target), at
// least 1 pixel a side, and centred with integer division. An empty
// rectangle for an empty source or target.
QRect fittedRect(QSize source, int width, int height);

// Letterboxes `source` into `destination`, which becomes width x height,
// opaque black, with the picture scaled by min(width / w, height / h)
// through a Lanczos kernel and centred. Pictures smaller than the target
// are enlarged. The picture is composited over the black, so the result is
// opaque even where the source is transparent. Returns true.
bool ResizeBitmapToFit(const platform::Bitmap32& source, platform::Bitmap32& destination, int width,
                       int height);

} // namespace viewer
