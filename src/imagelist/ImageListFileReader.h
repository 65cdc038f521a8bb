#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QFile;

namespace imagelist {

// Reads an image list file one line at a time, so that memory stays bounded
// whatever the file's size: a chunk of the file and the line being read.
//
// A byte-order mark of UTF-8, UTF-16LE or UTF-16BE selects that encoding;
// without one each line is UTF-8, or Windows-1252 when it is not valid UTF-8.
// Lines end at CR LF, LF or CR; a break at the very end adds no empty line.
// A line longer than kMaxLineLength code units can name no file and is
// returned empty.
class ImageListFileReader
{
public:
    // Opens a regular file; throws std::runtime_error naming the file and the
    // reason when it cannot be opened (a FIFO or a device is refused, never
    // waited on) or is larger than kMaxListFileSize.
    // `chunkSize`: bytes read from the file at once (tests use small ones).
    explicit ImageListFileReader(const QString& fileName, qint64 chunkSize = kChunkSize);
    ~ImageListFileReader();

    // The next line, or nullopt at the end. Throws std::runtime_error when
    // reading fails.
    std::optional<QString> next();

    // Counts the lines from the start of the file with the same rules and
    // goes back to the start. `progress`, when given, is called with the
    // count so far every few thousand lines; when it returns false counting
    // stops and the result is -1. Throws as next() does.
    qint64 countLines(const std::function<bool(qint64 linesSoFar)>& progress = {});

    static constexpr qsizetype kMaxLineLength = 32768;
    // Bytes read from the file at once.
    static constexpr qint64 kChunkSize = 1 << 20;

private:
    enum class Encoding
    {
        Bytes, // UTF-8 or Windows-1252, line by line
        Utf16Le,
        Utf16Be,
    };

    bool fill();
    void rewind();
    // Takes the units of the next line into m_line; false at the end.
    bool nextRaw(bool keep);
    void append(const char* data, qsizetype bytes);
    QString decodeLine() const;

    QString m_fileName;
    qint64 m_chunkSize;
    std::unique_ptr<QFile> m_file;
    Encoding m_encoding = Encoding::Bytes;
    qint64 m_dataStart = 0;
    QByteArray m_chunk;
    qsizetype m_pos = 0;
    bool m_end = false;
    bool m_skipLf = false; // the last line ended in CR: a LF right after belongs to it
    QByteArray m_line;     // raw bytes of the current line, in the file's encoding
    bool m_overlong = false;
};

} // namespace imagelist
