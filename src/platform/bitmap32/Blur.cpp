#include "Blur.h"

#include "Resample.h"

#include <cmath>

namespace platform {

void gaussianBlur(Bitmap32& bitmap, double radius)
{
    if (bitmap.empty() || !(radius >= 0.5))
        return;
    const double sigma = radius / 3.0;
    const ResampleFilter filter{
        radius, [sigma](double x) { return std::exp(-x * x / (2.0 * sigma * sigma)); }};
    Bitmap32 source;
    source.assign(bitmap);
    // Same size in and out: the engine then convolves with the filter.
    stretchTransfer(bitmap, bitmap.boundsRect(), source, &filter, DrawMode::Opaque, 255);
}

} // namespace platform
