// The details list's text form and the number and date forms of its values.

#include "details/DetailsList.h"
#include "details/ValueForms.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

using namespace details;

TEST(DetailsText, EachGroupIsItsHeaderItsRowsAndAnEmptyLine)
{
    DetailsList list;
    // A row added before any group is left out of both text forms, as the expected output shows.
    list.addRow(QStringLiteral("Before any group"), QStringLiteral("left out"));
    list.addGroup(QStringLiteral("General"));
    list.addRow(QStringLiteral("Format"), QStringLiteral("JPEG"));
    // A null value still prints its caption, a colon and a space, while the caption-only row below
    // prints the caption alone.
    list.addRow(QStringLiteral("Empty"), QString());
    list.addGroup(QStringLiteral("EXIF details"));
    list.addRow(QStringLiteral("No Exif metadata found."));
    list.addRow(QStringLiteral("Time"), QStringLiteral("00:01:02"));

    // GetDetialsList appends to the given lines, so the existing entry stays first.
    QStringList lines{QStringLiteral("kept")};
    GetDetialsList(lines, list);
    EXPECT_EQ(lines, QStringList({"kept", "General", "Format: JPEG", "Empty: ", "", "EXIF details",
                                  "No Exif metadata found.", "Time: 00:01:02", ""}));
    // detailsText joins the same lines with CRLF and ends every line, including the blank one
    // after each group.
    EXPECT_EQ(detailsText(list), QStringLiteral("General\r\nFormat: JPEG\r\nEmpty: \r\n\r\n"
                                                "EXIF details\r\nNo Exif metadata found.\r\n"
                                                "Time: 00:01:02\r\n\r\n"));
    // With a line-feed separator no carriage return remains.
    EXPECT_EQ(detailsText(list, QStringLiteral("\n")).count(u'\r'), 0);
}

TEST(DetailsText, NoFileSelectedHasNoGroupsAndNoText)
{
    const DetailsList list = DetailsList::noFileSelected();
    EXPECT_FALSE(list.grouping());
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0].caption, QStringLiteral("No file selected."));
    EXPECT_FALSE(list.rows()[0].value);
    // The lone row belongs to no group, so the text is empty.
    EXPECT_EQ(detailsText(list), QString());
}

TEST(ValueForms, GeneralNumberForm)
{
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case
    {
        double value;
        int precision;
        const QLocale& locale;
        const char* text;
    };
    // 12346 at precision 4 has five integer digits and turns to 1.235E4, and 9999.7 rounds to
    // 10000 and so to 1E4. 1234567890123456 needs 16 digits against 15. 0.00001 stays fixed while
    // 0.0000015 turns to 1.5E-6. Trailing zeros are dropped, as 300 and 3 show.
    const Case cases[] = {
        {1.0 / 250, 15, c, "0.004"},
        {28.0 / 10, 15, c, "2.8"},
        {-2.0 / 3, 15, c, "-0.666666666666667"},
        {-2.0 / 3, 15, german, "-0,666666666666667"},
        {3.0, 15, c, "3"},
        {0.0, 15, c, "0"},
        {300.0, 15, german, "300"},
        {1000.0 / 256, 4, c, "3.906"},
        {1000.0 / 256, 4, german, "3,906"},
        {0.00001, 15, c, "0.00001"},
        {0.0000015, 15, c, "1.5E-6"},
        {123456789012345.0, 15, c, "123456789012345"},
        {1234567890123456.0, 15, c, "1.23456789012346E15"},
        {12346.0, 4, c, "1.235E4"},
        {9999.7, 4, c, "1E4"}, // rounding carries into a new digit
        {0.99999999999999999, 15, c, "1"},
        {54.6, 15, c, "54.6"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(forms::general(k.value, k.locale, k.precision), QString::fromUtf8(k.text));
    }
}

TEST(ValueForms, DateAndTimeInTheLocalesLongFormsWithoutAZone)
{
    // The time is given in UTC and the text shows no zone; in German only the day and month words
    // change, while the " at " joiner stays English.
    const QDateTime when(QDate(2024, 5, 17), QTime(10, 21, 33), Qt::UTC);
    EXPECT_EQ(forms::dateTimeText(when, QLocale::c()),
              QStringLiteral("Friday, 17 May 2024 at 10:21:33"));
    const QString german = forms::dateTimeText(when, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german, QStringLiteral("Freitag, 17. Mai 2024 at 10:21:33"));
    EXPECT_EQ(forms::unrecognised(255), QStringLiteral("<Unrecognised (255)>"));
}
