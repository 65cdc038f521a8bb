/*
 * Decodes camera raw files through LibRaw, preferring the camera's embedded JPEG preview and
 * otherwise developing the sensor data at half size. open sets up a LibRaw handle on the caller's
 * bytes, with silent error handlers, a memory cap and a progress hook tied to the cancel flag.
 * decodeRaw checks both the developed size and the sensor size against the bound and the request's
 * refusal. It then tries decodePreview and, if that gives nothing, decodeHalfSize.
 */
#include "RawDecoder.h"

#include "imaging/ScaledJpeg.h"

#include <QFileInfo>
#include <cstring>
#include <libraw/libraw.h>
#include <memory>
#include <new>

namespace imaging::formats {

namespace {

// The sensor data LibRaw may hold while it develops a picture.
constexpr unsigned kMaxRawMemoryMb = 1024;

struct RawClose
{
    void operator()(libraw_data_t* raw) const { libraw_close(raw); }
};
using Raw = std::unique_ptr<libraw_data_t, RawClose>;

struct ImageClear
{
    void operator()(libraw_processed_image_t* image) const { libraw_dcraw_clear_mem(image); }
};

void quietly(void*, const char*, int) {}
void quietlyOnMemory(void*, const char*, const char*) {}

// LibRaw stops processing when this returns nonzero, so a set cancel flag ends the work at its
// next progress report. A null flag never cancels.
int progress(void* data, LibRaw_progress, int, int)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(data);
    return cancel && cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

// Fewer than 16 bytes are refused outright. The handle reads from the caller's bytes, so those
// bytes must outlive it. cancel may be null.
Raw open(QByteArrayView bytes, const std::atomic<bool>* cancel)
{
    if (bytes.size() < 16)
        return nullptr;
    Raw raw(libraw_init(0));
    if (!raw)
        return nullptr;
    libraw_set_dataerror_handler(raw.get(), quietly, nullptr);
    libraw_set_memerror_handler(raw.get(), quietlyOnMemory, nullptr);
    libraw_set_progress_handler(raw.get(), progress, const_cast<std::atomic<bool>*>(cancel));
    raw->params.max_raw_memory_mb = kMaxRawMemoryMb;
    // LibRaw only reads the buffer.
    if (libraw_open_buffer(raw.get(), const_cast<char*>(bytes.data()), std::size_t(bytes.size())) !=
        LIBRAW_SUCCESS)
        return nullptr;
    return raw;
}

// LibRaw's flip: 3 turns by 180 degrees, 5 by 90 anticlockwise, 6 by 90 clockwise.
bool flipSwapsSides(int flip)
{
    // Bit 4 is set for 5 and 6 but not for 3, so only the quarter turns swap width and height.
    return flip & 4;
}

// Flip 3 reverses the pixel order in place, which turns the picture by 180 degrees. Flips 5 and 6
// copy into a buffer with swapped sides, and any other value returns the picture unturned. Example
// for flip 6: in a 3 by 2 source, pixel (0, 0) lands at (1, 0) of the 2 by 3 output.
platform::PixelBuffer turned(platform::PixelBuffer source, int flip)
{
    const int w = source.width(), h = source.height();
    if (flip == 3) {
        platform::Color32* p = source.data();
        std::reverse(p, p + source.pixelCount());
        return source;
    }
    if (flip != 5 && flip != 6)
        return source;
    platform::PixelBuffer out = platform::PixelBuffer::allocate(h, w, false);
    const platform::Color32* from = source.data();
    platform::Color32* to = out.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const platform::Color32 pixel = from[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            // Clockwise: (x, y) goes to (h - 1 - y, x); anticlockwise: to (y, w - 1 - x).
            if (flip == 6)
                to[std::size_t(x) * std::size_t(h) + std::size_t(h - 1 - y)] = pixel;
            else
                to[std::size_t(w - 1 - x) * std::size_t(h) + std::size_t(y)] = pixel;
        }
    return out;
}

QSize developedSize(const libraw_data_t& raw)
{
    const QSize stored(raw.sizes.width, raw.sizes.height);
    return flipSwapsSides(raw.sizes.flip) ? stored.transposed() : stored;
}

std::optional<platform::PixelBuffer> decodePreview(libraw_data_t& raw, const FormatRequest& request)
{
    if (libraw_unpack_thumb(&raw) != LIBRAW_SUCCESS ||
        raw.thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG || !raw.thumbnail.thumb ||
        raw.thumbnail.tlength == 0)
        return std::nullopt;
    const int flip = raw.sizes.flip;
    const QByteArrayView jpeg(raw.thumbnail.thumb, qsizetype(raw.thumbnail.tlength));
    // What the header of the preview allowed: it is within the bound and
    // covers what is wanted.
    bool usable = false;
    // Treats its argument as the preview's stored size and returns the stored size to decode at,
    // or an empty size to refuse. The wanted size is worked out upright and then turned back to
    // stored sides. usable records that the preview was accepted.
    const auto needed = [&](QSize stored) -> QSize {
        if (!fitsBound(stored.width(), stored.height(), request.maxBytes))
            return {};
        const QSize upright = flipSwapsSides(flip) ? stored.transposed() : stored;
        const QSize wanted = request.needed ? request.needed(upright) : upright;
        if (wanted.isEmpty())
            return {};
        // A preview smaller than what is wanted gives way to the raw data,
        // unless it is all but the developed picture's size.
        const QSize developed = developedSize(raw);
        // Example: with a developed width of 6000, a 5400-wide preview is kept even when more is
        // wanted, since 54000 is not below 54000. A 4000-wide preview gives way, since 40000 is
        // below 54000.
        if ((wanted.width() > upright.width() || wanted.height() > upright.height()) &&
            qint64(upright.width()) * 10 < qint64(developed.width()) * 9)
            return {};
        usable = true;
        return flipSwapsSides(flip) ? wanted.transposed() : wanted;
    };
    std::optional<platform::PixelBuffer> pixels = DecodeJpegCovering(jpeg, needed, request.cancel);
    // usable is set only when the callback accepted the preview, so a refused preview or a
    // cancelled decode gets no second try.
    if (!pixels && usable && !cancelled(request))
        // Only the full scale covers it: in full.
        pixels = DecodeJpegScaled(jpeg, 0, false, request.cancel);
    if (!pixels)
        return std::nullopt;
    return turned(std::move(*pixels), flip);
}

std::optional<platform::PixelBuffer> decodeHalfSize(libraw_data_t& raw,
                                                    const FormatRequest& request)
{
    // half_size makes LibRaw develop at half width and half height, with 8 bits per output
    // channel.
    raw.params.half_size = 1;
    raw.params.output_bps = 8;
    raw.params.output_color = 1; // sRGB
    if (libraw_unpack(&raw) != LIBRAW_SUCCESS || cancelled(request) ||
        libraw_dcraw_process(&raw) != LIBRAW_SUCCESS || cancelled(request))
        return std::nullopt;
    int error = 0;
    const std::unique_ptr<libraw_processed_image_t, ImageClear> image(
        libraw_dcraw_make_mem_image(&raw, &error));
    // The image must be an 8-bit bitmap of one or three channels, within the bound, and must hold
    // every byte the loop below reads.
    if (!image || error != LIBRAW_SUCCESS || image->type != LIBRAW_IMAGE_BITMAP ||
        image->bits != 8 || (image->colors != 3 && image->colors != 1) ||
        !fitsBound(image->width, image->height, request.maxBytes) ||
        image->data_size < unsigned(image->width) * image->height * image->colors)
        return std::nullopt;
    platform::PixelBuffer out = platform::PixelBuffer::allocate(image->width, image->height, false);
    const unsigned char* from = image->data;
    platform::Color32* to = out.data();
    // Each pixel becomes a 32-bit value with full alpha in the top byte and red, green and blue
    // below it. A one-channel image repeats its grey value in all three.
    for (std::size_t i = 0; i < out.pixelCount(); ++i, from += image->colors) {
        const unsigned char r = from[0];
        const unsigned char g = image->colors == 3 ? from[1] : r;
        const unsigned char b = image->colors == 3 ? from[2] : r;
        to[i] = 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
    }
    return out;
}

} // namespace

bool hasRawSuffix(const QString& fileName)
{
    static const char* const suffixes[] = {"dng", "cr2", "cr3", "crw", "nef", "nrw", "arw",
                                           "srf", "sr2", "raf", "orf", "rw2", "pef", "srw",
                                           "x3f", "3fr", "erf", "kdc", "mrw", "iiq", "rwl"};
    // The suffix is compared in lower case, so photo.NEF passes; a name without a suffix never
    // does.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const char* known : suffixes)
        if (suffix == QLatin1String(known))
            return true;
    return false;
}

std::optional<FormatInfo> readRawInfo(QByteArrayView bytes)
{
    try {
        const Raw raw = open(bytes, nullptr);
        if (!raw || raw->sizes.width == 0 || raw->sizes.height == 0)
            return std::nullopt;
        // Bits per pixel are the sensor's bit depth (or 16 when LibRaw reports 0) times at most
        // three colours. For example, 14 bits with four colours gives 42.
        const int colours = std::max(1, raw->idata.colors);
        return FormatInfo{kFormatRaw, developedSize(*raw),
                          int(raw->color.raw_bps ? raw->color.raw_bps : 16) * std::min(colours, 3)};
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<platform::PixelBuffer> decodeRaw(QByteArrayView bytes, const FormatRequest& request)
{
    try {
        const Raw raw = open(bytes, request.cancel);
        if (!raw || cancelled(request))
            return std::nullopt;
        const libraw_image_sizes_t& sizes = raw->sizes;
        // Both the developed size and the stored sensor size are bounded before any pixel is
        // unpacked.
        if (!fitsBound(sizes.width, sizes.height, request.maxBytes) ||
            !fitsBound(sizes.raw_width, sizes.raw_height, request.maxBytes))
            return std::nullopt;
        if (request.needed && request.needed(developedSize(*raw)).isEmpty())
            return std::nullopt;
        // A preview that fails or is refused falls through to developing the sensor data, unless
        // the request was cancelled in the meantime.
        if (std::optional<platform::PixelBuffer> preview = decodePreview(*raw, request))
            return preview;
        if (cancelled(request))
            return std::nullopt;
        return decodeHalfSize(*raw, request);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace imaging::formats
