// Finding the block in JPEG, PNG and TIFF files, from memory and from disk.

#include "ExifBlockBuilder.h"
#include "platform/exif/ExifReader.h"
#include "platform/exif/ExifTags.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::exif;
using namespace exiftest;

namespace {

// IFD0 with Orientation 6 and a description whose value follows the table.
QByteArray orientedBlock()
{
    // After the 8-byte header and the 30-byte table for two entries, the description's 41 bytes,
    // terminator included, start at offset 38, while Orientation's SHORT sits inline in its entry.
    TiffBuilder b(ByteOrder::BigEndian);
    b.setFirstDirectory(
        b.addDirectory({TiffBuilder::ascii(tags::ImageDescription, QByteArray(40, 'd')),
                        b.shorts(tags::Orientation, {6})}));
    return b.bytes();
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    // A failed open or a short write ends the test through the exception, rather than letting a
    // case read a wrong file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
    return file.fileName();
}

struct ContainerCase
{
    const char* name;
    QByteArray file;
    std::optional<int> orientation; // nullopt: no block found
};

std::vector<ContainerCase> containerCases()
{
    const QByteArray block = orientedBlock();
    const QByteArray soi("\xFF\xD8");
    const QByteArray app0 = jpegSegment('\xE0', QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    const QByteArray exifSegment = jpegSegment('\xE1', QByteArray("Exif\0\0", 6) + block);
    // A segment claiming a length of 1 is expected to end the search, so the valid EXIF segment
    // after it is not found. A PNG eXIf chunk is accepted both with and without the JPEG
    // identifier in front of the block.
    return {
        {"JPEG after JFIF and XMP segments", jpegFile(block), 6},
        {"JPEG with fill bytes before a marker", soi + app0 + "\xFF\xFF" + exifSegment, 6},
        // The segment claims more than the file holds: the table is there,
        // the description's value is not.
        {"JPEG cut inside the EXIF segment", (soi + exifSegment).left(2 + 4 + 6 + 36), 6},
        {"JPEG with EXIF only after the start of scan", jpegWithExifAfterScan(block), std::nullopt},
        {"JPEG without EXIF", soi + app0 + "\xFF\xD9", std::nullopt},
        {"JPEG with a segment length below 2",
         soi + QByteArray("\xFF\xE1\x00\x01", 4) + exifSegment, std::nullopt},
        {"PNG, eXIf before the image data", pngFile(block), 6},
        {"PNG, eXIf after the image data", pngFile(block, true), 6},
        {"PNG, eXIf with the JPEG identifier", pngFile(QByteArray("Exif\0\0", 6) + block), 6},
        {"PNG without eXIf", pngFile({}), std::nullopt},
        {"TIFF", block, 6},
        {"bare EXIF block", QByteArray("Exif\0\0", 6) + block, 6},
        {"EXIF block without TIFF header", QByteArray("Exif\0\0XX*\0\0\0\0\x08", 14), std::nullopt},
        {"empty", {}, std::nullopt},
        {"text", "just some text, no picture", std::nullopt},
    };
}

TEST(ExifContainers, FindsTheBlockInMemoryAndOnDisk)
{
    const QTemporaryDir dir;
    int n = 0;
    // Each case is read from memory and from a file with its own name. Both paths must agree on
    // whether a block exists, on the orientation and on Main's load errors, and
    // readOrientationFromFile must give the same orientation on its own.
    for (const ContainerCase& c : containerCases()) {
        SCOPED_TRACE(c.name);
        const auto fromBuffer = readExifFromBuffer(c.file);
        const QString path = writeFile(dir, QString::number(n++), c.file);
        const auto fromFile = readExifFromFile(path);
        EXPECT_EQ(fromBuffer.has_value(), c.orientation.has_value());
        EXPECT_EQ(fromFile.has_value(), c.orientation.has_value());
        if (fromBuffer && fromFile) {
            EXPECT_EQ(fromBuffer->orientation(), c.orientation);
            EXPECT_EQ(fromFile->orientation(), c.orientation);
            EXPECT_EQ(fromFile->loadErrors(Section::Main), fromBuffer->loadErrors(Section::Main));
        }
        EXPECT_EQ(readOrientationFromFile(path), c.orientation);
    }
}

TEST(ExifContainers, CutSegmentKeepsWhatIsThere)
{
    const QByteArray block = orientedBlock();
    // The first 48 bytes cover the start of image, the 4-byte segment header and the 6-byte
    // identifier. The 36 bytes of block that follow hold the 8-byte header, the 2-byte count, both
    // 12-byte entries and half the next offset, but not the description at 38.
    const QByteArray file =
        (QByteArray("\xFF\xD8") + jpegSegment('\xE1', QByteArray("Exif\0\0", 6) + block))
            .left(2 + 4 + 6 + 36);
    const auto exif = readExifFromBuffer(file);
    ASSERT_TRUE(exif.has_value());
    // Only Orientation survives: the description entry is dropped because its value lies past the
    // cut, and this is reported as a bad tag header.
    EXPECT_EQ(exif->tagCount(Section::Main), 1);
    EXPECT_EQ(exif->loadErrors(Section::Main), LoadError::BadTagHeaders);
}

TEST(ExifContainers, MissingFileHasNoBlock)
{
    const QTemporaryDir dir;
    EXPECT_EQ(readExifFromFile(dir.filePath("absent.jpg")), std::nullopt);
    EXPECT_EQ(readOrientationFromFile(dir.filePath("absent.jpg")), std::nullopt);
    // A directory's path also counts as a file with no block.
    EXPECT_EQ(readExifFromFile(dir.path()), std::nullopt);
}

// A JPEG from Qt's own encoder, with the block put in front of its tables
// as cameras do: the reader walks real segments and the picture still decodes.
TEST(ExifContainers, EncoderOutputWithSplicedBlock)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(image));

    // Walks the encoder's segments from just after start of image, jumping over each one by its
    // length, until the marker is the quantisation table; the EXIF segment is inserted there.
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos + 1]) != 0xDB)
        pos += 2 + (uchar(jpeg[pos + 2]) << 8 | uchar(jpeg[pos + 3]));
    // Stops the test if no quantisation table was found before the data ran out.
    ASSERT_LT(pos + 4, jpeg.size());
    jpeg.insert(pos, jpegSegment('\xE1', QByteArray("Exif\0\0", 6) + orientedBlock()));

    // The spliced file must still decode, which shows the inserted segment is well formed.
    ASSERT_FALSE(QImage::fromData(jpeg, "JPG").isNull());
    const QTemporaryDir dir;
    EXPECT_EQ(readOrientationFromFile(writeFile(dir, "camera.jpg", jpeg)), 6);
    EXPECT_EQ(readExifFromBuffer(jpeg)->orientation(), 6);
}

// A TIFF file larger than what is read in one piece is read directory by
// directory; a value past the size that is kept is listed but not copied.
TEST(ExifContainers, LargeTiffReadInPlace)
{
    TiffBuilder b(ByteOrder::LittleEndian);
    // The 3 MiB of zeros go straight after the header, so pixels is 8 and every directory lies
    // past them.
    const quint32 pixels = b.append(QByteArray(3 << 20, '\0'));
    // One byte over the kept size: the entry's value at offset pixels is listed with its count,
    // but its bytes are not copied.
    const quint32 large = quint32(ExifData::kMaxKeptValueSize) + 1;
    b.setFirstDirectory(
        b.addDirectory({b.shorts(tags::Orientation, {6}), Entry{37724, 7, large, {}, pixels},
                        b.longs(tags::StripOffsets, {pixels})}));
    const QTemporaryDir dir;
    const QString path = writeFile(dir, "big.tif", b.bytes());
    for (const auto& exif : {readExifFromFile(path), readExifFromBuffer(b.bytes())}) {
        ASSERT_TRUE(exif.has_value());
        EXPECT_EQ(exif->orientation(), 6);
        EXPECT_EQ(exif->integer(Section::Main, tags::StripOffsets), pixels);
        EXPECT_EQ(exif->loadErrors(Section::Main), LoadErrors());
        const Tag* tag = exif->find(Section::Main, 37724);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->count(), large);
        EXPECT_FALSE(tag->valueKept());
        EXPECT_TRUE(exif->rawValue(*tag).isEmpty());
        EXPECT_EQ(exif->integer(*tag), std::nullopt);
        EXPECT_EQ(exif->text(*tag), std::nullopt);
    }
}

} // namespace
