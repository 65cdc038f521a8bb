#pragma once

#include "platform/bitmap32/MemoryBackend.h"

namespace imaging {

// Storage whose finished picture can change owner without a copy: a bitmap
// built on this backend gives its pixel buffer away with ReleaseHandle, and
// the new owner adopts it (Bitmap32::backend().adoptSurface).
class TGDIReleaseBackend : public platform::MemoryBackend
{
public:
    // Detaches the pixel buffer, with its width and height, and returns it;
    // the backend, and so its bitmap, is left without pixels (size 0 x 0).
    platform::PixelBuffer ReleaseHandle();
};

} // namespace imaging
