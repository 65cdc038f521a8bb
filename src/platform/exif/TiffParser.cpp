/*
 * Reads a TIFF structure from a ByteSource into an ExifData, one directory at a time. run checks
 * the header, reads the main directory, follows its pointer tags to the Exif, interoperability and
 * GPS directories, then takes the main directory's next-link to the thumbnail directory, and
 * finally checks where the thumbnail lies. readDirectory hands each 12-byte entry to readEntry,
 * which appends value bytes to the shared value store, and it records each directory's offset so
 * that a chain of pointers cannot loop. Faults are recorded as load errors of their section
 * instead of ending the parse.
 */
#include "TiffParser.h"

#include "ByteSource.h"
#include "ExifTags.h"

#include <algorithm>

namespace platform::exif::detail {

namespace {

constexpr quint64 kHeaderSize = 8;
constexpr quint64 kEntrySize = 12;
// Legitimate blocks copy a few hundred kilobytes at most.
constexpr quint64 kMaxCopiedValues = 64 << 20;

} // namespace

std::optional<ExifData> TiffParser::parse(ByteSource& source)
{
    return TiffParser(source).run();
}

// The budget caps the total value bytes copied across all directories at the smaller of the
// source's size and 64 MiB, so many entries pointing at the same large range cannot multiply
// memory use beyond that.
TiffParser::TiffParser(ByteSource& source)
    : m_source(source), m_copyBudget(std::min(source.size(), kMaxCopiedValues))
{}

quint16 TiffParser::get16(const uchar* p) const
{
    return m_data.get16(p);
}

quint32 TiffParser::get32(const uchar* p) const
{
    return m_data.get32(p);
}

std::optional<ExifData> TiffParser::run()
{
    uchar header[kHeaderSize];
    if (!m_source.read(0, header, kHeaderSize))
        return std::nullopt;
    if (header[0] == 'I' && header[1] == 'I')
        m_data.m_byteOrder = ByteOrder::LittleEndian;
    else if (header[0] == 'M' && header[1] == 'M')
        m_data.m_byteOrder = ByteOrder::BigEndian;
    else
        return std::nullopt;
    // 42, or the marks that Olympus ("RO", "RS") and Panasonic (85) raw
    // files put in its place in front of the same structure.
    const quint16 mark = get16(header + 2);
    // The mark is read in the header's byte order: "RO" after "II" gives 0x4F52 and "RS" gives
    // 0x5352.
    if (mark != 42 && mark != 0x4F52 && mark != 0x5352 && mark != 85)
        return std::nullopt;

    // Main is read first because the Exif and GPS pointer tags live among its tags, and Exif is
    // read before Interop because the interoperability pointer sits in the Exif directory.
    const quint32 next = readDirectory(Section::Main, get32(header + 4));
    if (const auto exif = pointer(Section::Main, tags::ExifIfdPointer)) {
        readDirectory(Section::Exif, *exif);
        if (const auto interop = pointer(Section::Exif, tags::InteropIfdPointer))
            readDirectory(Section::Interop, *interop);
    }
    if (const auto gps = pointer(Section::Main, tags::GpsIfdPointer))
        readDirectory(Section::Gps, *gps);
    // A next-link of 0 means there is no thumbnail directory; a link that repeats an earlier
    // offset is refused by readDirectory.
    if (next != 0) {
        readDirectory(Section::Thumbnail, next);
        m_data.m_thumbnailLocated = locateThumbnail();
    }
    return std::move(m_data);
}

quint32 TiffParser::readDirectory(Section section, qint64 offset)
{
    auto& data = m_data.m_sections[size_t(section)];
    const quint64 size = m_source.size();
    uchar countBytes[2];
    // An offset below 8 would overlap the header; a pointer tag without an integer value arrives
    // here as -1 and is refused the same way.
    if (offset < qint64(kHeaderSize) || quint64(offset) + 2 > size ||
        std::find(m_directoriesRead.begin(), m_directoriesRead.end(), offset) !=
            m_directoriesRead.end() ||
        !m_source.read(quint64(offset), countBytes, 2)) {
        data.errors |= LoadError::BadDirectoryOffset;
        return 0;
    }
    m_directoriesRead.push_back(offset);

    const quint64 tableStart = quint64(offset) + 2;
    quint64 count = get16(countBytes);
    // room counts only whole 12-byte entries after the count field: with 30 bytes left, a count of
    // 5 is cut to 2.
    const quint64 room = (size - tableStart) / kEntrySize;
    if (count > room) {
        data.errors |= LoadError::BadTagCount;
        count = room;
    }
    std::vector<uchar> table(count * kEntrySize);
    if (!m_source.read(tableStart, table.data(), table.size())) {
        data.errors |= LoadError::BadTagCount;
        return 0;
    }
    for (quint64 i = 0; i < count; ++i)
        readEntry(section, table.data() + i * kEntrySize);

    // Ascending numbers make lookups a binary search; with a number given
    // twice, the first entry stands.
    auto& list = data.tags;
    std::stable_sort(list.begin(), list.end(),
                     [](const Tag& a, const Tag& b) { return a.id() < b.id(); });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const Tag& a, const Tag& b) { return a.id() == b.id(); }),
               list.end());

    uchar nextBytes[4];
    // After a shortened table the next-link position is not trustworthy, so the chain ends there
    // with 0.
    if (data.errors & LoadError::BadTagCount ||
        !m_source.read(tableStart + count * kEntrySize, nextBytes, 4))
        return 0;
    return get32(nextBytes);
}

void TiffParser::readEntry(Section section, const uchar* entry)
{
    auto& data = m_data.m_sections[size_t(section)];
    const quint16 type = get16(entry + 2);
    const unsigned unit = tagTypeSize(type);
    if (unit == 0) {
        data.errors |= LoadError::BadTagHeaders;
        return;
    }
    Tag tag;
    tag.m_section = section;
    tag.m_id = get16(entry);
    tag.m_type = TagType(type);
    tag.m_count = get32(entry + 4);
    // count is below 2^32 and unit is at most 8, so the product cannot overflow 64 bits.
    const quint64 valueSize = quint64(tag.m_count) * unit;
    QByteArray& values = m_data.m_values;
    tag.m_valueOffset = values.size();

    // Values of 4 bytes or fewer sit in the entry's own offset field: a SHORT with count 2 is 4
    // bytes and stored inline, while count 3 makes 6 bytes that are read at the offset.
    if (valueSize <= 4) {
        values.append(reinterpret_cast<const char*>(entry + 8), qsizetype(valueSize));
        tag.m_valueSize = qsizetype(valueSize);
        data.tags.push_back(tag);
        return;
    }
    const quint64 valueOffset = get32(entry + 8);
    if (valueOffset + valueSize > m_source.size()) {
        data.errors |= LoadError::BadTagHeaders;
        return;
    }
    // A larger value keeps m_valueSize at 0 and is listed without bytes, which Tag::valueKept
    // reports.
    if (valueSize <= quint64(ExifData::kMaxKeptValueSize)) {
        if (valueSize > m_copyBudget) {
            data.errors |= LoadError::BadTagHeaders;
            return;
        }
        values.resize(values.size() + qsizetype(valueSize));
        if (!m_source.read(valueOffset, values.data() + tag.m_valueOffset, valueSize)) {
            // Removing the bytes appended for a failed read keeps the store holding only the
            // values of kept tags.
            values.truncate(tag.m_valueOffset);
            data.errors |= LoadError::BadTagHeaders;
            return;
        }
        tag.m_valueSize = qsizetype(valueSize);
        m_copyBudget -= valueSize;
    }
    data.tags.push_back(tag);
}

std::optional<qint64> TiffParser::pointer(Section section, quint16 id) const
{
    const Tag* tag = m_data.find(section, id);
    if (!tag)
        return std::nullopt;
    // A tag that is present but not an integer gives -1 rather than nullopt, so the caller still
    // tries the directory and marks it BadDirectoryOffset.
    return m_data.integer(*tag).value_or(-1);
}

bool TiffParser::locateThumbnail() const
{
    const auto inside = [size = m_source.size()](std::optional<qint64> offset,
                                                 std::optional<qint64> length) {
        return offset && length && *offset >= qint64(kHeaderSize) && *length > 0 &&
               quint64(*offset) + quint64(*length) <= size;
    };
    const Section thumb = Section::Thumbnail;
    // A JPEG offset tag decides the case on its own; strips are checked only when it is absent. A
    // missing length arrives as nullopt and fails the inside test.
    if (m_data.contains(thumb, tags::JpegInterchangeFormat))
        return inside(m_data.integer(thumb, tags::JpegInterchangeFormat),
                      m_data.integer(thumb, tags::JpegInterchangeFormatLength));

    const Tag* offsets = m_data.find(thumb, tags::StripOffsets);
    const Tag* counts = m_data.find(thumb, tags::StripByteCounts);
    // Every strip needs its own byte count, and any strip that reaches past the block's end fails
    // the whole thumbnail.
    if (!offsets || !counts || offsets->count() == 0 || offsets->count() != counts->count())
        return false;
    for (quint32 i = 0; i < offsets->count(); ++i)
        if (!inside(m_data.integer(*offsets, i), m_data.integer(*counts, i)))
            return false;
    return true;
}

} // namespace platform::exif::detail
