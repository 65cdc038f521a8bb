#pragma once

#include "Bitmap32.h"

#include <functional>
#include <vector>

namespace platform {

// A separable filter for the resampling engine: weight(x) for a distance x in
// pixels of the finer grid, zero beyond `radius`.
struct ResampleFilter
{
    double radius = 1.0;
    std::function<double(double)> weight;

    static ResampleFilter fromKernel(const Kernel& kernel);
};

// For each output position of one axis: the first source index and the
// normalised weights of the source pixels that contribute to it.
struct WeightTable
{
    int stride = 0;             // room for weights per output position
    std::vector<int> first;     // first contributing source index
    std::vector<int> count;     // number of contributing source pixels
    std::vector<float> weights; // first.size() x stride, sum of each row is 1

    // Maps `srcSize` source pixels onto `dstSize` output pixels and builds the
    // entries of the output positions [outBegin, outEnd). The output pixel
    // centre o + 0.5 maps to source position (o + 0.5) * srcSize / dstSize.
    // When reducing, the filter is stretched by srcSize / dstSize so that it
    // averages over every source pixel it stands for instead of aliasing.
    // Taps outside the source are dropped and the rest renormalised.
    static WeightTable build(int srcSize, int dstSize, int outBegin, int outEnd,
                             const ResampleFilter& filter);
};

// Number of threads a large resampling job is spread over.
int resampleThreadLimit();

// Draws all of `src` stretched into `dstRect` of `dst`, clipped to `dst`.
// With a filter every output pixel is a separable weighted sum of source
// pixels (vertical pass, then horizontal pass); pixels with alpha below 255
// are weighted by their alpha so that the colour of transparent pixels does
// not bleed. Without a filter the nearest source pixel is taken. The result
// replaces the destination pixels (DrawMode::Opaque) or is composited over
// them with `masterAlpha` (DrawMode::Blend). `threads` 0 chooses by the size
// of the job; large jobs use resampleThreadLimit() threads. `src` and `dst`
// must be different bitmaps.
void stretchTransfer(Bitmap32& dst, const QRect& dstRect, const Bitmap32& src,
                     const ResampleFilter* filter, DrawMode mode, std::uint8_t masterAlpha,
                     int threads = 0);

} // namespace platform
