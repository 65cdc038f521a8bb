#pragma once

#include "ExifTypes.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Text forms found inside EXIF values. Internal to the EXIF reader.
namespace platform::exif::detail {

// Bytes up to the first NUL, as UTF-8 when they are valid UTF-8, else as
// Windows-1252; trailing white space removed.
QString decodeNarrowText(QByteArrayView bytes);

// UTF-16 code units up to the first U+0000; trailing white space removed. An
// odd last byte is ignored.
QString decodeUtf16Text(QByteArrayView bytes, ByteOrder order);

// A value that starts with an 8-byte character-code prefix ("ASCII",
// "UNICODE", "JIS" or eight zero bytes). UNICODE text follows its byte-order
// mark when it has one, else `blockOrder`. Other codes are read as narrow
// text. Shorter than the prefix: empty.
QString decodePrefixedText(QByteArrayView bytes, ByteOrder blockOrder);

// "YYYY:MM:DD HH:MM:SS" with any single separators; more may follow.
std::optional<QDateTime> parseDateTime(QByteArrayView bytes);

// "YYYY:MM:DD" with any single separators.
std::optional<QDate> parseDate(QByteArrayView bytes);

} // namespace platform::exif::detail
