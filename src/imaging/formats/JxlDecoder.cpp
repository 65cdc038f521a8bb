/*
 * Reads JPEG XL files through libjxl, either as a header-only summary or as a full decode of the
 * first frame. decodeJxl drives the decoder as an event loop. The basic-info event checks the
 * size, the bound and the request's refusal. The colour event asks for sRGB output and, when the
 * data is still not sRGB, fetches an ICC profile. The buffer event hands libjxl an upright 8-bit
 * RGBA buffer, and the full-image event converts that buffer in place to the program's pixel
 * order. The request's cancel flag is checked before each event.
 */
#include "JxlDecoder.h"

#include "SrgbConversion.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <memory>
#include <new>
#include <thread>

namespace imaging::formats {

namespace {

struct DecoderDestroy
{
    void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
struct RunnerDestroy
{
    void operator()(void* r) const { JxlThreadParallelRunnerDestroy(r); }
};

// The encoding libjxl is asked to output when a three-channel picture is coded in its own colour
// space.
JxlColorEncoding srgb()
{
    JxlColorEncoding encoding{};
    encoding.color_space = JXL_COLOR_SPACE_RGB;
    encoding.white_point = JXL_WHITE_POINT_D65;
    encoding.primaries = JXL_PRIMARIES_SRGB;
    encoding.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
    encoding.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
    return encoding;
}

// A grey encoding counts when its white point and transfer match, whatever its primaries field
// says. An RGB encoding also needs sRGB primaries.
bool isSrgb(const JxlColorEncoding& e)
{
    return (e.color_space == JXL_COLOR_SPACE_RGB || e.color_space == JXL_COLOR_SPACE_GRAY) &&
           e.white_point == JXL_WHITE_POINT_D65 &&
           (e.color_space == JXL_COLOR_SPACE_GRAY || e.primaries == JXL_PRIMARIES_SRGB) &&
           e.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// Orientations from JXL_ORIENT_TRANSPOSE onward swap width and height. For example, a picture
// stored as 4000 by 3000 with a transposing orientation is 3000 by 4000 upright.
QSize uprightSize(const JxlBasicInfo& info)
{
    const QSize stored(int(info.xsize), int(info.ysize));
    return info.orientation >= JXL_ORIENT_TRANSPOSE ? stored.transposed() : stored;
}

bool sizeOk(const JxlBasicInfo& info, std::int64_t maxBytes)
{
    // Each side must also be under 1,048,576 (1 << 20) before the byte bound is applied.
    return info.xsize > 0 && info.ysize > 0 && info.xsize < (1u << 20) && info.ysize < (1u << 20) &&
           fitsBound(info.xsize, info.ysize, maxBytes);
}

} // namespace

bool looksLikeJxl(QByteArrayView head)
{
    const JxlSignature signature =
        JxlSignatureCheck(reinterpret_cast<const uint8_t*>(head.data()), std::size_t(head.size()));
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

std::optional<FormatInfo> readJxlInfo(QByteArrayView bytes)
{
    try {
        const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
        if (!decoder || !looksLikeJxl(bytes) ||
            JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS ||
            JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.data()),
                               std::size_t(bytes.size())) != JXL_DEC_SUCCESS)
            return std::nullopt;
        // Closing the input marks the given bytes as the whole file, so any event other than basic
        // info is taken as failure.
        JxlDecoderCloseInput(decoder.get());
        JxlBasicInfo info{};
        if (JxlDecoderProcessInput(decoder.get()) != JXL_DEC_BASIC_INFO ||
            JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
            return std::nullopt;
        // For example, 8 bits per sample with three colour channels and alpha gives 32, and 16-bit
        // grey without alpha gives 16.
        const int channels = int(info.num_color_channels) + (info.alpha_bits ? 1 : 0);
        return FormatInfo{kFormatJpegXl, uprightSize(info), int(info.bits_per_sample) * channels};
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<platform::PixelBuffer> decodeJxl(QByteArrayView bytes, const FormatRequest& request)
{
    try {
        if (!looksLikeJxl(bytes))
            return std::nullopt;
        const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
        const std::unique_ptr<void, RunnerDestroy> runner(JxlThreadParallelRunnerCreate(
            nullptr, std::max(1u, std::thread::hardware_concurrency())));
        if (!decoder || !runner ||
            JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) !=
                JXL_DEC_SUCCESS ||
            JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                                         JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
            JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.data()),
                               std::size_t(bytes.size())) != JXL_DEC_SUCCESS)
            return std::nullopt;
        JxlDecoderCloseInput(decoder.get());

        // Four 8-bit channels per pixel, in native byte order, with no row alignment. This makes
        // each row exactly width times 4 bytes, which the buffer event checks.
        const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        JxlBasicInfo info{};
        SourceColour colour; // sRGB unless the data comes in other colours
        colour.primaries = 1;
        colour.transfer = 13;
        std::optional<platform::PixelBuffer> rgba;
        for (;;) {
            if (cancelled(request))
                return std::nullopt;
            switch (JxlDecoderProcessInput(decoder.get())) {
            case JXL_DEC_BASIC_INFO:
                if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS ||
                    !sizeOk(info, request.maxBytes))
                    return std::nullopt;
                // Asked with the upright size. Only an empty answer matters, because the whole
                // picture is decoded.
                if (request.needed && request.needed(uprightSize(info)).isEmpty())
                    return std::nullopt;
                break;
            case JXL_DEC_COLOR_ENCODING: {
                // Pictures coded in libjxl's own colour space come out in
                // sRGB; the others in their own colours, converted below.
                const JxlColorEncoding wanted = srgb();
                // The preference is set only for three-channel pictures; a grey picture keeps its
                // own encoding.
                if (info.num_color_channels == 3)
                    JxlDecoderSetPreferredColorProfile(decoder.get(), &wanted);
                JxlColorEncoding data{};
                if (JxlDecoderGetColorAsEncodedProfile(decoder.get(), nullptr,
                                                       JXL_COLOR_PROFILE_TARGET_DATA,
                                                       &data) == JXL_DEC_SUCCESS &&
                    isSrgb(data))
                    break;
                // A profile is fetched only for three-channel pictures, and only when it is under
                // 64 MiB. For grey pictures, or when fetching fails and icc is cleared, colour
                // keeps the codes set above, which describe the data as sRGB.
                std::size_t size = 0;
                if (info.num_color_channels == 3 &&
                    JxlDecoderGetICCProfileSize(decoder.get(), nullptr,
                                                JXL_COLOR_PROFILE_TARGET_DATA,
                                                &size) == JXL_DEC_SUCCESS &&
                    size > 0 && size < (std::size_t(64) << 20)) {
                    colour.icc.resize(qsizetype(size));
                    if (JxlDecoderGetColorAsICCProfile(
                            decoder.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                            reinterpret_cast<uint8_t*>(colour.icc.data()), size) != JXL_DEC_SUCCESS)
                        colour.icc.clear();
                }
                break;
            }
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                // The buffer has the upright size, since libjxl applies the orientation itself
                // here. For example, a 4000 by 3000 picture needs exactly 48,000,000 bytes, and
                // any other count from libjxl is refused.
                const QSize size = uprightSize(info);
                std::size_t needed = 0;
                if (JxlDecoderImageOutBufferSize(decoder.get(), &format, &needed) !=
                        JXL_DEC_SUCCESS ||
                    needed != std::size_t(size.width()) * std::size_t(size.height()) * 4)
                    return std::nullopt;
                rgba = platform::PixelBuffer::allocate(size.width(), size.height(), true);
                if (JxlDecoderSetImageOutBuffer(decoder.get(), &format, rgba->data(), needed) !=
                    JXL_DEC_SUCCESS)
                    return std::nullopt;
                break;
            }
            case JXL_DEC_FULL_IMAGE: {
                // The first frame: an animation shows as a still.
                if (!rgba)
                    return std::nullopt;
                // R, G, B, A bytes into B, G, R, A pixels, in place: each
                // row is read before it is written.
                convertToSrgb(rgba->data(), std::size_t(rgba->width()) * 4, false, colour, *rgba);
                return rgba;
            }
            // Success before a full image, input that runs out of the closed buffer and any error
            // all give nothing.
            case JXL_DEC_SUCCESS:
            case JXL_DEC_NEED_MORE_INPUT:
            case JXL_DEC_ERROR:
            default:
                return std::nullopt;
            }
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace imaging::formats
