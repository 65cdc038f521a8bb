#include "imagelist/FileTexts.h"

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

TEST(FileTexts, TimeTextShowsTheDateAloneAtMidnight)
{
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    const double noonish = toDateTimeValue(QDateTime(QDate(2024, 3, 9), QTime(13, 5, 7)));
    const double midnight = toDateTimeValue(QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(midnight, 45360.0);
    EXPECT_EQ(FormatFileTimeText(midnight, locale), QStringLiteral("09/03/2024"));
    const QString withTime = FormatFileTimeText(noonish, locale);
    EXPECT_TRUE(withTime.startsWith(QStringLiteral("09/03/2024 13:05:07")))
        << withTime.toStdString();
    EXPECT_EQ(FormatFileTimeText(0, locale), QStringLiteral("30/12/1899"));
}

TEST(FileTexts, NameAndExtensionParts)
{
    EXPECT_EQ(fileNamePart(QStringLiteral("/a/b/photo 1.jpg")), QStringLiteral("photo 1.jpg"));
    EXPECT_EQ(fileNamePart(QStringLiteral("C:\\x\\y.png")), QStringLiteral("y.png"));
    EXPECT_EQ(fileExtension(QStringLiteral("/a.b/photo.txt.jpg")), QStringLiteral(".jpg"));
    EXPECT_EQ(fileExtension(QStringLiteral("/a.b/noext")), QString());
}
