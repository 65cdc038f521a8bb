/*
 * Writes TIFF-style EXIF blocks, and minimal JPEG and PNG files around them, byte by byte for the
 * reader's tests. A TiffBuilder holds a growing byte array that starts with the 8-byte header and
 * encodes integers in its byte order. Entries are built as detached values, and addDirectory
 * appends a directory's table followed by its long values, returning the offset that pointer
 * entries or the header then name. Because a pointer needs its target's offset, a directory must
 * be added before the ones pointing at it, as buildBlock does.
 */
#include "ExifBlockBuilder.h"

#include "platform/exif/ExifTags.h"

namespace exiftest {

namespace tags = platform::exif::tags;

QByteArray utf16le(const QString& text)
{
    return TiffBuilder(ByteOrder::LittleEndian).utf16(text);
}

TiffBuilder::TiffBuilder(ByteOrder order) : m_order(order)
{
    // The byte-order mark and the magic number, then four zero bytes for the first directory
    // offset that setFirstDirectory fills in later.
    m_bytes =
        order == ByteOrder::LittleEndian ? QByteArray("II\x2A\0", 4) : QByteArray("MM\0\x2A", 4);
    m_bytes.append(4, '\0');
}

QByteArray TiffBuilder::u16(std::initializer_list<quint16> values) const
{
    QByteArray out;
    for (const quint16 v : values) {
        const char hi = char(v >> 8), lo = char(v & 0xFF);
        out.append(m_order == ByteOrder::BigEndian ? hi : lo);
        out.append(m_order == ByteOrder::BigEndian ? lo : hi);
    }
    return out;
}

QByteArray TiffBuilder::u32(std::initializer_list<quint32> values) const
{
    QByteArray out;
    for (const quint32 v : values) {
        // Each half is itself written in the block's order, so 0x12345678 gives 12 34 56 78 in
        // big-endian and 78 56 34 12 in little-endian.
        const QByteArray hi = u16({quint16(v >> 16)}), lo = u16({quint16(v & 0xFFFF)});
        out.append(m_order == ByteOrder::BigEndian ? hi + lo : lo + hi);
    }
    return out;
}

QByteArray TiffBuilder::utf16(const QString& text) const
{
    QByteArray out;
    for (const QChar c : text)
        out.append(u16({c.unicode()}));
    return out;
}

Entry TiffBuilder::shorts(quint16 id, std::initializer_list<quint16> values) const
{
    // Field type 3 is SHORT, and the count is the number of values, not bytes; the same holds for
    // LONG (4), RATIONAL (5) and SRATIONAL (10) below.
    return {id, 3, quint32(values.size()), u16(values), {}};
}

Entry TiffBuilder::longs(quint16 id, std::initializer_list<quint32> values) const
{
    return {id, 4, quint32(values.size()), u32(values), {}};
}

Entry TiffBuilder::rationals(quint16 id,
                             std::initializer_list<std::pair<quint32, quint32>> values) const
{
    QByteArray bytes;
    for (const auto& [n, d] : values)
        bytes += u32({n, d});
    return {id, 5, quint32(values.size()), bytes, {}};
}

Entry TiffBuilder::srationals(quint16 id,
                              std::initializer_list<std::pair<qint32, qint32>> values) const
{
    QByteArray bytes;
    for (const auto& [n, d] : values)
        bytes += u32({quint32(n), quint32(d)});
    return {id, 10, quint32(values.size()), bytes, {}};
}

Entry TiffBuilder::ascii(quint16 id, const QByteArray& text)
{
    // The count includes the terminator, so "ab" gives count 3.
    return {id, 2, quint32(text.size() + 1), text + '\0', {}};
}

Entry TiffBuilder::raw(quint16 id, quint16 type, const QByteArray& value, int unit)
{
    return {id, type, quint32(value.size() / unit), value, {}};
}

quint32 TiffBuilder::addDirectory(const std::vector<Entry>& entries, quint32 next,
                                  std::optional<quint16> claimedCount)
{
    const quint32 start = size();
    // A table holds a 2-byte count, 12 bytes per entry and a 4-byte next offset; with a directory
    // at 8 and two entries, the first long value lands at 8 + 2 + 24 + 4 = 38. The size comes from
    // the real entries even when claimedCount differs.
    const quint32 tableEnd = start + 2 + 12 * quint32(entries.size()) + 4;
    QByteArray table = u16({claimedCount.value_or(quint16(entries.size()))});
    QByteArray values;
    for (const Entry& e : entries) {
        table += u16({e.id, e.type}) + u32({e.count});
        if (e.offset) {
            table += u32({*e.offset});
        } else if (e.value.size() <= 4) {
            // Short values sit left-aligned in the 4-byte field, padded with zeros.
            table += e.value + QByteArray(4 - e.value.size(), '\0');
        } else {
            table += u32({tableEnd + quint32(values.size())});
            values += e.value;
            if (values.size() % 2) // values start on word boundaries
                values += '\0';
        }
    }
    table += u32({next});
    m_bytes += table + values;
    return start;
}

quint32 TiffBuilder::append(const QByteArray& bytes)
{
    const quint32 at = size();
    m_bytes += bytes;
    return at;
}

void TiffBuilder::put32(quint32 at, quint32 value)
{
    m_bytes.replace(at, 4, u32({value}));
}

QByteArray buildBlock(TiffBuilder& b, const Sections& s)
{
    // The thumbnail, interop and Exif directories are appended first, so their offsets exist
    // before the entries that point at them. IFD0 comes last, linked to the thumbnail, or to 0
    // when there is none, and it is written even when every section is empty.
    quint32 thumbnail = 0;
    if (!s.thumbnail.empty())
        thumbnail = b.addDirectory(s.thumbnail);
    std::vector<Entry> exif = s.exif;
    if (!s.interop.empty())
        exif.push_back(b.longs(tags::InteropIfdPointer, {b.addDirectory(s.interop)}));
    std::vector<Entry> main = s.main;
    if (!exif.empty())
        main.push_back(b.longs(tags::ExifIfdPointer, {b.addDirectory(exif)}));
    if (!s.gps.empty())
        main.push_back(b.longs(tags::GpsIfdPointer, {b.addDirectory(s.gps)}));
    b.setFirstDirectory(b.addDirectory(main, thumbnail));
    return b.bytes();
}

QByteArray jpegSegment(char marker, const QByteArray& payload)
{
    // The length counts its own two bytes and the payload but not the marker, so a 6-byte payload
    // gives 00 08.
    const int length = int(payload.size()) + 2;
    return QByteArray("\xFF") + marker + char(length >> 8) + char(length & 0xFF) + payload;
}

namespace {

QByteArray chunk(const char* type, const QByteArray& data)
{
    const quint32 n = quint32(data.size());
    QByteArray out;
    out += char(n >> 24);
    out += char(n >> 16);
    out += char(n >> 8);
    out += char(n);
    // The length in big-endian, then the type and the data, then four zero bytes where the CRC
    // goes.
    return out + type + data + QByteArray(4, '\0');
}

// The scan data holds an FF 00 pair, which JPEG byte stuffing makes part of the data rather than a
// marker.
const QByteArray kScan = jpegSegment('\xDA', QByteArray("\x01\x01\x00\x00\x3F\x00", 6)) +
                         QByteArray("\x12\x34\xFF\x00\x56", 5);

} // namespace

QByteArray jpegFile(const QByteArray& block)
{
    return QByteArray("\xFF\xD8") +
           jpegSegment('\xE0', QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14)) +
           jpegSegment('\xE1', QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 33)) +
           jpegSegment('\xE1', QByteArray("Exif\0\0", 6) + block) +
           jpegSegment('\xDB', QByteArray(65, '\1')) + kScan + "\xFF\xD9";
}

QByteArray jpegWithExifAfterScan(const QByteArray& block)
{
    // The start-of-scan segment is followed at once by the EXIF segment, with no scan data between
    // them.
    return QByteArray("\xFF\xD8") +
           jpegSegment('\xE0', QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14)) +
           jpegSegment('\xDA', QByteArray("\x01\x01\x00\x00\x3F\x00", 6)) +
           jpegSegment('\xE1', QByteArray("Exif\0\0", 6) + block) + "\xFF\xD9";
}

QByteArray pngFile(const QByteArray& block, bool afterImageData)
{
    const QByteArray exif = block.isEmpty() ? QByteArray() : chunk("eXIf", block);
    return QByteArray("\x89PNG\r\n\x1A\n") +
           chunk("IHDR", QByteArray("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13)) +
           (afterImageData ? QByteArray() : exif) + chunk("IDAT", QByteArray(12, '\x55')) +
           (afterImageData ? exif : QByteArray()) + chunk("IEND", {});
}

} // namespace exiftest
