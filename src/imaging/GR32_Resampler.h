#pragma once

#include "platform/bitmap32/Bitmap32.h"

namespace imaging {

// Fits a sourceWidth x sourceHeight picture into width x height (in/out)
// keeping its proportions: f = min(width / sourceWidth, height /
// sourceHeight), each side f times the source side rounded to the nearest
// whole number, halves to even. With dontEnlarge a source smaller than the
// box in both directions keeps its own size. An empty source gives 0 x 0.
void FitSizeKeepAspect(int sourceWidth, int sourceHeight, bool dontEnlarge, int& width,
                       int& height);

// Resamples `source` to width x height into `destination` (which may be the
// source itself) with kernel `kernel` (see SetBitmap32Resampler; another
// number resamples by nearest neighbour).
//  - keepAspectRatio: the picture is fitted inside width x height
//    (FitSizeKeepAspect) instead of stretched to it;
//  - dontEnlarge: a source smaller than the target in both directions keeps
//    its size;
//  - strictDimensions: the result measures exactly width x height, filled
//    with fillColor, the picture centred on it; without, the result has the
//    picture's size.
// Pictures that already have the target size, or may not be enlarged, are
// copied without resampling. The picture is drawn with the source's draw
// mode and master alpha over the fill colour; the destination keeps its own
// backend and drawing properties. Returns false, leaving the destination as
// it was, for a target size below 1 or when memory runs out.
bool ResizeBitmap32(const platform::Bitmap32& source, int width, int height,
                    platform::Bitmap32& destination, bool keepAspectRatio, bool dontEnlarge,
                    bool strictDimensions, int kernel, platform::Color32 fillColor);

} // namespace imaging
