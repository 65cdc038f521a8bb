#pragma once

#include "platform/bitmap32/PixelBuffer.h"

#include <QByteArray>
#include <cstddef>

namespace imaging::formats {

// The colours a decoder's pixels are in: an ICC profile when the file has
// one, else coded primaries and transfer function as in ISO/IEC 23091-2
// (1 = BT.709/sRGB primaries, 12 = Display P3, 9 = BT.2020; 13 = sRGB
// curve, 1/6/14/15 = BT.709 curve, 8 = linear, 4 and 5 = gamma 2.2 and 2.8).
// The decoded chromaticities take the place of the primaries' code when set.
struct SourceColour
{
    QByteArray icc;
    int primaries = 2;
    int transfer = 2;
    bool haveChromaticities = false;
    double red[2]{}, green[2]{}, blue[2]{}, white[2]{};
};

// True when no conversion is needed: no ICC profile, and sRGB or
// unspecified primaries with an sRGB-like curve. Perceptual-quantiser and
// hybrid log-gamma curves are not converted (they are shown as they come).
bool isSrgbLike(const SourceColour& colour);

// Writes `source` (width x height pixels of R, G, B, A with 8 bits, or of 16
// bits in the machine's byte order when `sixteenBits`; `stride` bytes a
// row) into `out` as B, G, R, A of 8 bits in sRGB, through LittleCMS when the
// colours are not sRGB already. An unusable ICC profile is taken as sRGB.
// `out` is width x height already.
void convertToSrgb(const void* source, std::size_t stride, bool sixteenBits,
                   const SourceColour& colour, platform::PixelBuffer& out);

} // namespace imaging::formats
