#include "ExifReader.h"

#include "ByteSource.h"
#include "TiffParser.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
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

quint64 bigEndian(const uchar* p, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// An ISO base media file box: its type, and where its payload lies.
struct Box
{
    char type[4]{};
    quint64 payload = 0;
    quint64 end = 0;
};

// The box at `pos`, when its header and its claimed size lie within `end`.
std::optional<Box> boxAt(ByteSource& source, quint64 pos, quint64 end)
{
    uchar header[16];
    if (pos + 8 > end || !source.read(pos, header, 8))
        return std::nullopt;
    Box box;
    std::memcpy(box.type, header + 4, 4);
    quint64 size = bigEndian32(header);
    box.payload = pos + 8;
    if (size == 1) { // a 64-bit size follows
        if (pos + 16 > end || !source.read(pos + 8, header + 8, 8))
            return std::nullopt;
        size = bigEndian(header + 8, 8);
        box.payload = pos + 16;
    } else if (size == 0) { // to the end
        size = end - pos;
    }
    if (size < box.payload - pos || size > end - pos)
        return std::nullopt;
    box.end = pos + size;
    return box;
}

// The first box of type `type` among those from `pos` to `end`.
std::optional<Box> findBox(ByteSource& source, quint64 pos, quint64 end, QByteArrayView type)
{
    // Each step moves forward by a box's header at least.
    while (const auto box = boxAt(source, pos, end)) {
        if (QByteArrayView(box->type, 4) == type)
            return box;
        pos = box->end;
    }
    return std::nullopt;
}

// An EXIF payload of a HEIF item or a JPEG XL box: a 4-byte offset to the
// TIFF header, then the block (sometimes behind the JPEG identifier).
std::optional<Range> exifPayload(ByteSource& source, quint64 offset, quint64 size)
{
    uchar skip[4];
    if (size < 4 || !source.read(offset, skip, 4))
        return std::nullopt;
    const quint64 start = 4 + quint64(bigEndian32(skip));
    if (start >= size)
        return std::nullopt;
    Range range{offset + start, size - start};
    if (range.size >= kExifIdentifierSize && hasAt(source, range.offset, kExifIdentifier) &&
        !hasAt(source, range.offset, "II") && !hasAt(source, range.offset, "MM"))
        range = Range{range.offset + kExifIdentifierSize, range.size - kExifIdentifierSize};
    return range;
}

// The Exif item of a HEIF or AVIF file: named in the meta box's item
// information, found at the first extent its location gives in the file.
std::optional<Range> findInHeif(ByteSource& source)
{
    const auto meta = findBox(source, 0, source.size(), "meta");
    if (!meta)
        return std::nullopt;
    const quint64 children = meta->payload + 4; // after version and flags
    const auto iinf = findBox(source, children, meta->end, "iinf");
    const auto iloc = findBox(source, children, meta->end, "iloc");
    if (!iinf || !iloc)
        return std::nullopt;

    uchar b[16];
    if (!source.read(iinf->payload, b, 4))
        return std::nullopt;
    const quint64 entries = iinf->payload + 4 + (b[0] == 0 ? 2 : 4);
    std::optional<quint64> exifItem;
    for (quint64 pos = entries; !exifItem;) {
        const auto infe = boxAt(source, pos, iinf->end);
        if (!infe)
            return std::nullopt;
        pos = infe->end;
        if (QByteArrayView(infe->type, 4) != "infe" || !source.read(infe->payload, b, 4) ||
            b[0] < 2)
            continue;
        const int idBytes = b[0] == 2 ? 2 : 4;
        uchar entry[10];
        if (!source.read(infe->payload + 4, entry, quint64(idBytes) + 6))
            continue;
        if (QByteArrayView(reinterpret_cast<const char*>(entry + idBytes + 2), 4) == "Exif")
            exifItem = bigEndian(entry, idBytes);
    }

    // The location table: field sizes first, then one record per item.
    if (!source.read(iloc->payload, b, 8))
        return std::nullopt;
    const int version = b[0];
    const int offsetSize = b[4] >> 4, lengthSize = b[4] & 15, baseSize = b[5] >> 4;
    const int indexSize = version >= 1 ? b[5] & 15 : 0;
    const int idBytes = version < 2 ? 2 : 4;
    quint64 pos = iloc->payload + 6;
    if (!source.read(pos, b, quint64(idBytes)))
        return std::nullopt;
    const quint64 count = bigEndian(b, idBytes);
    pos += quint64(idBytes);
    const auto field = [&](int bytes, quint64& value) {
        value = 0;
        if (bytes == 0)
            return true;
        if (bytes != 2 && bytes != 4 && bytes != 8)
            return false;
        if (!source.read(pos, b, quint64(bytes)))
            return false;
        value = bigEndian(b, bytes);
        pos += quint64(bytes);
        return true;
    };
    for (quint64 i = 0; i < count && pos < iloc->end; ++i) {
        quint64 id = 0, method = 0, reference = 0, base = 0, extents = 0;
        if (!field(idBytes, id) || (version >= 1 && !field(2, method)) || !field(2, reference) ||
            !field(baseSize, base) || !field(2, extents))
            return std::nullopt;
        for (quint64 e = 0; e < extents; ++e) {
            quint64 index = 0, offset = 0, length = 0;
            if (!field(indexSize, index) || !field(offsetSize, offset) ||
                !field(lengthSize, length))
                return std::nullopt;
            // The item in the file itself (not in an idat box or elsewhere).
            if (id == *exifItem && e == 0 && (method & 15) == 0 && reference == 0) {
                const quint64 start = base + offset;
                if (start < base || start >= source.size())
                    return std::nullopt;
                const quint64 size =
                    length == 0 ? source.size() - start : std::min(length, source.size() - start);
                return exifPayload(source, start, size);
            }
        }
    }
    return std::nullopt;
}

// The Exif box of a JPEG XL container (an uncompressed one).
std::optional<Range> findInJxl(ByteSource& source)
{
    const auto exif = findBox(source, 0, source.size(), "Exif");
    if (!exif)
        return std::nullopt;
    return exifPayload(source, exif->payload, exif->end - exif->payload);
}

std::optional<Range> findBlock(ByteSource& source)
{
    if (hasAt(source, 0, "\xFF\xD8"))
        return findInJpeg(source);
    if (hasAt(source, 0, "\x89PNG\r\n\x1A\n"))
        return findInPng(source);
    if (hasAt(source, 0, QByteArrayView("II*\0", 4)) ||
        hasAt(source, 0, QByteArrayView("MM\0*", 4)) || hasAt(source, 0, "IIRO") ||
        hasAt(source, 0, "IIRS") || hasAt(source, 0, "MMOR") ||
        hasAt(source, 0, QByteArrayView("IIU\0", 4)))
        return Range{0, source.size()};
    if (hasAt(source, 4, "ftyp"))
        return findInHeif(source);
    if (hasAt(source, 0, QByteArrayView("\0\0\0\x0CJXL \r\n\x87\n", 12)))
        return findInJxl(source);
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
