#pragma once

#include "Bitmap32.h"

namespace platform {

// Mirrors the picture left to right.
void flipHorizontal(Bitmap32& bitmap);
// Mirrors the picture top to bottom.
void flipVertical(Bitmap32& bitmap);
// Turns the picture a quarter clockwise: width and height swap, and the old
// bottom-left corner becomes the top-left one.
void rotate90(Bitmap32& bitmap);
void rotate180(Bitmap32& bitmap);
// Turns the picture a quarter counter-clockwise.
void rotate270(Bitmap32& bitmap);

// Turns a picture stored with EXIF orientation `orientation` (2 to 8)
// upright; other values change nothing.
void applyExifOrientation(Bitmap32& bitmap, int orientation);

} // namespace platform
