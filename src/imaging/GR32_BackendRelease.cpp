/*
 * Gives away the backend's pixel buffer, leaving it with none.
 */
#include "GR32_BackendRelease.h"

namespace imaging {

platform::PixelBuffer TGDIReleaseBackend::ReleaseHandle()
{
    return takeSurface();
}

} // namespace imaging
