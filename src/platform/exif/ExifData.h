#pragma once

#include "ExifTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace platform::exif {

namespace detail {
class TiffParser;
}

// One directory entry as read: where it was, its number, field type and
// number of values. Its value lives in the ExifData it came from and is read
// through that object.
class Tag
{
public:
    Section section() const { return m_section; }
    quint16 id() const { return m_id; }
    TagType type() const { return m_type; }
    quint32 count() const { return m_count; }
    // False for a value larger than ExifData::kMaxKeptValueSize, which is
    // listed by type and count only: its typed getters answer nullopt.
    bool valueKept() const { return m_valueSize > 0 || m_count == 0; }

private:
    friend class ExifData;
    friend class detail::TiffParser;

    Section m_section = Section::Main;
    quint16 m_id = 0;
    TagType m_type = TagType::Undefined;
    quint32 m_count = 0;
    qsizetype m_valueOffset = 0; // into the owning ExifData's value store
    qsizetype m_valueSize = 0;   // count × size of the type
};

// The EXIF block of one picture, as read by readExifFromFile or
// readExifFromBuffer. Values are kept raw: enumerated numbers are not checked
// against any range.
//
// Every typed getter answers nullopt when the tag is absent, when its field
// type does not hold that kind of value, or when `index` is not below its
// count, so that an absent tag is always told apart from a present one.
class ExifData
{
public:
    // Values larger than this (embedded profiles, layer data of TIFF files)
    // are not copied out of the file.
    static constexpr qsizetype kMaxKeptValueSize = 1 << 20;

    ByteOrder byteOrder() const { return m_byteOrder; }

    // True when no section holds any tag.
    bool isEmpty() const;

    // Tags of a section in ascending order of number; a number occurs once
    // (the first entry of a directory wins over later ones with its number).
    std::span<const Tag> tags(Section section) const;
    int tagCount(Section section) const { return int(tags(section).size()); }
    LoadErrors loadErrors(Section section) const;

    // Whether the thumbnail directory names a picture that lies wholly inside
    // the block: JPEG data by offset and length, or strips by their offsets
    // and byte counts.
    bool thumbnailLocated() const { return m_thumbnailLocated; }

    const Tag* find(Section section, quint16 id) const;
    bool contains(Section section, quint16 id) const { return find(section, id) != nullptr; }

    // The value bytes as stored, in the block's byte order.
    QByteArrayView rawValue(const Tag& tag) const;

    // BYTE, UNDEFINED, SBYTE, SHORT, SSHORT, LONG, SLONG and IFD values.
    std::optional<qint64> integer(const Tag& tag, quint32 index = 0) const;
    // RATIONAL values; an SRATIONAL whose two numbers are not negative too.
    std::optional<URational> unsignedRational(const Tag& tag, quint32 index = 0) const;
    // SRATIONAL values; a RATIONAL whose two numbers fit in 32 signed bits too.
    std::optional<SRational> signedRational(const Tag& tag, quint32 index = 0) const;
    // FLOAT and DOUBLE values.
    std::optional<double> real(const Tag& tag, quint32 index = 0) const;

    // Text of an ASCII, BYTE or UNDEFINED tag, up to its first NUL and
    // without trailing blanks; bytes that are not UTF-8 are read as
    // Windows-1252. Three kinds are decoded by their number: the Windows tags
    // 40091 to 40095 of the main directory as UTF-16LE; the Exif user comment
    // (37510) and the GPS processing method and area information (27, 28)
    // without their 8-byte character-code prefix, "UNICODE" text as UTF-16
    // (by its byte-order mark, else in the block's byte order). Nullopt for
    // numeric types.
    std::optional<QString> text(const Tag& tag) const;

    // A date and time in the EXIF text form "YYYY:MM:DD HH:MM:SS" (any
    // separators). The fields are kept as written, in a QDateTime of UTC so
    // that no daylight-saving rule of this machine can shift them. Nullopt for
    // blanks, impossible dates or times, and non-text types.
    std::optional<QDateTime> dateTime(const Tag& tag) const;

    // A version: four ASCII digits ("0231") or four numbers (GPS: 2, 2, 0, 0).
    std::optional<Version> version(const Tag& tag) const;

    // A text form of any tag's value, for listing: text tags as text(), other
    // undefined bytes as text when printable, else in hexadecimal; numbers in
    // decimal and rationals as "n/d", several separated by ", ". Long values
    // are cut short with "…".
    QString valueText(const Tag& tag) const;

    // The same getters, by section and tag number.
    std::optional<qint64> integer(Section section, quint16 id, quint32 index = 0) const;
    std::optional<URational> unsignedRational(Section section, quint16 id, quint32 index = 0) const;
    std::optional<SRational> signedRational(Section section, quint16 id, quint32 index = 0) const;
    std::optional<QString> text(Section section, quint16 id) const;
    std::optional<QDateTime> dateTime(Section section, quint16 id) const;
    std::optional<Version> version(Section section, quint16 id) const;

    // The main directory's Orientation when it is one of the eight defined
    // values 1 to 8; nullopt when absent or anything else.
    std::optional<int> orientation() const;

    // The ISO speed ratings (Exif 34855), every value in decimal, separated by
    // ", ". Nullopt when absent or without integer values.
    std::optional<QString> isoSpeedRatings() const;

    // GPS date stamp (29) with the GPS time stamp (7: hours, minutes and
    // seconds as rationals), in UTC. A missing time stamp reads as midnight;
    // nullopt when the date is missing or either part is invalid.
    std::optional<QDateTime> gpsDateTime() const;

private:
    friend class detail::TiffParser;

    struct SectionData
    {
        std::vector<Tag> tags;
        LoadErrors errors;
    };

    ExifData() = default;
    const SectionData& sectionData(Section section) const;
    // Start of value number `index` of `tag`; nullptr when there is none.
    const uchar* element(const Tag& tag, quint32 index) const;
    quint16 get16(const uchar* p) const;
    quint32 get32(const uchar* p) const;
    quint64 get64(const uchar* p) const;
    QString numbersText(const Tag& tag) const;

    ByteOrder m_byteOrder = ByteOrder::LittleEndian;
    std::array<SectionData, 5> m_sections;
    QByteArray m_values; // every tag's value bytes, one after another
    bool m_thumbnailLocated = false;
};

} // namespace platform::exif
