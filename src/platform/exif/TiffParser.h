#pragma once

#include "ExifData.h"

#include <optional>
#include <vector>

namespace platform::exif::detail {

class ByteSource;

// Reads the directories of a TIFF structure (the body of an EXIF block, or a
// whole TIFF file) into ExifData. Internal to the EXIF reader.
//
// Every offset and count is checked against the source's size before it is
// used: values are copied only from inside the source, and no buffer is sized
// from a number that was not checked so. Each directory is read at most once,
// so a chain of directories that loops ends. Values that several entries
// share are copied once per entry, up to the source's own size in all (and
// never more than 64 MiB); entries beyond that are dropped as bad. Values
// larger than ExifData::kMaxKeptValueSize are not copied at all.
class TiffParser
{
public:
    // Nullopt when the source does not start with a TIFF header ("II" or
    // "MM", then 42).
    static std::optional<ExifData> parse(ByteSource& source);

private:
    explicit TiffParser(ByteSource& source);
    std::optional<ExifData> run();
    // Reads one directory into `section`; returns the offset of the next
    // directory in its chain, 0 when there is none.
    quint32 readDirectory(Section section, qint64 offset);
    void readEntry(Section section, const uchar* entry);
    // The offset a pointer tag holds: nullopt when the tag is absent, -1 when
    // it holds no usable number.
    std::optional<qint64> pointer(Section section, quint16 id) const;
    bool locateThumbnail() const;
    quint16 get16(const uchar* p) const;
    quint32 get32(const uchar* p) const;

    ByteSource& m_source;
    ExifData m_data;
    std::vector<qint64> m_directoriesRead;
    quint64 m_copyBudget; // bytes of out-of-line values still to be copied
};

} // namespace platform::exif::detail
