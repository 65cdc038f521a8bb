#pragma once

#include <QByteArrayView>
#include <QtGlobal>

class QFile;

// Random access to the bytes the EXIF reader looks at: a buffer in memory or
// an open file, read piece by piece. Internal to the EXIF reader.
namespace platform::exif::detail {

class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual quint64 size() const = 0;
    // Copies `count` bytes from `offset` into `dest`. False when they do not
    // all lie inside the source or cannot be read; `dest` is then undefined.
    virtual bool read(quint64 offset, void* dest, quint64 count) = 0;
};

class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(QByteArrayView bytes) : m_bytes(bytes) {}
    quint64 size() const override { return quint64(m_bytes.size()); }
    bool read(quint64 offset, void* dest, quint64 count) override;

private:
    QByteArrayView m_bytes;
};

// Reads an open file. Its size is taken once; a file that shrinks later
// only makes reads fail.
class FileSource final : public ByteSource
{
public:
    explicit FileSource(QFile& file);
    quint64 size() const override { return m_size; }
    bool read(quint64 offset, void* dest, quint64 count) override;

private:
    QFile& m_file;
    quint64 m_size;
};

// A part of another source, seen from its own offset 0.
class WindowSource final : public ByteSource
{
public:
    // The window is cut to what the source holds.
    WindowSource(ByteSource& source, quint64 offset, quint64 size);
    quint64 size() const override { return m_size; }
    bool read(quint64 offset, void* dest, quint64 count) override;

private:
    ByteSource& m_source;
    quint64 m_offset;
    quint64 m_size;
};

} // namespace platform::exif::detail
