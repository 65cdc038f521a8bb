/*
 * Checks the texts shown for files in the image list: size texts with a unit and two decimals,
 * date and time texts from a day-count value, and the name and extension parts of a path. It also
 * checks that converting milliseconds gives the same day value as going through QDateTime, across
 * several time zones.
 */
#include "imagelist/FileTexts.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace imagelist;

TEST(FileTexts, SizeTextPicksTheUnitAndRoundsToFourDigits)
{
    const QLocale point(QLocale::English, QLocale::UnitedStates);
    struct Case
    {
        std::int64_t size;
        const char* text;
    };
    // The unit is picked from the raw size and the value is rounded afterwards. So 1048575 / 1024
    // = 1023.999 shows as "1024.00 KB" rather than "1.00 MB", and 5000000 / 1048576 = 4.768 gives
    // "4.77 MB". INT64_MAX is just under 8 EB and rounds to "8.00 EB". Sizes below 1024, negative
    // ones included, stay in bytes.
    const Case cases[] = {
        {-1, "-1 Byte"},
        {0, "0 Byte"},
        {512, "512 Byte"},
        {1023, "1023 Byte"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {5000000, "4.77 MB"},
        {123456789, "117.70 MB"},
        {1073741824, "1.00 GB"},
        {3221225472, "3.00 GB"},
        {1099511627776, "1.00 TB"},
        {INT64_MAX, "8.00 EB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FormatFileSizeText(c.size, point), QString::fromLatin1(c.text));
    }
}

TEST(FileTexts, SizeTextUsesTheLocaleDecimalSeparator)
{
    EXPECT_EQ(FormatFileSizeText(1536, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("1,50 KB"));
}

TEST(FileTexts, TimeTextIsTheDateAndTheTimeWithoutAZoneInEveryLocale)
{
    const double afternoon = toDateTimeValue(QDateTime(QDate(2024, 3, 9), QTime(13, 5, 7)));
    const double midnight = toDateTimeValue(QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
    // The value counts days from 30 Dec 1899, as the zero case at the end shows, so midnight of 9
    // Mar 2024 is the whole number 45360.
    EXPECT_DOUBLE_EQ(midnight, 45360.0);
    // The locales' long time formats put the zone last, after a comma, in
    // brackets or first; none of it may remain.
    struct Case
    {
        const char* locale;
        const char* withTime;
        const char* dateAlone;
    };
    const Case cases[] = {
        {"C", "9 Mar 2024 13:05:07", "9 Mar 2024"},
        {"en_GB", "09/03/2024 13:05:07", "09/03/2024"},
        {"en_US", "3/9/24 1:05:07 PM", "3/9/24"},
        {"be_BY", "9.03.24 13:05:07", "9.03.24"},
        {"ca_ES", "9/3/24 13:05:07", "9/3/24"},
        {"zh_HK", "9/3/2024 下午1:05:07", "9/3/2024"},
        {"nus_SS", "9/03/2024 1:05:07 TŊ", "9/03/2024"},
        {"fr_CA", "2024-03-09 13 h 05 min 07 s", "2024-03-09"},
    };
    // The expected texts are the same in every zone, so the result must not shift with the process
    // time zone.
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
        const testsupport::ScopedTimeZone tz(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.locale);
            const QLocale locale(QString::fromLatin1(c.locale));
            EXPECT_EQ(FormatFileTimeText(afternoon, locale), QString::fromUtf8(c.withTime));
            // A value with no time of day prints the date alone.
            EXPECT_EQ(FormatFileTimeText(midnight, locale), QString::fromUtf8(c.dateAlone));
        }
    }
    EXPECT_EQ(FormatFileTimeText(0, QLocale(QLocale::English, QLocale::UnitedKingdom)),
              QStringLiteral("30/12/1899"));
}

TEST(FileTexts, NameAndExtensionParts)
{
    EXPECT_EQ(fileNamePart(QStringLiteral("/a/b/photo 1.jpg")), QStringLiteral("photo 1.jpg"));
    // Backslashes count as separators too, and the extension comes from the last dot of the name,
    // so dots in folder names are ignored.
    EXPECT_EQ(fileNamePart(QStringLiteral("C:\\x\\y.png")), QStringLiteral("y.png"));
    EXPECT_EQ(fileExtension(QStringLiteral("/a.b/photo.txt.jpg")), QStringLiteral(".jpg"));
    EXPECT_EQ(fileExtension(QStringLiteral("/a.b/noext")), QString());
}

TEST(FileTexts, AnInstantBecomesTheLocalTimeValueThatItsQDateTimeGives)
{
    // Whole and odd milliseconds, before 1970, and both sides of the changes
    // of summer time in zones north and south.
    const qint64 instants[] = {
        0,
        -1,
        -2208988800000LL - 1,       // just before 1900
        1710000000123LL,            // 2024-03-09 16:00:00.123 UTC
        1711846799999LL,            // 2024-03-31 00:59:59.999 UTC, before Berlin springs forward
        1711846800000LL,            // the change itself
        1730595600500LL,            // 2024-11-03 01:00:00.5 UTC, New York falls back
        1712462400000LL,            // 2024-04-07 04:00 UTC, Sydney falls back
        4102444800000LL + 86399999, // 2100-01-01, last millisecond of the day
    };
    // Kathmandu's offset is not a whole number of hours.
    for (const char* zone :
         {"UTC", "Europe/Berlin", "America/New_York", "Australia/Sydney", "Asia/Kathmandu"}) {
        const testsupport::ScopedTimeZone tz(zone);
        for (const qint64 ms : instants) {
            SCOPED_TRACE(std::string(zone) + " " + std::to_string(ms));
            EXPECT_DOUBLE_EQ(toDateTimeValue(ms),
                             toDateTimeValue(QDateTime::fromMSecsSinceEpoch(ms)));
        }
    }
}
