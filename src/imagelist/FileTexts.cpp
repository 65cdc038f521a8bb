#include "FileTexts.h"

#include "platform/FileStatus.h"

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

// timeFormatWithoutZone() of the locale's format last asked for on this
// thread: a list's texts are made in one locale, entry after entry.
QString cachedTimeFormatWithoutZone(const QLocale& locale)
{
    thread_local QString format, withoutZone;
    const QString now = locale.timeFormat(QLocale::LongFormat);
    if (now != format || withoutZone.isNull()) {
        withoutZone = timeFormatWithoutZone(locale);
        format = now;
    }
    return withoutZone;
}

// The date and the time of day of a value, as fromDateTimeValue() gives
// them, without a time zone: a value is a local time already.
std::pair<QDate, QTime> splitDateTimeValue(double value)
{
    const double days = std::floor(value);
    const qint64 ms = std::llround((value - days) * 86400000.0);
    return {epoch().date().addDays(qint64(days)),
            QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(ms, 86399999)))};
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

double toDateTimeValue(qint64 msecsSinceEpoch)
{
    const std::optional<platform::LocalTime> local = platform::localTimeOf(msecsSinceEpoch);
    if (!local)
        return toDateTimeValue(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch));
    const qint64 days =
        QDate(local->year, local->month, local->day).toJulianDay() - epoch().date().toJulianDay();
    return double(days) + local->msecsSinceStartOfDay / 86400000.0;
}

QDateTime fromDateTimeValue(double value)
{
    const auto [date, time] = splitDateTimeValue(value);
    return QDateTime(date, time, Qt::LocalTime);
}

QString FormatFileTimeText(double value, const QLocale& locale)
{
    // Date and time are written as they are stored; a QDateTime would look
    // up the time zone for each (a file system call), and a stored value is
    // a local time that exists, which it would leave as it is.
    const auto [date, time] = splitDateTimeValue(value);
    const QString dateText = locale.toString(date, QLocale::ShortFormat);
    if (time.msecsSinceStartOfDay() == 0)
        return dateText;
    return dateText + u' ' + locale.toString(time, cachedTimeFormatWithoutZone(locale));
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
