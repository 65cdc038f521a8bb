/*
 * Drops the old buffer before allocating new uncleared room, so both never coexist.
 */
#include "GR32_MemoryBackendNoInit.h"

namespace imaging {

void TMemoryBackendNoInit::initializeSurface(int newWidth, int newHeight, bool /*clearBuffer*/)
{
    m_surface = platform::PixelBuffer();
    m_surface = platform::PixelBuffer::allocate(newWidth, newHeight, false);
}

} // namespace imaging
