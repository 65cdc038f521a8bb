#pragma once

#include "platform/exif/ExifTypes.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// Builds EXIF blocks and the files that carry them byte by byte, so that
// tests can lay out (and damage) every field.
namespace exiftest {

using platform::exif::ByteOrder;

// UTF-16LE bytes of `text`, without terminator.
QByteArray utf16le(const QString& text);

struct Entry
{
    quint16 id = 0;
    quint16 type = 0;
    quint32 count = 0;
    QByteArray value; // in the block's byte order
    // When set, written as the value's offset and `value` is not placed.
    std::optional<quint32> offset;
};

class TiffBuilder
{
public:
    // Writes the 8-byte header; the first directory's offset is 0 until
    // setFirstDirectory.
    explicit TiffBuilder(ByteOrder order);

    ByteOrder order() const { return m_order; }

    QByteArray u16(std::initializer_list<quint16> values) const;
    QByteArray u32(std::initializer_list<quint32> values) const;
    // UTF-16 in the block's byte order, without terminator.
    QByteArray utf16(const QString& text) const;

    Entry shorts(quint16 id, std::initializer_list<quint16> values) const;
    Entry longs(quint16 id, std::initializer_list<quint32> values) const;
    Entry rationals(quint16 id, std::initializer_list<std::pair<quint32, quint32>> values) const;
    Entry srationals(quint16 id, std::initializer_list<std::pair<qint32, qint32>> values) const;
    // ASCII with its NUL terminator.
    static Entry ascii(quint16 id, const QByteArray& text);
    // Any type; the count is the number of bytes divided by `unit`.
    static Entry raw(quint16 id, quint16 type, const QByteArray& value, int unit = 1);

    // Appends a directory and, after its table, the values longer than four
    // bytes; returns the directory's offset. `claimedCount` replaces the
    // number of entries written in front of the table.
    quint32 addDirectory(const std::vector<Entry>& entries, quint32 next = 0,
                         std::optional<quint16> claimedCount = std::nullopt);
    // Appends bytes and returns their offset.
    quint32 append(const QByteArray& bytes);
    void setFirstDirectory(quint32 offset) { put32(4, offset); }
    void put32(quint32 at, quint32 value);

    quint32 size() const { return quint32(m_bytes.size()); }
    QByteArray bytes() const { return m_bytes; }

private:
    ByteOrder m_order;
    QByteArray m_bytes;
};

// The directories of a typical block: IFD0 with pointers to the Exif and GPS
// directories (each pointer only when that directory has entries), Exif with
// its interoperability pointer, IFD0 linked to IFD1. Returns the block.
struct Sections
{
    std::vector<Entry> main, exif, interop, gps, thumbnail;
};
QByteArray buildBlock(TiffBuilder& builder, const Sections& sections);

// A JPEG marker segment: 0xFF, the marker, the length, the payload.
QByteArray jpegSegment(char marker, const QByteArray& payload);

// A JPEG file: start of image, a JFIF segment, an XMP APP1 segment, the EXIF
// segment ("Exif\0\0" + block), a quantisation table, start of scan, a few
// bytes of scan data, end of image. Not decodable; enough for the reader.
QByteArray jpegFile(const QByteArray& block);

// A JPEG file whose EXIF segment comes only after the start of scan, right
// after its header, where a walk that went on past it would find it.
QByteArray jpegWithExifAfterScan(const QByteArray& block);

// A PNG file with the block in an eXIf chunk before or after the image data
// (CRCs are zero: the reader does not check them). An empty block: no eXIf.
QByteArray pngFile(const QByteArray& block, bool afterImageData = false);

} // namespace exiftest
