/*
 * Turns raw EXIF value bytes into QString, QDate and QDateTime values. The two decoders stop at
 * the first NUL byte or U+0000 unit and share trimmedEnd. decodePrefixedText strips the 8-byte
 * character code and hands the rest to one of them. The date parsers read digits at fixed
 * positions and leave the separator bytes unchecked.
 */
#include "ExifText.h"

#include "platform/text/TextDecoding.h"

#include <QStringDecoder>
#include <QTime>

namespace platform::exif::detail {

namespace {

QString trimmedEnd(QString text)
{
    qsizetype end = text.size();
    // Only the end is trimmed, so leading blanks stay; U+0000 counts as trailing filler just like
    // white space.
    while (end > 0 && (text[end - 1].isSpace() || text[end - 1].isNull()))
        --end;
    text.truncate(end);
    return text;
}

bool startsWith(QByteArrayView bytes, QByteArrayView prefix)
{
    return bytes.size() >= prefix.size() && bytes.first(prefix.size()) == prefix;
}

// Decimal number of `width` digits at `pos`; -1 when any is not a digit.
int digitsAt(QByteArrayView bytes, qsizetype pos, int width)
{
    int value = 0;
    for (int i = 0; i < width; ++i) {
        // Callers check the length first, so pos + width never passes the end: parseDate needs 10
        // bytes for positions up to 9, and parseDateTime needs 19 for positions up to 18.
        const char c = bytes[pos + i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

QString decodeNarrowText(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // The error check covers the whole value, so one invalid sequence anywhere sends every byte to
    // Windows-1252 and a value never comes out half UTF-8, half Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decodeWindows1252(bytes.toByteArray());
    return trimmedEnd(std::move(text));
}

QString decodeUtf16Text(QByteArrayView bytes, ByteOrder order)
{
    const auto* d = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    QString text;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const uchar b0 = d[2 * i];
        const uchar b1 = d[2 * i + 1];
        // The bytes 0x41 0x00 give U+0041 in little-endian order and U+4100 in big-endian order.
        const char16_t unit =
            order == ByteOrder::BigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return trimmedEnd(std::move(text));
}

QString decodePrefixedText(QByteArrayView bytes, ByteOrder blockOrder)
{
    if (bytes.size() < 8)
        return {};
    const QByteArrayView code = bytes.first(8);
    QByteArrayView body = bytes.sliced(8);
    if (startsWith(code, "UNICODE")) {
        ByteOrder order = blockOrder;
        // A byte-order mark overrides the block's order and is not kept in the text; FF FE means
        // little-endian and FE FF big-endian.
        if (startsWith(body, "\xFF\xFE") || startsWith(body, "\xFE\xFF")) {
            order = body[0] == '\xFF' ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
            body = body.sliced(2);
        }
        return decodeUtf16Text(body, order);
    }
    return decodeNarrowText(body);
}

std::optional<QDate> parseDate(QByteArrayView bytes)
{
    if (bytes.size() < 10)
        return std::nullopt;
    const int year = digitsAt(bytes, 0, 4);
    const int month = digitsAt(bytes, 5, 2);
    const int day = digitsAt(bytes, 8, 2);
    // A year of 0 is refused here along with non-digits; a month of 13 or a day 31 in a 30-day
    // month passes this test and is caught by QDate::isValid.
    if (year <= 0 || month < 0 || day < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> parseDateTime(QByteArrayView bytes)
{
    if (bytes.size() < 19)
        return std::nullopt;
    const auto date = parseDate(bytes);
    const int hour = digitsAt(bytes, 11, 2);
    const int minute = digitsAt(bytes, 14, 2);
    const int second = digitsAt(bytes, 17, 2);
    if (!date || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    // QTime refuses hour 24, minute 60 and second 60, so a written leap second gives nullopt.
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(*date, time, Qt::UTC);
}

} // namespace platform::exif::detail
