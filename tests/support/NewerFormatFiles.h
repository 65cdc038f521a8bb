/*
 * Produces test pictures on disk or in memory. writeHeif fills a libheif image from a QImage and
 * encodes it with nclx colours, an orientation and optional Exif, and writeJxl saves a PNG and
 * runs the cjxl tool on it. exifBlock and dng assemble little-endian TIFF structures byte by byte,
 * and quadrants gives a picture whose four distinct quadrant colours show any rotation or
 * mirroring. The file writers report failure by returning false.
 */
#pragma once

// Small HEIF, AVIF and JPEG XL files written at test time: HEIF and AVIF by
// libheif's encoders (which can also write the irot and imir boxes, nclx
// colours, deep pixels and an Exif item), JPEG XL by libjxl's cjxl.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <vector>

namespace newerformats {

// Settings for writeHeif: bits chooses 8-bit RGB or 10-bit little-endian RRGGBB samples, and exif,
// when not empty, is attached as the image's Exif item.
struct HeifOptions
{
    heif_compression_format codec = heif_compression_HEVC;
    int bits = 8; // 8 or 10
    heif_orientation orientation = heif_orientation_normal;
    int primaries = 1; // nclx colour primaries: 1 sRGB, 12 Display P3
    QByteArray exif;   // a TIFF structure for the Exif item
    int quality = 92;
};

// Writes `image` to `path` as HEIF (HEVC) or AVIF (AV1); false when libheif
// has no encoder for the codec or the encoding fails.
inline bool writeHeif(const QString& path, const QImage& source, const HeifOptions& options = {})
{
    // Converting to RGB32 drops any alpha and gives pixel() one known layout whatever the source
    // format.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    heif_image* raw = nullptr;
    if (heif_image_create(w, h, heif_colorspace_RGB,
                          options.bits == 8 ? heif_chroma_interleaved_RGB
                                            : heif_chroma_interleaved_RRGGBB_LE,
                          &raw)
            .code != heif_error_Ok)
        return false;
    // From here the image is released on every return path.
    std::unique_ptr<heif_image, void (*)(const heif_image*)> img(raw, heif_image_release);
    if (heif_image_add_plane(img.get(), heif_channel_interleaved, w, h, options.bits).code !=
        heif_error_Ok)
        return false;
    int stride = 0;
    // The plane's rows are stride bytes apart, which can exceed the packed width, so every sample
    // is addressed through stride.
    uint8_t* plane = heif_image_get_plane(img.get(), heif_channel_interleaved, &stride);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            for (int i = 0; i < 3; ++i) {
                if (options.bits == 8) {
                    plane[y * stride + x * 3 + i] = uint8_t(c[i]);
                } else {
                    // Scales 0..255 to 0..1023 with rounding: 255 gives (260865+127)/255 = 1023
                    // and 128 gives 514. Each value is stored low byte first in two bytes, six
                    // bytes per pixel.
                    const uint16_t v = uint16_t((c[i] * 1023 + 127) / 255);
                    plane[y * stride + x * 6 + i * 2] = uint8_t(v & 0xFF);
                    plane[y * stride + x * 6 + i * 2 + 1] = uint8_t(v >> 8);
                }
            }
        }
    // The same profile is set on the image and handed to the encoding options, and it is freed
    // only after encoding.
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(options.primaries));
    heif_nclx_color_profile_set_transfer_characteristics(nclx, 13);
    heif_nclx_color_profile_set_matrix_coefficients(nclx, 6);
    nclx->full_range_flag = 1;
    heif_image_set_nclx_color_profile(img.get(), nclx);

    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    heif_encoder* encoder = nullptr;
    // Fails when this libheif has no encoder for the requested codec.
    if (heif_context_get_encoder_for_format(context.get(), options.codec, &encoder).code !=
        heif_error_Ok)
        return false;
    heif_encoder_set_lossy_quality(encoder, options.quality);
    // This libheif's AV1 encoder picks, at 10 bits, a profile that takes
    // 4:2:2 only.
    heif_encoder_set_parameter_string(
        encoder, "chroma",
        options.codec == heif_compression_AV1 && options.bits > 8 ? "422" : "420");
    heif_encoding_options* encoding = heif_encoding_options_alloc();
    encoding->image_orientation = options.orientation;
    encoding->output_nclx_profile = nclx;
    encoding->macOS_compatibility_workaround_no_nclx_profile = 0; // write the colr box
    heif_image_handle* handle = nullptr;
    const bool encoded =
        heif_context_encode_image(context.get(), img.get(), encoder, encoding, &handle).code ==
        heif_error_Ok;
    heif_encoding_options_free(encoding);
    heif_encoder_release(encoder);
    heif_nclx_color_profile_free(nclx);
    if (!encoded)
        return false;
    // The Exif item is added to the encoded image's handle, so this must come after encoding and
    // before the handle is released.
    if (!options.exif.isEmpty())
        heif_context_add_exif_metadata(context.get(), handle, options.exif.constData(),
                                       int(options.exif.size()));
    heif_image_handle_release(handle);
    // Nothing reaches the disk until here; the whole context, with its Exif item, is written in
    // one call.
    return heif_context_write_to_file(context.get(), QFile::encodeName(path).constData()).code ==
           heif_error_Ok;
}

// Writes `image` to `path` as JPEG XL through a PNG (16 bits per channel
// for a picture of that depth) and cjxl at `distance` (0: lossless).
inline bool writeJxl(const QString& path, const QImage& image, double distance)
{
    const QString png = path + QStringLiteral(".png");
    if (!image.save(png, "PNG"))
        return false;
    QProcess cjxl;
    cjxl.start(QStringLiteral("cjxl"),
               {png, path, QStringLiteral("-d"), QString::number(distance)});
    // A cjxl that cannot start, a run longer than 30 seconds, a crash or a nonzero exit code all
    // give false.
    const bool ok = cjxl.waitForFinished(30000) && cjxl.exitStatus() == QProcess::NormalExit &&
                    cjxl.exitCode() == 0;
    // The temporary PNG beside the target is removed whatever the outcome.
    QFile::remove(png);
    return ok;
}

// A TIFF structure (little-endian) with Make "Maker" and Orientation.
inline QByteArray exifBlock(quint16 orientation)
{
    // Layout: an 8-byte header pointing at the directory at offset 8, a count of 2, two 12-byte
    // entries, a zero next-directory offset, then the Make text. The text's offset is therefore 8
    // + 2 + 2 * 12 + 4 = 38.
    QByteArray b("II*\0", 4);
    const auto u16 = [&](quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xFFFF));
        u16(quint16(v >> 16));
    };
    u32(8);
    u16(2);
    u16(0x010F);
    u16(2);
    u32(6);
    u32(38); // Make
    u16(0x0112);
    u16(3);
    u32(1);
    // A SHORT value fills only half of the 4-byte value field, so two zero bytes follow.
    u16(orientation);
    u16(0);
    u32(0);
    // Six bytes: the five letters and the terminating zero that the entry's count includes.
    b.append("Maker", 6);
    return b;
}

// Four quadrants: red, green (top), blue, white (bottom).
inline QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The halves split at width / 2 and height / 2, so with a width of 5 the left half is
            // columns 0 and 1 and the right half is columns 2 to 4.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(x, y,
                           !bottom ? (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0))
                                   : (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255)));
        }
    return image;
}

// A small DNG (little-endian TIFF) of width x height 16-bit sensor data in
// an RGGB pattern, mid-grey, with `orientation`; with `preview`, a sub-IFD
// holds a full-size JPEG preview of the quadrants, so that which of the two
// was shown can be told apart.
inline QByteArray dng(int width, int height, quint16 orientation, bool preview)
{
    QByteArray jpeg;
    if (preview) {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        quadrants(width, height).save(&buffer, "JPEG", 95);
    }
    QByteArray sensor;
    // Every sensor sample is the same 16-bit value written low byte first, width * height * 2
    // bytes in all.
    for (int i = 0; i < width * height; ++i) {
        const quint16 v = 1800;
        sensor.append(char(v & 0xFF)).append(char(v >> 8));
    }

    struct Entry
    {
        quint16 tag, type;
        quint32 count;
        QByteArray value;
    };
    const auto le = [](quint64 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    const auto shorts = [&](std::initializer_list<int> v) {
        QByteArray b;
        for (int x : v)
            b += le(quint64(x), 2);
        return b;
    };
    const auto longs = [&](quint32 v) { return le(v, 4); };
    const auto ascii = [](const char* text) {
        return QByteArray(text, qsizetype(strlen(text) + 1));
    };
    const auto rationals = [&](std::initializer_list<int> v) {
        QByteArray b;
        for (int x : v)
            b += le(quint32(x), 4) + le(1, 4);
        return b;
    };
    // A directory at `offset`, its long values after it; `next` is the next
    // directory's offset.
    const auto directory = [&](std::vector<Entry> entries, quint32 offset) {
        // Each entry is 12 bytes: tag, type, count, and either the value itself, zero-padded when
        // it is at most 4 bytes, or the offset of the value within extra. Extra starts right after
        // the entries and the 4-byte next offset, and the next offset is always written as zero.
        QByteArray out = le(entries.size(), 2), extra;
        const quint32 data = offset + 2 + 12 * quint32(entries.size()) + 4;
        for (const Entry& e : entries) {
            out += le(e.tag, 2) + le(e.type, 2) + le(e.count, 4);
            if (e.value.size() <= 4) {
                out += e.value + QByteArray(4 - e.value.size(), '\0');
            } else {
                out += le(data + quint32(extra.size()), 4);
                extra += e.value;
                // Keeps each following value at an even offset, since TIFF offsets are
                // word-aligned.
                if (extra.size() % 2)
                    extra.append('\0');
            }
        }
        return out + le(0, 4) + extra;
    };
    const auto mainEntries = [&](quint32 sensorAt, quint32 subAt) {
        std::vector<Entry> e = {{254, 4, 1, longs(0)},
                                {256, 4, 1, longs(quint32(width))},
                                {257, 4, 1, longs(quint32(height))},
                                {258, 3, 1, shorts({16})},
                                {259, 3, 1, shorts({1})},
                                {262, 3, 1, shorts({32803})},
                                {271, 2, 6, ascii("Maker")},
                                {272, 2, 6, ascii("Model")},
                                {273, 4, 1, longs(sensorAt)},
                                {274, 3, 1, shorts({orientation})},
                                {277, 3, 1, shorts({1})},
                                {278, 4, 1, longs(quint32(height))},
                                {279, 4, 1, longs(quint32(sensor.size()))},
                                {284, 3, 1, shorts({1})}};
        // The sub-IFD pointer is the only entry that depends on preview, giving 22 entries with it
        // and 21 without. With 22 entries, the long values start at 8 + 2 + 22 * 12 + 4 = 278.
        if (preview)
            e.push_back({330, 4, 1, longs(subAt)});
        e.push_back({33421, 3, 2, shorts({2, 2})});
        e.push_back({33422, 1, 4, QByteArray("\0\1\1\2", 4)});
        e.push_back({50706, 1, 4, QByteArray("\1\4\0\0", 4)});
        e.push_back({50708, 2, 12, ascii("Test Camera")});
        e.push_back({50721, 10, 9, rationals({1, 0, 0, 0, 1, 0, 0, 0, 1})});
        e.push_back({50728, 5, 3, rationals({1, 1, 1})});
        e.push_back({50778, 3, 1, shorts({21})});
        return e;
    };
    // This takes two passes. The directory's size depends only on its entries, not on the offsets
    // inside them, so it is built once with zero offsets to measure where the sensor data lands,
    // then again with the real offsets.
    const quint32 sensorAt = quint32(8 + directory(mainEntries(0, 0), 8).size());
    // The sub-IFD, when there is one, follows the sensor data, and the JPEG follows the sub-IFD.
    const quint32 subAt = sensorAt + quint32(sensor.size());
    QByteArray file =
        QByteArray("II*\0", 4) + le(8, 4) + directory(mainEntries(sensorAt, subAt), 8) + sensor;
    if (preview) {
        const auto subEntries = [&](quint32 jpegAt) {
            return std::vector<Entry>{{254, 4, 1, longs(1)},
                                      {256, 4, 1, longs(quint32(width))},
                                      {257, 4, 1, longs(quint32(height))},
                                      {258, 3, 3, shorts({8, 8, 8})},
                                      {259, 3, 1, shorts({7})},
                                      {262, 3, 1, shorts({6})},
                                      {273, 4, 1, longs(jpegAt)},
                                      {277, 3, 1, shorts({3})},
                                      {279, 4, 1, longs(quint32(jpeg.size()))}};
        };
        // The same two-pass measure as for the main directory, this time to place the JPEG right
        // after the sub-IFD.
        const quint32 jpegAt = subAt + quint32(directory(subEntries(0), subAt).size());
        file += directory(subEntries(jpegAt), subAt) + jpeg;
    }
    return file;
}

} // namespace newerformats
