// The media information binding with stand-in libraries, the report turned
// into groups and rows, the decoder's "Image" group, and the whole fill of a
// file.

#include "DetailsTestSupport.h"
#include "ExifBlockBuilder.h"
#include "TestSupport.h"
#include "details/FillDetails.h"
#include "details/MediaInfoDll.h"
#include "details/MediaInfoLibraryFunctions.h"
#include "imaging/FreeImageLoader.h"
#include "platform/exif/ExifTags.h"

#include <QBuffer>
#include <QImage>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace details;
using namespace detailstest;
namespace tags = platform::exif::tags;

namespace {

// Writes the image with Qt's own writer into memory; a false save fails the calling test but the
// buffer is still returned.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// The colour's alpha of 200 survives only in formats that keep alpha, such as ARGB32.
QImage picture(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    image.fill(QColor(40, 90, 160, 200));
    return image;
}

// A JPEG that Qt writes, with an EXIF segment put in front of its data.
QByteArray jpegWithExif(const QByteArray& block)
{
    QByteArray jpeg = encoded(picture(64, 48, QImage::Format_RGB32), "JPEG");
    // Inserting at byte 2 puts the segment right after the JPEG start marker, ahead of everything
    // Qt wrote.
    jpeg.insert(2, exiftest::jpegSegment('\xE1', QByteArray("Exif\0\0", 6) + block));
    return jpeg;
}

// Same shape of block as the EXIF group tests, giving five EXIF groups: General, main, Exif, GPS
// and thumbnail.
QByteArray cameraBlock()
{
    using exiftest::TiffBuilder;
    TiffBuilder b(platform::exif::ByteOrder::LittleEndian);
    const QByteArray thumbnail("\xFF\xD8\xFF\xD9", 4);
    // The thumbnail tags point at this offset and at the four appended bytes.
    const quint32 at = b.append(thumbnail);
    exiftest::Sections s;
    s.main = {TiffBuilder::ascii(tags::Make, "Maker")};
    s.exif = {b.rationals(tags::FNumber, {{28, 10}})};
    s.gps = {TiffBuilder::ascii(tags::GpsLatitudeRef, "S")};
    s.thumbnail = {b.longs(tags::JpegInterchangeFormat, {at}),
                   b.longs(tags::JpegInterchangeFormatLength, {quint32(thumbnail.size())})};
    return buildBlock(b, s);
}

} // namespace

TEST(MediaInfoReport, LinesBecomeGroupsAndRows)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        QStringList groups;
        std::vector<std::pair<int, Row>> rows; // group index, row
    };
    // Only the first colon splits, so a duration keeps its own colons. A line with no colon, a
    // blank name part or a leading colon becomes a header, trimmed. Names and values are trimmed
    // of spaces, tabs and the control bytes shown. Blank lines are dropped.
    const std::vector<Case> cases = {
        {"two sections",
         {"General", "Format : JPEG", "", "Image", "Width : 4000 pixels"},
         {"General", "Image"},
         {{0, {"Format", "JPEG"}}, {1, {"Width", "4000 pixels"}}}},
        {"a value with colons keeps them",
         {"Audio", "Duration                : 00:01:02.500"},
         {"Audio"},
         {{0, {"Duration", "00:01:02.500"}}}},
        {"a line that starts with a colon is a header",
         {": odd", "Name:"},
         {": odd"},
         {{0, {"Name", ""}}}},
        {"rows before any header belong to no group",
         {"Format : PNG", "  \t", "General  ", "\x01Size\t: 3 KiB\x02"},
         {"General"},
         {{-1, {"Format", "PNG"}}, {0, {"Size", "3 KiB"}}}},
        {"blank names make headers", {"   : value"}, {": value"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailsList list;
        AddMediaInfoToList(c.lines, list);
        EXPECT_EQ(list.groups(), c.groups);
        // Rows before the first header keep group -1.
        std::vector<std::pair<int, Row>> rows;
        for (const auto& row : list.rows())
            rows.push_back({row.group, {row.caption, row.value.value_or("(none)")}});
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(ImageFormats, NamesAndCompressionModes)
{
    // Ids with no name, such as -1 and 35, give the unknown name and the unknown mode; each other
    // id pairs a name with Lossy, Lossless or Unknown.
    const std::tuple<int, QString, QString> cases[] = {
        {-1, "Unknown picture format", "Unknown"},
        {0, "Windows or OS/2 Bitmap", "Lossless"},
        {2, "JPEG - JFIF Compliant", "Lossy"},
        {9, "Kodak PhotoCD", "Lossy"},
        {13, "Portable Network Graphics", "Lossless"},
        {18, "Tagged Image File Format", "Unknown"},
        {25, "Graphics Interchange Format", "Lossless"},
        {29, "ILM OpenEXR", "Lossy"},
        {31, "JPEG-2000 File Format", "Lossy"},
        {34, "RAW camera image", "Lossless"},
        {35, "Unknown picture format", "Unknown"},
        {37, "High Efficiency Image File Format (HEIF)", "Lossy"},
        {38, "AV1 Image File Format (AVIF)", "Lossy"},
        {39, "JPEG XL", "Unknown"},
    };
    for (const auto& [id, name, mode] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(GetImageFormatName(id), name);
        EXPECT_EQ(GetImageCompressionMode(id), mode);
    }
}

// The binding is process-wide: every test leaves the system's library bound
// (or none, where it is not installed).
class MediaInfoBinding : public testing::Test
{
protected:
    // Loads the picture decoder library once for the suite; tests that need it skip when it did
    // not load.
    static void SetUpTestSuite() { imaging::LoadFreeImageLibrary(); }
    // Rebinds the system library after each test, restoring the process-wide binding whichever
    // library the test bound.
    void TearDown() override { LoadMediaInfoLibrary(); }

    template <typename Fn> Fn fake(const char* name)
    {
        // RTLD_NOLOAD returns a handle only when the library is already loaded, here by
        // LoadMediaInfoLibrary. Closing that handle drops just the extra reference, so the symbol
        // stays usable while the binding holds the library.
        void* handle = ::dlopen(VISTRELLO_FAKE_MEDIAINFO_FULL, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(handle, nullptr);
        void* symbol = handle ? ::dlsym(handle, name) : nullptr;
        EXPECT_NE(symbol, nullptr) << name;
        if (handle)
            ::dlclose(handle);
        return reinterpret_cast<Fn>(symbol);
    }
    // Binds the scripted library, clears the state left by earlier calls, then sets the report it
    // will return.
    void bindScripted(const wchar_t* report)
    {
        ASSERT_TRUE(LoadMediaInfoLibrary(QStringLiteral(VISTRELLO_FAKE_MEDIAINFO_FULL)));
        fake<void (*)()>("FakeMediaInfo_Reset")();
        fake<void (*)(const wchar_t*)>("FakeMediaInfo_SetReport")(report);
    }

    testsupport::TempDir dir;
};

TEST_F(MediaInfoBinding, ReportIsTakenWithTheInformOptionAndSplitAtEveryLineBreak)
{
    // The report mixes CRLF, a bare CR and bare LF breaks; the double LF yields one empty line and
    // the final break yields none.
    bindScripted(L"General\r\nFormat : JPEG\rFile size : 7 KiB\n\nImage\r\n");
    // The result replaces whatever the list held.
    QStringList lines{QStringLiteral("replaced")};
    // A non-ASCII name checks that the path reaches the library unchanged as a wide string.
    const QString file = dir.write(u"pi\u00e8ce.jpg"_qs, "x");
    GetMediaInfoText(file, lines);
    EXPECT_EQ(lines, QStringList({"General", "Format : JPEG", "File size : 7 KiB", "", "Image"}));
    EXPECT_EQ(QString::fromWCharArray(fake<const wchar_t* (*)()>("FakeMediaInfo_Opened")()), file);
    EXPECT_EQ(QString::fromWCharArray(fake<const wchar_t* (*)()>("FakeMediaInfo_Option")()),
              "Inform=1");
    EXPECT_TRUE(fake<int (*)()>("FakeMediaInfo_OptionGlobal")()) << "set with a null handle";
    EXPECT_EQ(fake<int (*)()>("FakeMediaInfo_Live")(), 0) << "the reader is released";
    EXPECT_EQ(fake<int (*)()>("FakeMediaInfo_Open")(), 0) << "and closed first";
}

TEST_F(MediaInfoBinding, AShortReportIsCompletedByTheDecodersImageGroup)
{
    if (!imaging::FreeImageLoaded())
        GTEST_SKIP() << "no picture decoder library";
    const QString png =
        dir.write("p.png", encoded(picture(640, 480, QImage::Format_ARGB32), "PNG"));
    struct Case
    {
        const wchar_t* report;
        bool imageGroup;
    };
    // The decoder's Image group is added only when the report has fewer than five lines, blank
    // lines included; an empty report counts as zero lines.
    const Case cases[] = {
        {L"", true},
        {L"General\nFormat : PNG\n\nOther\n", true},               // 4 lines
        {L"General\nFormat : PNG\n\nOther\nWidth : 640\n", false}, // 5, blank counted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.report).toStdString());
        bindScripted(c.report);
        DetailsList list;
        // Each case binds again and fills a new list, so the check sees only that report's result.
        EXPECT_TRUE(FillDetailsList(png, list));
        EXPECT_EQ(valueOf(list, "Image", "Format"),
                  c.imageGroup ? std::optional<QString>("Portable Network Graphics")
                               : std::nullopt);
    }
}

TEST_F(MediaInfoBinding, WithoutTheLibraryThePaneHasTheDecodersGroupAndTheExifGroups)
{
    // A library that cannot be opened leaves no missing function name.
    EXPECT_FALSE(LoadMediaInfoLibrary(QStringLiteral("libvistrello-no-such-library.so.0")));
    EXPECT_FALSE(MediaInfoAvailable());
    EXPECT_EQ(mediaInfoMissingFunction(), "");

    // A library that lacks one of the six functions is not used at all.
    EXPECT_FALSE(LoadMediaInfoLibrary(QStringLiteral(VISTRELLO_FAKE_MEDIAINFO_PARTIAL)));
    EXPECT_FALSE(MediaInfoAvailable());
    EXPECT_EQ(mediaInfoMissingFunction(), "MediaInfo_Delete");
    // Without a usable library the lines are left as they were.
    QStringList lines{QStringLiteral("kept")};
    GetMediaInfoText(dir.write("x.jpg", "x"), lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("kept")});

    if (!imaging::FreeImageLoaded())
        GTEST_SKIP() << "no picture decoder library";
    DetailsList list;
    const QString png =
        dir.write("p.png", encoded(picture(640, 480, QImage::Format_ARGB32), "PNG"));
    // With no media information report, the list holds the decoder's Image group and the no-EXIF
    // group.
    EXPECT_TRUE(FillDetailsList(png, list));
    EXPECT_EQ(list.groups(), QStringList({"Image", "EXIF details"}));
    // The PNG was written from ARGB32, so the decoder reports 32 bits.
    EXPECT_EQ(groupRows(list, "Image"), std::vector<Row>({{"Format", "Portable Network Graphics"},
                                                          {"Width", "640 pixels"},
                                                          {"Height", "480 pixels"},
                                                          {"Bit depth", "32 bits"},
                                                          {"Compression mode", "Lossless"}}));
    EXPECT_EQ(groupRows(list, "EXIF details"), std::vector<Row>({{"No Exif metadata found.", ""}}));

    const QString jpeg = dir.write("c.jpg", jpegWithExif(cameraBlock()));
    // Filling the same list again replaces its groups: the JPEG gets Lossy and the five EXIF
    // groups from cameraBlock.
    EXPECT_TRUE(FillDetailsList(jpeg, list));
    EXPECT_EQ(valueOf(list, "Image", "Compression mode"), "Lossy");
    EXPECT_EQ(list.groups(), QStringList({"Image", "EXIF General", "EXIF Main IFD", "EXIF sub-IFD",
                                          "EXIF GPS sub-IFD", "EXIF Thumbnail IFD"}));

    // Neither source can read a missing file, and there is no EXIF to look for.
    EXPECT_FALSE(FillDetailsList(dir.file("missing.jpg"), list));
    // The list is emptied even though it held the JPEG's groups before.
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(MediaInfoBinding, TheSystemsLibraryReportsAJpegBeforeItsExifGroups)
{
    // LoadMediaInfoLibrary without a path binds the system library; the test skips when that
    // fails.
    if (!LoadMediaInfoLibrary())
        GTEST_SKIP() << "the media information library is not installed";
    const QString jpeg = dir.write(u"\u00e9t\u00e9 photo.jpg"_qs, jpegWithExif(cameraBlock()));
    DetailsList list;
    EXPECT_TRUE(FillDetailsList(jpeg, list));
    // Two report groups and five EXIF groups make the minimum of seven; on failure the whole text
    // is printed.
    ASSERT_GE(list.groups().size(), 7) << detailsText(list).toStdString();
    EXPECT_EQ(list.groups().mid(0, 2), QStringList({"General", "Image"}));
    EXPECT_EQ(valueOf(list, "General", "Format"), "JPEG");
    EXPECT_EQ(valueOf(list, "Image", "Width"), "64 pixels");
    EXPECT_EQ(list.groups().mid(2), QStringList({"EXIF General", "EXIF Main IFD", "EXIF sub-IFD",
                                                 "EXIF GPS sub-IFD", "EXIF Thumbnail IFD"}));
    // The F number 28/10 keeps its trailing space, as in the EXIF-only test.
    EXPECT_EQ(valueOf(list, "EXIF sub-IFD", "F number"), "2.8 ");
}

TEST_F(MediaInfoBinding, TheImageGroupComesFromTheHeaderWithoutDecodingThePicture)
{
    if (!imaging::FreeImageLoaded())
        GTEST_SKIP() << "no picture decoder library";
    // Unbinding the media information library leaves only the decoder to produce the Image group.
    EXPECT_FALSE(LoadMediaInfoLibrary(QStringLiteral("libvistrello-no-such-library.so.0")));
    // A 24 megapixel photograph, in colour and in grey, and a picture with alpha.
    const QImage colour = picture(6000, 4000, QImage::Format_RGB32);
    struct Case
    {
        const char* name;
        QImage image;
        const char* codec;
        const char* format;
        const char* depth;
        const char* compression;
    };
    // The grey conversion gives an 8-bit JPEG and the alpha picture 32 bits, against 24 bits for
    // colour.
    const Case cases[] = {
        {"colour.jpg", colour, "JPEG", "JPEG - JFIF Compliant", "24 bits", "Lossy"},
        {"grey.jpg", colour.convertToFormat(QImage::Format_Grayscale8), "JPEG",
         "JPEG - JFIF Compliant", "8 bits", "Lossy"},
        {"alpha.png", picture(6000, 4000, QImage::Format_ARGB32), "PNG",
         "Portable Network Graphics", "32 bits", "Lossless"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.write(c.name, encoded(c.image, c.codec));
        // The pixel load count must not change during the fill, showing that the header alone gave
        // the size and depth.
        const std::uint64_t before = imaging::FreeImagePixelLoads();
        DetailsList list;
        EXPECT_TRUE(FillDetailsList(file, list));
        EXPECT_EQ(imaging::FreeImagePixelLoads(), before) << "no pixel was decoded";
        EXPECT_EQ(groupRows(list, "Image"),
                  std::vector<Row>({{"Format", c.format},
                                    {"Width", "6000 pixels"},
                                    {"Height", "4000 pixels"},
                                    {"Bit depth", c.depth},
                                    {"Compression mode", c.compression}}));
    }
}
