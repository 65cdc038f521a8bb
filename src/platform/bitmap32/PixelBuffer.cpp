/*
 * Allocates and releases pixel storage. allocate checks the bitmap limit, then takes
 * 64-byte-aligned memory from the C allocator. adoptMapping wraps an mmap region. PixelBufferFree
 * tells the two apart by mappedBytes, unmapping when it is nonzero and freeing otherwise.
 */
#include "PixelBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace platform {

namespace {
constexpr std::size_t kAlignment = 64; // one cache line, enough for any vector load
}

void PixelBufferFree::operator()(Color32* p) const
{
    if (mappedBytes)
        ::munmap(p, mappedBytes);
    else
        std::free(p);
}

PixelBuffer PixelBuffer::adoptMapping(void* memory, std::size_t bytes, int width, int height)
{
    PixelBuffer buffer;
    buffer.m_pixels = std::unique_ptr<Color32[], Free>(static_cast<Color32*>(memory), Free{bytes});
    buffer.m_width = width;
    buffer.m_height = height;
    return buffer;
}

PixelBuffer PixelBuffer::allocate(int width, int height, bool clear)
{
    if (!fitsBitmapLimit(width, height))
        throw std::bad_alloc();
    PixelBuffer buffer;
    if (width == 0 || height == 0)
        return buffer;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * sizeof(Color32);
    // aligned_alloc needs a size that is a multiple of the alignment, so a 3 x 3 bitmap's 36 bytes
    // are rounded up to 64.
    const std::size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    void* memory = std::aligned_alloc(kAlignment, rounded);
    if (!memory)
        throw std::bad_alloc();
    if (clear)
        std::memset(memory, 0, rounded);
    buffer.m_pixels.reset(static_cast<Color32*>(memory));
    buffer.m_width = width;
    buffer.m_height = height;
    return buffer;
}

} // namespace platform
