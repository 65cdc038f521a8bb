/*
 * Answers queries on parsed EXIF tags, kept per section, whose value bytes all live in one buffer
 * in the file's byte order. find relies on each section's tags being sorted by id. element checks
 * an index against the tag's count and stored size before any byte is read. The typed getters
 * decode with get16/get32/get64 in the stored byte order and return nullopt on a type mismatch or
 * a missing element. Text, dates and versions go through the detail decoders, and valueText and
 * numbersText turn any tag into a display string.
 */
#include "ExifData.h"

#include "ExifTags.h"
#include "ExifText.h"

#include <QTime>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace platform::exif {

namespace {

// Listing stops after this many numbers or bytes of one value.
constexpr quint32 kMaxListedValues = 32;

// Types that integer() can read; Byte and Undefined are read as unsigned bytes.
bool isIntegerType(TagType type)
{
    switch (type) {
    case TagType::Byte:
    case TagType::Undefined:
    case TagType::SByte:
    case TagType::Short:
    case TagType::SShort:
    case TagType::Long:
    case TagType::SLong:
    case TagType::Ifd:
        return true;
    default:
        return false;
    }
}

// Byte and Undefined values are accepted as text as well as Ascii.
bool isTextType(TagType type)
{
    return type == TagType::Ascii || type == TagType::Byte || type == TagType::Undefined;
}

// The range tags::XpTitle to tags::XpSubject in the main section. text() decodes these as
// little-endian UTF-16 whatever the file's byte order.
bool isWindowsTextTag(const Tag& tag)
{
    return tag.section() == Section::Main && tag.id() >= tags::XpTitle &&
           tag.id() <= tags::XpSubject;
}

// These tags are decoded by decodePrefixedText with the file's byte order.
bool isPrefixedTextTag(const Tag& tag)
{
    return (tag.section() == Section::Exif && tag.id() == tags::UserComment) ||
           (tag.section() == Section::Gps &&
            (tag.id() == tags::GpsProcessingMethod || tag.id() == tags::GpsAreaInformation));
}

// Trailing NULs are dropped first. After that the value counts as printable only if it is
// non-empty and every byte is ASCII 0x20–0x7E, so empty or all-NUL values are shown as hex.
bool isPrintable(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    if (bytes.isEmpty())
        return false;
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

} // namespace

bool ExifData::isEmpty() const
{
    return std::all_of(m_sections.begin(), m_sections.end(),
                       [](const SectionData& s) { return s.tags.empty(); });
}

const ExifData::SectionData& ExifData::sectionData(Section section) const
{
    // The Section value indexes m_sections directly, so it must be below its size.
    return m_sections[size_t(section)];
}

std::span<const Tag> ExifData::tags(Section section) const
{
    return sectionData(section).tags;
}

LoadErrors ExifData::loadErrors(Section section) const
{
    return sectionData(section).errors;
}

const Tag* ExifData::find(Section section, quint16 id) const
{
    const auto& list = sectionData(section).tags;
    // Binary search by id; if ids repeat, lower_bound yields the first of them.
    const auto it = std::lower_bound(list.begin(), list.end(), id,
                                     [](const Tag& tag, quint16 n) { return tag.id() < n; });
    return it != list.end() && it->id() == id ? &*it : nullptr;
}

QByteArrayView ExifData::rawValue(const Tag& tag) const
{
    // The tag's offset and size index m_values, so they must lie within it.
    return QByteArrayView(m_values).sliced(tag.m_valueOffset, tag.m_valueSize);
}

const uchar* ExifData::element(const Tag& tag, quint32 index) const
{
    // Example: a Short tag with count 3 has unit 2. Index 2 is accepted only if (2 + 1) * 2 = 6 ≤
    // m_valueSize, so a stored value shorter than its count claims yields nullptr.
    const qsizetype unit = tagTypeSize(quint16(tag.type()));
    if (index >= tag.count() || (qsizetype(index) + 1) * unit > tag.m_valueSize)
        return nullptr;
    return reinterpret_cast<const uchar*>(m_values.constData()) + tag.m_valueOffset +
           qsizetype(index) * unit;
}

quint16 ExifData::get16(const uchar* p) const
{
    return m_byteOrder == ByteOrder::BigEndian ? quint16(p[0] << 8 | p[1])
                                               : quint16(p[1] << 8 | p[0]);
}

quint32 ExifData::get32(const uchar* p) const
{
    // Composed from two 16-bit halves, with the high half first in big-endian; e.g. little-endian
    // bytes 78 56 34 12 give 0x12345678.
    const quint32 hi = get16(m_byteOrder == ByteOrder::BigEndian ? p : p + 2);
    const quint32 lo = get16(m_byteOrder == ByteOrder::BigEndian ? p + 2 : p);
    return hi << 16 | lo;
}

quint64 ExifData::get64(const uchar* p) const
{
    const quint64 hi = get32(m_byteOrder == ByteOrder::BigEndian ? p : p + 4);
    const quint64 lo = get32(m_byteOrder == ByteOrder::BigEndian ? p + 4 : p);
    return hi << 32 | lo;
}

std::optional<qint64> ExifData::integer(const Tag& tag, quint32 index) const
{
    const uchar* p = element(tag, index);
    if (!isIntegerType(tag.type()) || !p)
        return std::nullopt;
    switch (tag.type()) {
    case TagType::SByte:
        // Signed types are sign-extended through the narrow casts, e.g. SByte 0xFF gives -1.
        return qint8(p[0]);
    case TagType::Short:
        return get16(p);
    case TagType::SShort:
        return qint16(get16(p));
    case TagType::Long:
    case TagType::Ifd:
        return get32(p);
    case TagType::SLong:
        return qint32(get32(p));
    default:
        // Byte and Undefined, read as unsigned.
        return p[0];
    }
}

std::optional<URational> ExifData::unsignedRational(const Tag& tag, quint32 index) const
{
    const uchar* p = element(tag, index);
    if ((tag.type() != TagType::Rational && tag.type() != TagType::SRational) || !p)
        return std::nullopt;
    const URational r{get32(p), get32(p + 4)};
    // An SRational element is accepted here only if neither part is negative as a signed 32-bit
    // value.
    if (tag.type() == TagType::SRational && (qint32(r.numerator) < 0 || qint32(r.denominator) < 0))
        return std::nullopt;
    return r;
}

std::optional<SRational> ExifData::signedRational(const Tag& tag, quint32 index) const
{
    const uchar* p = element(tag, index);
    if ((tag.type() != TagType::Rational && tag.type() != TagType::SRational) || !p)
        return std::nullopt;
    const quint32 numerator = get32(p);
    const quint32 denominator = get32(p + 4);
    constexpr quint32 kMax = std::numeric_limits<qint32>::max();
    // A Rational part above INT32_MAX cannot be held signed, e.g. 0x80000000/1 gives nullopt.
    if (tag.type() == TagType::Rational && (numerator > kMax || denominator > kMax))
        return std::nullopt;
    return SRational{qint32(numerator), qint32(denominator)};
}

std::optional<double> ExifData::real(const Tag& tag, quint32 index) const
{
    const uchar* p = element(tag, index);
    if (!p)
        return std::nullopt;
    // The bits are read in the file's byte order and reinterpreted with bit_cast; integer and
    // rational types give nullopt.
    if (tag.type() == TagType::Float)
        return double(std::bit_cast<float>(get32(p)));
    if (tag.type() == TagType::Double)
        return std::bit_cast<double>(get64(p));
    return std::nullopt;
}

std::optional<QString> ExifData::text(const Tag& tag) const
{
    // A value that was not kept gives nullopt rather than empty text.
    if (!isTextType(tag.type()) || !tag.valueKept())
        return std::nullopt;
    const QByteArrayView bytes = rawValue(tag);
    if (isWindowsTextTag(tag))
        return detail::decodeUtf16Text(bytes, ByteOrder::LittleEndian);
    if (isPrefixedTextTag(tag))
        return detail::decodePrefixedText(bytes, m_byteOrder);
    return detail::decodeNarrowText(bytes);
}

std::optional<QDateTime> ExifData::dateTime(const Tag& tag) const
{
    if (!isTextType(tag.type()))
        return std::nullopt;
    return detail::parseDateTime(rawValue(tag));
}

std::optional<Version> ExifData::version(const Tag& tag) const
{
    if (!isIntegerType(tag.type()) && tag.type() != TagType::Ascii)
        return std::nullopt;
    // Needs a one-byte element type and at least four elements. Example: Ascii "0230" gives
    // Version{2, 3, 0}. Bytes 2, 2, 0, 0 are not all digits and give Version{2, 2, 0}, ignoring
    // the fourth byte.
    if (tagTypeSize(quint16(tag.type())) != 1 || !element(tag, 3))
        return std::nullopt;
    const uchar* p = element(tag, 0);
    const bool digits = std::all_of(p, p + 4, [](uchar c) { return c >= '0' && c <= '9'; });
    if (digits)
        return Version{(p[0] - '0') * 10 + (p[1] - '0'), p[2] - '0', p[3] - '0'};
    return Version{p[0], p[1], p[2]};
}

QString ExifData::numbersText(const Tag& tag) const
{
    QStringList parts;
    // Lists at most kMaxListedValues elements and adds an ellipsis when more exist.
    const quint32 shown = std::min(tag.count(), kMaxListedValues);
    for (quint32 i = 0; i < shown; ++i) {
        // Each reading is tried in turn. Both rational getters accept either rational type, so the
        // type checks pick the matching format. Elements that no getter can read are skipped.
        if (const auto n = integer(tag, i)) {
            parts << QString::number(*n);
        } else if (const auto r = signedRational(tag, i); r && tag.type() == TagType::SRational) {
            parts << QStringLiteral("%1/%2").arg(r->numerator).arg(r->denominator);
        } else if (const auto u = unsignedRational(tag, i); u && tag.type() == TagType::Rational) {
            parts << QStringLiteral("%1/%2").arg(u->numerator).arg(u->denominator);
        } else if (const auto x = real(tag, i)) {
            parts << QString::number(*x, 'g', 15);
        }
    }
    if (shown < tag.count())
        parts << QStringLiteral("…");
    return parts.join(QStringLiteral(", "));
}

QString ExifData::valueText(const Tag& tag) const
{
    if (!tag.valueKept())
        return QStringLiteral("(%1 values not kept)").arg(tag.count());
    if (tag.type() == TagType::Ascii || isWindowsTextTag(tag) || isPrefixedTextTag(tag))
        return text(tag).value_or(QString());
    if (tag.type() == TagType::Undefined) {
        const QByteArrayView bytes = rawValue(tag);
        if (isPrintable(bytes))
            return detail::decodeNarrowText(bytes);
        // Non-printable Undefined values show their first 32 bytes as upper-case hex pairs. When
        // cut, the total follows, e.g. 40 bytes gives 32 pairs then " … (40 bytes)".
        const QByteArrayView shown = bytes.first(std::min<qsizetype>(bytes.size(), 32));
        QString hex = QString::fromLatin1(shown.toByteArray().toHex(' ')).toUpper();
        if (shown.size() < bytes.size())
            hex += QStringLiteral(" … (%1 bytes)").arg(bytes.size());
        return hex;
    }
    return numbersText(tag);
}

std::optional<qint64> ExifData::integer(Section section, quint16 id, quint32 index) const
{
    const Tag* tag = find(section, id);
    return tag ? integer(*tag, index) : std::nullopt;
}

std::optional<URational> ExifData::unsignedRational(Section section, quint16 id,
                                                    quint32 index) const
{
    const Tag* tag = find(section, id);
    return tag ? unsignedRational(*tag, index) : std::nullopt;
}

std::optional<SRational> ExifData::signedRational(Section section, quint16 id, quint32 index) const
{
    const Tag* tag = find(section, id);
    return tag ? signedRational(*tag, index) : std::nullopt;
}

std::optional<QString> ExifData::text(Section section, quint16 id) const
{
    const Tag* tag = find(section, id);
    return tag ? text(*tag) : std::nullopt;
}

std::optional<QDateTime> ExifData::dateTime(Section section, quint16 id) const
{
    const Tag* tag = find(section, id);
    return tag ? dateTime(*tag) : std::nullopt;
}

std::optional<Version> ExifData::version(Section section, quint16 id) const
{
    const Tag* tag = find(section, id);
    return tag ? version(*tag) : std::nullopt;
}

std::optional<int> ExifData::orientation() const
{
    const auto value = integer(Section::Main, tags::Orientation);
    // Only 1 to 8 are accepted; anything else counts as absent.
    if (!value || *value < 1 || *value > 8)
        return std::nullopt;
    return int(*value);
}

std::optional<QString> ExifData::isoSpeedRatings() const
{
    const Tag* tag = find(Section::Exif, tags::IsoSpeedRatings);
    if (!tag || !isIntegerType(tag->type()) || tag->count() == 0)
        return std::nullopt;
    // All the integer elements are listed, comma separated, up to the listing limit.
    return numbersText(*tag);
}

std::optional<QDateTime> ExifData::gpsDateTime() const
{
    const Tag* dateTag = find(Section::Gps, tags::GpsDateStamp);
    if (!dateTag || !isTextType(dateTag->type()))
        return std::nullopt;
    const auto date = detail::parseDate(rawValue(*dateTag));
    if (!date)
        return std::nullopt;
    QTime time(0, 0);
    if (const Tag* timeTag = find(Section::Gps, tags::GpsTimeStamp)) {
        const auto h = unsignedRational(*timeTag, 0);
        const auto m = unsignedRational(*timeTag, 1);
        const auto s = unsignedRational(*timeTag, 2);
        // A time tag that is present must give three convertible parts in range. Otherwise the
        // whole result is nullopt rather than falling back to midnight.
        if (!h || !m || !s || !h->toDouble() || !m->toDouble() || !s->toDouble())
            return std::nullopt;
        if (*h->toDouble() >= 24 || *m->toDouble() >= 60 || *s->toDouble() >= 60)
            return std::nullopt;
        // Example: 12/1, 30/1, 155/10 gives 43200 + 1800 + 15.5 = 45015.5 s, which becomes
        // 45015500 ms.
        const double seconds = *h->toDouble() * 3600 + *m->toDouble() * 60 + *s->toDouble();
        // Fractional parts can still add up past a day, e.g. hours 23.99 with minutes 59 and
        // seconds 59, so the sum is checked too.
        if (seconds >= 24 * 3600)
            return std::nullopt;
        time = QTime::fromMSecsSinceStartOfDay(int(std::floor(seconds * 1000)));
    }
    // Without a time tag the time is midnight; the result is always in UTC.
    return QDateTime(*date, time, Qt::UTC);
}

} // namespace platform::exif
