/*
 * Turns file bytes into text. It first looks for a UTF-8, UTF-16LE or UTF-16BE byte-order mark,
 * then tries strict UTF-8, then falls back to Windows-1252 through a table. It also splits text
 * into lines and writes UTF-16LE with a mark.
 */
#include "TextDecoding.h"

#include <QStringDecoder>
#include <array>

namespace platform {

namespace {

QString decodeUtf16(const char* data, qsizetype size, bool bigEndian)
{
    // An odd trailing byte is ignored: 7 bytes after the mark give 3 characters, because the loop
    // stops when i + 1 reaches size.
    QString text(size / 2, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i + 1 < size; i += 2) {
        const auto b0 = static_cast<unsigned char>(data[i]);
        const auto b1 = static_cast<unsigned char>(data[i + 1]);
        // Code units are copied as they stand, so surrogate pairs pass through unchecked.
        out[i / 2] = QChar(bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0));
    }
    return text;
}

} // namespace

QString decodeWindows1252(const QByteArray& bytes)
{
    // Covers bytes 0x80 to 0x9F only; every other byte maps to the code point of the same value.
    static constexpr std::array<char16_t, 32> high = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return text;
}

QString decodeText(const QByteArray& bytes)
{
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF)
        return QString::fromUtf8(bytes.constData() + 3, n - 3);
    if (n >= 2 && d[0] == 0xFF && d[1] == 0xFE)
        return decodeUtf16(bytes.constData() + 2, n - 2, false);
    if (n >= 2 && d[0] == 0xFE && d[1] == 0xFF)
        return decodeUtf16(bytes.constData() + 2, n - 2, true);

    // Stateless makes an incomplete sequence at the end count as an error instead of being kept
    // for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // One invalid sequence sends the whole buffer to Windows-1252, which maps every byte and so
    // cannot fail.
    return decodeWindows1252(bytes);
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR followed by LF is a single break: "a\r\nb" gives "a" and "b", while "a\r\rb" gives
        // "a", "" and "b".
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break forms a final line; empty text gives an empty list.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray encodeUtf16LeWithBom(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.append('\xFF').append('\xFE');
    for (const QChar c : text) {
        // The low byte comes before the high byte, giving little-endian order.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace platform
