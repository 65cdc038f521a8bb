/*
 * Fills a 32-bit bitmap from either a 32-bit bitmap or a QImage, and resizes either kind through
 * ResizeBitmap32. A bitmap copy is first built in a bitmap of its own, then its surface is handed
 * to the destination under the destination's lock, so a failed allocation leaves the destination
 * as it was.
 */
#include "GR32_TBitmap.h"

#include "GR32_MemoryBackendNoInit.h"
#include "GR32_Resampler.h"
#include "platform/bitmap32/ImageFileLoader.h"

#include <mutex>
#include <new>

namespace imaging {

bool CopyBitmapToBitmap32(const platform::Bitmap32& source, platform::Bitmap32& destination)
{
    if (source.empty())
        return false;
    // Copying a bitmap onto itself succeeds with nothing to do.
    if (&source == &destination)
        return true;
    try {
        // The copy is made before the destination is touched, so a std::bad_alloc thrown here
        // leaves the destination unchanged.
        platform::Bitmap32 copy(std::make_unique<TMemoryBackendNoInit>());
        copy.assign(source);
        // The destination is locked only while its surface is replaced.
        const std::lock_guard guard(destination);
        destination.backend().adoptSurface(copy.backend().takeSurface());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CopyBitmapToBitmap32(const QImage& source, platform::Bitmap32& destination)
{
    return platform::copyQImageToBitmap32(source, destination);
}

bool ResizeBitmapToBitmap32(const platform::Bitmap32& source, int width, int height,
                            platform::Bitmap32& destination, bool keepAspectRatio, bool dontEnlarge,
                            bool strictDimensions, int kernel, platform::Color32 fillColor)
{
    return ResizeBitmap32(source, width, height, destination, keepAspectRatio, dontEnlarge,
                          strictDimensions, kernel, fillColor);
}

bool ResizeBitmapToBitmap32(const QImage& source, int width, int height,
                            platform::Bitmap32& destination, bool keepAspectRatio, bool dontEnlarge,
                            bool strictDimensions, int kernel, platform::Color32 fillColor)
{
    platform::Bitmap32 picture(std::make_unique<TMemoryBackendNoInit>());
    // A null QImage goes on as an empty bitmap and ResizeBitmap32 decides its outcome; only a
    // failed conversion of a real picture returns false here.
    if (!source.isNull() && !platform::copyQImageToBitmap32(source, picture))
        return false;
    return ResizeBitmap32(picture, width, height, destination, keepAspectRatio, dontEnlarge,
                          strictDimensions, kernel, fillColor);
}

} // namespace imaging
