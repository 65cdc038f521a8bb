#pragma once

#include "platform/bitmap32/Bitmap32.h"

#include <QImage>

namespace imaging {

// Copies a toolkit picture into `destination` with its alpha: the
// destination takes the source's size and pixels. A 32-bit bitmap source is
// copied as it is; a QImage is converted to straight-alpha 32-bit pixels
// (formats without alpha come out opaque). Returns false, leaving the
// destination as it was, when the source holds no picture or memory runs
// out.
bool CopyBitmapToBitmap32(const platform::Bitmap32& source, platform::Bitmap32& destination);
bool CopyBitmapToBitmap32(const QImage& source, platform::Bitmap32& destination);

// ResizeBitmap32 for a toolkit picture source; see there.
bool ResizeBitmapToBitmap32(const platform::Bitmap32& source, int width, int height,
                            platform::Bitmap32& destination, bool keepAspectRatio, bool dontEnlarge,
                            bool strictDimensions, int kernel, platform::Color32 fillColor);
bool ResizeBitmapToBitmap32(const QImage& source, int width, int height,
                            platform::Bitmap32& destination, bool keepAspectRatio, bool dontEnlarge,
                            bool strictDimensions, int kernel, platform::Color32 fillColor);

} // namespace imaging
