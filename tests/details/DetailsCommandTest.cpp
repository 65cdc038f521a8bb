// `vistrello --details FILE...`, run as a program without any display.

#include "ExifBlockBuilder.h"
#include "TestSupport.h"
#include "platform/exif/ExifTags.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace tags = platform::exif::tags;
using exiftest::TiffBuilder;

namespace {

using testsupport::ProgramRun;

// The program without any display, in a known locale.
ProgramRun runProgram(const QStringList& arguments)
{
    // The listed display variables are kept from the program and LC_ALL is set to C.UTF-8, so the
    // output can be compared against fixed text.
    const ProgramRun run = testsupport::runProgram(
        QStringLiteral(VISTRELLO_PROGRAM), arguments,
        {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
         QStringLiteral("QT_QPA_PLATFORM")},
        {{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}});
    // A run that did not end normally is reported as a failure along with its standard error, but
    // it is still returned so the caller's own checks report as well.
    if (!run.exited)
        ADD_FAILURE() << "the program did not end normally: " << run.err.toStdString();
    return run;
}

QByteArray jpegWithKnownTags()
{
    // Big-endian, which the report names as Motorola byte order.
    TiffBuilder b(platform::exif::ByteOrder::BigEndian);
    exiftest::Sections s;
    s.main = {TiffBuilder::ascii(tags::Make, "Morvane"),
              TiffBuilder::ascii(tags::DateTime, "2024:05:17 10:21:33"),
              b.shorts(tags::Orientation, {6})};
    // Traced into the expected text: 1/250 s is 0.004 seconds and 28/10 is F 2.8. A shutter speed
    // value of 8 is 2^-8 s = 3.906 ms by the EXIF APEX rule. Flash 0x19 sets bit 0 (fired) and
    // bits 3 and 4 (auto mode).
    s.exif = {b.rationals(tags::ExposureTime, {{1, 250}}), b.rationals(tags::FNumber, {{28, 10}}),
              b.srationals(tags::ShutterSpeedValue, {{8, 1}}), b.shorts(tags::Flash, {0x19})};
    // The seconds are given as 546/10, which prints as 54.6.
    s.gps = {TiffBuilder::ascii(tags::GpsLatitudeRef, "N"),
             b.rationals(tags::GpsLatitude, {{47, 1}, {29, 1}, {546, 10}})};

    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    // The APP1 segment, marker 0xE1 with the Exif header, goes in at byte 2, right after the JPEG
    // start marker.
    jpeg.insert(2, exiftest::jpegSegment('\xE1', QByteArray("Exif\0\0", 6) + buildBlock(b, s)));
    return jpeg;
}

} // namespace

TEST(DetailsCommand, PrintsEachFilesDetailsWithoutADisplay)
{
    testsupport::TempDir dir;
    const QString jpeg = dir.write(QStringLiteral("known tags.jpg"), jpegWithKnownTags());
    const ProgramRun run = runProgram({QStringLiteral("--details"), jpeg});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    const QString exif = QStringLiteral("EXIF General\n"
                                        "Byte order: Motorola (big endian)\n"
                                        "\n"
                                        "EXIF Main IFD\n"
                                        "Loaded cleanly: Yes\n"
                                        "Camera make: Morvane\n"
                                        "Date/time: Friday, 17 May 2024 at 10:21:33\n"
                                        "Orientation: Rotate 90°\n"
                                        "\n"
                                        "EXIF sub-IFD\n"
                                        "Loaded cleanly: Yes\n"
                                        "Exposure time: 0.004 seconds\n"
                                        "Flash present: Yes\n"
                                        "Flash mode: Auto\n"
                                        "Flash fired: Yes\n"
                                        "Flash red eye reduction: No\n"
                                        "Flash strobe light: No detection function\n"
                                        "F number: 2.8 \n"
                                        "Shutter speed: 3.906 milliseconds\n"
                                        "\n"
                                        "EXIF GPS sub-IFD\n"
                                        "Loaded cleanly: Yes\n"
                                        "GPS latitude: 47°, 29 minutes and 54.6 seconds north\n"
                                        "\n");
    // Only the end is fixed: the EXIF groups come last, while what comes before them depends on
    // whether a media information report is available.
    EXPECT_TRUE(run.out.endsWith(exif)) << run.out.toStdString();
    // Before the EXIF groups: the media information report, or the decoder's
    // group without it.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("General\n")) ||
                run.out.startsWith(QStringLiteral("Image\nFormat: JPEG - JFIF Compliant\n")))
        << run.out.toStdString();
    // The command's output uses bare newlines, unlike the pane's copied list, which uses CRLF.
    EXPECT_FALSE(run.out.contains(u'\r'));
}

TEST(DetailsCommand, AFileThatCannotBeReadIsNamedOnStandardErrorAndFailsTheRun)
{
    testsupport::TempDir dir;
    const QString jpeg = dir.write(QStringLiteral("a.jpg"), jpegWithKnownTags());
    const QString missing = dir.file(QStringLiteral("missing.jpg"));

    // A missing file and a directory come before a readable file. Each failure is named on
    // standard error in argument order, the rest is still printed, and the exit code becomes 1.
    const ProgramRun run = runProgram({QStringLiteral("--details"), missing, dir.path(), jpeg});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QStringLiteral("vistrello: %1: No such file or directory\n"
                                      "vistrello: %2: Is a directory\n")
                           .arg(missing, dir.path()));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Camera make: Morvane\n")))
        << "the rest is printed";

    // No file at all is an error too, with nothing on standard output.
    const ProgramRun none = runProgram({QStringLiteral("--details")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains(QStringLiteral("--details needs at least one file")));
    EXPECT_EQ(none.out, QString());
}
