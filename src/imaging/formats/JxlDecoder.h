#pragma once

#include "FormatDecoding.h"

namespace imaging::formats {

// Whether `head` (the file's first 12 bytes or more) starts as a JPEG XL
// codestream or container does.
bool looksLikeJxl(QByteArrayView head);

// A JPEG XL picture by libjxl on as many threads as there are cores: turned
// by its orientation, at 8 bits per channel, converted to sRGB (by libjxl
// for pictures it codes in its own colour space, else through LittleCMS
// from the picture's profile). Of an animation, the first frame. Nothing
// when the data is damaged or the size in its header exceeds the request's
// bound (checked before decoding).
std::optional<platform::PixelBuffer> decodeJxl(QByteArrayView bytes, const FormatRequest& request);

// Format (kFormatJpegXl), upright size and bits per pixel from the header.
std::optional<FormatInfo> readJxlInfo(QByteArrayView bytes);

} // namespace imaging::formats
