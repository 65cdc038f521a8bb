/*
 * Writes the details list's values in a locale: numbers are rounded once with std::to_chars and
 * the resulting digit string is laid out with the locale's separator and minus sign. Date-times
 * are written as the long date, " at ", and the long time with its zone fields stripped. Numbers
 * that a table does not list get a bracketed text.
 */
#include "ValueForms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace details::forms {

namespace {

// The locale's long time format without the time-zone field ("t", "tt",
// "ttt" or "tttt") and the blanks in front of it.
QString longTimeFormatWithoutZone(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            result += c;
        } else if (!quoted && c == u't') {
            while (i + 1 < format.size() && format[i + 1] == u't')
                ++i;
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
        } else {
            result += c;
        }
    }
    return result.trimmed();
}

} // namespace

QString general(double value, const QLocale& locale, int precision)
{
    if (!std::isfinite(value) || value == 0.0)
        return locale.toString(value, 'g', precision);
    // std::to_chars takes the digits after the point, hence precision - 1; 17 significant digits
    // are enough for any double.
    precision = std::clamp(precision, 1, 17);

    // Round to `precision` significant digits once, then lay the digits out.
    char buffer[64];
    // With 1234.5 and precision 3, this gives "1.23e+03": digits "123" and exponent 3, and since 3
    // is not below 3 the text is "1.23E3".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value),
                                      std::chars_format::scientific, precision - 1);
    const std::string scientific(buffer, result.ptr);
    const auto e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const QString point = locale.decimalPoint();
    QString text;
    // The threshold uses the rounded magnitude, so 0.00000999999 at precision 3 rounds to 1e-5 and
    // is written fixed as "0.00001".
    const double rounded = std::abs(std::strtod(scientific.c_str(), nullptr));
    if (rounded >= 0.00001 && exponent < precision) {
        if (exponent < 0) {
            // With 0.000123 the exponent is -4, so three zeros follow "0." and the result is
            // "0.000123".
            text = QStringLiteral("0") + point + QString(-exponent - 1, u'0') +
                   QString::fromLatin1(digits.data(), qsizetype(digits.size()));
        } else {
            const std::size_t whole = std::size_t(exponent) + 1;
            // Whole digits missing from the trimmed string are padded: 1200 has digits "12" and
            // exponent 3, and gives "1200".
            if (digits.size() < whole)
                digits.append(whole - digits.size(), '0');
            text = QString::fromLatin1(digits.data(), qsizetype(whole));
            if (digits.size() > whole)
                text += point + QString::fromLatin1(digits.data() + whole,
                                                    qsizetype(digits.size() - whole));
        }
    } else {
        text = QString(QLatin1Char(digits[0]));
        if (digits.size() > 1)
            text += point + QString::fromLatin1(digits.data() + 1, qsizetype(digits.size() - 1));
        // A negative exponent uses the locale's minus sign; a positive one is written without a
        // sign.
        text += u'E' + (exponent < 0 ? locale.negativeSign() : QString()) +
                QString::number(std::abs(exponent));
    }
    return value < 0 ? locale.negativeSign() + text : text;
}

QString dateTimeText(const QDateTime& value, const QLocale& locale)
{
    return locale.toString(value.date(), QLocale::LongFormat) + QStringLiteral(" at ") +
           locale.toString(value.time(), longTimeFormatWithoutZone(locale));
}

QString unrecognised(qint64 number)
{
    return QStringLiteral("<Unrecognised (%1)>").arg(number);
}

} // namespace details::forms
