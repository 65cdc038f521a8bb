#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

namespace imagelist {

// "512 Byte", "1.00 KB", "4.77 MB", ... with the locale's decimal separator.
QString FormatFileSizeText(std::int64_t size, const QLocale& locale = QLocale());

// Date-times are kept as days since 1899-12-30 in local time, the fraction
// being the time of day.
double toDateTimeValue(const QDateTime& dt);
// The same for an instant given as milliseconds since 1970-01-01 UTC, with
// the time zone not looked up again.
double toDateTimeValue(qint64 msecsSinceEpoch);
QDateTime fromDateTimeValue(double value);

// The locale's short date, a blank and the long time without a time-zone
// name; the date alone when the time of day is exactly midnight.
QString FormatFileTimeText(double value, const QLocale& locale = QLocale());

// The text after the last '/' (or '\' or ':', which lists from Windows use).
QString fileNamePart(const QString& path);

// The extension of the file name part, from its last '.', dot included; empty
// when the name has no dot.
QString fileExtension(const QString& path);

} // namespace imagelist
