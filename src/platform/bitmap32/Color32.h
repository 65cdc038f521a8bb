#pragma once

#include <QtGlobal>
#include <cstdint>

namespace platform {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "Color32 pixels are laid out B, G, R, A in memory on little-endian machines");

// One pixel as 0xAARRGGBB: in memory the bytes are blue, green, red, alpha.
// Alpha is straight (colours are not multiplied by it).
using Color32 = std::uint32_t;

constexpr Color32 color32(int r, int g, int b, int a = 255)
{
    return (Color32(std::uint8_t(a)) << 24) | (Color32(std::uint8_t(r)) << 16) |
           (Color32(std::uint8_t(g)) << 8) | Color32(std::uint8_t(b));
}

constexpr int alphaOf(Color32 c)
{
    return int(c >> 24);
}
constexpr int redOf(Color32 c)
{
    return int((c >> 16) & 0xFF);
}
constexpr int greenOf(Color32 c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int blueOf(Color32 c)
{
    return int(c & 0xFF);
}

constexpr Color32 withAlpha(Color32 c, int a)
{
    return (c & 0x00FFFFFFu) | (Color32(std::uint8_t(a)) << 24);
}

} // namespace platform
