#pragma once

#include "platform/bitmap32/Bitmap32.h"
#include "viewer/Watermark.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace viewer {

// What a display-ready picture is made from. A prepared picture is handed
// over only for an equal key: the same file (name, size and modification
// time), the same display size and the same watermark (or none).
struct PreparedKey
{
    QString fileName;
    qint64 fileSize = -1;
    QDateTime lastModified;
    QSize target;
    std::optional<WatermarkSettings> watermark;

    // The key of a file as it is on disk now; nullopt when it does not exist.
    static std::optional<PreparedKey> of(const QString& fileName, QSize target,
                                         const WatermarkSettings* watermark);
    bool operator==(const PreparedKey& other) const = default;
};

// Prepares the pictures likely to be shown next on a worker thread, so that
// a move of the show hands a finished picture over instead of decoding. It
// holds at most two prepared pictures, those of the keys last asked for by
// want(); any other is dropped as soon as it is no longer wanted.
class PicturePrefetcher
{
public:
    using Prepare = std::function<std::optional<platform::Bitmap32>(
        const QString& fileName, QSize target, const WatermarkSettings* watermark)>;

    // `prepare` runs on the worker and, for pictures nobody prepared in
    // advance, on the caller's thread; it must touch no window.
    explicit PicturePrefetcher(Prepare prepare);
    ~PicturePrefetcher();
    PicturePrefetcher(const PicturePrefetcher&) = delete;
    PicturePrefetcher& operator=(const PicturePrefetcher&) = delete;

    static constexpr int kMaxPrepared = 2;

    // The keys to hold ready, most urgent first (at most kMaxPrepared are
    // taken). Prepared pictures of other keys are released; missing ones are
    // queued for the worker.
    void want(std::vector<PreparedKey> keys);
    // The picture for `key`: the prepared one without decoding again (waiting
    // for the worker when it is at it), else prepared now on this thread.
    // nullopt when the picture cannot be made.
    std::optional<platform::Bitmap32> obtain(const PreparedKey& key);
    // How a caller with an event loop spends a wait for a picture being
    // prepared: `wait` runs its loop until something happens, `wake` ends
    // such a wait and is called on the preparing thread when a picture is
    // finished.
    struct Waiter
    {
        std::function<void()> wait;
        std::function<void()> wake;
    };
    // As obtain(key), but the wait for a picture being prepared is spent in
    // `waiter.wait`, so that the caller's windows keep painting and taking
    // input meanwhile. The worker starts no other picture during the wait,
    // and the picture is kept for this call even when want() stops naming
    // it; nullopt is returned when a call made during the wait took it. A
    // picture nobody is preparing is prepared now on this thread, as
    // obtain(key) does.
    std::optional<platform::Bitmap32> obtain(const PreparedKey& key, const Waiter& waiter);
    // Starts preparing `key` at once, on a thread of its own at the
    // interface's priority rather than the worker's lower one: the picture a
    // show starts with, wanted as soon as possible. It is held as a wanted
    // picture is, alone: obtain() hands it over (waiting for it when
    // needed), and a want() that does not name it drops it.
    void prepareFirst(PreparedKey key);
    // Whether the picture prepareFirst() was given is still being prepared.
    bool isPreparingFirst() const;
    // Drops every prepared and queued picture.
    void clear();

    struct Counts
    {
        int preparedAhead = 0;   // made by the worker
        int handedOver = 0;      // obtain() answered from a prepared picture
        int preparedInPlace = 0; // obtain() had to prepare itself
    };
    Counts counts() const;
    // Pictures held ready now (a failed preparation counts as held).
    int preparedCount() const;
    // Blocks until the worker has nothing left to do (tests and benchmarks).
    void waitUntilIdle() const;

private:
    struct Slot
    {
        PreparedKey key;
        std::optional<platform::Bitmap32> picture; // nullopt: it could not be made
    };

    void run();
    bool hasWorkLocked() const;
    bool isInFlightLocked(const PreparedKey& key) const;
    bool needsPreparingLocked(const PreparedKey& key) const;
    // Wanted, or awaited by an obtain() that runs an event loop meanwhile.
    bool isKeptLocked(const PreparedKey& key) const;
    // Takes the prepared picture of `key` out of the ready ones, or prepares
    // it on this thread when there is none.
    std::optional<platform::Bitmap32> takeOrPrepare(std::unique_lock<std::mutex>& lock,
                                                    const PreparedKey& key);
    // Prepares `key`, files the result if it is still wanted, and wakes the waiters.
    void prepareAndFile(std::unique_lock<std::mutex>& lock, const PreparedKey& key);

    Prepare m_prepare;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<PreparedKey> m_wanted;
    std::list<Slot> m_ready;
    std::vector<PreparedKey> m_inFlight; // being prepared by the worker or prepareFirst()
    struct Awaited
    {
        PreparedKey key;
        std::function<void()> wake;
    };
    std::list<Awaited> m_awaited; // one for each obtain() running its waiter, nested ones too
    Counts m_counts;
    bool m_stop = false;
    bool m_preparingFirst = false;
    std::thread m_worker;
    std::thread m_first;
};

} // namespace viewer
