#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gif {

// Decodes the LZW data of one GIF frame: `size` bytes at `data` (the data
// sub-blocks joined, without their length bytes), with the frame's minimum
// code size, into `pixelCount` palette indices at `out`. The first
// `pixelCount` pixels are all it needs: data that goes on after them is
// ignored. False when the data ends before, holds a code that is not yet
// defined, or the code size is not 1 to 8; the pixels decoded until then
// are in `out`, the rest may have been written over. Never reads or writes outside the two
// buffers.
bool decodeLzw(int minCodeSize, const std::uint8_t* data, std::size_t size, std::uint8_t* out,
               std::size_t pixelCount);

} // namespace platform::gif
