/*
 * Streams a list file through one chunk buffer. The constructor opens the file, picks the encoding
 * from its byte-order mark and rewinds past that mark. nextRaw() scans the chunk for CR or LF,
 * calling fill() when the chunk runs dry and append() to gather the line's bytes, and decodeLine()
 * turns those bytes into text. m_pos, m_skipLf and m_end persist between calls, so a line or a CR
 * LF pair may span two chunks. countLines() scans without keeping bytes and, when it runs to the
 * end, rewinds so that next() starts again at the first line.
 */
#include "ImageListFileReader.h"

#include "imagelist/ImageListFile.h"
#include "platform/RegularFile.h"
#include "platform/text/TextDecoding.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>

namespace imagelist {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

} // namespace

ImageListFileReader::ImageListFileReader(const QString& fileName, qint64 chunkSize)
    : m_fileName(fileName), m_chunkSize(std::max<qint64>(chunkSize, 1))
{
    QString reason;
    m_file = platform::openRegularFile(fileName, &reason);
    if (!m_file)
        fail(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
    if (m_file->size() > kMaxListFileSize)
        fail(QStringLiteral("The file \"%1\" is too large to be an image list.").arg(fileName));
    // Only the first three bytes are looked at. A UTF-8 mark only moves the data start, leaving
    // the encoding Bytes; a file under two bytes keeps Bytes with no mark.
    const QByteArray head = m_file->read(3);
    const auto* d = reinterpret_cast<const unsigned char*>(head.constData());
    if (head.size() >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) {
        m_dataStart = 3;
    } else if (head.size() >= 2 && d[0] == 0xFF && d[1] == 0xFE) {
        m_encoding = Encoding::Utf16Le;
        m_dataStart = 2;
    } else if (head.size() >= 2 && d[0] == 0xFE && d[1] == 0xFF) {
        m_encoding = Encoding::Utf16Be;
        m_dataStart = 2;
    }
    // Seeking to m_dataStart keeps the mark out of the first line.
    rewind();
}

ImageListFileReader::~ImageListFileReader() = default;

void ImageListFileReader::rewind()
{
    if (!m_file->seek(m_dataStart))
        fail(QStringLiteral("Cannot read file \"%1\". %2").arg(m_fileName, m_file->errorString()));
    m_chunk.clear();
    m_pos = 0;
    m_end = false;
    m_skipLf = false;
}

bool ImageListFileReader::fill()
{
    if (m_end)
        return false;
    // One byte more than a chunk: room to complete a UTF-16 unit.
    m_chunk.resize(m_chunkSize + 1);
    // Reads at most m_chunkSize bytes, leaving the spare byte free.
    qint64 n = m_file->read(m_chunk.data(), m_chunkSize);
    // UTF-16 chunks hold whole units; a lone byte at the very end is dropped.
    if (n > 0 && m_encoding != Encoding::Bytes && n % 2 == 1) {
        const qint64 more = m_file->read(m_chunk.data() + n, 1);
        // Example with chunk size 5 in UTF-16: five bytes are read, which is odd, so one more goes
        // into the spare byte and n becomes 6. If the file has no more bytes, n drops to 4 and the
        // lone byte is lost.
        n = more == 1 ? n + 1 : n - 1;
    }
    if (n < 0)
        fail(QStringLiteral("Cannot read file \"%1\". %2").arg(m_fileName, m_file->errorString()));
    m_chunk.resize(n);
    m_pos = 0;
    // Once the end is seen, later calls return false without touching the file.
    if (n == 0)
        m_end = true;
    return n > 0;
}

void ImageListFileReader::append(const char* data, qsizetype bytes)
{
    const int unit = m_encoding == Encoding::Bytes ? 1 : 2;
    if (m_overlong)
        return;
    // The limit counts code units, so UTF-16 bytes are halved. For example, 65536 bytes make 32768
    // units and are kept, while 65538 bytes mark the line overlong. The rest of that line is then
    // skipped and its bytes are freed.
    if ((m_line.size() + bytes) / unit > kMaxLineLength) {
        m_overlong = true;
        m_line.clear();
        return;
    }
    m_line.append(data, bytes);
}

bool ImageListFileReader::nextRaw(bool keep)
{
    const bool bytes = m_encoding == Encoding::Bytes;
    const bool bigEndian = m_encoding == Encoding::Utf16Be;
    m_line.clear();
    m_overlong = false;
    bool any = false;
    for (;;) {
        // With the chunk used up and no more data, the line counts only if it had units, so a
        // break at the very end adds no empty line.
        if (m_pos >= m_chunk.size() && !fill())
            return any;
        const auto* data = reinterpret_cast<const unsigned char*>(m_chunk.constData());
        const qsizetype size = m_chunk.size();
        // fill() keeps UTF-16 chunks to an even length, so both bytes of each unit lie in the
        // chunk.
        const auto unitAt = [&](qsizetype i) -> char16_t {
            if (bytes)
                return data[i];
            return bigEndian ? char16_t(data[i] << 8 | data[i + 1])
                             : char16_t(data[i + 1] << 8 | data[i]);
        };
        const qsizetype step = bytes ? 1 : 2;
        // A CR that ended the previous line, even in the previous chunk, swallows one LF right
        // after it. The continue goes back to check m_pos against the chunk's end.
        if (m_skipLf) {
            m_skipLf = false;
            if (unitAt(m_pos) == u'\n') {
                m_pos += step;
                continue;
            }
        }
        qsizetype end = m_pos;
        char16_t c = 0;
        while (end < size) {
            c = unitAt(end);
            if (c == u'\r' || c == u'\n')
                break;
            end += step;
        }
        // Counting (keep false) only notes that the line had units and copies nothing.
        if (end > m_pos) {
            any = true;
            if (keep)
                append(m_chunk.constData() + m_pos, end - m_pos);
        }
        m_pos = end;
        // Breaking at a CR or LF ends the line even when no units came before it, so two breaks in
        // a row give an empty line.
        if (end < size) {
            // c is the unit that broke the scan; only a CR sets up the LF skip.
            m_skipLf = c == u'\r';
            m_pos += step;
            return true;
        }
    }
}

QString ImageListFileReader::decodeLine() const
{
    // Overlong lines and empty lines both come back as empty strings.
    if (m_overlong || m_line.isEmpty())
        return {};
    // The mark matching m_encoding is put back in front of the bytes handed to
    // platform::decodeText.
    if (m_encoding != Encoding::Bytes)
        return platform::decodeText((m_encoding == Encoding::Utf16Le ? QByteArray("\xFF\xFE", 2)
                                                                     : QByteArray("\xFE\xFF", 2)) +
                                    m_line);
    // A U+FEFF at the start of a line is part of the name, not a mark.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Stateless: each line is decoded on its own, with no state carried over from the line before.
    QString text = utf8.decode(m_line);
    if (!utf8.hasError())
        return text;
    QString ansi = platform::decodeWindows1252(m_line);
    // Bytes that are not UTF-8 may be a file's name as it stands on disk,
    // which no decoding opens; its lossy UTF-8 decoding lets the caller tell
    // that file apart from a missing one (see namesUndecodableFile).
    struct stat st = {};
    // stat() takes a C string, so bytes holding a NUL would name a shorter path; such lines keep
    // the Windows-1252 text.
    if (!QFileInfo::exists(ansi) && !m_line.contains('\0') && ::stat(m_line.constData(), &st) == 0)
        return QFile::decodeName(m_line);
    return ansi;
}

std::optional<QString> ImageListFileReader::next()
{
    if (!nextRaw(true))
        return std::nullopt;
    return decodeLine();
}

qint64 ImageListFileReader::countLines(const std::function<bool(qint64)>& progress)
{
    // Rewinding first makes the count start at the file's start wherever next() had reached.
    rewind();
    qint64 lines = 0;
    while (nextRaw(false)) {
        ++lines;
        // progress is called at 4096, 8192 and so on lines; a false return stops the count early.
        if (progress && lines % 4096 == 0 && !progress(lines))
            return -1;
    }
    rewind();
    return lines;
}

} // namespace imagelist
