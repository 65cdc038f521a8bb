#include "FileTexts.h"

#include <QRegularExpression>
#include <array>
#include <cmath>

namespace imagelist {

namespace {

// Rounds to at most 4 significant digits and at most 2 decimals.
double roundForDisplay(double v)
{
    if (v == 0)
        return 0;
    const int magnitude = int(std::floor(std::log10(std::fabs(v)))); // 0 for 1..9.99
    const int decimals = std::min(2, 3 - magnitude);
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

const QDateTime& epoch()
{
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime);
    return e;
}

// The locale's long time format without its time-zone name: the zone may be
// written last, first, after a comma or in brackets, and is dropped with
// what only serves to set it off.
QString timeFormatWithoutZone(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    constexpr QChar zone(u'\x1');
    QString marked;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            marked += c;
            continue;
        }
        while (i + 1 < format.size() && format[i + 1] == u't')
            ++i;
        marked += zone;
    }
    static const QRegularExpression zoneWithSeparators(QStringLiteral("[\\s,]*[(\\[]?") + zone +
                                                       QStringLiteral("[)\\]]?\\s*"));
    return marked.remove(zoneWithSeparators).trimmed();
}

} // namespace

QString FormatFileSizeText(std::int64_t size, const QLocale& locale)
{
    if (size < 1024)
        return QString::number(size) + QLatin1String(" Byte");
    static constexpr std::array<const char*, 8> units = {" KB", " MB", " GB", " TB",
                                                         " PB", " EB", " ZB", " YB"};
    // An int64 stays below 2^63, so the unit never passes EB; the table keeps
    // the larger units for completeness of the rule.
    size_t unit = 0;
    double divisor = 1024.0;
    while (unit + 1 < units.size() && double(size) >= divisor * 1024.0) {
        divisor *= 1024.0;
        ++unit;
    }
    const double value = roundForDisplay(double(size) / divisor);
    QLocale noGroups = locale;
    noGroups.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return noGroups.toString(value, 'f', 2) + QLatin1String(units[unit]);
}

double toDateTimeValue(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0;
    const QDateTime local = dt.toLocalTime();
    const qint64 days = epoch().date().daysTo(local.date());
    const double dayFraction = local.time().msecsSinceStartOfDay() / 86400000.0;
    return double(days) + dayFraction;
}

QDateTime fromDateTimeValue(double value)
{
    const double days = std::floor(value);
    const qint64 ms = std::llround((value - days) * 86400000.0);
    return QDateTime(epoch().date().addDays(qint64(days)),
                     QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(ms, 86399999))),
                     Qt::LocalTime);
}

QString FormatFileTimeText(double value, const QLocale& locale)
{
    const QDateTime dt = fromDateTimeValue(value);
    const QString date = locale.toString(dt.date(), QLocale::ShortFormat);
    if (dt.time().msecsSinceStartOfDay() == 0)
        return date;
    return date + u' ' + locale.toString(dt.time(), timeFormatWithoutZone(locale));
}

QString fileNamePart(const QString& path)
{
    const qsizetype cut =
        std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
    return path.mid(cut + 1);
}

QString fileExtension(const QString& path)
{
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace imagelist
