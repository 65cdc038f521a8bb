#include "PictureHeaders.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace imaging {

namespace {

constexpr int kIff = 5;
constexpr int kMng = 6;
constexpr int kDds = 24;
constexpr int kSgi = 28;
constexpr int kJ2k = 30;
constexpr int kJp2 = 31;
constexpr int kPict = 33;

// Bounded big- and little-endian reads: nullopt past the end.
struct Bytes
{
    QByteArrayView data;

    bool has(qsizetype at, qsizetype n) const { return at >= 0 && n >= 0 && at <= data.size() - n; }
    std::optional<std::uint32_t> be(qsizetype at, int n) const
    {
        if (!has(at, n))
            return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | std::uint8_t(data[at + i]);
        return v;
    }
    std::optional<std::uint32_t> le(qsizetype at, int n) const
    {
        if (!has(at, n))
            return std::nullopt;
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | std::uint8_t(data[at + i]);
        return v;
    }
    bool is(qsizetype at, const char* text) const
    {
        const qsizetype n = qsizetype(std::strlen(text));
        return has(at, n) && std::memcmp(data.data() + at, text, size_t(n)) == 0;
    }
};

std::optional<DeclaredPicture> picture(std::uint64_t w, std::uint64_t h, int bits)
{
    // Sizes beyond int are refused by the bound anyway; keep them huge.
    if (w == 0 || h == 0)
        return std::nullopt;
    return DeclaredPicture{QSize(int(std::min<std::uint64_t>(w, INT32_MAX)),
                                 int(std::min<std::uint64_t>(h, INT32_MAX))),
                           std::max(bits, 8)};
}

// IFF: "FORM", size, type, then chunks; BMHD holds width, height and planes.
std::optional<DeclaredPicture> iff(const Bytes& b)
{
    if (!b.is(0, "FORM"))
        return std::nullopt;
    for (qsizetype at = 12; b.has(at, 8);) {
        const auto length = b.be(at + 4, 4);
        if (b.is(at, "BMHD")) {
            const auto w = b.be(at + 8, 2), h = b.be(at + 10, 2), planes = b.be(at + 16, 1);
            if (!w || !h || !planes)
                return std::nullopt;
            return picture(*w, *h, *planes <= 8 ? 8 : *planes <= 24 ? 24 : 32);
        }
        if (*length > std::uint32_t(b.data.size()))
            break;
        at += 8 + qsizetype(*length) + qsizetype(*length & 1);
    }
    return std::nullopt;
}

// PNG-style chunks after the 8-byte signature: MHDR's frame size and the
// size of every embedded PNG (IHDR) or JNG (JHDR) picture seen; the largest
// counts. Without an embedded picture in the head the size is not known.
std::optional<DeclaredPicture> mng(const Bytes& b)
{
    if (!b.is(1, "MNG"))
        return std::nullopt;
    std::uint64_t w = 0, h = 0;
    int bits = 32;
    bool found = false; // an embedded picture: its header is what the decoder trusts
    for (qsizetype at = 8; b.has(at, 8);) {
        const auto length = b.be(at, 4);
        const bool mhdr = b.is(at + 4, "MHDR"), ihdr = b.is(at + 4, "IHDR"),
                   jhdr = b.is(at + 4, "JHDR");
        if (mhdr || ihdr || jhdr) {
            const auto cw = b.be(at + 8, 4), ch = b.be(at + 12, 4);
            if (!cw || !ch)
                return std::nullopt;
            w = std::max<std::uint64_t>(w, *cw);
            h = std::max<std::uint64_t>(h, *ch);
            found = found || !mhdr;
            if (ihdr) {
                // Bit depth times channels of the colour type (PNG's table).
                const auto depth = b.be(at + 16, 1), type = b.be(at + 17, 1);
                static constexpr int channels[] = {1, 0, 3, 1, 2, 0, 4};
                if (depth && type && *type < 7)
                    bits = std::max(bits, int(*depth) * std::max(channels[*type], 1));
            }
        }
        if (b.is(at + 4, "IEND") || *length > std::uint32_t(b.data.size()))
            break;
        at += 12 + qsizetype(*length);
    }
    if (!found)
        return std::nullopt;
    return picture(w, h, bits);
}

// "DDS " then the 124-byte header: height at 12, width at 16. Every kind is
// decoded into 32 bits.
std::optional<DeclaredPicture> dds(const Bytes& b)
{
    if (!b.is(0, "DDS "))
        return std::nullopt;
    const auto h = b.le(12, 4), w = b.le(16, 4);
    if (!w || !h)
        return std::nullopt;
    return picture(*w, *h, 32);
}

// SGI: magic 474, bytes per channel at 3, then x, y and channel count.
std::optional<DeclaredPicture> sgi(const Bytes& b)
{
    const auto magic = b.be(0, 2), bpc = b.be(3, 1), w = b.be(6, 2), h = b.be(8, 2),
               z = b.be(10, 2);
    if (!magic || *magic != 474 || !bpc || !w || !h || !z)
        return std::nullopt;
    return picture(
        *w, *h,
        int(std::clamp<std::uint32_t>(*bpc, 1, 2) * 8 * std::clamp<std::uint32_t>(*z, 1, 4)));
}

// The decoder keeps every sample of every component as a 32-bit integer
// before it builds the picture.
int jpeg2000Bits(std::uint32_t components)
{
    return int(std::clamp<std::uint32_t>(components, 1, 16384)) * 32;
}

// A codestream: SOC, then SIZ with the reference grid and the image offset.
std::optional<DeclaredPicture> j2k(const Bytes& b, qsizetype at)
{
    if (b.be(at, 4) != 0xFF4FFF51u)
        return std::nullopt;
    const auto x = b.be(at + 8, 4), y = b.be(at + 12, 4), x0 = b.be(at + 16, 4),
               y0 = b.be(at + 20, 4), c = b.be(at + 40, 2);
    if (!x || !y || !x0 || !y0 || !c || *x <= *x0 || *y <= *y0)
        return std::nullopt;
    return picture(*x - *x0, *y - *y0, jpeg2000Bits(*c));
}

// JP2 boxes: the decoder sizes its buffers from the codestream's SIZ (in the
// "jp2c" box), whatever the header box "ihdr" says; both are read and the
// larger counts. Without the codestream in the head the size is not known.
std::optional<DeclaredPicture> jp2(const Bytes& b)
{
    std::optional<DeclaredPicture> header;
    for (qsizetype at = 0; b.has(at, 8);) {
        const auto length = b.be(at, 4);
        qsizetype skip = 8;
        std::uint64_t size = *length;
        if (size == 1) {
            const auto high = b.be(at + 8, 4), low = b.be(at + 12, 4);
            if (!high || !low)
                return std::nullopt;
            size = std::uint64_t(*high) << 32 | *low;
            skip = 16;
        }
        if (b.is(at + 4, "ihdr")) {
            const auto h = b.be(at + 8, 4), w = b.be(at + 12, 4), c = b.be(at + 16, 2);
            if (!w || !h || !c)
                return std::nullopt;
            header = picture(*w, *h, jpeg2000Bits(*c));
        }
        if (b.is(at + 4, "jp2c")) {
            const auto stream = j2k(b, at + skip);
            if (!stream)
                return std::nullopt;
            if (header)
                return picture(
                    std::uint64_t(std::max(header->size.width(), stream->size.width())),
                    std::uint64_t(std::max(header->size.height(), stream->size.height())),
                    std::max(header->bitsPerPixel, stream->bitsPerPixel));
            return stream;
        }
        if (b.is(at + 4, "jp2h")) {
            at += skip; // its boxes follow
            continue;
        }
        if (size < std::uint64_t(skip) || size > std::uint64_t(b.data.size()))
            return std::nullopt;
        at += qsizetype(size);
    }
    return std::nullopt;
}

// PICT: the picture's size, then its frame as top, left, bottom, right;
// files usually lead with a 512-byte header for applications. Both places
// are read and the larger frame counts.
std::optional<DeclaredPicture> pict(const Bytes& b)
{
    std::optional<DeclaredPicture> found;
    for (const qsizetype at : {qsizetype(2), qsizetype(514)}) {
        const auto top = b.be(at, 2), left = b.be(at + 2, 2), bottom = b.be(at + 4, 2),
                   right = b.be(at + 6, 2);
        if (!top || !left || !bottom || !right)
            continue;
        const int w = int(std::int16_t(*right)) - int(std::int16_t(*left));
        const int h = int(std::int16_t(*bottom)) - int(std::int16_t(*top));
        if (w <= 0 || h <= 0)
            continue;
        if (!found || qint64(w) * h > qint64(found->size.width()) * found->size.height())
            found = picture(std::uint64_t(w), std::uint64_t(h), 32);
    }
    return found;
}

} // namespace

bool needsOwnHeaderReader(int format)
{
    switch (format) {
    case kIff:
    case kMng:
    case kDds:
    case kSgi:
    case kJ2k:
    case kJp2:
    case kPict:
        return true;
    default:
        return false;
    }
}

std::optional<DeclaredPicture> readPictureHeader(int format, QByteArrayView head)
{
    const Bytes b{head};
    switch (format) {
    case kIff:
        return iff(b);
    case kMng:
        return mng(b);
    case kDds:
        return dds(b);
    case kSgi:
        return sgi(b);
    case kJ2k:
        return j2k(b, 0);
    case kJp2:
        return jp2(b);
    case kPict:
        return pict(b);
    default:
        return std::nullopt;
    }
}

} // namespace imaging
