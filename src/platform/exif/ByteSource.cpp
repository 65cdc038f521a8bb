/*
 * Bounds-checked reads from memory, from a file, or from a window onto another source. Every read
 * first checks that the whole range lies inside the size.
 */
#include "ByteSource.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace platform::exif::detail {

namespace {

bool fits(quint64 offset, quint64 count, quint64 size)
{
    // Checking offset first keeps size - offset from wrapping, and comparing against that
    // difference avoids overflow in offset + count.
    return offset <= size && count <= size - offset;
}

} // namespace

bool MemorySource::read(quint64 offset, void* dest, quint64 count)
{
    if (!fits(offset, count, size()))
        return false;
    if (count > 0)
        std::memcpy(dest, m_bytes.data() + offset, size_t(count));
    return true;
}

FileSource::FileSource(QFile& file)
    : m_file(file), m_size(quint64(std::max<qint64>(0, file.size())))
{}

bool FileSource::read(quint64 offset, void* dest, quint64 count)
{
    if (!fits(offset, count, m_size))
        return false;
    if (count == 0)
        return true;
    if (!m_file.seek(qint64(offset)))
        return false;
    return m_file.read(static_cast<char*>(dest), qint64(count)) == qint64(count);
}

// The offset is clamped first so source.size() - m_offset cannot wrap; the size is then cut to
// what remains.
WindowSource::WindowSource(ByteSource& source, quint64 offset, quint64 size)
    : m_source(source), m_offset(std::min(offset, source.size())),
      m_size(std::min(size, source.size() - m_offset))
{}

bool WindowSource::read(quint64 offset, void* dest, quint64 count)
{
    return fits(offset, count, m_size) && m_source.read(m_offset + offset, dest, count);
}

} // namespace platform::exif::detail
