#pragma once

#include "FormatDecoding.h"

namespace imaging::formats {

// Whether `head` (the file's first bytes, 12 or more) starts as a HEIF or
// AVIF file does: an ftyp box naming a still-picture or sequence brand.
bool looksLikeHeif(QByteArrayView head);

// The primary picture of a HEIF (HEIC) or AVIF file, by libheif: turned by
// its irot and imir boxes, 10- and 12-bit pictures reduced to 8 bits, and
// converted to sRGB from its ICC profile or nclx colours. Nothing when the
// library cannot read it, the size in its header exceeds the request's
// bound (checked before decoding) or the data is damaged. The whole picture
// is decoded: the codecs have no reduced scales.
std::optional<platform::PixelBuffer> decodeHeif(QByteArrayView bytes, const FormatRequest& request);

// Format (kFormatHeif or kFormatAvif), upright size and bits per pixel of
// the primary picture, from the header alone.
std::optional<FormatInfo> readHeifInfo(QByteArrayView bytes);

} // namespace imaging::formats
