/*
 * Tests PicturePrefetcher against a fake prepare function that records which files it is asked for
 * and can be held at its start. Each test asks for pictures with want(), waits with
 * waitUntilIdle() or races a held preparation, then calls obtain() and checks the recorded calls
 * together with preparedCount() and counts(). The recorded calls show whether a picture was handed
 * over or made again, and the held state shows that a picture still being made is waited for.
 */
#include "TestSupport.h"
#include "viewer/PicturePrefetcher.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using platform::Bitmap32;
using viewer::PicturePrefetcher;
using viewer::PreparedKey;

namespace {

// A prepare function that counts its calls per file and can be held at its
// start until the test lets it go.
struct CountingPrepare
{
    // One mutex guards every field below; the condition variable wakes both the held prepare calls
    // and waitUntilRunning().
    std::mutex mutex;
    std::condition_variable changed;
    // Only the last path section is kept, so call lists compare as plain names such as "a".
    QStringList calls;
    bool held = false;
    int running = 0;

    PicturePrefetcher::Prepare function()
    {
        // Returns a blank bitmap of the target size, so tests can tell which size was asked for.
        return [this](const QString& fileName, QSize target, const viewer::WatermarkSettings*) {
            std::unique_lock lock(mutex);
            calls << fileName.section(u'/', -1);
            ++running;
            // Notifying before waiting lets waitUntilRunning() see this call start even while it
            // is held.
            changed.notify_all();
            // The wait gives up the mutex, so release() can clear held and wake this call.
            changed.wait(lock, [this] { return !held; });
            --running;
            return std::optional<Bitmap32>(Bitmap32(target.width(), target.height()));
        };
    }
    void release()
    {
        const std::lock_guard guard(mutex);
        held = false;
        changed.notify_all();
    }
    void waitUntilRunning()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return running > 0; });
    }
    QStringList callList()
    {
        const std::lock_guard guard(mutex);
        return calls;
    }
};

class Prefetcher : public testing::Test
{
protected:
    // Writes a one-byte file when the name is new, since the key is built from a path on disk; the
    // result of PreparedKey::of is dereferenced unchecked.
    PreparedKey key(const QString& name, QSize target = {64, 48})
    {
        const QString path = dir.file(name);
        if (!QFileInfo::exists(path))
            dir.write(name, QByteArray("x"));
        return *PreparedKey::of(path, target, nullptr);
    }

    testsupport::TempDir dir;
    CountingPrepare prepare;
};

} // namespace

TEST_F(Prefetcher, HandsPreparedPicturesOverWithoutPreparingAgain)
{
    PicturePrefetcher prefetcher(prepare.function());
    prefetcher.want({key("a"), key("b")});
    prefetcher.waitUntilIdle();
    EXPECT_EQ(prefetcher.preparedCount(), 2);

    const std::optional<Bitmap32> a = prefetcher.obtain(key("a"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->size(), QSize(64, 48));
    EXPECT_EQ(prepare.callList(), (QStringList{"a", "b"})) << "a was not prepared again";
    EXPECT_EQ(prefetcher.counts().handedOver, 1);

    // Another size of the same file is another picture: made in place.
    const std::optional<Bitmap32> small = prefetcher.obtain(key("b", {32, 24}));
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->size(), QSize(32, 24));
    EXPECT_EQ(prefetcher.counts().preparedInPlace, 1);
}

TEST_F(Prefetcher, KeepsOnlyTheWantedPicturesAndAtMostTwo)
{
    PicturePrefetcher prefetcher(prepare.function());
    prefetcher.want({key("a"), key("b"), key("c")});
    prefetcher.waitUntilIdle();
    EXPECT_EQ(prepare.callList(), (QStringList{"a", "b"}));
    EXPECT_EQ(prefetcher.preparedCount(), 2);

    // Both calls wait until idle, so the call list shows exactly which pictures were made after
    // each want().
    prefetcher.want({key("b"), key("d")}); // a goes, b stays, d is made
    prefetcher.waitUntilIdle();
    EXPECT_EQ(prepare.callList(), (QStringList{"a", "b", "d"}));
    EXPECT_EQ(prefetcher.preparedCount(), 2);
    prefetcher.obtain(key("a"));
    EXPECT_EQ(prefetcher.counts().preparedInPlace, 1) << "a was released";

    prefetcher.clear();
    EXPECT_EQ(prefetcher.preparedCount(), 0);
}

TEST_F(Prefetcher, AFileChangedOnDiskIsPreparedAgain)
{
    PicturePrefetcher prefetcher(prepare.function());
    prefetcher.want({key("a")});
    prefetcher.waitUntilIdle();
    dir.write(QStringLiteral("a"), QByteArray("changed"));
    prefetcher.obtain(key("a"));
    EXPECT_EQ(prefetcher.counts().handedOver, 0);
    EXPECT_EQ(prepare.callList(), (QStringList{"a", "a"}));
}

TEST_F(Prefetcher, APictureInTheMakingIsWaitedForNotStartedTwice)
{
    PicturePrefetcher prefetcher(prepare.function());
    // Set before want(), so the background call blocks right after it records "a".
    prepare.held = true;
    prefetcher.want({key("a")});
    prepare.waitUntilRunning();
    // The 50-millisecond delay makes obtain() most likely run while "a" is still held.
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        prepare.release();
    });
    const std::optional<Bitmap32> a = prefetcher.obtain(key("a"));
    releaser.join();
    EXPECT_TRUE(a.has_value());
    EXPECT_EQ(prepare.callList(), (QStringList{"a"}));
    EXPECT_EQ(prefetcher.counts().handedOver, 1);
}
