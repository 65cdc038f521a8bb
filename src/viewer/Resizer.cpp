#include "Resizer.h"

#include "platform/bitmap32/Blend.h"
#include "platform/bitmap32/Resample.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace viewer {

QRect fittedRect(QSize source, int width, int height)
{
    if (source.isEmpty() || width <= 0 || height <= 0)
        return {};
    const std::int64_t sw = source.width();
    const std::int64_t sh = source.height();
    // The scale is the smaller of width / sw and height / sh. Comparing the
    // cross products and truncating the other side's exact quotient keeps
    // floating-point rounding from leaving a one-pixel seam on the limiting
    // side.
    int fw = width;
    int fh = height;
    if (std::int64_t(width) * sh <= std::int64_t(height) * sw)
        fh = int(sh * width / sw);
    else
        fw = int(sw * height / sh);
    // A hairline picture keeps one pixel rather than vanishing.
    fw = std::max(fw, 1);
    fh = std::max(fh, 1);
    return {(width - fw) / 2, (height - fh) / 2, fw, fh};
}

bool ResizeBitmapToFit(const platform::Bitmap32& source, platform::Bitmap32& destination, int width,
                       int height)
{
    const std::lock_guard guard(destination);
    destination.setSize(width, height);
    destination.clear(platform::color32(0, 0, 0, 255));
    const QRect target = fittedRect(source.size(), destination.width(), destination.height());
    if (target.isEmpty())
        return true;
    if (target.size() == source.size()) {
        platform::blockTransfer(destination, target.left(), target.top(), source,
                                platform::DrawMode::Blend, 255);
    } else {
        static const platform::ResampleFilter lanczos =
            platform::ResampleFilter::fromKernel(platform::kernelOf(platform::KernelType::Lanczos));
        platform::stretchTransfer(destination, target, source, &lanczos, platform::DrawMode::Blend,
                                  255);
    }
    return true;
}

} // namespace viewer
