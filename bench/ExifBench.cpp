// vistrello-bench exif: time reading the EXIF block and Orientation of files.
//
//   vistrello-bench exif [--repeats N] FILE...
//       reads each file's block and Orientation N times (default 200) and
//       prints the median time per file in microseconds.
//   vistrello-bench exif --make OUT.jpg [--size WxH]
//       writes a photo-sized JPEG (default 6000x4000) with a camera-like EXIF
//       segment in front: about 50 tags in four directories, a 24 KB maker
//       note and a JPEG thumbnail.

#include "BenchMain.h"
#include "platform/exif/ExifReader.h"
#include "platform/exif/ExifTags.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstdio>
#include <vector>

namespace {

using namespace platform::exif;

// Big-endian TIFF writer for the sample's block.
class BlockWriter
{
public:
    // One directory entry: count is in units of the TIFF type, and value holds the bytes already
    // in big-endian order.
    struct Entry
    {
        quint16 id;
        quint16 type;
        quint32 count;
        QByteArray value;
    };

    // A big-endian TIFF header ("MM", then 42) followed by a first-directory offset of zero, which
    // setFirst fills in later. Every offset is counted from this header's first byte.
    BlockWriter() : m_bytes(QByteArray("MM\0\x2A\0\0\0\0", 8)) {}

    // Most significant byte first, and only the low bytes*8 bits are kept: be(0x2A, 2) gives 00
    // 2A.
    static QByteArray be(quint32 v, int bytes)
    {
        QByteArray out;
        for (int i = bytes - 1; i >= 0; --i)
            out += char(v >> (8 * i));
        return out;
    }
    static Entry shortTag(quint16 id, quint16 v) { return {id, 3, 1, be(v, 2)}; }
    static Entry longTag(quint16 id, quint32 v) { return {id, 4, 1, be(v, 4)}; }
    static Entry rational(quint16 id, quint32 n, quint32 d)
    {
        return {id, 5, 1, be(n, 4) + be(d, 4)};
    }
    static Entry ascii(quint16 id, const QByteArray& s)
    {
        // The count includes the terminating NUL, so "N" has a count of 2.
        return {id, 2, quint32(s.size() + 1), s + '\0'};
    }

    // Lays out a 2-byte entry count, 12 bytes per entry and a 4-byte next-directory offset,
    // followed by the out-of-line values. With 6 entries starting at 100, the values begin at 100
    // + 2 + 72 + 4 = 178. The offset it returns is what pointer tags and the next link refer to.
    quint32 directory(const std::vector<Entry>& entries, quint32 next = 0)
    {
        const quint32 start = quint32(m_bytes.size());
        quint32 valuePos = start + 2 + 12 * quint32(entries.size()) + 4;
        QByteArray table = be(quint32(entries.size()), 2), values;
        for (const Entry& e : entries) {
            table += be(e.id, 2) + be(e.type, 2) + be(e.count, 4);
            // A value of four bytes or fewer sits in the entry itself, padded with zeros. A larger
            // value is stored after the table, and the entry holds its offset instead.
            if (e.value.size() <= 4) {
                table += e.value + QByteArray(4 - e.value.size(), '\0');
            } else {
                table += be(valuePos + quint32(values.size()), 4);
                values += e.value;
            }
        }
        m_bytes += table + be(next, 4) + values;
        return start;
    }
    quint32 append(const QByteArray& bytes)
    {
        const quint32 at = quint32(m_bytes.size());
        m_bytes += bytes;
        return at;
    }
    // Overwrites bytes 4 to 7 of the header, the first-directory offset.
    void setFirst(quint32 offset) { m_bytes.replace(4, 4, be(offset, 4)); }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Returns empty when encoding fails; makeSample checks for this before writing.
QByteArray encodeJpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// Each directory a pointer refers to is written before the directory that points to it, so its
// offset is known. IFD0 therefore comes last, and its next link names the thumbnail's directory.
QByteArray cameraBlock(const QByteArray& thumbnail, int width, int height)
{
    using W = BlockWriter;
    W w;
    const quint32 thumbData = w.append(thumbnail);
    const quint32 ifd1 =
        w.directory({W::shortTag(259, 6), W::rational(282, 72, 1), W::rational(283, 72, 1),
                     W::shortTag(296, 2), W::longTag(tags::JpegInterchangeFormat, thumbData),
                     W::longTag(tags::JpegInterchangeFormatLength, quint32(thumbnail.size()))});
    const quint32 interop = w.directory({W::ascii(1, "R98"), {2, 7, 4, "0100"}});
    // A 24 KB maker note has to be stored out of line, which adds a long value that the reader
    // must step over.
    QByteArray makerNote(24 * 1024, '\0');
    for (int i = 0; i < makerNote.size(); ++i)
        makerNote[i] = char(i * 7);
    const quint32 exif = w.directory({
        W::rational(33434, 1, 250),
        W::rational(33437, 28, 10),
        W::shortTag(34850, 2),
        W::shortTag(34855, 200),
        {36864, 7, 4, "0231"},
        W::ascii(36867, "2024:05:17 10:21:33"),
        W::ascii(36868, "2024:05:17 10:21:33"),
        {37121, 7, 4, QByteArray("\1\2\3\0", 4)},
        W::rational(37122, 4, 1),
        {37377, 10, 1, W::be(8, 4) + W::be(1, 4)},
        {37378, 5, 1, W::be(3, 4) + W::be(1, 4)},
        {37380, 10, 1, W::be(0, 4) + W::be(3, 4)},
        W::rational(37381, 3, 1),
        W::shortTag(37383, 5),
        W::shortTag(37385, 16),
        W::rational(37386, 50, 1),
        {37500, 7, quint32(makerNote.size()), makerNote},
        {37510, 7, 44, QByteArray("ASCII\0\0\0", 8) + QByteArray(36, ' ')},
        W::ascii(37520, "00"),
        W::ascii(37521, "00"),
        W::ascii(37522, "00"),
        {40960, 7, 4, "0100"},
        W::shortTag(40961, 1),
        W::longTag(40962, quint32(width)),
        W::longTag(40963, quint32(height)),
        W::longTag(tags::InteropIfdPointer, interop),
        W::rational(41486, 4000, 1),
        W::rational(41487, 4000, 1),
        W::shortTag(41488, 2),
        W::shortTag(41495, 2),
        {41728, 7, 1, "\3"},
        {41729, 7, 1, "\1"},
        W::shortTag(41985, 0),
        W::shortTag(41986, 0),
        W::shortTag(41987, 0),
        W::rational(41988, 1, 1),
        W::shortTag(41989, 75),
        W::shortTag(41990, 0),
    });
    const quint32 gps = w.directory(
        {{0, 1, 4, QByteArray("\2\3\0\0", 4)},
         W::ascii(1, "N"),
         {2, 5, 3,
          W::be(48, 4) + W::be(1, 4) + W::be(51, 4) + W::be(1, 4) + W::be(2412, 4) + W::be(100, 4)},
         W::ascii(3, "E"),
         {4, 5, 3,
          W::be(2, 4) + W::be(1, 4) + W::be(21, 4) + W::be(1, 4) + W::be(716, 4) + W::be(100, 4)}});
    // IFD0 is the first directory, with ifd1 as its next.
    w.setFirst(w.directory(
        {W::ascii(tags::Make, "Morvane Optics"), W::ascii(tags::Model, "MX-24"),
         W::shortTag(tags::Orientation, 6), W::rational(282, 300, 1), W::rational(283, 300, 1),
         W::shortTag(296, 2), W::ascii(tags::Software, "Firmware 1.02"),
         W::ascii(tags::DateTime, "2024:05:17 10:21:33"), W::shortTag(531, 2),
         W::longTag(tags::ExifIfdPointer, exif), W::longTag(tags::GpsIfdPointer, gps)},
        ifd1));
    return w.bytes();
}

// Expects --size as "WxH". A missing or non-numeric part reads as 0 and is rejected with exit code
// 2.
int makeSample(const QString& path, const QString& size)
{
    const QStringList wh = size.split(u'x');
    const int width = wh.value(0).toInt(), height = wh.value(1).toInt();
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "bad --size %s\n", qPrintable(size));
        return 2;
    }
    QImage image(width, height, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A linear congruential generator with a fixed seed, so every run draws the same
            // noise. grain is its top 4 bits, 0 to 15.
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28);
            row[x] = qRgb((x * 255 / width + grain) & 255, (y * 255 / height + grain) & 255,
                          ((x + y) / 16 + grain) & 255);
        }
    }
    const QByteArray thumbnail = encodeJpeg(image.scaled(160, 120), 80);
    QByteArray jpeg = encodeJpeg(image, 90);
    const QByteArray block = QByteArray("Exif\0\0", 6) + cameraBlock(thumbnail, width, height);
    // An APP1 length field is 16 bits and counts its own 2 bytes, so block plus 2 must fit in
    // 0xFFFF.
    if (jpeg.isEmpty() || thumbnail.isEmpty() || block.size() + 2 > 0xFFFF) {
        std::fprintf(stderr, "cannot encode the sample\n");
        return 1;
    }
    const int length = int(block.size()) + 2;
    // Inserting at offset 2, right after the start-of-image marker, makes the EXIF segment the
    // file's first segment; the length is written high byte first.
    jpeg.insert(2, QByteArray("\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + block);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s: %dx%d, %lld bytes, EXIF segment %d bytes\n", qPrintable(path), width, height,
                static_cast<long long>(jpeg.size()), length);
    return 0;
}

int run(const std::vector<std::string>& args)
{
    // A nonempty --make writes the sample and skips the timing.
    const std::string make = bench::option(args, "--make");
    if (!make.empty())
        return makeSample(QString::fromStdString(make),
                          QString::fromStdString(bench::option(args, "--size", "6000x4000")));

    const int repeats = std::stoi(bench::option(args, "--repeats", "200"));
    std::vector<QString> files;
    for (const std::string& f : bench::positional(args, {"--repeats"}))
        files.push_back(QString::fromStdString(f));
    if (files.empty()) {
        std::fprintf(stderr, "usage: vistrello-bench exif [--repeats N] FILE...\n");
        return 2;
    }
    // Each file's state is printed once, before and outside the timed passes.
    for (const QString& file : files) {
        const auto exif = readExifFromFile(file);
        std::printf("%s: %s, orientation %d\n", qPrintable(file),
                    exif ? (exif->isEmpty() ? "empty block" : "block") : "no block",
                    exif ? exif->orientation().value_or(0) : 0);
    }
    // Every pass adds to sink, and the comparison below reads it, so the reads' results are used;
    // a file with no block adds -1.
    long sink = 0;
    const double ms = bench::medianMs(repeats, [&] {
        for (const QString& file : files) {
            const auto exif = readExifFromFile(file);
            sink += exif ? exif->orientation().value_or(0) : -1;
        }
    });
    if (sink == 0x7FFFFFFF)
        std::printf(" ");
    // Each timed call reads every file, so the median is divided by the file count: 3 files at 0.6
    // ms give 200.0 µs.
    std::printf("exif_us_median: %.1f\n", ms * 1000.0 / double(files.size()));
    return 0;
}

const BenchCommand kExif{"exif", "[--repeats N] FILE... | --make OUT.jpg [--size WxH]", run};

} // namespace
