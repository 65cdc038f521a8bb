#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// How numbers, dates and unknown enumerations are written in the details
// list, in the user's locale.
namespace details::forms {

// `value` in general form with up to `precision` significant digits:
// trailing zeros and a trailing decimal separator dropped; fixed-point when
// the magnitude is at least 0.00001 and there are at most `precision` digits
// before the separator, else scientific ("1.5E-7", "1.23456789012346E20").
// The decimal separator and minus sign are the locale's. NaN and infinities
// are written as the locale writes them.
QString general(double value, const QLocale& locale, int precision = 15);

// The locale's long date form, " at ", and its long time form without a
// time-zone name (EXIF times carry none). The date's and time's fields are
// written as stored, whatever time zone `value` is in.
QString dateTimeText(const QDateTime& value, const QLocale& locale);

// "<Unrecognised (N)>" for a number that a table of words does not list.
QString unrecognised(qint64 number);

} // namespace details::forms
