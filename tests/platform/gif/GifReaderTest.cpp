/*
 * Tests GIF decoding against files built by the encodeGif helper. GifComposer stacks frames onto a
 * canvas under each disposal method, fed either decoded frames or raw palette indices. Interlaced
 * rows, local palettes, transparency and frames that reach past the screen come out as stored.
 * Every index survives a round trip across palette sizes and data patterns.
 */
#include "GifWriter.h"
#include "platform/gif/GifComposer.h"

#include <functional>
#include <gtest/gtest.h>

using namespace platform;
using namespace platform::gif;
using testsupport::encodeGif;
using testsupport::GifFrameSpec;
using testsupport::solidGifFrame;

namespace {

// Index 0 is red, 1 blue, 2 green and 3 white. In the corner frame, white is the transparent
// index.
const std::vector<QRgb> kPalette = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0),
                                    qRgb(255, 255, 255)};
constexpr Color32 kRed = color32(255, 0, 0);
constexpr Color32 kBlue = color32(0, 0, 255);
constexpr Color32 kGreen = color32(0, 255, 0);

// The reader reads `bytes` in place: they must outlive it.
std::unique_ptr<GifReader> readerOf(const QByteArray& bytes)
{
    // openMemory takes raw bytes, so the QByteArray's chars are passed as uint8_t without a copy.
    return GifReader::openMemory(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 std::size_t(bytes.size()));
}

} // namespace

// Red screen, a blue square in the middle with the disposal under test, then
// a green pixel in the corner beside a transparent one: what the square
// leaves behind shows. Drawn from decoded frames and straight from their
// palette indices.
TEST(GifComposer, DisposalDecidesWhatTheNextFrameIsDrawnOver)
{
    // Under disposal 0 or 1 the square stays. Under 2 its area is cleared to 0, and under 3 it
    // goes back to the red below it.
    struct Case
    {
        int disposal;
        Color32 underSquare;
    } cases[] = {{0, kBlue}, {1, kBlue}, {2, 0}, {3, kRed}};
    for (const Case& c : cases) {
        for (const bool fromIndices : {false, true}) {
            SCOPED_TRACE(testing::Message() << "disposal " << c.disposal
                                            << (fromIndices ? ", from indices" : ", from frames"));
            // A 2 x 2 blue square at (1, 1), which covers the middle probe at (2, 2).
            GifFrameSpec square = solidGifFrame(QRect(1, 1, 2, 2), 1);
            square.disposal = c.disposal;
            // Green at (0, 0) and index 3 at (1, 0). Marking 3 transparent means the red under it
            // must survive.
            GifFrameSpec corner = solidGifFrame(QRect(0, 0, 2, 1), 2);
            corner.indices[1] = 3;
            corner.transparentIndex = 3;
            const QByteArray bytes = encodeGif(
                QSize(4, 4), kPalette, {solidGifFrame(QRect(0, 0, 4, 4), 0), square, corner});
            ASSERT_FALSE(bytes.isEmpty());
            auto reader = readerOf(bytes);
            ASSERT_TRUE(reader);
            GifComposer composer(reader->screenSize());
            std::vector<Color32> middle, corners;
            // The canvas is sampled after each frame, giving one entry per frame in middle and
            // corners.
            const auto probe = [&] {
                middle.push_back(composer.canvas().pixel(2, 2));
                corners.push_back(composer.canvas().pixel(0, 0));
            };
            if (fromIndices) {
                // The raw path reads a frame's data with readRaw, turns it into palette indices
                // with decodeRaw, and draws from those indices.
                RawFrame raw;
                std::vector<std::uint8_t> indices;
                while (reader->readRaw(raw) == GifReader::Result::Frame) {
                    ASSERT_TRUE(GifReader::decodeRaw(raw, nullptr, indices));
                    composer.draw(raw, indices.data());
                    probe();
                }
            } else {
                Frame frame;
                while (reader->next(&frame) == GifReader::Result::Frame) {
                    composer.draw(frame);
                    probe();
                }
            }
            // Red after the background, blue after the square, then whatever the square's disposal
            // left once the corner frame is drawn.
            EXPECT_EQ(middle, (std::vector<Color32>{kRed, kBlue, c.underSquare}));
            EXPECT_EQ(corners, (std::vector<Color32>{kRed, kRed, kGreen}));
            EXPECT_EQ(composer.canvas().pixel(1, 0), kRed); // under the transparent pixel
            // (3, 3) is covered by the background frame alone.
            EXPECT_EQ(composer.canvas().pixel(3, 3), kRed);
        }
    }
}

TEST(GifReader, DecodesFramesAsStored)
{
    // Interlaced rows in grey levels by row, a local palette with a
    // transparent entry, and a frame that reaches past the screen.
    std::vector<QRgb> greys;
    // Palette entry i is grey level i * 20, so a row's index can be read back from its colour.
    for (int i = 0; i < 9; ++i)
        greys.push_back(qRgb(i * 20, i * 20, i * 20));
    GifFrameSpec interlaced;
    interlaced.rect = QRect(0, 0, 2, 9);
    // Row y is two pixels of index y. Written interlaced, the rows are stored out of order, and
    // the reader must put each back at its own y.
    for (int y = 0; y < 9; ++y)
        interlaced.indices.insert(interlaced.indices.end(), 2, std::uint8_t(y));
    interlaced.interlace = true;
    GifFrameSpec local = solidGifFrame(QRect(0, 0, 2, 1), 0);
    local.indices[1] = 1;
    local.localPalette = {qRgb(255, 255, 0), qRgb(0, 255, 255)};
    local.transparentIndex = 1;
    // A 4 x 4 frame at (3, 8) on a 4 x 9 screen overlaps it only at (3, 8), so only one pixel is
    // decoded.
    GifFrameSpec outside = solidGifFrame(QRect(3, 8, 4, 4), 1);

    const QByteArray bytes = encodeGif(QSize(4, 9), greys, {interlaced, local, outside});
    auto reader = readerOf(bytes);
    ASSERT_TRUE(reader);
    Frame frame;
    ASSERT_EQ(reader->next(&frame), GifReader::Result::Frame);
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(frame.pixels.pixel(1, y), color32(y * 20, y * 20, y * 20)) << y;

    ASSERT_EQ(reader->next(&frame), GifReader::Result::Frame);
    EXPECT_EQ(frame.pixels.pixel(0, 0), color32(255, 255, 0));
    // The pixel at the transparent index decodes as 0, and the index itself is reported in info.
    EXPECT_EQ(frame.pixels.pixel(1, 0), 0u);
    EXPECT_EQ(frame.info.transparentIndex, 1);

    ASSERT_EQ(reader->next(&frame), GifReader::Result::Frame);
    EXPECT_EQ(frame.info.rect, QRect(3, 8, 4, 4));
    // info.rect keeps the rect as stored, while area and pixels are clipped to the screen.
    EXPECT_EQ(frame.area, QRect(3, 8, 1, 1));
    EXPECT_EQ(frame.pixels.size(), QSize(1, 1));
    EXPECT_EQ(reader->next(&frame), GifReader::Result::End);
    EXPECT_EQ(reader->framesRead(), 3);
}

// Every palette index comes back where it was written, for code sizes from
// 2 to 8 bits and for data that fills the code table again and again
// (noise), has long strings (runs) or is in between.
TEST(GifReader, DecodesWhatGiflibEncoded)
{
    // A fixed seed makes the noise the same on every run, so a failure can be reproduced.
    std::uint32_t seed = 12345;
    const auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of this kind of generator repeat quickly, so they are shifted away.
        return seed >> 8;
    };
    for (int colours : {2, 16, 256}) {
        std::vector<QRgb> palette;
        for (int i = 0; i < colours; ++i)
            palette.push_back(qRgb(i, 255 - i, (i * 37) & 255));
        // Odd, non-round dimensions, so rows do not line up with any power of two.
        const QSize size(301, 203);
        const std::pair<const char*, std::function<int(int, int)>> patterns[] = {
            {"noise", [&](int, int) { return int(random() % unsigned(colours)); }},
            {"runs", [&](int x, int y) { return ((x / 50) + (y / 7)) % colours; }},
            {"mixed",
             [&](int x, int y) { return (x % 7 == 0 ? int(random()) : x / 3 + y) % colours; }},
        };
        for (const auto& [name, index] : patterns) {
            SCOPED_TRACE(testing::Message() << colours << " colours, " << name);
            GifFrameSpec frame;
            frame.rect = QRect(QPoint(0, 0), size);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    frame.indices.push_back(std::uint8_t(index(x, y)));
            const QByteArray bytes = encodeGif(size, palette, {frame});
            auto reader = readerOf(bytes);
            ASSERT_TRUE(reader);
            Frame decoded;
            ASSERT_EQ(reader->next(&decoded), GifReader::Result::Frame);
            // Mismatches are counted rather than asserted per pixel, so a bad decode fails once
            // rather than tens of thousands of times.
            int wrong = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb c = palette[frame.indices[std::size_t(y * size.width() + x)]];
                    wrong += decoded.pixels.pixel(x, y) != color32(qRed(c), qGreen(c), qBlue(c));
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}
