#include "AppTestSupport.h"
#include "GifWriter.h"
#include "app/mainwindow/UnitMain.h"
#include "imagelist/ImageListModel.h"
#include "imaging/GIFAnimations32.h"
#include "thumbnails/ListThumbnails.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimerEvent>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

const std::vector<QRgb> kRGB = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
const std::vector<QRgb> kCMY = {qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 0)};

// The image list of the main window with its animated thumbnails on a clock
// that only the test moves; the animation timer's ticks are delivered by the
// test, one interval at a time.
class AnimatedThumbnailsWindow : public ProgramTest
{
protected:
    AnimatedThumbnailsWindow()
    {
        animations().setClock([this] { return now; });
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        click(main.ToolButtonThumbnails);
    }

    app::AnimatedThumbnails& animations() { return main.thumbnails()->animations(); }

    // A 200 x 100 GIF of `frames` solid frames in the palette's colours in
    // turn, frame i shown for delays[i] hundredths.
    QString gif(const QString& name, const std::vector<QRgb>& palette, int frames,
                const std::vector<int>& delays = {10, 20, 30})
    {
        std::vector<testsupport::GifFrameSpec> specs;
        for (int i = 0; i < frames; ++i) {
            specs.push_back(testsupport::solidGifFrame(QRect(0, 0, 200, 100),
                                                       std::uint8_t(i % int(palette.size()))));
            specs.back().delayHundredths = delays[std::size_t(i) % delays.size()];
        }
        return dir.write(name, testsupport::encodeGif(QSize(200, 100), palette, specs));
    }

    void click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // One tick of the animation timer, `ms` after the one before.
    void tick(int ms = 10)
    {
        QTimer& timer = animations().TimerAnimGIF;
        ASSERT_TRUE(timer.isActive());
        EXPECT_EQ(timer.interval(), 10);
        now += ms;
        QTimerEvent event(timer.timerId());
        QCoreApplication::sendEvent(&timer, &event);
    }

    const TFileData& record(int row) const { return *main.listModel()->entry(row).data; }

    // The colour in the middle of the thumbnail the row shows.
    QRgb shown(int row) const
    {
        const QImage image = main.thumbnails()->store().image(record(row).ThumbnailIndex).unpack();
        return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
    }

    void waitForResults(int count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() >= count; }, 30000));
    }

    std::int64_t now = 1000000;
    QSignalSpy arrived{main.thumbnails(), &app::ListThumbnails::thumbnailArrived};
};

} // namespace

TEST_F(AnimatedThumbnailsWindow, MoveInThumbnailViewFreezeInReportViewAndResumeFromTheirFrame)
{
    main.AddFileInfo(gif(QStringLiteral("a.gif"), kRGB, 3));
    QRgb first = 0;
    QObject::connect(main.thumbnails(), &app::ListThumbnails::thumbnailArrived,
                     [&] { first = shown(0); });
    waitForResults(1);
    EXPECT_EQ(first, kRGB[0]) << "frame 0 goes up with the result";
    ASSERT_TRUE(record(0).GIFFramesList);
    // The first step moves on at once; after it, each frame stays its delay.
    tick();
    EXPECT_EQ(shown(0), kRGB[1]);

    // Every change seen over `ms`, as (milliseconds since the start, colour).
    const auto watch = [&](int ms) {
        std::vector<std::pair<int, QRgb>> changes;
        QRgb last = shown(0);
        for (int t = 10; t <= ms; t += 10) {
            tick();
            if (shown(0) != last)
                changes.emplace_back(t, last = shown(0));
        }
        return changes;
    };
    using Changes = std::vector<std::pair<int, QRgb>>;
    EXPECT_EQ(watch(700), (Changes{{200, kRGB[2]}, {500, kRGB[0]}, {600, kRGB[1]}}));

    QSignalSpy repainted(main.listModel(), &QAbstractItemModel::dataChanged);
    click(main.ToolButtonReport);
    repainted.clear();
    EXPECT_EQ(watch(1000), Changes{}) << "frozen in the report view";
    EXPECT_EQ(record(0).GIFFramesList->CurrentFrameIndex, 1);
    EXPECT_EQ(repainted.count(), 0);

    // Back in the thumbnail view the frame on show has been up long enough:
    // the next one follows at the first tick, and then each after its delay.
    click(main.ToolButtonThumbnails);
    tick(0);
    EXPECT_EQ(shown(0), kRGB[2]);
    EXPECT_EQ(watch(400), (Changes{{300, kRGB[0]}, {400, kRGB[1]}}));
}

TEST_F(AnimatedThumbnailsWindow, TheSameGIFAddedTwiceAnimatesInBothEntries)
{
    const QString file = gif(QStringLiteral("twice.gif"), kRGB, 3);
    main.AddFileInfo(file);
    main.AddFileInfo(file);
    waitForResults(2);
    ASSERT_TRUE(record(0).GIFFramesList);
    ASSERT_TRUE(record(1).GIFFramesList);
    EXPECT_NE(record(0).GIFFramesList, record(1).GIFFramesList) << "each entry owns its frames";
    EXPECT_EQ(animations().animatedCount(), 2);
    tick();
    EXPECT_EQ(shown(0), kRGB[1]);
    EXPECT_EQ(shown(1), kRGB[1]);
    tick(200);
    EXPECT_EQ(shown(0), kRGB[2]);
    EXPECT_EQ(shown(1), kRGB[2]);
}

TEST_F(AnimatedThumbnailsWindow, AGIFWithOneFrameIsAStillThumbnail)
{
    main.AddFileInfo(gif(QStringLiteral("still.gif"), kCMY, 1));
    waitForResults(1);
    EXPECT_FALSE(record(0).GIFFramesList);
    EXPECT_EQ(shown(0), kCMY[0]);
    EXPECT_FALSE(animations().TimerAnimGIF.isActive());
    EXPECT_EQ(animations().animatedCount(), 0);
}

TEST_F(AnimatedThumbnailsWindow, ClearingWhileFramesLoadShowsNothingOfTheOldSet)
{
    // Long animations of the first set, so that several are still loading
    // or waiting to be placed when the list is cleared.
    const QString old = gif(QStringLiteral("old.gif"), kRGB, 24);
    const QString next = gif(QStringLiteral("next.gif"), kCMY, 3);
    constexpr int kEntries = 12;
    for (int i = 0; i < kEntries; ++i)
        main.AddFileInfo(old);
    QThread::msleep(300);
    main.ToolButtonListClear->click();
    for (int i = 0; i < kEntries; ++i)
        main.AddFileInfo(next);

    int placed = 0, dropped = 0;
    QObject::connect(main.thumbnails(), &app::ListThumbnails::thumbnailArrived,
                     [&](int slot, bool ok) {
                         if (!ok) {
                             ++dropped;
                             return;
                         }
                         ++placed;
                         const QImage image = main.thumbnails()->store().image(slot).unpack();
                         EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), kCMY[0])
                             << "slot " << slot;
                     });
    ASSERT_TRUE(QTest::qWaitFor([&] { return placed == kEntries; }, 60000));
    EXPECT_GT(dropped, 0) << "results of the old set were waiting";
    QTest::qWait(50);
    EXPECT_EQ(placed, kEntries);
    EXPECT_EQ(animations().animatedCount(), kEntries);
    for (int step = 0; step < 3; ++step) {
        tick(300);
        for (int row = 0; row < kEntries; ++row) {
            ASSERT_EQ(record(row).GIFFramesList->FileName, next);
            EXPECT_TRUE(std::find(kCMY.begin(), kCMY.end(), shown(row)) != kCMY.end())
                << "row " << row << " step " << step;
        }
    }
}
