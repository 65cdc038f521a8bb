/*
 * Fits and resamples bitmaps. FitSizeKeepAspect works out a proportional size through
 * platform::fitRect. ResizeBitmap32 uses that size and builds its result in a separate bitmap on
 * the uncleared backend. Only then does it swap the finished surface into the destination, under
 * the destination's lock. A failed allocation therefore leaves the destination untouched, and the
 * source may be the destination itself. copyPixels takes the same route when no resampling is
 * needed.
 */
#include "GR32_Resampler.h"

#include "GR32_MemoryBackendNoInit.h"
#include "GR32_SetResampler.h"
#include "platform/bitmap32/Resample.h"
#include "platform/geometry/Fitting.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

namespace imaging {

namespace {

// destination becomes a copy of source's pixels (its own drawing properties
// and backend stay).
void copyPixels(const platform::Bitmap32& source, platform::Bitmap32& destination)
{
    // A bitmap copied onto itself already has its pixels, so no copy or lock is needed.
    if (&source == &destination)
        return;
    // The copy is built apart and then moved in, so the destination is locked only for the swap
    // and keeps its own backend.
    platform::Bitmap32 copy(std::make_unique<TMemoryBackendNoInit>());
    copy.assign(source);
    const std::lock_guard guard(destination);
    destination.backend().adoptSurface(copy.backend().takeSurface());
}

} // namespace

void FitSizeKeepAspect(int sourceWidth, int sourceHeight, bool dontEnlarge, int& width, int& height)
{
    // The last flag allows enlarging only when dontEnlarge is off.
    const QSize fitted = platform::fitRect({sourceWidth, sourceHeight}, {width, height},
                                           {platform::FitRounding::HalfEven,
                                            platform::FitCentring::WholePixels, !dontEnlarge})
                             .size();
    width = fitted.width();
    height = fitted.height();
}

bool ResizeBitmap32(const platform::Bitmap32& source, int width, int height,
                    platform::Bitmap32& destination, bool keepAspectRatio, bool dontEnlarge,
                    bool strictDimensions, int kernel, platform::Color32 fillColor)
{
    if (width < 1 || height < 1)
        return false;
    try {
        const int sw = source.width();
        const int sh = source.height();
        // Example: a 100 x 80 source asked for 200 x 200 with dontEnlarge and no strict size is
        // copied unchanged. With strictDimensions it goes on and is centred on a 200 x 200 fill.
        if ((dontEnlarge && !strictDimensions && sw < width && sh < height) ||
            (sw == width && sh == height)) {
            copyPixels(source, destination);
            return true;
        }

        int tw = width;
        int th = height;
        if (keepAspectRatio)
            FitSizeKeepAspect(sw, sh, dontEnlarge, tw, th);
        QRect target(0, 0, tw, th);
        platform::Bitmap32 result(std::make_unique<TMemoryBackendNoInit>());
        if (strictDimensions) {
            result.setSize(width, height);
            // Integer halves centre the picture, and an odd spare pixel goes to the right or
            // bottom. Example: a 100 x 80 picture on 200 x 200 lands at (50, 60).
            target.moveTo((width - tw) / 2, (height - th) / 2);
        } else {
            result.setSize(tw, th);
        }
        // The no-init backend leaves the room as allocated, so this clear is what gives strict
        // results their fill around the picture.
        result.clear(fillColor);

        // The source is drawn as it is, through the kernel's filter; no
        // temporary copy is needed since the result is a bitmap of its own.
        const platform::Kernel* k = platform::kernelByNumber(kernel);
        if (!source.empty() && !target.isEmpty()) {
            // At the same size the picture is drawn directly, with no filter.
            if (target.size() == source.size()) {
                source.drawTo(result, target.left(), target.top());
            } else if (k) {
                const platform::ResampleFilter filter = platform::ResampleFilter::fromKernel(*k);
                platform::stretchTransfer(result, target, source, &filter, source.drawMode(),
                                          source.masterAlpha());
            } else {
                // With no kernel of that number the filter is null, which the header describes as
                // nearest neighbour.
                platform::stretchTransfer(result, target, source, nullptr, source.drawMode(),
                                          source.masterAlpha());
            }
        }
        const std::lock_guard guard(destination);
        destination.backend().adoptSurface(result.backend().takeSurface());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace imaging
