/*
 * Images are stored compactly in shared Data. pack converts to ARGB32 and compresses the raw
 * pixels with LZ4. When that fails or leaves more than a quarter of the raw size, it tries a JPEG
 * of the colours plus LZ4 of what the JPEG cannot keep, and keeps whichever is smaller. Images it
 * cannot pack are kept as they are. unpack reverses the chosen codec and returns a null image on
 * any mismatch. Every packed or kept image gets an id from an atomic counter, and copies of a
 * PackedImage share both the Data and the id.
 */
#include "PackedImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <atomic>
#include <cstring>
#include <vector>
#include <lz4.h>

namespace platform {

struct PackedImage::Data
{
    // Ids start at 1, so 0 marks an empty PackedImage.
    std::uint64_t id = 0;
    QSize size;
    Codec codec = Codec::None;
    QByteArray colour; // LZ4 of the ARGB32 pixels, or the JPEG
    QByteArray alpha;  // with a JPEG: LZ4 of what it cannot keep (translucentPart)
    int alphaBytes = 0; // unpacked size of `alpha`
    // Used only with Codec::Raw.
    QImage raw;
};

namespace {

constexpr int kJpegQuality = 90;

std::uint64_t nextId()
{
    // Atomic, so images packed on different threads still get distinct ids.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

QByteArray lz4Compress(const char* bytes, int size)
{
    // LZ4_compressBound is the worst-case output size, so compression cannot run out of room; a
    // result of 0 means failure.
    QByteArray out(LZ4_compressBound(size), Qt::Uninitialized);
    const int n = LZ4_compress_default(bytes, out.data(), size, int(out.size()));
    if (n <= 0)
        return {};
    out.resize(n);
    out.squeeze();
    return out;
}

bool lz4Decompress(const QByteArray& packed, char* out, int size)
{
    // Succeeds only when exactly `size` bytes come out; a short or corrupt stream fails.
    return LZ4_decompress_safe(packed.constData(), out, int(packed.size()), size) == size;
}

QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    // An empty array tells pack that the JPEG cannot be used.
    if (!writer.write(image))
        return {};
    bytes.squeeze();
    return bytes;
}

// The colours of the pixels of `argb` whose alpha is at least `minAlpha`,
// every other pixel given the colour of the nearest such one in its row (or,
// in rows without any, of the nearest row that has some): without hard edges
// at the picture's outline, the JPEG keeps that outline clean. Null when no
// pixel has that alpha.
QImage coloursSmeared(const QImage& argb, std::uint32_t minAlpha)
{
    const int w = argb.width();
    const int h = argb.height();
    QImage out(argb.size(), QImage::Format_RGB32);
    std::vector<int> filledRows;
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
        auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        int last = -1;
        for (int x = 0; x < w; ++x) {
            // With minAlpha 0xFF only opaque pixels keep their colour; with 1 every pixel that is
            // not fully transparent does.
            if ((in[x] >> 24) >= minAlpha) {
                row[x] = in[x] | 0xFF000000u;
                if (last < 0)
                    std::fill(row, row + x, in[x]);
                last = x;
            } else if (last >= 0) {
                // Each later pixel that is not kept copies the last kept pixel to its left.
                row[x] = row[last];
            }
        }
        if (last >= 0)
            filledRows.push_back(y);
    }
    if (filledRows.empty())
        return {};
    const auto copyRow = [&](int from, int to) {
        std::memcpy(out.scanLine(to), out.constScanLine(from), std::size_t(w) * 4);
    };
    // Rows without a kept pixel copy a filled row: the first filled row above them all, otherwise
    // the filled row just above, and below the last one, the last.
    for (int y = 0; y < filledRows.front(); ++y)
        copyRow(filledRows.front(), y);
    for (size_t i = 0; i + 1 < filledRows.size(); ++i)
        for (int y = filledRows[i] + 1; y < filledRows[i + 1]; ++y)
            copyRow(filledRows[i], y);
    for (int y = filledRows.back() + 1; y < h; ++y)
        copyRow(filledRows.back(), y);
    return out;
}

// What a JPEG cannot keep: the alpha plane, then (with `colours`) blue,
// green and red of every pixel that is not opaque, in order.
QByteArray translucentPart(const QImage& argb, bool colours)
{
    const qsizetype pixels = qsizetype(argb.width()) * argb.height();
    const auto* px = reinterpret_cast<const std::uint32_t*>(argb.constBits());
    QByteArray out(pixels, Qt::Uninitialized);
    for (qsizetype i = 0; i < pixels; ++i)
        out[i] = char(px[i] >> 24);
    if (colours)
        for (qsizetype i = 0; i < pixels; ++i)
            if ((px[i] >> 24) != 0xFF)
                out.append(reinterpret_cast<const char*>(&px[i]), 3);
    return out;
}

// Puts back what translucentPart() took; false when the bytes do not fit.
// Without colours, fully transparent pixels become transparent black.
bool restoreTranslucentPart(QImage& argb, const QByteArray& part)
{
    const qsizetype pixels = qsizetype(argb.width()) * argb.height();
    if (part.size() < pixels)
        return false;
    auto* px = reinterpret_cast<std::uint32_t*>(argb.bits());
    const auto* alpha = reinterpret_cast<const std::uint8_t*>(part.constData());
    // Exactly one byte per pixel is the alpha-only form: the decoded colour stays and only alpha
    // is set. A colour form with no translucent pixel has the same length and gives the same
    // result.
    if (part.size() == pixels) {
        for (qsizetype i = 0; i < pixels; ++i)
            px[i] = alpha[i] ? (px[i] & 0x00FFFFFFu) | std::uint32_t(alpha[i]) << 24 : 0;
        return true;
    }
    const std::uint8_t* colour = alpha + pixels;
    const std::uint8_t* end = alpha + part.size();
    for (qsizetype i = 0; i < pixels; ++i) {
        if (alpha[i] == 0xFF) {
            px[i] |= 0xFF000000u;
            continue;
        }
        // Too few colour bytes are left for this pixel.
        if (end - colour < 3)
            return false;
        px[i] = std::uint32_t(alpha[i]) << 24 | std::uint32_t(colour[2]) << 16 |
                std::uint32_t(colour[1]) << 8 | colour[0];
        colour += 3;
    }
    // Bytes left over also count as a mismatch.
    return colour == end;
}

} // namespace

PackedImage PackedImage::pack(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width();
    const int h = argb.height();
    const qsizetype rawBytes = qsizetype(w) * h * 4;
    // Padded rows, or a size beyond int range (LZ4 takes int), are kept uncompressed.
    if (argb.bytesPerLine() != qsizetype(w) * 4 || rawBytes > INT32_MAX)
        return keep(argb);

    auto data = std::make_shared<Data>();
    data->id = nextId();
    data->size = argb.size();
    data->colour = lz4Compress(reinterpret_cast<const char*>(argb.constBits()), int(rawBytes));
    data->codec = Codec::Lz4;
    if (data->colour.isEmpty() || data->colour.size() > rawBytes / 4) {
        // The colours of translucent pixels (a shadow) are kept exactly
        // unless they are most of the picture.
        const auto tryJpeg = [&](bool exactTranslucentColours) {
            // Exact mode leaves only opaque pixels to the JPEG; the other mode puts every visible
            // colour into it.
            const QImage smeared = coloursSmeared(argb, exactTranslucentColours ? 0xFF : 1);
            const QByteArray jpeg = smeared.isNull() ? QByteArray() : jpegOf(smeared);
            const QByteArray part = translucentPart(argb, exactTranslucentColours);
            const QByteArray rest = lz4Compress(part.constData(), int(part.size()));
            // Kept only if both parts succeeded and together they beat what is held now, LZ4 or
            // the earlier JPEG try.
            if (jpeg.isEmpty() || rest.isEmpty() ||
                (!data->colour.isEmpty() &&
                 jpeg.size() + rest.size() >= data->colour.size() + data->alpha.size()))
                return;
            data->codec = Codec::Jpeg;
            data->colour = jpeg;
            data->alpha = rest;
            data->alphaBytes = int(part.size());
        };
        tryJpeg(true);
        // The second try, with translucent colours inside the JPEG, runs when the first lost or
        // its alpha part outweighs its JPEG.
        if (data->codec != Codec::Jpeg || data->alpha.size() > data->colour.size())
            tryJpeg(false);
    }
    // Both codecs failed, so the pixels are kept as they are.
    if (data->colour.isEmpty())
        return keep(argb);
    PackedImage packed;
    packed.m_data = std::move(data);
    return packed;
}

PackedImage PackedImage::keep(const QImage& image)
{
    if (image.isNull())
        return {};
    auto data = std::make_shared<Data>();
    data->id = nextId();
    data->size = image.size();
    data->codec = Codec::Raw;
    data->raw = image;
    PackedImage kept;
    kept.m_data = std::move(data);
    return kept;
}

QImage PackedImage::unpack() const
{
    if (!m_data)
        return {};
    const Data& d = *m_data;
    // pack only compresses images whose byte count fits in int, so this product cannot overflow
    // for packed data.
    const int pixels = d.size.width() * d.size.height();
    switch (d.codec) {
    case Codec::None:
        return {};
    case Codec::Raw:
        // Raw images are returned in ARGB32, like the other codecs.
        return d.raw.convertToFormat(QImage::Format_ARGB32);
    case Codec::Lz4: {
        QImage out(d.size, QImage::Format_ARGB32);
        // The pixels are decompressed straight into the image, so its rows must be unpadded.
        if (out.isNull() || out.bytesPerLine() != qsizetype(d.size.width()) * 4 ||
            !lz4Decompress(d.colour, reinterpret_cast<char*>(out.bits()), pixels * 4))
            return {};
        return out;
    }
    case Codec::Jpeg: {
        QImage out;
        // A JPEG that fails to decode, or decodes to another size, yields a null image.
        if (!out.loadFromData(d.colour, "jpeg") || out.size() != d.size)
            return {};
        out = out.convertToFormat(QImage::Format_ARGB32);
        QByteArray part(d.alphaBytes, Qt::Uninitialized);
        if (!lz4Decompress(d.alpha, part.data(), d.alphaBytes) ||
            !restoreTranslucentPart(out, part))
            return {};
        return out;
    }
    }
    return {};
}

QSize PackedImage::size() const
{
    return m_data ? m_data->size : QSize();
}

PackedImage::Codec PackedImage::codec() const
{
    return m_data ? m_data->codec : Codec::None;
}

std::size_t PackedImage::byteSize() const
{
    if (!m_data)
        return 0;
    // Counts the compressed buffers and the raw image only; each copy sharing the Data reports the
    // full amount.
    return std::size_t(m_data->colour.size() + m_data->alpha.size() + m_data->raw.sizeInBytes());
}

std::uint64_t PackedImage::id() const
{
    return m_data ? m_data->id : 0;
}

} // namespace platform
