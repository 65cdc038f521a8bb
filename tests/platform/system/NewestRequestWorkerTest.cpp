/*
 * Checks that the worker runs its callback on a thread of its own and, while it is busy, keeps
 * only the last request posted. Posts made while request 1 is held collapse to the newest one.
 * Both tests use the Gate: the callback for 1 sets entered and then blocks until release opens the
 * gate, so the test knows that later posts are waiting behind it. The second test destroys the
 * worker while 1 is held. It expects 1 to finish with stopping() already true, and 2 to be
 * dropped.
 */
#include "platform/system/NewestRequestWorker.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The work for request 1 holds the worker until released, so that the
// requests after it queue up behind it.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    std::vector<int> done;
    bool sawStopping = false;

    void waitEntered()
    {
        std::unique_lock lock(mutex);
        // A failed ASSERT_TRUE here returns only from waitEntered. The 10 s bound turns a worker
        // that never starts request 1 into a failure instead of a hang.
        ASSERT_TRUE(changed.wait_for(lock, 10s, [this] { return entered; }));
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

TEST(NewestRequestWorker, OnlyTheNewestWaitingRequestIsServed)
{
    Gate gate;
    std::promise<void> three;
    platform::NewestRequestWorker<int> worker([&](int&& n) {
        std::unique_lock lock(gate.mutex);
        if (n == 1) {
            gate.entered = true;
            gate.changed.notify_all();
            // Waiting releases the mutex, so waitEntered and release can still take it while
            // request 1 is held.
            gate.changed.wait(lock, [&] { return gate.open; });
        }
        gate.done.push_back(n);
        if (n == 3)
            three.set_value();
    });
    worker.post(1);
    // Posting 2 and 3 only after 1 has entered makes both wait at the same time, so the worker has
    // to choose 3 and drop 2.
    gate.waitEntered();
    worker.post(2);
    worker.post(3);
    gate.release();
    ASSERT_EQ(three.get_future().wait_for(10s), std::future_status::ready);
    const std::lock_guard lock(gate.mutex);
    EXPECT_EQ(gate.done, (std::vector<int>{1, 3}));
}

TEST(NewestRequestWorker, ShutDownFinishesTheWorkInHandAndDropsTheWaitingOne)
{
    Gate gate;
    std::thread::id workerThread;
    std::thread opener;
    {
        platform::NewestRequestWorker<int> worker(
            [&](int&& n) {
                std::unique_lock lock(gate.mutex);
                if (n == 1) {
                    gate.entered = true;
                    gate.changed.notify_all();
                    gate.changed.wait(lock, [&] { return gate.open; });
                }
                // Read after the gate opens, so it records whether the destructor had already
                // begun stopping while request 1 was still in hand.
                gate.sawStopping = worker.stopping();
                gate.done.push_back(n);
            },
            [&] { workerThread = std::this_thread::get_id(); });
        worker.post(1);
        gate.waitEntered();
        worker.post(2);
        // Open the gate only once the destructor has started waiting.
        opener = std::thread([&] {
            // Polls from another thread, so the gate opens only after the end of the block has
            // started destroying the worker.
            while (!worker.stopping())
                std::this_thread::sleep_for(1ms);
            gate.release();
        });
    }
    // Joined after the block: the destructor returns only once request 1 has finished, and that
    // needs the opener to have opened the gate.
    opener.join();
    EXPECT_EQ(gate.done, (std::vector<int>{1}));
    EXPECT_TRUE(gate.sawStopping) << "the work in hand can see the shut-down";
    // A default id would mean the second callback never ran, and the test thread's id would mean
    // it ran inline.
    EXPECT_NE(workerThread, std::thread::id());
    EXPECT_NE(workerThread, std::this_thread::get_id());
}

} // namespace
