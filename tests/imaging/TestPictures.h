#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

namespace testpictures {

inline QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A smooth picture with a distinct top-left corner, so that row order and
// byte order both show.
inline QImage gradient(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    image.setPixel(0, 0, qRgb(255, 255, 255));
    return image;
}

inline quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return length + body + crc;
}

// A PNG whose header claims width x height RGBA pixels, with a few bytes of
// image data after it.
inline QByteArray pngClaiming(quint32 width, quint32 height, char bitsPerChannel = 8)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = bitsPerChannel;
    ihdr[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) +
           pngChunk("IEND", {});
}

// The directory of an uncompressed RGBA TIFF of 32-bit floating-point
// samples claiming `width` x `height`, with one strip of 16 bytes.
inline QByteArray floatTiffClaiming(quint32 width, quint32 height)
{
    struct Entry
    {
        quint16 tag, type;
        quint32 count, value;
    };
    // Values that do not fit in an entry follow the directory.
    constexpr quint32 entries = 12, directory = 8, extra = directory + 2 + entries * 12 + 4;
    const Entry list[entries] = {
        {256, 4, 1, width}, {257, 4, 1, height},     {258, 3, 4, extra}, {259, 3, 1, 1},
        {262, 3, 1, 2},     {273, 4, 1, extra + 16}, {277, 3, 1, 4},     {278, 4, 1, height},
        {279, 4, 1, 16},    {284, 3, 1, 1},          {338, 3, 1, 2},     {339, 3, 4, extra + 8},
    };
    QByteArray out("II*\0", 4);
    const auto u16 = [&out](quint16 v) { out.append(char(v)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        u16(quint16(v));
        u16(quint16(v >> 16));
    };
    u32(directory);
    u16(entries);
    for (const Entry& e : list) {
        u16(e.tag);
        u16(e.type);
        u32(e.count);
        u32(e.value);
    }
    u32(0);
    for (int i = 0; i < 4; ++i)
        u16(32); // bits per sample
    for (int i = 0; i < 4; ++i)
        u16(3); // IEEE floating point
    out.append(QByteArray(16, '\0'));
    return out;
}

// A JPEG with an EXIF block that holds only the Orientation tag, laid out
// byte by byte (big-endian TIFF) right after the start-of-image marker.
inline QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                   // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // 0x0112, SHORT, 1 value
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray length(2, '\0');
    qToBigEndian<quint16>(quint16(payload.size() + 2), length.data());
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + length + payload + jpeg.mid(2);
}

} // namespace testpictures
