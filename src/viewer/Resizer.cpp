/*
 * Computes the letterbox rectangle and draws a picture into it on black; PicturePipeline also uses
 * this rectangle to choose decoding sizes.
 */
#include "Resizer.h"

#include "platform/bitmap32/Blend.h"
#include "platform/bitmap32/Resample.h"
#include "platform/geometry/Fitting.h"

#include <mutex>

namespace viewer {

QRect fittedRect(QSize source, int width, int height)
{
    return platform::fitRect(
        source, {width, height},
        {platform::FitRounding::Exact, platform::FitCentring::WholePixels, true, 1});
}

bool ResizeBitmapToFit(const platform::Bitmap32& source, platform::Bitmap32& destination, int width,
                       int height)
{
    // The destination stays locked for the whole resize, fill and draw.
    const std::lock_guard guard(destination);
    destination.setSize(width, height);
    destination.clear(platform::color32(0, 0, 0, 255));
    const QRect target = fittedRect(source.size(), destination.width(), destination.height());
    if (target.isEmpty())
        return true;
    // At 1:1 the pixels are blended in without resampling. For example, 800x600 into 1920x1080
    // instead scales to 1440x1080 at left 240.
    if (target.size() == source.size()) {
        platform::blockTransfer(destination, target.left(), target.top(), source,
                                platform::DrawMode::Blend, 255);
    } else {
        // Built once and shared by every later call; a function-local static is initialised only
        // once, even when pictures are prepared on several threads.
        static const platform::ResampleFilter lanczos =
            platform::ResampleFilter::fromKernel(platform::kernelOf(platform::KernelType::Lanczos));
        platform::stretchTransfer(destination, target, source, &lanczos, platform::DrawMode::Blend,
                                  255);
    }
    return true;
}

} // namespace viewer
