#pragma once

#include "Bitmap32.h"

namespace platform {

// Gaussian blur whose weights reach `radius` pixels each way (a standard
// deviation of radius / 3). Colours are weighted by alpha, so transparent
// pixels lend no colour to their neighbours. Pixels beyond the edges do not
// take part. A radius below half a pixel leaves the bitmap unchanged.
// Throws std::bad_alloc when the working copy cannot be had.
void gaussianBlur(Bitmap32& bitmap, double radius);

} // namespace platform
