#pragma once

#include <QFlags>
#include <QString>
#include <array>
#include <optional>

namespace platform::exif {

enum class ByteOrder
{
    LittleEndian,
    BigEndian
};

// The five directories of an EXIF block: the main image directory (IFD0),
// the Exif and GPS sub-directories it points to, the interoperability
// sub-directory the Exif directory points to, and the thumbnail directory
// (IFD1, the one IFD0 links to as its next directory).
enum class Section
{
    Main,
    Exif,
    Interop,
    Gps,
    Thumbnail
};

inline constexpr std::array<Section, 5> kSections = {Section::Main, Section::Exif, Section::Interop,
                                                     Section::Gps, Section::Thumbnail};

// What went wrong while one section was read. A section keeps every tag that
// could be read in spite of its errors.
enum class LoadError : unsigned
{
    // The directory lies outside the block, overlaps the header, or is one
    // that was already read (a directory pointing back to itself or to an
    // earlier one). Nothing of the section is read.
    BadDirectoryOffset = 0x1,
    // The directory claims more entries than the block holds after it; the
    // entries that lie wholly inside are read.
    BadTagCount = 0x2,
    // One or more entries were dropped: a field type this reader does not
    // know, or a value that lies (partly) outside the block.
    BadTagHeaders = 0x4,
};
Q_DECLARE_FLAGS(LoadErrors, LoadError)

// Field types of TIFF directory entries.
enum class TagType : quint16
{
    Byte = 1,
    Ascii = 2,
    Short = 3,
    Long = 4,
    Rational = 5,
    SByte = 6,
    Undefined = 7,
    SShort = 8,
    SLong = 9,
    SRational = 10,
    Float = 11,
    Double = 12,
    Ifd = 13,
};

// Size in bytes of one value of `type`; 0 for a number that is no known type.
constexpr unsigned tagTypeSize(quint16 type)
{
    constexpr std::array<unsigned, 14> sizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < sizes.size() ? sizes[type] : 0;
}

struct URational
{
    quint32 numerator = 0;
    quint32 denominator = 0;

    // The quotient; nullopt when the denominator is 0.
    std::optional<double> toDouble() const
    {
        if (denominator == 0)
            return std::nullopt;
        return double(numerator) / double(denominator);
    }
    friend bool operator==(const URational&, const URational&) = default;
};

struct SRational
{
    qint32 numerator = 0;
    qint32 denominator = 0;

    std::optional<double> toDouble() const
    {
        if (denominator == 0)
            return std::nullopt;
        return double(numerator) / double(denominator);
    }
    friend bool operator==(const SRational&, const SRational&) = default;
};

// A version tag: "0231" in the Exif directory is 2, 3, 1; the GPS version's
// bytes 2, 2, 0, 0 are 2, 2, 0.
struct Version
{
    int major = 0;
    int minor = 0;
    int release = 0;

    // Major number, the separator, then the minor and release digits: "2.31".
    QString toString(QChar decimalSeparator = u'.') const
    {
        return QString::number(major) + decimalSeparator + QString::number(minor) +
               QString::number(release);
    }
    friend bool operator==(const Version&, const Version&) = default;
};

} // namespace platform::exif

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::exif::LoadErrors)
