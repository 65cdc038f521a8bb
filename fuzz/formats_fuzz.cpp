// libFuzzer target for the decoders of the newer picture formats.
//
// The first byte picks the decoder (HEIF/AVIF, JPEG XL or camera raw) and
// the size the decoding is asked to cover; the rest is the file. Each input
// is read for its header and decoded under a bound of 64 MiB, so that a
// hostile header cannot make a run allocate more: a decoder must give a
// picture within the bound or nothing, never crash or hang.

#include "imaging/formats/HeifDecoder.h"
#include "imaging/formats/JxlDecoder.h"
#include "imaging/formats/RawDecoder.h"

#include <cstdint>
#include <cstdlib>

using namespace imaging::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int pick = data[0] % 3;
    const int covering = (data[0] >> 2) * 16; // 0: in full
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    FormatRequest request;
    request.maxBytes = std::int64_t(64) << 20;
    if (covering > 0)
        request.needed = [covering](QSize upright) {
            return upright.scaled(covering, covering, Qt::KeepAspectRatio);
        };
    std::optional<FormatInfo> info;
    std::optional<platform::PixelBuffer> pixels;
    switch (pick) {
    case 0:
        info = readHeifInfo(bytes);
        pixels = decodeHeif(bytes, request);
        break;
    case 1:
        info = readJxlInfo(bytes);
        pixels = decodeJxl(bytes, request);
        break;
    default:
        info = readRawInfo(bytes);
        pixels = decodeRaw(bytes, request);
        break;
    }
    if (pixels) {
        if (pixels->isNull() || std::int64_t(pixels->pixelCount()) * 4 > request.maxBytes)
            std::abort();
        // Every pixel was written: reading them all lets the sanitizers see.
        volatile std::uint32_t sum = 0;
        for (std::size_t i = 0; i < pixels->pixelCount(); ++i)
            sum = sum + pixels->data()[i];
    }
    return 0;
}
