/*
 * Tests the GIF animation loader by building files in memory with encodeGif from frame specs,
 * writing them into a temporary directory and reading them back through CountGIFFrames and
 * LoadGIFFramesList. The loaded list exposes frame delays, frame pictures and a streaming mode.
 * One three-frame square animation serves several tests, varied only by the square's disposal, so
 * kept and restored frames can be compared at fixed pixels. StepGIFFrames is tested alone on a
 * hand-built list, advancing CurrentFrameIndex from its delays and tick times. Damaged files show
 * which errors throw and which only yield fewer frames.
 */
#include "GifWriter.h"
#include "TestSupport.h"
#include "imaging/GIFAnimations32.h"

#include <gtest/gtest.h>

using namespace imaging;
using platform::Bitmap32;
using platform::Color32;
using platform::color32;
using testsupport::encodeGif;
using testsupport::GifFrameSpec;
using testsupport::solidGifFrame;

namespace {

// Palette index 0 is red, 1 blue and 2 green; solidGifFrame's second argument picks one of these,
// and the Color32 constants below are the same colours for comparing decoded pixels.
const std::vector<QRgb> kPalette = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};
constexpr Color32 kRed = color32(255, 0, 0);
constexpr Color32 kBlue = color32(0, 0, 255);
constexpr Color32 kGreen = color32(0, 255, 0);

// 8 x 8: a red screen, a blue square at (2, 2) that disposes with
// `squareDisposal`, a green corner at (0, 0) with one blue pixel at (1, 1).
std::vector<GifFrameSpec> squareFrames(int squareDisposal)
{
    // Palette index 1 fills the 4 x 4 square covering pixels 2 to 5 in both directions, so (4, 4)
    // is inside it and (0, 0) and (7, 7) are not.
    GifFrameSpec square = solidGifFrame(QRect(2, 2, 4, 4), 1);
    square.disposal = squareDisposal;
    GifFrameSpec corner = solidGifFrame(QRect(0, 0, 2, 2), 2);
    // The 2 x 2 indices run row by row, so index 3 is the corner's pixel (1, 1), which becomes
    // blue.
    corner.indices[3] = 1;
    // The full-screen red frame comes first, giving the later frames a background to be composed
    // over.
    return {solidGifFrame(QRect(0, 0, 8, 8), 0), square, corner};
}

QString writeGif(const testsupport::TempDir& dir, const QString& name, const QByteArray& bytes)
{
    // An empty encoding means encodeGif failed; the failure is recorded, but the path is still
    // returned so the test goes on.
    EXPECT_FALSE(bytes.isEmpty());
    return dir.write(name, bytes);
}

bool samePixels(const Bitmap32& a, const Bitmap32& b)
{
    // Checking the size first keeps the pixel loops inside both bitmaps.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace

TEST(GIFFramesList, OneFrameIsNoAnimation)
{
    testsupport::TempDir dir;
    const QString one =
        writeGif(dir, "one.gif", encodeGif(QSize(8, 8), kPalette, {squareFrames(1)[0]}));
    EXPECT_EQ(CountGIFFrames(one), 1);
    // A single frame gives no list at all: the loader returns null rather than a one-frame
    // animation, even though CountGIFFrames sees the frame.
    EXPECT_EQ(LoadGIFFramesList(one, 100, 100, false, false), nullptr);
}

TEST(GIFFramesList, DelaysInMilliseconds)
{
    // hundredths in the file (-1: no control block) -> milliseconds shown
    const std::pair<int, int> cases[] = {{0, 100}, {5, 50}, {-1, 100}, {10, 100}, {25, 250}};
    std::vector<GifFrameSpec> frames;
    for (const auto& [hundredths, ms] : cases) {
        GifFrameSpec f = solidGifFrame(QRect(0, 0, 2, 2), 0);
        // With -1, no control block is written, so that frame has no delay in the file; the stored
        // delay is clamped to 0 either way.
        f.control = hundredths >= 0;
        f.delayHundredths = std::max(hundredths, 0);
        frames.push_back(f);
    }
    testsupport::TempDir dir;
    const QString file = writeGif(dir, "d.gif", encodeGif(QSize(2, 2), kPalette, frames));
    const auto list = LoadGIFFramesList(file, 10, 10, false, false);
    ASSERT_TRUE(list);
    TGIFFrameDelays expected;
    for (const auto& c : cases)
        expected.push_back(c.second);
    // Worked through the cases: 0 and a missing block both give 100 ms, 5 hundredths gives 50 ms,
    // 10 gives 100 ms and 25 gives 250 ms.
    EXPECT_EQ(list->GIFFrameDelays, expected);
    EXPECT_EQ(list->CurrentFrameIndex, 0);
    // A fresh list starts on frame 0 with LastUpdateTime 0.
    EXPECT_EQ(list->LastUpdateTime, 0);
}

// Restoring to the background plays the frames on their own; keeping them
// plays the animation composed.
TEST(GIFFramesList, SeparateOrComposedPictures)
{
    // Each probe reads one pixel of one frame, with the colour expected when the square is kept
    // (disposal 1) and when it is restored to the background (disposal 2); 0 is a fully
    // transparent pixel. For example, frame 2 at (4, 4) stays blue when kept but is 0 when
    // restored, since the corner frame alone covers only (0, 0) to (1, 1).
    struct Probe
    {
        int frame, x, y;
        Color32 kept, restored;
    } probes[] = {
        {0, 4, 4, kRed, kRed}, {0, 0, 0, kRed, kRed},     {1, 4, 4, kBlue, kBlue},
        {1, 0, 0, kRed, 0},    {2, 0, 0, kGreen, kGreen}, {2, 4, 4, kBlue, 0},
        {2, 7, 7, kRed, 0},    {2, 1, 1, kBlue, kBlue},
    };
    testsupport::TempDir dir;
    const QString kept =
        writeGif(dir, "kept.gif", encodeGif(QSize(8, 8), kPalette, squareFrames(1)));
    const QString restored =
        writeGif(dir, "restored.gif", encodeGif(QSize(8, 8), kPalette, squareFrames(2)));
    const auto keptList = LoadGIFFramesList(kept, 100, 100, false, false);
    const auto restoredList = LoadGIFFramesList(restored, 100, 100, false, false);
    ASSERT_TRUE(keptList && restoredList);
    ASSERT_EQ(keptList->frameCount(), 3);
    ASSERT_EQ(restoredList->frameCount(), 3);
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "frame " << p.frame << " at " << p.x << "," << p.y);
        EXPECT_EQ(keptList->frame(p.frame).pixel(p.x, p.y), p.kept);
        EXPECT_EQ(restoredList->frame(p.frame).pixel(p.x, p.y), p.restored);
    }
}

// A 200 x 100 picture in a 1920 x 1080 target keeps its size. A 400 x 300 picture in a 200 x 200
// target is halved to 200 x 150, and its centre (100, 75) shows frame 1's blue. With the fifth
// argument true, the frame is the full 200 x 200 box; the 150 picture rows leave 50 transparent
// ones, and (100, 10) falls among them.
TEST(GIFFramesList, PicturesFitTheTargetWithoutEnlarging)
{
    testsupport::TempDir dir;
    const auto frames = [](QSize s) {
        return std::vector<GifFrameSpec>{solidGifFrame(QRect(QPoint(0, 0), s), 0),
                                         solidGifFrame(QRect(QPoint(0, 0), s), 1)};
    };
    const QString small =
        writeGif(dir, "small.gif", encodeGif(QSize(200, 100), kPalette, frames(QSize(200, 100))));
    const QString large =
        writeGif(dir, "large.gif", encodeGif(QSize(400, 300), kPalette, frames(QSize(400, 300))));

    auto list = LoadGIFFramesList(small, 1920, 1080, false, false);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Width, 200);
    EXPECT_EQ(list->Height, 100);
    EXPECT_EQ(list->frame(0).size(), QSize(200, 100));
    EXPECT_EQ(list->frame(1).size(), QSize(200, 100));

    list = LoadGIFFramesList(large, 200, 200, false, false);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->frame(1).size(), QSize(200, 150));
    EXPECT_EQ(list->frame(1).pixel(100, 75), kBlue);

    list = LoadGIFFramesList(large, 200, 200, false, true);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->frame(1).size(), QSize(200, 200));
    EXPECT_EQ(list->frame(1).pixel(100, 10), 0u); // the strict box's transparent margin
}

// A list too large to hold is made frame by frame when asked for; it shows
// the same pictures as a held one, in any order.
TEST(GIFFramesList, StreamedListGivesTheHeldPictures)
{
    testsupport::TempDir dir;
    for (int disposal : {1, 2}) {
        SCOPED_TRACE(disposal);
        const QString file = writeGif(dir, QString("s%1.gif").arg(disposal),
                                      encodeGif(QSize(8, 8), kPalette, squareFrames(disposal)));
        const auto held = LoadGIFFramesList(file, 6, 6, false, false);
        // The trailing 1 makes the same file load as a streamed list, which isStreamed reports.
        // Its frames are then compared with the held list's in a shuffled order that includes
        // repeats and backward steps, so building a frame must not depend on the one asked for
        // before.
        const auto streamed = LoadGIFFramesList(file, 6, 6, false, false, 1);
        ASSERT_TRUE(held && streamed);
        EXPECT_FALSE(held->isStreamed());
        EXPECT_TRUE(streamed->isStreamed());
        EXPECT_EQ(streamed->GIFFrameDelays, held->GIFFrameDelays);
        for (int i : {0, 1, 2, 0, 1, 2, 2, 1}) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(samePixels(streamed->frame(i), held->frame(i)));
        }
    }
}

// Delays of 10, 20 and 30 hundredths on a 10 ms timer: frame 1 at once,
// then each frame for its own time.
TEST(GIFFramesList, StepsOnItsDelays)
{
    TGIFFramesList list;
    list.GIFFrameDelays = {100, 200, 300};
    std::vector<std::pair<int, int>> moves; // tick time, new frame
    const std::int64_t start = 1000000;
    // Ticks every 10 ms for 1.2 s from a nonzero start. Trace: the first tick moves at once from
    // frame 0 to frame 1; frame 1 holds its 200 ms until t = 200, frame 2 its 300 ms until 500,
    // frame 0 its 100 ms until 600, and so on.
    for (int t = 0; t < 1200; t += 10) {
        if (StepGIFFrames(list, start + t))
            moves.emplace_back(t, list.CurrentFrameIndex);
    }
    const std::vector<std::pair<int, int>> expected = {{0, 1},   {200, 2}, {500, 0},
                                                       {600, 1}, {800, 2}, {1100, 0}};
    EXPECT_EQ(moves, expected);
}

TEST(GIFFramesList, DamagedFilesPlayWhatDecodes)
{
    const QByteArray good = encodeGif(QSize(8, 8), kPalette, squareFrames(1));
    // Offsets in `good`: header and screen (13), palette (4 colours, 12),
    // then per frame a control block (8), a descriptor (10), the code size
    // byte and the data blocks.
    const int firstData = 13 + 12 + 8 + 10 + 1;
    QByteArray garbageFirst = good;
    for (int i = firstData + 1; i < firstData + 1 + quint8(good[firstData]); ++i)
        garbageFirst[i] = char(0xFF);
    QByteArray garbageLast = good;
    // Counting from the last descriptor, 10 bytes on is the code size byte, and one byte further
    // is the length of the last frame's first data block, which is garbled the same way.
    const int lastData = int(good.lastIndexOf(char(0x2C))) + 10 + 1; // last descriptor
    for (int i = lastData + 1; i < lastData + 1 + quint8(good[lastData]); ++i)
        garbageLast[i] = char(0xFF);

    std::vector<GifFrameSpec> outside = squareFrames(1);
    // Moves the square to (20, 20), wholly outside the 8 x 8 screen; the file still counts and
    // loads three frames of screen size.
    outside[1].rect = QRect(20, 20, 4, 4);
    QByteArray noFrames = encodeGif(QSize(8, 8), kPalette, {});
    QByteArray huge = encodeGif(QSize(30000, 30000), kPalette, squareFrames(1));

    // Each case pairs a count with a load result. Cut or garbled trailing frames lose only those
    // frames, and garbage in the first frame leaves nothing. Files whose header cannot be read, or
    // that declare a 30000 x 30000 screen, make the load throw.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int count;  // CountGIFFrames
        int frames; // frames in the loaded list; 0: none; -1: the load throws
    } cases[] = {
        {"intact", good, 3, 3},
        {"cut in the last frame", good.left(good.size() - 6), 2, 2},
        {"cut after the last frame", good.left(good.size() - 1), 3, 3},
        {"cut in the header", good.left(10), 0, -1},
        {"garbage in the first frame", garbageFirst, 0, 0},
        {"garbage in the last frame", garbageLast, 2, 2},
        {"frame off the screen", encodeGif(QSize(8, 8), kPalette, outside), 3, 3},
        {"no frames", noFrames, 0, 0},
        {"30000 x 30000 screen", huge, 0, -1},
        {"empty file", QByteArray(), 0, -1},
        {"no GIF", QByteArray("GIF89a not really a picture"), 0, -1},
    };
    testsupport::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.write(QString("h%1.gif").arg(n++), c.bytes);
        EXPECT_EQ(CountGIFFrames(file), c.count);
        // The second argument caps the count, so the intact three-frame file reports 2 here and
        // shorter files their own count.
        EXPECT_EQ(CountGIFFrames(file, 2), std::min(c.count, 2)) << "as the viewer decides";
        std::unique_ptr<TGIFFramesList> list;
        try {
            list = LoadGIFFramesList(file, 64, 64, false, false);
            EXPECT_NE(c.frames, -1) << "no error raised";
        } catch (const std::exception&) {
            EXPECT_EQ(c.frames, -1) << "error raised";
            // A throwing load leaves no list to inspect, so the frame checks are skipped.
            continue;
        }
        EXPECT_EQ(list ? list->frameCount() : 0, c.frames);
        // Each loaded frame keeps the 8 x 8 screen size, because the 64 x 64 target is larger and
        // pictures are not enlarged.
        for (int i = 0; list && i < list->frameCount(); ++i)
            EXPECT_EQ(list->frame(i).size(), QSize(8, 8));
    }
}
