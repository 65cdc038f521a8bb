/*
 * Tests the thumbnail workers of ListThumbnails against a bare model, without the main window, and
 * the message queue that work passes through. The fixture does for the thumbnails what the main
 * window does: it asks for a slot per file, appends an entry whose record carries that slot, and
 * exposes a listing counter through a callback. The tests check that placeholders stay until
 * results are placed by the event loop, that results reported after a clear are dropped, and that
 * terminating stops the workers with most requests still queued.
 */
#include "TestSupport.h"
#include "imagelist/ImageListModel.h"
#include "imaging/FreeImageLoader.h"
#include "imaging/ThreadMessageQueue.h"
#include "thumbnails/ListThumbnails.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using app::ListThumbnails;

namespace {

constexpr QRgb kRed = qRgb(220, 20, 20);
constexpr QRgb kBlue = qRgb(20, 20, 220);

// The image list as the main window holds it: entries whose records carry
// their thumbnail slots, a listing generation, and the thumbnail view shown.
class Workers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture sets two workers and 64 × 48 thumbnails before any test adds a file.
        imaging::LoadFreeImageLibrary();
        thumbs.setWorkerCount(2);
        thumbs.SetThumbnailSize(QSize(64, 48));
        thumbs.BuildPlaceholders(8);
    }

    QString picture(const QString& name, QRgb colour)
    {
        // The picture is smaller than the thumbnail size.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = dir.file(name);
        EXPECT_TRUE(image.save(file));
        return file;
    }

    // What the main window's AddFileInfo does for the thumbnails.
    int add(const QString& file)
    {
        auto data = std::make_shared<TFileData>();
        data->FileName = file;
        // Slots are handed out in order, so the Nth add of a list returns N−1, which the tests
        // assert.
        data->ThumbnailIndex = thumbs.CreateThumbnail(file);
        model.append(imagelist::makeEntry(data, true));
        return data->ThumbnailIndex;
    }

    QRgb centreOf(int slot) const
    {
        const QImage image = thumbs.store().image(slot).unpack();
        // For a 64 × 48 thumbnail, this samples pixel (28, 20), a little up and left of the
        // centre.
        return image.pixel(image.width() / 2 - 4, image.height() / 2 - 4);
    }

    bool showsPlaceholder(int slot) const
    {
        return thumbs.store().image(slot).unpack() == thumbs.placeholder().toQImage();
    }

    testsupport::TempDir dir;
    imagelist::ImageListModel model;
    std::uint32_t listing = 0;
    // The first lambda reads `listing` through this, so incrementing it changes what the
    // thumbnails see; the second always answers true.
    ListThumbnails thumbs{&model, [this] { return listing; }, [] { return true; }};
};

bool near(QRgb a, QRgb b)
{
    // Unlike the colour check in the other test, this one also requires full opacity.
    return std::abs(qRed(a) - qRed(b)) < 30 && std::abs(qGreen(a) - qGreen(b)) < 30 &&
           std::abs(qBlue(a) - qBlue(b)) < 30 && qAlpha(a) == 255;
}

} // namespace

TEST(ThreadMessageQueue, EachObjectIsTakenOnceInOrder)
{
    imaging::TThreadMessageQueue<int> queue;
    for (int i = 0; i < 3; ++i)
        queue.Add(std::make_unique<int>(i));
    EXPECT_EQ(queue.Count(), 3);
    // The first object added comes out first; Pop on an empty queue returns null rather than
    // blocking.
    EXPECT_EQ(*queue.Pop(), 0);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Pop(), nullptr);

    constexpr int kObjects = 20000;
    std::atomic<bool> stop{false};
    std::vector<std::vector<int>> taken(3);
    std::vector<std::thread> takers;
    for (auto& mine : taken)
        takers.emplace_back([&queue, &stop, &mine] {
            for (;;) {
                if (std::unique_ptr<int> obj = queue.Pop()) {
                    mine.push_back(*obj);
                    continue;
                }
                if (stop.load())
                    return;
                // Sleeps up to 15 ms unless woken, then loops to try Pop again and check stop.
                queue.WaitForObject(stop, std::chrono::milliseconds(15));
            }
        });
    for (int i = 0; i < kObjects; ++i)
        queue.Add(std::make_unique<int>(i));
    // Spins until every object has been taken; only then is stop set, so no taker quits while work
    // remains.
    while (queue.Count() > 0)
        std::this_thread::yield();
    stop = true;
    // Wakes takers that are blocked in WaitForObject, so they see stop without waiting out their
    // 15 ms.
    queue.WakeAll();
    for (auto& t : takers)
        t.join();

    std::vector<int> all;
    for (const auto& mine : taken) {
        // Sorted per taker, together with the union below equalling exactly 0…19999, proves that
        // each object was taken exactly once and in posting order.
        EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end())) << "each taker sees posting order";
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), size_t(kObjects));
    for (int i = 0; i < kObjects; ++i)
        ASSERT_EQ(all[size_t(i)], i);
}

TEST_F(Workers, EveryNewSlotShowsThePlaceholderUntilItsPictureArrives)
{
    const QString red = picture(QStringLiteral("red.png"), kRed);
    const QString blue = picture(QStringLiteral("blue.png"), kBlue);
    const QString gone = dir.file(QStringLiteral("deleted.png"));
    QSignalSpy placed(&thumbs, &ListThumbnails::thumbnailArrived);
    QSignalSpy repainted(&model, &QAbstractItemModel::dataChanged);

    constexpr int kPictures = 500;
    for (int i = 0; i < kPictures; ++i)
        ASSERT_EQ(add(i % 2 ? blue : red), i);
    // The missing file takes slot 500, after the 500 pictures in slots 0–499.
    ASSERT_EQ(add(gone), kPictures);
    // Results are placed only by this thread's event loop, so none is in yet.
    for (int i = 0; i <= kPictures; ++i)
        ASSERT_TRUE(showsPlaceholder(i)) << i;
    EXPECT_EQ(thumbs.workerCount(), 2);

    // Expects 501 signals in all, since the missing file reports too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return placed.count() == kPictures + 1; }, 120000));
    for (int i = 0; i < kPictures; ++i)
        ASSERT_TRUE(near(centreOf(i), i % 2 ? kBlue : kRed)) << i;
    EXPECT_FALSE(showsPlaceholder(kPictures));
    // A corner of the missing-file mark is transparent.
    EXPECT_EQ(qAlpha(thumbs.store().image(kPictures).unpack().pixel(0, 0)), 0);
    const QImage mark = thumbs.store().image(kPictures).unpack();
    // Scans all 64 × 48 = 3072 pixels of the mark for the grey of the question mark.
    EXPECT_TRUE(std::any_of(reinterpret_cast<const QRgb*>(mark.constBits()),
                            reinterpret_cast<const QRgb*>(mark.constBits()) + 64 * 48,
                            [](QRgb p) { return p == qRgb(0xC0, 0xC0, 0xC0); }))
        << "the \"?\" of a missing file";
    // One repaint of one entry per result.
    ASSERT_EQ(repainted.count(), kPictures + 1);
    // Each dataChanged names a single index, as both top-left and bottom-right.
    for (const QList<QVariant>& signal : repainted)
        EXPECT_EQ(signal.at(0).toModelIndex(), signal.at(1).toModelIndex());
}

TEST_F(Workers, ResultsOfAClearedListNeverShowInTheNextOne)
{
    const QString red = picture(QStringLiteral("red.png"), kRed);
    const QString blue = picture(QStringLiteral("blue.png"), kBlue);
    for (int i = 0; i < 100; ++i)
        add(red);
    // Let results of the first set pile up unplaced, then clear as the
    // main window does and add the second set.
    QThread::msleep(200);
    thumbs.Clear();
    model.clear();
    // Clears in the main window's order: thumbnail slots, then entries, then a new listing number
    // read through the fixture's callback.
    ++listing;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(add(blue), i);

    int placedCount = 0, dropped = 0;
    QObject::connect(&thumbs, &ListThumbnails::thumbnailArrived, [&](int slot, bool placed) {
        if (!placed) {
            ++dropped;
            return;
        }
        ++placedCount;
        EXPECT_TRUE(near(centreOf(slot), kBlue)) << "slot " << slot;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return placedCount == 100; }, 60000));
    EXPECT_GT(dropped, 0) << "stale results were waiting";
    // Waits a little longer so that a late placement of an old result would still be counted.
    QTest::qWait(50);
    EXPECT_EQ(placedCount, 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(near(centreOf(i), kBlue)) << i;
}

TEST_F(Workers, TerminatingLeavesTheQueueAndFinishesOnlyThePicturesInHand)
{
    const QString red = picture(QStringLiteral("red.png"), kRed);
    for (int i = 0; i < 2000; ++i)
        add(red);
    // Issued with almost all of the 2000 requests still queued.
    thumbs.TerminateThumbnailThreads();
    EXPECT_EQ(thumbs.workerCount(), 0);
    EXPECT_GT(thumbs.queuedRequests(), 1500);
    // Results posted before the end are still placed; nothing more comes.
    QSignalSpy placed(&thumbs, &ListThumbnails::thumbnailArrived);
    // Places only the results already posted before termination.
    QCoreApplication::processEvents();
    const int arrived = int(placed.count());
    QTest::qWait(50);
    EXPECT_EQ(placed.count(), arrived);
    EXPECT_LT(arrived, 500);
}
