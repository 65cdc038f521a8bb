// The EXIF groups of the details list, from blocks built byte by byte: which
// groups appear and in what order, every value form and word table, and
// damaged directories.

#include "DetailsTestSupport.h"
#include "ExifBlockBuilder.h"
#include "details/EXIFInformation.h"
#include "platform/exif/ExifReader.h"
#include "platform/exif/ExifTags.h"

#include <gtest/gtest.h>

using namespace details;
using namespace detailstest;
using namespace exiftest;
using platform::exif::readExifFromBuffer;
namespace tags = platform::exif::tags;

namespace {

// Bytes appended to the block as the thumbnail image; only their offset and length are written
// into the thumbnail directory.
const QByteArray kThumbnail("\xFF\xD8\xFF\xDB thumbnail \xFF\xD9", 16);

// Reads the built block and adds its groups to a fresh list in the given locale. Every block here,
// damaged ones included, is expected to count as having EXIF data. The list stays empty if reading
// returns nothing.
DetailsList exifList(const QByteArray& block, const QLocale& locale = QLocale::c())
{
    DetailsList list;
    const auto exif = readExifFromBuffer(block);
    EXPECT_TRUE(hasExifData(exif));
    if (exif)
        AddExifToList(list, *exif, locale);
    return list;
}

// Converts UTF-8 text; the cases use it for expected values that end in a space.
QString blank(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Runs each group test once per byte order, so every value is written and read in both layouts.
class ExifGroups : public testing::TestWithParam<ByteOrder>
{};

TEST_P(ExifGroups, CameraBlockGivesItsGroupsInOrderEachLoadedCleanly)
{
    TiffBuilder b(GetParam());
    // append returns the offset where the thumbnail bytes land, and the two thumbnail tags below
    // point at that offset and that length.
    const quint32 thumbnail = b.append(kThumbnail);
    Sections s;
    s.main = {TiffBuilder::ascii(tags::Make, "Maker")};
    s.exif = {b.rationals(tags::ExposureTime, {{1, 250}})};
    s.gps = {TiffBuilder::ascii(tags::GpsLatitudeRef, "N")};
    s.thumbnail = {b.longs(tags::JpegInterchangeFormat, {thumbnail}),
                   b.longs(tags::JpegInterchangeFormatLength, {quint32(kThumbnail.size())})};
    const DetailsList list = exifList(buildBlock(b, s));

    // No interoperability section is given, so its group is absent; the rest follow the order
    // General, main, Exif, GPS, thumbnail.
    EXPECT_EQ(list.groups(), QStringList({"EXIF General", "EXIF Main IFD", "EXIF sub-IFD",
                                          "EXIF GPS sub-IFD", "EXIF Thumbnail IFD"}));
    EXPECT_EQ(groupRows(list, "EXIF General"),
              std::vector<Row>({{"Byte order", GetParam() == ByteOrder::LittleEndian
                                                   ? "Intel (small endian)"
                                                   : "Motorola (big endian)"}}));
    // Starts at 1 because the General group holds only the byte order row and no Loaded cleanly
    // row.
    for (int g = 1; g < list.groups().size(); ++g) {
        SCOPED_TRACE(list.groups()[g].toStdString());
        const auto rows = groupRows(list, list.groups()[g]);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), Row("Loaded cleanly", "Yes"));
    }
    // The main group holds exactly the clean row followed by the make, with no other rows.
    EXPECT_EQ(groupRows(list, "EXIF Main IFD"),
              std::vector<Row>({{"Loaded cleanly", "Yes"}, {"Camera make", "Maker"}}));
}

// Instantiates the group test for little- and big-endian blocks.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, ExifGroups,
                         testing::Values(ByteOrder::LittleEndian, ByteOrder::BigEndian));

// One block with a tag of every value form; each row's text, or no row.
class ExifValueForms : public testing::Test
{
protected:
    // A little-endian block in which most tags sit at a boundary: zero, 65535, a zero denominator,
    // a value outside its table, or a reference tag left out.
    static QByteArray block()
    {
        TiffBuilder b(ByteOrder::LittleEndian);
        Sections s;
        // XpTitle's UTF-16LE text is closed by two zero bytes, and XpAuthor is left empty, which
        // puts the Artist text in the Author row.
        s.main = {
            TiffBuilder::ascii(tags::Make, "Maker"),
            b.shorts(tags::Orientation, {0}),
            b.rationals(tags::XResolution, {{72, 1}}),
            b.rationals(tags::YResolution, {{144, 2}}),
            b.shorts(tags::ResolutionUnit, {5}),
            TiffBuilder::ascii(tags::DateTime, "2024:05:17 10:21:33"),
            TiffBuilder::ascii(tags::Artist, "Artist"),
            TiffBuilder::raw(tags::XpTitle, 1, utf16le(u"Titl\u00e9"_qs) + QByteArray(2, '\0')),
            TiffBuilder::raw(tags::XpAuthor, 1, QByteArray(2, '\0')), // empty: the artist shows
        };
        // The type 9 entry stores -5 as an unsigned 32-bit word and still shows as -5.
        // UserComment's first eight bytes name its character code, and the rest becomes the main
        // group's Comments row. Flash 0x19 sets the fired bit and both mode bits, read as Auto,
        // with no return detection.
        s.exif = {
            b.rationals(tags::ExposureTime, {{1, 250}}),
            b.rationals(tags::FNumber, {{28, 10}}),
            b.srationals(37380, {{-2, 3}}), // exposure bias
            b.srationals(37379, {{5, 0}}),  // brightness with a zero denominator
            b.srationals(tags::ShutterSpeedValue, {{8, 1}}),
            b.shorts(37383, {255}),   // metering mode
            b.shorts(37384, {255}),   // light source
            b.shorts(34850, {65535}), // exposure programme: 65535 reads as absent
            b.shorts(41495, {6}),     // sensing method 6 is not listed
            b.shorts(tags::ColorSpace, {65535}),
            b.longs(tags::PixelXDimension, {0}),
            b.longs(tags::PixelYDimension, {4000}),
            b.shorts(41492, {1200, 65535}), // subject location
            b.shorts(tags::IsoSpeedRatings, {100, 200}),
            TiffBuilder::raw(tags::ExifVersion, 7, "0231"),
            TiffBuilder::raw(41728, 7, QByteArray(1, '\0')), // file source 0: no row
            TiffBuilder::raw(41729, 7, "\x01"),              // scene type
            TiffBuilder::raw(59933, 9, b.u32({quint32(-5)}), 4),
            TiffBuilder::raw(tags::UserComment, 7, QByteArray("ASCII\0\0\0Hello", 13)),
            b.shorts(tags::Flash, {0x19}),
            b.rationals(41486, {{4000, 1}}),
            b.rationals(41487, {{3000, 1}}),
            b.shorts(41488, {3}),
        };
        // The interoperability version 0100 shows as 1.00, just as the Exif version 0231 shows as
        // 2.31.
        s.interop = {TiffBuilder::ascii(tags::InteropIndex, "R98"),
                     TiffBuilder::raw(tags::InteropVersion, 7, "0100")};
        // The latitude reference is lower case and the longitude reference X is no compass letter,
        // so latitude still reads north while longitude ends in a bare space.
        s.gps = {
            TiffBuilder::raw(tags::GpsVersionId, 1, QByteArray("\2\3\0\0", 4)),
            TiffBuilder::ascii(tags::GpsLatitudeRef, "n"),
            b.rationals(tags::GpsLatitude, {{47, 1}, {29, 1}, {546, 10}}),
            TiffBuilder::ascii(tags::GpsLongitudeRef, "X"),
            b.rationals(tags::GpsLongitude, {{8, 1}, {0, 0}, {30, 1}}),
            TiffBuilder::raw(tags::GpsAltitudeRef, 1, QByteArray(1, '\0')),
            b.rationals(tags::GpsAltitude, {{7, 2}}),
            b.rationals(tags::GpsTimeStamp, {{13, 1}, {45, 1}, {7, 1}}),
            TiffBuilder::ascii(tags::GpsDateStamp, "2024:02:29"),
            TiffBuilder::ascii(9, "V"),  // status
            TiffBuilder::ascii(10, "3"), // measure mode
            b.rationals(13, {{10, 1}}),  // speed without its reference
            TiffBuilder::ascii(14, "M"), // track reference
            b.rationals(15, {{45, 1}}),  // track
            b.rationals(17, {{90, 1}}),  // image direction without its reference
            TiffBuilder::ascii(25, "N"), // destination distance reference
            b.rationals(26, {{5, 1}}),   // destination distance
            b.shorts(30, {1}),           // differential
        };
        // The thumbnail directory carries only an orientation and no image offset.
        s.thumbnail = {b.shorts(tags::Orientation, {6})};
        return buildBlock(b, s);
    }
};

TEST_F(ExifValueForms, EveryRowInItsForm)
{
    // Each test builds the same block afresh through block().
    const DetailsList list = exifList(block());
    struct Case
    {
        const char* group;
        const char* caption;
        std::optional<QString> value; // nullopt: no row
    };
    // Resolutions 72/1 and 144/2 both read 72, and unit 5 leaves only a trailing space. Shutter
    // speed 8 means 2 to the minus 8 seconds, 1000/256 ms, shown at four digits as 3.906. The
    // 65535 in subject location reads as -1. Brightness 5/0 gives no row, yet the longitude's 0/0
    // minutes prints 0. Latitude 546/10 seconds prints 54.6. Altitude 7/2 with reference 0 is 3.5
    // metres above sea level.
    const Case cases[] = {
        {"EXIF Main IFD", "Camera make", "Maker"},
        {"EXIF Main IFD", "Orientation", std::nullopt},
        {"EXIF Main IFD", "Resolution", blank("72 x 72 ")}, // unit 5 has no word
        {"EXIF Main IFD", "Date/time", "Friday, 17 May 2024 at 10:21:33"},
        {"EXIF Main IFD", "Author", "Artist"},
        {"EXIF Main IFD", "Comments", "Hello"},
        {"EXIF Main IFD", "Title", u"Titl\u00e9"_qs},
        {"EXIF Main IFD", "Keywords", std::nullopt},
        {"EXIF sub-IFD", "Exposure time", "0.004 seconds"},
        {"EXIF sub-IFD", "F number", blank("2.8 ")},
        {"EXIF sub-IFD", "Exposure bias value", "-0.666666666666667"},
        {"EXIF sub-IFD", "Brightness value", std::nullopt},
        {"EXIF sub-IFD", "Shutter speed", "3.906 milliseconds"},
        {"EXIF sub-IFD", "Metering mode", "<Unrecognised (255)>"},
        {"EXIF sub-IFD", "Light source", "Other"},
        {"EXIF sub-IFD", "Exposure programme", std::nullopt},
        {"EXIF sub-IFD", "Sensing method", "<Unrecognised (6)>"},
        {"EXIF sub-IFD", "Colour space", "Uncalibrated"},
        {"EXIF sub-IFD", "Exif image width", std::nullopt},
        {"EXIF sub-IFD", "Exif image height", "4000"},
        {"EXIF sub-IFD", "Subject location", "(1200, -1)"},
        {"EXIF sub-IFD", "ISO speed rating(s)", "100, 200"},
        {"EXIF sub-IFD", "Exif version", "2.31"},
        {"EXIF sub-IFD", "File source", std::nullopt},
        {"EXIF sub-IFD", "Scene type", "Directly photographed"},
        {"EXIF sub-IFD", "MakerNote data offset", "-5"},
        {"EXIF sub-IFD", "Focal plane resolution", "4000 x 3000 centimetres"},
        {"EXIF Interoperability sub-IFD", "Interoperability type", "R98"},
        {"EXIF Interoperability sub-IFD", "Interoperability version", "1.00"},
        {"EXIF GPS sub-IFD", "GPS version", "2.30"},
        {"EXIF GPS sub-IFD", "GPS latitude", u"47°, 29 minutes and 54.6 seconds north"_qs},
        {"EXIF GPS sub-IFD", "GPS longitude", u"8°, 0 minutes and 30 seconds "_qs},
        {"EXIF GPS sub-IFD", "GPS altitude", "3.5 metres above sea level"},
        {"EXIF GPS sub-IFD", "GPS date/time (UTC)", "Thursday, 29 February 2024 at 13:45:07"},
        {"EXIF GPS sub-IFD", "GPS status", "Measurement void/in interop"},
        {"EXIF GPS sub-IFD", "GPS measure mode", "3D"},
        {"EXIF GPS sub-IFD", "GPS speed", "10 km/h"},
        {"EXIF GPS sub-IFD", "GPS track", "45 magnetic north"},
        {"EXIF GPS sub-IFD", "GPS image direction", "90 true north"},
        {"EXIF GPS sub-IFD", "GPS destination distance", "5 knots"},
        {"EXIF GPS sub-IFD", "GPS differential", "Correction applied"},
        {"EXIF Thumbnail IFD", "Thumbnail orientation", u"Rotate 90°"_qs},
        {"EXIF Thumbnail IFD", "Loaded cleanly", "No: bad image offset"},
    };
    // Other cases pin defaults. Speed and image direction lack their reference tags and show km/h
    // and true north. The lower-case n still reads north. The GPS date and time stamps join into
    // one long date.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(valueOf(list, QString::fromUtf8(c.group), QString::fromUtf8(c.caption)), c.value);
    }
}

TEST_F(ExifValueForms, NumbersUseTheLocalesDecimalSeparator)
{
    // Only numbers with a fraction change in German; the version 0231 is formatted as the number
    // 2.31 and so takes a comma too.
    const DetailsList list = exifList(block(), QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(valueOf(list, "EXIF sub-IFD", "Exposure bias value"), "-0,666666666666667");
    EXPECT_EQ(valueOf(list, "EXIF sub-IFD", "Exif version"), "2,31");
    EXPECT_EQ(valueOf(list, "EXIF GPS sub-IFD", "GPS altitude"), "3,5 metres above sea level");
}

TEST_F(ExifValueForms, FlashRowsFollowTheBitsInTheirOrder)
{
    const DetailsList list = exifList(block());
    // Flash rows are collected in list order, so the order of the expected rows is checked as
    // well.
    std::vector<Row> flash;
    for (const Row& row : groupRows(list, "EXIF sub-IFD"))
        if (row.first.startsWith(QStringLiteral("Flash")))
            flash.push_back(row);
    EXPECT_EQ(flash, std::vector<Row>({{"Flash present", "Yes"},
                                       {"Flash mode", "Auto"},
                                       {"Flash fired", "Yes"},
                                       {"Flash red eye reduction", "No"},
                                       {"Flash strobe light", "No detection function"}}));
}

TEST(ExifFlash, BlockNeedsTheFlashOrItsEnergyAndReadsAMissingFlashAsZero)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<Entry>(const TiffBuilder&)> exif;
        std::vector<Row> rows;
    };
    // 0x20 marks no flash function, so present reads No. 0x40 is red eye reduction. 0x06 fills
    // both return bits, read as Detected. 0x08 and 0x10 give modes 1 and 2, compulsory fire and
    // suppression. A mode of 0 gives no mode row.
    const std::vector<Case> cases = {
        {"neither tag", [](const TiffBuilder& b) { return std::vector{b.shorts(37383, {1})}; }, {}},
        {"energy only",
         [](const TiffBuilder& b) {
             // Energy 3/2 prints as 1.5 followed by a space; with no Flash tag the word reads as
             // 0, so present is Yes and fired is No.
             return std::vector{b.rationals(41483, {{3, 2}})};
         },
         {{"Flash present", "Yes"},
          {"Flash fired", "No"},
          {"Flash red eye reduction", "No"},
          {"Flash strobe energy", "1.5 "},
          {"Flash strobe light", "No detection function"}}},
        {"no flash function, red eye, return detected, compulsory",
         [](const TiffBuilder& b) {
             return std::vector{b.shorts(tags::Flash, {0x20 | 0x40 | 0x06 | 0x08})};
         },
         {{"Flash present", "No"},
          {"Flash mode", "Compulsory fire"},
          {"Flash fired", "No"},
          {"Flash red eye reduction", "Yes"},
          {"Flash strobe light", "Detected"}}},
        {"fired with red eye reduction",
         [](const TiffBuilder& b) { return std::vector{b.shorts(tags::Flash, {0x41})}; },
         {{"Flash present", "Yes"},
          {"Flash fired", "Yes"},
          {"Flash red eye reduction", "Yes"},
          {"Flash strobe light", "No detection function"}}},
        {"return not detected, suppressed",
         [](const TiffBuilder& b) { return std::vector{b.shorts(tags::Flash, {0x04 | 0x10})}; },
         {{"Flash present", "Yes"},
          {"Flash mode", "Compulsory suppression"},
          {"Flash fired", "No"},
          {"Flash red eye reduction", "No"},
          {"Flash strobe light", "Undetected"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new big-endian builder for each case, with only the Exif section set.
        TiffBuilder b(ByteOrder::BigEndian);
        Sections s;
        s.exif = c.exif(b);
        std::vector<Row> flash;
        for (const Row& row : groupRows(exifList(buildBlock(b, s)), "EXIF sub-IFD"))
            if (row.first.startsWith(QStringLiteral("Flash")))
                flash.push_back(row);
        // Rows come back in list order, so an extra, missing or moved flash row fails the case.
        EXPECT_EQ(flash, c.rows);
    }
}

TEST(ExifWords, Tables)
{
    struct Case
    {
        ExifTable table;
        qint64 number;
        QString words;
    };
    // Zero maps to an empty string in tables such as Orientation and SceneType, as does
    // ResolutionUnit 1. A number outside a table gives the unrecognised form: LightSource 16 is
    // not in its table while 24 is.
    const Case cases[] = {
        {ExifTable::Orientation, 5, "Mirrow horizontal and rotate 270°"},
        {ExifTable::Orientation, 0, ""},
        {ExifTable::Orientation, 9, "<Unrecognised (9)>"},
        {ExifTable::ExposureProgramme, 0, "Undefined"},
        {ExifTable::FileSource, 3, "Digital camera"},
        {ExifTable::GainControl, 4, "High gain down"},
        {ExifTable::LightSource, 16, "<Unrecognised (16)>"},
        {ExifTable::LightSource, 24, "ISO studio tungsten"},
        {ExifTable::MeteringMode, 2, "Centre weighted average"},
        {ExifTable::SceneCaptureType, 3, "NightScene"},
        {ExifTable::SceneType, 0, ""},
        {ExifTable::SensingMethod, 4, "ThreeChip"},
        {ExifTable::SubjectDistanceRange, 1, "Macro"},
        {ExifTable::WhiteBalance, 1, "Manual"},
        {ExifTable::GpsDifferential, 0, "Without correction"},
        {ExifTable::ResolutionUnit, 3, "centimetres"},
        {ExifTable::ResolutionUnit, 1, ""},
    };
    for (const Case& c : cases) {
        // The trace names the table by its integer value and the number looked up.
        SCOPED_TRACE(testing::Message() << int(c.table) << "/" << c.number);
        EXPECT_EQ(exifWords(c.table, c.number), c.words);
    }
}

TEST(ExifDamage, DamagedDirectoriesAreShownWithWhatWentWrong)
{
    TiffBuilder b(ByteOrder::LittleEndian);
    // The main directory claims more entries than the block holds and points
    // to an Exif directory beyond the end of the block.
    const quint32 main = b.addDirectory(
        {TiffBuilder::ascii(tags::Make, "Maker"), b.longs(tags::ExifIfdPointer, {0xFFFFFF00})}, 0,
        40);
    // The main directory is the first one. Its entry count overrun still lets the make be read,
    // while the bad Exif pointer yields a sub-IFD group holding only its damage row.
    b.setFirstDirectory(main);
    const DetailsList list = exifList(b.bytes());
    // No GPS or thumbnail group appears, since the main directory points to neither.
    EXPECT_EQ(list.groups(), QStringList({"EXIF General", "EXIF Main IFD", "EXIF sub-IFD"}));
    EXPECT_EQ(valueOf(list, "EXIF Main IFD", "Loaded cleanly"), "No: bad tag count");
    EXPECT_EQ(valueOf(list, "EXIF Main IFD", "Camera make"), "Maker");
    EXPECT_EQ(groupRows(list, "EXIF sub-IFD"),
              std::vector<Row>({{"Loaded cleanly", "No: bad IFD offset"}}));
}

TEST(ExifDamage, ABlockWhoseFirstDirectoryIsLostStillShowsThatDamage)
{
    TiffBuilder b(ByteOrder::BigEndian);
    b.addDirectory({TiffBuilder::ascii(tags::Make, "Maker")});
    // Points the block's first directory 100 bytes past its end, so the written directory is never
    // reached.
    b.setFirstDirectory(b.size() + 100);
    const DetailsList list = exifList(b.bytes());
    // The main group still appears, holding just the damage row and no make.
    EXPECT_EQ(groupRows(list, "EXIF Main IFD"),
              std::vector<Row>({{"Loaded cleanly", "No: bad IFD offset"}}));

    // An absent read result counts as no EXIF data, and AddNoExifToList shows that with one group
    // whose single row has a caption and no value.
    EXPECT_FALSE(hasExifData(std::nullopt));
    DetailsList none;
    AddNoExifToList(none);
    EXPECT_EQ(none.groups(), QStringList({"EXIF details"}));
    ASSERT_EQ(none.rows().size(), 1u);
    EXPECT_EQ(none.rows()[0].caption, "No Exif metadata found.");
    EXPECT_FALSE(none.rows()[0].value);
}
