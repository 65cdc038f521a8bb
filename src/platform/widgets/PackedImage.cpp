#include "PackedImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <atomic>
#include <cstring>
#include <lz4.h>

namespace platform {

struct PackedImage::Data
{
    std::uint64_t id = 0;
    QSize size;
    Codec codec = Codec::None;
    QByteArray colour; // LZ4 of the ARGB32 pixels, or the JPEG
    QByteArray alpha;  // LZ4 of the alpha plane; empty when the JPEG picture is opaque
    QImage raw;
};

namespace {

constexpr int kJpegQuality = 90;

std::uint64_t nextId()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

QByteArray lz4Compress(const char* bytes, int size)
{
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
    return LZ4_decompress_safe(packed.constData(), out, int(packed.size()), size) == size;
}

QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return {};
    bytes.squeeze();
    return bytes;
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
    if (argb.bytesPerLine() != qsizetype(w) * 4 || rawBytes > INT32_MAX)
        return keep(argb);

    auto data = std::make_shared<Data>();
    data->id = nextId();
    data->size = argb.size();
    data->colour = lz4Compress(reinterpret_cast<const char*>(argb.constBits()), int(rawBytes));
    data->codec = Codec::Lz4;
    if (data->colour.isEmpty() || data->colour.size() > rawBytes / 4) {
        QByteArray alphaPlane(qsizetype(w) * h, Qt::Uninitialized);
        bool opaque = true;
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(argb.constBits());
        for (qsizetype i = 0; i < alphaPlane.size(); ++i) {
            alphaPlane[i] = char(pixels[i] >> 24);
            opaque = opaque && (pixels[i] >> 24) == 0xFF;
        }
        const QByteArray jpeg = jpegOf(argb);
        const QByteArray alpha = opaque ? QByteArray() : lz4Compress(alphaPlane.constData(),
                                                                     int(alphaPlane.size()));
        const bool alphaPacked = opaque || !alpha.isEmpty();
        if (!jpeg.isEmpty() && alphaPacked &&
            (data->colour.isEmpty() || jpeg.size() + alpha.size() < data->colour.size())) {
            data->codec = Codec::Jpeg;
            data->colour = jpeg;
            data->alpha = alpha;
        }
    }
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
    const int pixels = d.size.width() * d.size.height();
    switch (d.codec) {
    case Codec::None:
        return {};
    case Codec::Raw:
        return d.raw.convertToFormat(QImage::Format_ARGB32);
    case Codec::Lz4: {
        QImage out(d.size, QImage::Format_ARGB32);
        if (out.isNull() || out.bytesPerLine() != qsizetype(d.size.width()) * 4 ||
            !lz4Decompress(d.colour, reinterpret_cast<char*>(out.bits()), pixels * 4))
            return {};
        return out;
    }
    case Codec::Jpeg: {
        QImage out;
        if (!out.loadFromData(d.colour, "jpeg") || out.size() != d.size)
            return {};
        out = out.convertToFormat(QImage::Format_ARGB32);
        if (d.alpha.isEmpty())
            return out;
        QByteArray alphaPlane(pixels, Qt::Uninitialized);
        if (!lz4Decompress(d.alpha, alphaPlane.data(), pixels))
            return {};
        auto* px = reinterpret_cast<std::uint32_t*>(out.bits());
        for (int i = 0; i < pixels; ++i)
            px[i] = (px[i] & 0x00FFFFFFu) | std::uint32_t(std::uint8_t(alphaPlane[i])) << 24;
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
    return std::size_t(m_data->colour.size() + m_data->alpha.size() + m_data->raw.sizeInBytes());
}

std::uint64_t PackedImage::id() const
{
    return m_data ? m_data->id : 0;
}

} // namespace platform
