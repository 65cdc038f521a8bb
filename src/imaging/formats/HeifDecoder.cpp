/*
 * Reads the primary picture of a HEIF or AVIF file through libheif, either as a header-only
 * summary or as a full decode. Both paths go through open, which checks the ftyp brand, caps the
 * library's picture size and returns the context together with its primary handle. readHeifInfo
 * reads sizes and depths from that handle. decodeHeif checks the request's bound and refusal,
 * decodes to interleaved 8-bit RGBA and passes the plane, with the handle's colour description, to
 * convertToSrgb.
 */
#include "HeifDecoder.h"

#include "SrgbConversion.h"

#include <algorithm>
#include <cmath>
#include <libheif/heif.h>
#include <memory>
#include <new>

namespace imaging::formats {

namespace {

// The side of the square whose area the library takes as its limit: it
// holds every picture it makes to that many pixels, the coded frames as
// well as the size the header gives (a small header can name a large coded
// frame). Coded frames are padded to whole coding blocks (up to 64 pixels a
// side), so the limit leaves a tenth more and one block; the bound itself is
// checked exactly on the sizes the header gives.
int librarySideLimit(std::int64_t maxBytes)
{
    // Worked example: a maxBytes of 400,000,000 gives 100,000,000 pixels, and times 1.1 that is
    // 110,000,000. Its root, 10488.09, rounds up to 10489, and adding 64 makes 10553. A maxBytes
    // under 4 still counts as one pixel, which gives 66.
    const double pixels = double(std::max<std::int64_t>(maxBytes / 4, 1));
    return int(std::ceil(std::sqrt(pixels * 1.1))) + 64;
}

struct ContextFree
{
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease
{
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease
{
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree
{
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
struct NclxFree
{
    void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};

// The handle is declared after the context, so it is released first, while the context it came
// from still exists.
struct Opened
{
    std::unique_ptr<heif_context, ContextFree> context;
    std::unique_ptr<heif_image_handle, HandleRelease> primary;
};

// The context reads the caller's bytes in place without copying them, so those bytes must outlive
// the returned Opened. The size limit is set before the bytes are read, so it already applies
// while the file is parsed. Any failure, including fewer than 12 bytes or an unknown brand, gives
// nothing.
std::optional<Opened> open(QByteArrayView bytes, std::int64_t maxBytes)
{
    if (bytes.size() < 12 || !looksLikeHeif(bytes.first(12)))
        return std::nullopt;
    Opened opened;
    opened.context.reset(heif_context_alloc());
    if (!opened.context)
        return std::nullopt;
    heif_context_set_maximum_image_size_limit(opened.context.get(), librarySideLimit(maxBytes));
    if (heif_context_read_from_memory_without_copy(opened.context.get(), bytes.data(),
                                                   std::size_t(bytes.size()), nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(opened.context.get(), &handle).code !=
            heif_error_Ok ||
        !handle)
        return std::nullopt;
    opened.primary.reset(handle);
    return opened;
}

// Decided by the file's main brand alone: avif or avis counts as AVIF, and any other brand as
// HEIF.
bool isAvif(QByteArrayView bytes)
{
    const heif_brand brand =
        heif_main_brand(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
    return brand == heif_avif || brand == heif_avis;
}

// An embedded profile (prof or rICC) takes priority, and the nclx values are then not read, even
// when copying the profile fails and leaves icc empty. Profiles of 64 MiB or more are left out.
// Without a profile, the nclx primaries and transfer codes are kept so that convertToSrgb can
// build a profile from them.
SourceColour colourOf(const heif_image_handle* handle)
{
    SourceColour colour;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size > 0 && size < (std::size_t(64) << 20)) {
            colour.icc.resize(qsizetype(size));
            if (heif_image_handle_get_raw_color_profile(handle, colour.icc.data()).code !=
                heif_error_Ok)
                colour.icc.clear();
        }
        return colour;
    }
    heif_color_profile_nclx* raw = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &raw).code == heif_error_Ok && raw) {
        const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(raw);
        colour.primaries = int(nclx->color_primaries);
        colour.transfer = int(nclx->transfer_characteristics);
    }
    return colour;
}

} // namespace

// Bytes 4 to 7 must be the box type ftyp and bytes 8 to 11 the major brand. For example, a head
// whose bytes 8 to 11 read mif1 passes, while any brand outside the list fails.
bool looksLikeHeif(QByteArrayView head)
{
    if (head.size() < 12 || head.sliced(4, 4) != "ftyp")
        return false;
    const QByteArrayView brand = head.sliced(8, 4);
    for (const char* known :
         {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis"})
        if (brand == known)
            return true;
    return false;
}

std::optional<FormatInfo> readHeifInfo(QByteArrayView bytes)
{
    try {
        const std::optional<Opened> opened = open(bytes, platform::kMaxBitmapBytes);
        if (!opened)
            return std::nullopt;
        const heif_image_handle* handle = opened->primary.get();
        FormatInfo info;
        info.format = isAvif(bytes) ? kFormatAvif : kFormatHeif;
        info.size =
            QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
        // A reported luma depth under 8 counts as 8. For example, a 10-bit picture with alpha
        // gives 40 bits per pixel, and an 8-bit one without alpha gives 24.
        const int bits = std::max(8, heif_image_handle_get_luma_bits_per_pixel(handle));
        info.bitsPerPixel = bits * (heif_image_handle_has_alpha_channel(handle) ? 4 : 3);
        return info;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<platform::PixelBuffer> decodeHeif(QByteArrayView bytes, const FormatRequest& request)
{
    try {
        const std::optional<Opened> opened = open(bytes, request.maxBytes);
        if (!opened || cancelled(request))
            return std::nullopt;
        const heif_image_handle* handle = opened->primary.get();
        const int width = heif_image_handle_get_width(handle);
        const int height = heif_image_handle_get_height(handle);
        // The stored size bounds the decoder's own buffers; the upright
        // size, the picture handed on.
        if (!fitsBound(width, height, request.maxBytes) ||
            !fitsBound(heif_image_handle_get_ispe_width(handle),
                       heif_image_handle_get_ispe_height(handle), request.maxBytes))
            return std::nullopt;
        // Only an empty answer matters here; any other wanted size is ignored, because the whole
        // picture is decoded.
        if (request.needed && request.needed(QSize(width, height)).isEmpty())
            return std::nullopt;

        const std::unique_ptr<heif_decoding_options, OptionsFree> options(
            heif_decoding_options_alloc());
        if (!options)
            return std::nullopt;
        // Deeper pictures come out at 8 bits per channel, which both the RGBA plane below and the
        // 8-bit conversion assume.
        options->convert_hdr_to_8bit = 1;
        heif_image* raw = nullptr;
        if (heif_decode_image(handle, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                              options.get())
                    .code != heif_error_Ok ||
            !raw)
            return std::nullopt;
        const std::unique_ptr<heif_image, ImageRelease> image(raw);
        if (cancelled(request))
            return std::nullopt;
        int stride = 0;
        const uint8_t* pixels =
            heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        const int decodedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
        const int decodedHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
        // The decoded plane is checked on its own terms: its size is bounded again, and each row
        // must hold at least four bytes per pixel before it is read.
        if (!pixels || !fitsBound(decodedWidth, decodedHeight, request.maxBytes) ||
            stride < decodedWidth * 4)
            return std::nullopt;

        platform::PixelBuffer out =
            platform::PixelBuffer::allocate(decodedWidth, decodedHeight, false);
        convertToSrgb(pixels, std::size_t(stride), false, colourOf(handle), out);
        return out;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace imaging::formats
