/*
 * Frees the old surface before allocating the new one, lowering peak memory.
 */
#include "MemoryBackend.h"

namespace platform {

void MemoryBackend::initializeSurface(int newWidth, int newHeight, bool clearBuffer)
{
    m_surface = PixelBuffer();
    m_surface = PixelBuffer::allocate(newWidth, newHeight, clearBuffer);
}

} // namespace platform
