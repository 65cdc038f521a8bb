#pragma once

#include "Color32.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace platform {

// The largest pixel buffer a bitmap allocates: 512 MiB, 134 million pixels
// (for example 16384 x 8192). Decoders refuse pictures whose 32-bit buffer
// would be larger before they allocate it, so a hostile header cannot make
// the program exhaust memory.
inline constexpr std::int64_t kMaxBitmapBytes = std::int64_t(512) * 1024 * 1024;

// True when a width x height bitmap of 32-bit pixels stays within
// kMaxBitmapBytes. Negative sizes never fit.
constexpr bool fitsBitmapLimit(std::int64_t width, std::int64_t height)
{
    if (width < 0 || height < 0)
        return false;
    if (width == 0 || height == 0)
        return true;
    return width <= kMaxBitmapBytes / 4 / height;
}

// Releases a PixelBuffer's pixels: freed, or unmapped when they are a
// mapping of `mappedBytes`.
struct PixelBufferFree
{
    std::size_t mappedBytes = 0;
    void operator()(Color32* p) const;
};

// A move-only block of width x height pixels, rows top-down without padding,
// aligned for vector loads. Handing a buffer to another owner moves it; the
// pixels are never copied.
class PixelBuffer
{
public:
    PixelBuffer() = default;
    PixelBuffer(PixelBuffer&& other) noexcept { *this = std::move(other); }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept
    {
        m_pixels = std::move(other.m_pixels);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        return *this;
    }

    // Allocates width x height pixels, set to 0 when `clear`, left as the
    // allocator gives them otherwise. Throws std::bad_alloc when the size is
    // negative, beyond kMaxBitmapBytes or cannot be had.
    static PixelBuffer allocate(int width, int height, bool clear);

    // Takes over `bytes` of memory mapped with mmap (at least width x height
    // pixels), which is unmapped when the buffer goes: pixels another process
    // handed over in shared memory become a bitmap without a copy.
    static PixelBuffer adoptMapping(void* memory, std::size_t bytes, int width, int height);

    bool isNull() const { return !m_pixels; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    Color32* data() { return m_pixels.get(); }
    const Color32* data() const { return m_pixels.get(); }
    std::size_t pixelCount() const { return std::size_t(m_width) * std::size_t(m_height); }

private:
    using Free = PixelBufferFree;
    std::unique_ptr<Color32[], Free> m_pixels;
    int m_width = 0;
    int m_height = 0;
};

} // namespace platform
