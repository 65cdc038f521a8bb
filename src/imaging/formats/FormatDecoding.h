#pragma once

#include "platform/bitmap32/PixelBuffer.h"

#include <QByteArrayView>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

// What the decoders of the newer picture formats (HEIF and AVIF, JPEG XL,
// camera raw) share. Each decoder is one function of the file's bytes and
// this request, which gives 32-bit sRGB pixels (B, G, R, A, 8 bits each,
// straight alpha, rows top-down) already turned upright, or nothing. They
// know nothing of the program around them, so that they can run in a
// process of their own.
namespace imaging::formats {

// The numbers the details pane names formats by (FreeImage's numbering, with
// the formats it lacks after its own).
enum FormatId : int
{
    kFormatRaw = 34,
    kFormatHeif = 37,
    kFormatAvif = 38,
    kFormatJpegXl = 39,
};

struct FormatRequest
{
    // Given the picture's upright size, the size the decoded picture must
    // cover; an empty size refuses the picture. Null decodes in full. Only
    // decoders that can decode smaller make use of it.
    std::function<QSize(QSize upright)> needed;
    // The largest 32-bit picture (in bytes) the decoder may make, checked
    // against the size in the header before any pixel is decoded.
    std::int64_t maxBytes = platform::kMaxBitmapBytes;
    // Once set (from any thread), a decoding under way is given up where the
    // library allows it.
    const std::atomic<bool>* cancel = nullptr;
};

// What a file's header tells without decoding.
struct FormatInfo
{
    int format = -1;
    QSize size; // upright
    int bitsPerPixel = 0;
};

// True when a width x height picture of 32-bit pixels fits `maxBytes`.
constexpr bool fitsBound(std::int64_t width, std::int64_t height, std::int64_t maxBytes)
{
    if (width <= 0 || height <= 0 || maxBytes <= 0)
        return false;
    return platform::fitsBitmapLimit(width, height) && width <= maxBytes / 4 / height;
}

inline bool cancelled(const FormatRequest& request)
{
    return request.cancel && request.cancel->load(std::memory_order_relaxed);
}

} // namespace imaging::formats
