#pragma once

#include "platform/bitmap32/Bitmap32.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace imaging {

// The scale a caller wants a picture at. Decoders that can decode smaller
// (JPEG's DCT scales) take the smallest scale that still covers it; the
// others decode in full and leave the fitting to the caller.
struct DecodeScale
{
    // The longer side of the decoded picture covers this many pixels, at
    // a reduction by 2, 4 or 8 (as jpegDecodedSize() gives it); 0 decodes in
    // full.
    int longerSide = 0;
    // When set, it replaces longerSide: given the stored size, the size the
    // decoded picture must cover in both directions, at any n/8 scale. An
    // empty size refuses the picture.
    std::function<QSize(QSize stored)> covering;
};

struct DecodeRequest
{
    QString fileName;
    DecodeScale scale;
    // Once set (from any thread), a decoding under way is given up where
    // the decoder allows it and no further decoder is tried.
    const std::atomic<bool>* cancel = nullptr;
};

struct DecodedPicture
{
    // 32-bit pixels as stored, before any EXIF orientation is applied.
    platform::Bitmap32 bitmap;
    // The EXIF orientation when the decoder read it on the way.
    std::optional<int> orientation;
};

// What the details pane tells of a picture: the format (numbered as
// FreeImage numbers its formats), the full size and the bits per pixel.
struct PictureInfo
{
    int format = -1;
    QSize size;
    int bitsPerPixel = 0;
};

// The file of one decoding as the decoders of the chain share it: a JPEG's
// bytes are read from the disk once, by the first decoder that asks, and
// the next decoder takes them from memory.
class DecodeSource
{
public:
    explicit DecodeSource(const QString& fileName) : m_fileName(fileName) {}
    // The whole file when it is a JPEG of at most `maxBytes` bytes (see
    // ReadJpegFile); null otherwise.
    const QByteArray* jpegBytes(qint64 maxBytes);
    // The file's first 16 bytes (fewer when it is shorter, none when it
    // cannot be opened), by which the newer formats are known.
    const QByteArray& head();
    // The format Qt's image readers take the file for ("png", "tiff", ...;
    // empty when none), lower case.
    const QByteArray& qtFormat();

private:
    const QString& m_fileName;
    bool m_read = false;
    std::optional<QByteArray> m_jpeg;
    std::optional<QByteArray> m_head;
    std::optional<QByteArray> m_qtFormat;
};

// Where a decoder runs. Third-party decoders that read whole files run in a
// decoder helper process while the helpers are started (DecoderHelpers.h),
// so that a file that hangs, crashes or exhausts one of them costs only that
// file; without helpers they run in this process.
enum class Isolation
{
    InProcess,
    Helper,
};

// One decoder behind the policy. `decode` fills `out` and returns true, or
// returns false for the next decoder to try; `info` (null when the decoder
// has none to give) reads the picture's format, size and depth. Neither
// throws, unless memory runs out (std::bad_alloc). A decoder that runs in a
// helper is found there by its name; it gets the request's file and
// longerSide (a `covering` function stays with the caller, which applies it
// to the picture that comes back).
struct Decoder
{
    const char* name;
    bool (*decode)(const DecodeRequest& request, DecodeSource& source, DecodedPicture& out);
    bool (*info)(const DecodeRequest& request, PictureInfo& out);
    Isolation isolation = Isolation::InProcess;
};

// The decoders in the order every caller tries them, fast paths first:
//  1. libjpeg at a reduced DCT scale, from the file read into memory;
//  2. Qt's JPEG reader, at the reduction by 2, 4 or 8 that covers the scale,
//     for the JPEGs the first declines (CMYK, for instance), from the bytes
//     the first read;
//  3. libheif for HEIF and AVIF files, libjxl for JPEG XL files (both known
//     by their first bytes) and LibRaw for camera raw files (known by their
//     suffix), each from the file read into memory; these turn the picture
//     upright themselves;
//  4. Qt's own image readers (PNG, BMP, GIF, icons, the portable bitmaps);
//  5. Qt's image plugins (TIFF, WebP, MNG, ...), in a helper;
//  6. FreeImage (when it is loaded), the decoder of last resort, in a helper;
// then those added by registerDecoder().
std::span<const Decoder> decoderChain();

// The decoder of that name in the chain; null when there is none.
const Decoder* findDecoder(std::string_view name);

// Adds a decoder at the end of the chain (tests plug their own in, in the
// program and in its helper alike). Call before any thread decodes.
void registerDecoder(const Decoder& decoder);

// The picture from the first decoder of the chain that gives a non-empty
// one; nothing when none does, once `request.cancel` is set, or when a
// decoder's helper failed on the file (it passed its deadline, ran out of
// memory or died: the file counts as undecodable).
std::optional<DecodedPicture> decodePicture(const DecodeRequest& request);

// The EXIF orientation that callers apply to what decodePicture() gives for
// this file: 1 for the formats whose decoders turn the picture themselves
// (HEIF and AVIF by their irot and imir boxes, JPEG XL by its header,
// camera raw by the raw file's orientation), else the file's EXIF
// orientation (1 when it has none).
int orientationToApply(const QString& fileName);

// The format, size and depth from the first decoder of the chain that can
// tell them; nothing when none can.
std::optional<PictureInfo> readPictureInfo(const DecodeRequest& request);

} // namespace imaging
