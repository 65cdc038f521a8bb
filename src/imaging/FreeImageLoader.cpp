/*
 * Decodes picture files and memory buffers with the run-time-bound FreeImage into 32-bit top-down
 * pixel buffers handed to a Bitmap32. GetFreeImageFileType picks the format, then declaredOfFile
 * or declaredOfMemory reads size and depth without pixels (our own header reader, FreeImage's
 * no-pixels load, or Qt's reader). mayDecode rejects pictures whose buffers would pass the bitmap
 * limit; only then does Load or LoadFromMemory decode with loadFlags. finish checks the result,
 * reads a scaled JPEG's full size from metadata, and toPixels converts the rows. Every public
 * entry returns false instead of throwing, and pixelLoads counts pixel decodes across threads.
 */
#include "FreeImageLoader.h"

#include "FreeImageApi.h"
#include "imaging/PictureHeaders.h"
#include "platform/RegularFile.h"
#include "platform/bitmap32/ImageFileLoader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace imaging {

namespace fi = freeimage;

namespace {

struct DibDeleter
{
    // Calls through api(), so a Dib must be destroyed while the library is still bound.
    void operator()(fi::FIBITMAP* dib) const { fi::api().Unload(dib); }
};
using Dib = std::unique_ptr<fi::FIBITMAP, DibDeleter>;

struct MemoryCloser
{
    void operator()(fi::FIMEMORY* stream) const { fi::api().CloseMemory(stream); }
};
using Memory = std::unique_ptr<fi::FIMEMORY, MemoryCloser>;

// A picture decoded by FreeImage, converted to our pixels.
struct Decoded
{
    platform::PixelBuffer pixels;
    int format = FIF_UNKNOWN;
    // The picture's undecoded size for a scaled JPEG, else the decoded size.
    QSize full;
    int bitsPerPixel = 0;
};

// Load flags: JPEG decodes accurately, with the size hint in the upper 16
// bits; every other format uses its defaults.
int loadFlags(int format, int sizeHint)
{
    if (format != FIF_JPEG)
        return 0;
    // Example: sizeHint 300 is 0x12C, giving flags 0x012C0002. A negative hint becomes 0, and a
    // hint above 65535 is held to 16 bits.
    const int hint = std::clamp(sizeHint, 0, 0xFFFF);
    return (hint << 16) | fi::JPEG_ACCURATE;
}

int formatFromOwnTable(const QString& upperSuffix)
{
    // Reached only after FreeImage's content and extension checks both failed; the suffix is
    // already upper case.
    if (upperSuffix == QLatin1String("TGA") || upperSuffix == QLatin1String("TARGA"))
        return FIF_TARGA;
    if (upperSuffix == QLatin1String("MNG"))
        return FIF_MNG;
    if (upperSuffix == QLatin1String("PCD"))
        return FIF_PCD;
    if (upperSuffix == QLatin1String("WBMP"))
        return FIF_WBMP;
    if (upperSuffix == QLatin1String("CUT"))
        return FIF_CUT;
    return FIF_UNKNOWN;
}

QSize sizeOf(fi::FIBITMAP* dib)
{
    const unsigned w = fi::api().GetWidth(dib);
    const unsigned h = fi::api().GetHeight(dib);
    // Dimensions above INT_MAX are held there, so the conversion to int stays positive.
    return {int(std::min<unsigned>(w, INT_MAX)), int(std::min<unsigned>(h, INT_MAX))};
}

bool fitsLimit(QSize size)
{
    return platform::fitsBitmapLimit(size.width(), size.height());
}

// A whole number stored as text under `key` in the comment metadata, or -1
// when the key is missing or its value is not a positive whole number.
int metadataNumber(fi::FIBITMAP* dib, const char* key)
{
    const fi::Api& a = fi::api();
    fi::FITAG* tag = nullptr;
    if (!a.GetMetadata(fi::FIMD_COMMENTS, dib, key, &tag) || !tag)
        return -1;
    const char* text = static_cast<const char*>(a.GetTagValue(tag));
    if (!text)
        return -1;
    constexpr std::size_t kMaxDigits = 10;
    // At most 11 characters are read, fewer when the tag reports a shorter length.
    std::size_t limit = kMaxDigits + 1;
    if (a.GetTagLength)
        limit = std::min<std::size_t>(limit, a.GetTagLength(tag));
    long long value = 0;
    std::size_t i = 0;
    for (; i < limit && text[i] != '\0'; ++i) {
        // A character at position 10 means more than 10 digits and is rejected. Example: "4000"
        // gives 4000, while "12a" or "0" gives -1.
        if (text[i] < '0' || text[i] > '9' || i == kMaxDigits)
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    // Rejects empty text, zero, and ten-digit values above INT_MAX such as 4294967296.
    if (i == 0 || value <= 0 || value > INT_MAX)
        return -1;
    return int(value);
}

QSize fullSizeOf(fi::FIBITMAP* dib, int format, int sizeHint, QSize decoded)
{
    // Only a JPEG loaded with a size hint carries original-size metadata. Each side falls back to
    // the decoded one on its own.
    if (format != FIF_JPEG || sizeHint == 0)
        return decoded;
    const int w = metadataNumber(dib, "OriginalJPEGWidth");
    const int h = metadataNumber(dib, "OriginalJPEGHeight");
    return {w == -1 ? decoded.width() : w, h == -1 ? decoded.height() : h};
}

// Whether a picture that declares `declared` may be decoded: its decoded
// 32-bit buffer must stay within the bitmap limit, and so must the buffer
// the decoder fills on the way, at the picture's own depth (16 bits a
// channel, floating point, or JPEG 2000's 32-bit samples take far more than
// the 32-bit result). An unknown size passes, except for the formats whose
// size only our own header readers can tell; the decoded size is checked
// again after decoding.
bool mayDecode(const DeclaredPicture& declared, int format, int sizeHint)
{
    if (!declared.size.isValid())
        return !needsOwnHeaderReader(format);
    // A JPEG decodes reduced, so the reduced size is what must fit. Example: 4000 x 3000 with hint
    // 800 is checked as 1000 x 750.
    const QSize size =
        format == FIF_JPEG ? jpegDecodedSize(declared.size, sizeHint) : declared.size;
    if (!fitsLimit(size))
        return false;
    // Computed in double so large sizes cannot overflow; a negative depth counts as 0. Example:
    // 1000 x 750 at 24 bits gives 2,250,000 bytes.
    const double decoderBytes =
        double(size.width()) * double(size.height()) * std::max(declared.bitsPerPixel, 0) / 8.0;
    return decoderBytes <= double(platform::kMaxBitmapBytes);
}

bool headerOnlySupported(int format)
{
    const fi::Api& a = fi::api();
    // False when the optional entry point is absent.
    return a.FIFSupportsNoPixels && a.FIFSupportsNoPixels(format);
}

// Size and depth from Qt's reader of the format, without decoding pixels.
DeclaredPicture declaredByQt(QImageReader& reader)
{
    if (!reader.canRead())
        return {};
    const QImage::Format format = reader.imageFormat();
    // A damaged header may leave the format outside Qt's table.
    const bool known = format > QImage::Format_Invalid && format < QImage::NImageFormats;
    // An unknown format gives depth 0, which mayDecode treats as no decoder buffer.
    const int bits = known ? int(QImage::toPixelFormat(format).bitsPerPixel()) : 0;
    return {reader.size(), bits};
}

DeclaredPicture declaredByFreeImage(fi::FIBITMAP* header)
{
    return {sizeOf(header), int(fi::api().GetBPP(header))};
}

DeclaredPicture declaredOfFile(int format, const QByteArray& name, const QString& fileName)
{
    // Formats only our header readers can measure read the first kHeadBytes. A failed open or
    // parse gives an invalid size, which mayDecode then rejects.
    if (needsOwnHeaderReader(format)) {
        const std::unique_ptr<QFile> file = platform::openRegularFile(fileName);
        if (!file)
            return {};
        return readPictureHeader(format, file->read(kHeadBytes)).value_or(DeclaredPicture{});
    }
    // When the pixel-free load fails, Qt's reader is tried instead.
    if (headerOnlySupported(format)) {
        const Dib header(fi::api().Load(format, name.constData(), fi::FIF_LOAD_NOPIXELS));
        if (header)
            return declaredByFreeImage(header.get());
    }
    QImageReader reader(fileName);
    return declaredByQt(reader);
}

DeclaredPicture declaredOfMemory(int format, const void* data, std::size_t size)
{
    // fromRawData wraps the caller's bytes without copying, so they must stay alive while bytes is
    // used.
    const QByteArray bytes =
        QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size));
    if (needsOwnHeaderReader(format))
        return readPictureHeader(format, QByteArrayView(bytes).first(
                                             std::min<qsizetype>(bytes.size(), kHeadBytes)))
            .value_or(DeclaredPicture{});
    const fi::Api& a = fi::api();
    if (headerOnlySupported(format)) {
        const Memory stream(
            a.OpenMemory(static_cast<fi::BYTE*>(const_cast<void*>(data)), fi::DWORD(size)));
        if (stream) {
            const Dib header(a.LoadFromMemory(format, stream.get(), fi::FIF_LOAD_NOPIXELS));
            if (header)
                return declaredByFreeImage(header.get());
        }
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return declaredByQt(reader);
}

// Copies FreeImage's bottom-up rows into our top-down pixels. 32-bit
// pictures keep their bytes, alpha included; 24-bit ones become opaque; any
// other kind goes through FreeImage's 32-bit conversion and comes out opaque
// unless it is 16 bits a channel with alpha.
bool toPixels(fi::FIBITMAP* dib, platform::PixelBuffer& out)
{
    const fi::Api& a = fi::api();
    const QSize size = sizeOf(dib);
    if (size.isEmpty() || !fitsLimit(size))
        return false;
    const unsigned bpp = a.GetBPP(dib);
    const bool typeKnown = a.GetImageType != nullptr;
    const int type = typeKnown ? a.GetImageType(dib) : fi::FIT_BITMAP;

    Dib converted;
    fi::FIBITMAP* source = dib;
    bool keepAlpha = true;
    // Non-bitmap types and depths other than 24 or 32 go through FreeImage's 32-bit conversion.
    if (type != fi::FIT_BITMAP || (bpp != 32 && bpp != 24)) {
        converted.reset(a.ConvertTo32Bits(dib));
        // The converted picture must really be 32-bit and of the same size before its rows are
        // read with the original size.
        if (!converted || a.GetBPP(converted.get()) != 32 || sizeOf(converted.get()) != size)
            return false;
        source = converted.get();
        // Alpha survives only for 16-bit-per-channel RGBA, or for 64 bits a pixel when the type
        // cannot be asked.
        keepAlpha = type == fi::FIT_RGBA16 || (!typeKnown && bpp == 64);
    }
    const unsigned sourceBpp = a.GetBPP(source);
    const fi::BYTE* bits = a.GetBits(source);
    if (!bits)
        return false;
    const std::size_t w = std::size_t(size.width());
    const std::size_t h = std::size_t(size.height());
    const std::size_t rowBytes = w * sourceBpp / 8;
    // Without GetPitch, rows are taken as padded to 4 bytes. Example: width 5 at 24 bits gives
    // (120 + 31) / 32 * 4 = 16, against 15 row bytes.
    const std::size_t pitch = a.GetPitch ? a.GetPitch(source) : (w * sourceBpp + 31) / 32 * 4;
    if (pitch < rowBytes)
        return false;

    platform::PixelBuffer pixels =
        platform::PixelBuffer::allocate(size.width(), size.height(), false);
    for (std::size_t y = 0; y < h; ++y) {
        // FreeImage rows run bottom-up, so output row y reads source row h - 1 - y.
        const fi::BYTE* in = bits + (h - 1 - y) * pitch;
        platform::Color32* line = pixels.data() + y * w;
        if (sourceBpp == 32) {
            std::memcpy(line, in, rowBytes);
            if (!keepAlpha)
                for (std::size_t x = 0; x < w; ++x)
                    line[x] |= 0xFF000000u;
        } else {
            // The bytes of a 24-bit pixel are taken as blue, green, red and packed as 0xFFRRGGBB.
            for (std::size_t x = 0; x < w; ++x, in += 3)
                line[x] = 0xFF000000u | platform::Color32(in[2]) << 16 |
                          platform::Color32(in[1]) << 8 | in[0];
        }
    }
    out = std::move(pixels);
    return true;
}

std::optional<Decoded> finish(Dib dib, int format, int sizeHint, bool wantPixels)
{
    if (!dib)
        return std::nullopt;
    Decoded d;
    const QSize decoded = sizeOf(dib.get());
    // Checked again after decoding, because the declared size may be unknown or differ.
    if (decoded.isEmpty() || !fitsLimit(decoded))
        return std::nullopt;
    d.format = format;
    d.full = fullSizeOf(dib.get(), format, sizeHint, decoded);
    d.bitsPerPixel = int(fi::api().GetBPP(dib.get()));
    // With wantPixels false the picture is measured but never converted.
    if (wantPixels && !toPixels(dib.get(), d.pixels))
        return std::nullopt;
    return d;
}

// Relaxed ordering is enough because the counter only counts.
std::atomic<std::uint64_t> pixelLoads{0};

std::optional<Decoded> decodeFile(const QString& fileName, int sizeHint, bool wantPixels)
{
    if (!FreeImageLoaded())
        return std::nullopt;
    const int format = GetFreeImageFileType(fileName);
    if (format == FIF_UNKNOWN)
        return std::nullopt;
    const QByteArray name = QFile::encodeName(fileName);
    // The limit is tested before Load so that an oversized picture never gets its pixels
    // allocated.
    if (!mayDecode(declaredOfFile(format, name, fileName), format, sizeHint))
        return std::nullopt;
    // Counted before Load, so failed decodes are counted too.
    pixelLoads.fetch_add(1, std::memory_order_relaxed);
    Dib dib(fi::api().Load(format, name.constData(), loadFlags(format, sizeHint)));
    return finish(std::move(dib), format, sizeHint, wantPixels);
}

void adopt(platform::Bitmap32& bitmap, platform::PixelBuffer pixels)
{
    // The bitmap is held locked while its surface is replaced.
    const std::lock_guard guard(bitmap);
    bitmap.backend().adoptSurface(std::move(pixels));
}

} // namespace

bool LoadFreeImageLibrary()
{
    return fi::bind(kFreeImageLibraryName);
}

bool LoadFreeImageLibrary(const QString& fileName)
{
    return fi::bind(QFile::encodeName(fileName).toStdString());
}

bool UnloadFreeImageLibrary()
{
    return fi::unbind();
}

bool FreeImageLoaded()
{
    return fi::isBound();
}

int GetFreeImageFileType(const QString& fileName)
{
    if (!FreeImageLoaded())
        return FIF_UNKNOWN;
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    // Icons and animated cursors are refused before any FreeImage call.
    if (suffix == QLatin1String("ANI") || suffix == QLatin1String("ICO"))
        return FIF_UNKNOWN;
    try {
        const fi::Api& a = fi::api();
        const QByteArray name = QFile::encodeName(fileName);
        // Content is tried first, then the extension, then our own table.
        int format = a.GetFileType(name.constData(), 16);
        if (format == FIF_UNKNOWN)
            format = a.GetFIFFromFilename(name.constData());
        if (format == FIF_UNKNOWN)
            format = formatFromOwnTable(suffix);
        return format;
    } catch (...) {
        return FIF_UNKNOWN;
    }
}

bool LoadImageToBitmap32(const QString& fileName, platform::Bitmap32& bitmap, int& format,
                         int& fullWidth, int& fullHeight, int sizeHint)
{
    try {
        std::optional<Decoded> d = decodeFile(fileName, sizeHint, true);
        if (!d)
            return false;
        adopt(bitmap, std::move(d->pixels));
        format = d->format;
        fullWidth = d->full.width();
        fullHeight = d->full.height();
        return true;
    } catch (...) {
        return false;
    }
}

bool LoadImageToBitmap(const QString& fileName, platform::Bitmap32& bitmap)
{
    try {
        std::optional<Decoded> d = decodeFile(fileName, 0, true);
        if (!d)
            return false;
        adopt(bitmap, std::move(d->pixels));
        return true;
    } catch (...) {
        return false;
    }
}

bool LoadImageFromMemoryToBitmap32(const void* data, std::size_t size, platform::Bitmap32& bitmap,
                                   int sizeHint)
{
    // OpenMemory takes a 32-bit size, so larger buffers are refused here.
    if (!FreeImageLoaded() || !data || size == 0 || size > 0xFFFFFFFFu)
        return false;
    try {
        const fi::Api& a = fi::api();
        const Memory stream(
            a.OpenMemory(static_cast<fi::BYTE*>(const_cast<void*>(data)), fi::DWORD(size)));
        if (!stream)
            return false;
        const int format = a.GetFileTypeFromMemory(stream.get(), 0);
        if (format == FIF_UNKNOWN)
            return false;
        if (!mayDecode(declaredOfMemory(format, data, size), format, sizeHint))
            return false;
        pixelLoads.fetch_add(1, std::memory_order_relaxed);
        // The stream opened for type detection is reused for the decode.
        Dib dib(a.LoadFromMemory(format, stream.get(), loadFlags(format, sizeHint)));
        std::optional<Decoded> d = finish(std::move(dib), format, sizeHint, true);
        if (!d)
            return false;
        adopt(bitmap, std::move(d->pixels));
        return true;
    } catch (...) {
        return false;
    }
}

std::uint64_t FreeImagePixelLoads()
{
    return pixelLoads.load(std::memory_order_relaxed);
}

bool GetImageInfo(const QString& fileName, int& format, int& width, int& height, int& bitsPerPixel,
                  int sizeHint)
{
    try {
        // The header tells all of it where the format's reader can stop
        // there: a decoded picture has the size and depth its header gives
        // (a JPEG's at full scale, CMYK as the RGB it is decoded to).
        if (FreeImageLoaded()) {
            const int headerFormat = GetFreeImageFileType(fileName);
            // Formats that need our own header reader, or lack a pixel-free load, skip straight to
            // decoding.
            if (headerFormat != FIF_UNKNOWN && !needsOwnHeaderReader(headerFormat) &&
                headerOnlySupported(headerFormat)) {
                const QByteArray name = QFile::encodeName(fileName);
                const Dib header(
                    fi::api().Load(headerFormat, name.constData(), fi::FIF_LOAD_NOPIXELS));
                const QSize size = header ? sizeOf(header.get()) : QSize();
                // An absent, empty or oversized header falls through to the decode path.
                if (!size.isEmpty() && fitsLimit(size)) {
                    format = headerFormat;
                    width = size.width();
                    height = size.height();
                    bitsPerPixel = int(fi::api().GetBPP(header.get()));
                    return true;
                }
            }
        }
        // Still decodes pixels in FreeImage, only without converting them.
        const std::optional<Decoded> d = decodeFile(fileName, sizeHint, false);
        if (!d)
            return false;
        format = d->format;
        width = d->full.width();
        height = d->full.height();
        bitsPerPixel = d->bitsPerPixel;
        return true;
    } catch (...) {
        return false;
    }
}

int jpegScaleDenominator(QSize full, int sizeHint)
{
    // Example: 4000 x 3000 with hint 800 gives 4, because 4000 / 4 = 1000 ≥ 800 but 4000 / 8 = 500
    // < 800.
    if (sizeHint <= 0 || full.isEmpty())
        return 1;
    const int longer = std::max(full.width(), full.height());
    int denominator = 1;
    while (denominator < 8 && longer / (denominator * 2) >= sizeHint)
        denominator *= 2;
    return denominator;
}

QSize jpegDecodedSize(QSize full, int sizeHint)
{
    if (full.isEmpty())
        return full;
    const int denominator = jpegScaleDenominator(full, sizeHint);
    // Rounds up, so 3001 / 4 gives 751.
    return {(full.width() + denominator - 1) / denominator,
            (full.height() + denominator - 1) / denominator};
}

} // namespace imaging
