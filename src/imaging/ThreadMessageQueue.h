#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace imaging {

// A first-in-first-out queue of owned objects shared between the GUI thread,
// which adds and clears, and worker threads, which take. Every operation runs
// under one lock; an object taken out with Pop belongs to the caller, and the
// objects still queued are released with the queue.
template <class T>
class TThreadMessageQueue
{
public:
    TThreadMessageQueue() = default;
    TThreadMessageQueue(const TThreadMessageQueue&) = delete;
    TThreadMessageQueue& operator=(const TThreadMessageQueue&) = delete;

    void Add(std::unique_ptr<T> obj)
    {
        {
            const std::lock_guard lock(FCriticalSection);
            FTObjectQueue.push_back(std::move(obj));
        }
        FObjectAdded.notify_one();
    }

    // The oldest object, or null when the queue is empty.
    std::unique_ptr<T> Pop()
    {
        const std::lock_guard lock(FCriticalSection);
        if (FTObjectQueue.empty())
            return nullptr;
        std::unique_ptr<T> obj = std::move(FTObjectQueue.front());
        FTObjectQueue.pop_front();
        return obj;
    }

    // Releases every queued object.
    void Clear()
    {
        std::deque<std::unique_ptr<T>> dropped;
        {
            const std::lock_guard lock(FCriticalSection);
            dropped.swap(FTObjectQueue);
        }
    }

    int Count() const
    {
        const std::lock_guard lock(FCriticalSection);
        return int(FTObjectQueue.size());
    }

    // Returns when an object is queued, when `stop` is set (with WakeAll
    // called after setting it), or after `timeout`, whichever comes first.
    void WaitForObject(const std::atomic<bool>& stop, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(FCriticalSection);
        FObjectAdded.wait_for(lock, timeout, [&] {
            return !FTObjectQueue.empty() || stop.load(std::memory_order_acquire);
        });
    }

    // Wakes every waiter, so that it sees a stop flag set just before.
    void WakeAll()
    {
        // Taking the lock orders the flag before any waiter's next test of it.
        { const std::lock_guard lock(FCriticalSection); }
        FObjectAdded.notify_all();
    }

private:
    mutable std::mutex FCriticalSection;
    std::condition_variable FObjectAdded;
    std::deque<std::unique_ptr<T>> FTObjectQueue;
};

} // namespace imaging
