#include "ExifReader.h"

#include "ByteSource.h"
#include "TiffParser.h"

#include <QFile>
#include <QFileInfo>
#include <new>

namespace platform::exif {

namespace {

using detail::ByteSource;

struct Range
{
    quint64 offset = 0;
    quint64 size = 0;
};

// A block up to this size is read in one piece; a larger one (a TIFF file)
// is parsed in place, directory by directory.
constexpr quint64 kReadWholeBlockUpTo = 1 << 20;

// The identifier of EXIF segments and chunks: "Exif", NUL, and one byte that
// should be NUL as well.
constexpr QByteArrayView kExifIdentifier("Exif\0", 5);
constexpr quint64 kExifIdentifierSize = 6;

bool hasAt(ByteSource& source, quint64 offset, QByteArrayView expected)
{
    char buffer[16];
    Q_ASSERT(expected.size() <= qsizetype(sizeof buffer));
    return source.read(offset, buffer, quint64(expected.size())) &&
           QByteArrayView(buffer, expected.size()) == expected;
}

quint32 bigEndian32(const uchar* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// Walks the marker segments from the start of the file. Every step moves
// forward, so the walk ends at the file's end at the latest.
std::optional<Range> findInJpeg(ByteSource& source)
{
    quint64 pos = 2; // after the start-of-image marker
    for (;;) {
        uchar bytes[2];
        if (!source.read(pos, bytes, 2) || bytes[0] != 0xFF)
            return std::nullopt;
        pos += 2;
        uchar marker = bytes[1];
        while (marker == 0xFF) { // fill bytes before a marker
            if (!source.read(pos, &marker, 1))
                return std::nullopt;
            ++pos;
        }
        if (marker == 0xDA || marker == 0xD9) // start of scan, end of image
            return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) // no length field
            continue;
        if (!source.read(pos, bytes, 2))
            return std::nullopt;
        const quint64 length = quint64(bytes[0]) << 8 | bytes[1];
        if (length < 2)
            return std::nullopt;
        const quint64 payload = pos + 2;
        const quint64 payloadSize = length - 2;
        if (marker == 0xE1 && payloadSize >= kExifIdentifierSize &&
            hasAt(source, payload, kExifIdentifier))
            return Range{payload + kExifIdentifierSize, payloadSize - kExifIdentifierSize};
        pos = payload + payloadSize;
    }
}

// Walks the chunks after the signature; an eXIf chunk may come before or
// after the image data.
std::optional<Range> findInPng(ByteSource& source)
{
    quint64 pos = 8;
    for (;;) {
        uchar header[8];
        if (!source.read(pos, header, 8))
            return std::nullopt;
        const quint64 length = bigEndian32(header);
        const QByteArrayView type(reinterpret_cast<const char*>(header + 4), 4);
        if (length > 0x7FFFFFFF)
            return std::nullopt;
        const quint64 data = pos + 8;
        if (type == "eXIf") {
            // Some writers keep the JPEG segment's identifier in front.
            if (length >= kExifIdentifierSize && hasAt(source, data, kExifIdentifier))
                return Range{data + kExifIdentifierSize, length - kExifIdentifierSize};
            return Range{data, length};
        }
        if (type == "IEND")
            return std::nullopt;
        pos = data + length + 4; // data and CRC
    }
}

std::optional<Range> findBlock(ByteSource& source)
{
    if (hasAt(source, 0, "\xFF\xD8"))
        return findInJpeg(source);
    if (hasAt(source, 0, "\x89PNG\r\n\x1A\n"))
        return findInPng(source);
    if (hasAt(source, 0, QByteArrayView("II*\0", 4)) ||
        hasAt(source, 0, QByteArrayView("MM\0*", 4)))
        return Range{0, source.size()};
    if (source.size() >= kExifIdentifierSize && hasAt(source, 0, kExifIdentifier))
        return Range{kExifIdentifierSize, source.size() - kExifIdentifierSize};
    return std::nullopt;
}

std::optional<ExifData> readExif(ByteSource& source, bool readBlockAtOnce)
{
    try {
        const auto range = findBlock(source);
        if (!range)
            return std::nullopt;
        // A segment or chunk may claim more than a damaged file holds; the
        // window keeps what is there.
        detail::WindowSource block(source, range->offset, range->size);
        if (readBlockAtOnce && block.size() <= kReadWholeBlockUpTo) {
            QByteArray bytes(qsizetype(block.size()), Qt::Uninitialized);
            if (!block.read(0, bytes.data(), block.size()))
                return std::nullopt;
            detail::MemorySource memory(bytes);
            return detail::TiffParser::parse(memory);
        }
        return detail::TiffParser::parse(block);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<ExifData> readExifFromFile(const QString& path)
{
    // Only regular files: opening a FIFO would wait for a writer, and a
    // device has no size to check offsets against.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    detail::FileSource source(file);
    return readExif(source, true);
}

std::optional<ExifData> readExifFromBuffer(QByteArrayView bytes)
{
    detail::MemorySource source(bytes);
    return readExif(source, false);
}

std::optional<int> readOrientationFromFile(const QString& path)
{
    const auto exif = readExifFromFile(path);
    return exif ? exif->orientation() : std::nullopt;
}

} // namespace platform::exif
