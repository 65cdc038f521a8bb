#include "GifWriter.h"
#include "platform/gif/GifComposer.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::gif;
using testsupport::encodeGif;
using testsupport::GifFrameSpec;
using testsupport::solidGifFrame;

namespace {

const std::vector<QRgb> kPalette = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0),
                                    qRgb(255, 255, 255)};
constexpr Color32 kRed = color32(255, 0, 0);
constexpr Color32 kBlue = color32(0, 0, 255);
constexpr Color32 kGreen = color32(0, 255, 0);

std::unique_ptr<GifReader> readerOf(const QByteArray& bytes)
{
    return GifReader::openMemory(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 std::size_t(bytes.size()));
}

} // namespace

// Red screen, a blue square in the middle with the disposal under test, then
// a green pixel in the corner: what the square leaves behind shows.
TEST(GifComposer, DisposalDecidesWhatTheNextFrameIsDrawnOver)
{
    struct Case
    {
        int disposal;
        Color32 underSquare;
    } cases[] = {{0, kBlue}, {1, kBlue}, {2, 0}, {3, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposal);
        GifFrameSpec square = solidGifFrame(QRect(1, 1, 2, 2), 1);
        square.disposal = c.disposal;
        const QByteArray bytes = encodeGif(
            QSize(4, 4), kPalette,
            {solidGifFrame(QRect(0, 0, 4, 4), 0), square, solidGifFrame(QRect(0, 0, 1, 1), 2)});
        ASSERT_FALSE(bytes.isEmpty());
        auto reader = readerOf(bytes);
        ASSERT_TRUE(reader);
        GifComposer composer(reader->screenSize());
        Frame frame;
        std::vector<Color32> middle, corner;
        while (reader->next(&frame) == GifReader::Result::Frame) {
            composer.draw(frame);
            middle.push_back(composer.canvas().pixel(2, 2));
            corner.push_back(composer.canvas().pixel(0, 0));
        }
        EXPECT_EQ(middle, (std::vector<Color32>{kRed, kBlue, c.underSquare}));
        EXPECT_EQ(corner, (std::vector<Color32>{kRed, kRed, kGreen}));
        EXPECT_EQ(composer.canvas().pixel(3, 3), kRed);
    }
}

TEST(GifReader, DecodesFramesAsStored)
{
    // Interlaced rows in grey levels by row, a local palette with a
    // transparent entry, and a frame that reaches past the screen.
    std::vector<QRgb> greys;
    for (int i = 0; i < 9; ++i)
        greys.push_back(qRgb(i * 20, i * 20, i * 20));
    GifFrameSpec interlaced;
    interlaced.rect = QRect(0, 0, 2, 9);
    for (int y = 0; y < 9; ++y)
        interlaced.indices.insert(interlaced.indices.end(), 2, std::uint8_t(y));
    interlaced.interlace = true;
    GifFrameSpec local = solidGifFrame(QRect(0, 0, 2, 1), 0);
    local.indices[1] = 1;
    local.localPalette = {qRgb(255, 255, 0), qRgb(0, 255, 255)};
    local.transparentIndex = 1;
    GifFrameSpec outside = solidGifFrame(QRect(3, 8, 4, 4), 1);

    auto reader = readerOf(encodeGif(QSize(4, 9), greys, {interlaced, local, outside}));
    ASSERT_TRUE(reader);
    Frame frame;
    ASSERT_EQ(reader->next(&frame), GifReader::Result::Frame);
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(frame.pixels.pixel(1, y), color32(y * 20, y * 20, y * 20)) << y;

    ASSERT_EQ(reader->next(&frame), GifReader::Result::Frame);
    EXPECT_EQ(frame.pixels.pixel(0, 0), color32(255, 255, 0));
    EXPECT_EQ(frame.pixels.pixel(1, 0), 0u);
    EXPECT_EQ(frame.info.transparentIndex, 1);

    ASSERT_EQ(reader->next(&frame), GifReader::Result::Frame);
    EXPECT_EQ(frame.info.rect, QRect(3, 8, 4, 4));
    EXPECT_EQ(frame.area, QRect(3, 8, 1, 1));
    EXPECT_EQ(frame.pixels.size(), QSize(1, 1));
    EXPECT_EQ(reader->next(&frame), GifReader::Result::End);
    EXPECT_EQ(reader->framesRead(), 3);
}
