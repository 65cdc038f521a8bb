#pragma once

#include "platform/bitmap32/Bitmap32.h"

namespace imaging {

// Gives `bitmap` the resampler of kernel `kernelNumber`: 1 box, 2 linear,
// 3 cosine, 4 spline, 5 cubic, 6 Mitchell, 7 Albrecht, 8 Lanczos, 9 Gaussian,
// 10 Blackman, 11 Hann, 12 Hamming, 13 sinsh, 14 Hermite. Any other number
// returns false and leaves the bitmap's resampler as it was.
bool SetBitmap32Resampler(platform::Bitmap32& bitmap, int kernelNumber);

} // namespace imaging
