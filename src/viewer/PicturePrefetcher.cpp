/*
 * Keeps prepared bitmaps for a short list of wanted keys, made one at a time by a background
 * worker under one mutex. want() sets the list and drops ready slots no longer kept. run()
 * prepares the first wanted key that is neither in flight nor ready and files it. obtain() takes a
 * slot out or prepares on the caller's thread. Each change notifies m_changed, so a blocked
 * obtain(), the worker and waitUntilIdle() check again.
 */
#include "PicturePrefetcher.h"

#include <QFileInfo>
#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace viewer {

std::optional<PreparedKey> PreparedKey::of(const QString& fileName, QSize target,
                                           const WatermarkSettings* watermark)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return std::nullopt;
    PreparedKey key;
    key.fileName = fileName;
    // Size and modification time make a file rewritten under the same name compare unequal, so its
    // old prepared picture is not handed over.
    key.fileSize = info.size();
    key.lastModified = info.lastModified();
    key.target = target;
    if (watermark)
        key.watermark = *watermark;
    return key;
}

PicturePrefetcher::PicturePrefetcher(Prepare prepare) : m_prepare(std::move(prepare))
{
    // Started last in the body, after every member the worker reads is constructed.
    m_worker = std::thread([this] { run(); });
}

PicturePrefetcher::~PicturePrefetcher()
{
    {
        const std::lock_guard guard(m_mutex);
        // Set under the mutex so the worker's wait predicate cannot miss it.
        m_stop = true;
    }
    m_changed.notify_all();
    // run() checks m_stop only while waiting, so a picture the worker has in hand is finished
    // before the join returns.
    m_worker.join();
    if (m_first.joinable())
        m_first.join();
}

void PicturePrefetcher::want(std::vector<PreparedKey> keys)
{
    if (keys.size() > std::size_t(kMaxPrepared))
        keys.resize(kMaxPrepared);
    {
        const std::lock_guard guard(m_mutex);
        m_wanted = std::move(keys);
        // Pictures still being prepared are left alone here; prepareAndFile discards each one on
        // arrival if it is no longer kept.
        m_ready.remove_if([this](const Slot& slot) { return !isKeptLocked(slot.key); });
    }
    m_changed.notify_all();
}

void PicturePrefetcher::clear()
{
    want({});
}

void PicturePrefetcher::prepareFirst(PreparedKey key)
{
    {
        const std::lock_guard guard(m_mutex);
        // m_first stays joinable until the destructor, so a second call is ignored.
        if (m_first.joinable())
            return; // one first picture per prefetcher
        m_wanted = {key};
        m_ready.clear();
        // Marked in flight before the thread starts, so the worker does not start the same key and
        // obtain() waits for this thread instead.
        m_inFlight.push_back(key);
        m_preparingFirst = true;
    }
    m_first = std::thread([this, key = std::move(key)] {
        // prepareAndFile expects the lock held and returns with it held.
        std::unique_lock lock(m_mutex);
        prepareAndFile(lock, key);
        m_preparingFirst = false;
    });
}

bool PicturePrefetcher::isPreparingFirst() const
{
    const std::lock_guard guard(m_mutex);
    return m_preparingFirst;
}

bool PicturePrefetcher::isInFlightLocked(const PreparedKey& key) const
{
    return std::find(m_inFlight.begin(), m_inFlight.end(), key) != m_inFlight.end();
}

bool PicturePrefetcher::hasWorkLocked() const
{
    return std::any_of(m_wanted.begin(), m_wanted.end(),
                       [this](const PreparedKey& key) { return needsPreparingLocked(key); });
}

bool PicturePrefetcher::isKeptLocked(const PreparedKey& key) const
{
    return std::find(m_wanted.begin(), m_wanted.end(), key) != m_wanted.end() ||
           std::any_of(m_awaited.begin(), m_awaited.end(),
                       [&](const Awaited& awaited) { return awaited.key == key; });
}

// A ready slot whose preparation failed counts as ready, so a failed key is not retried while it
// stays kept.
bool PicturePrefetcher::needsPreparingLocked(const PreparedKey& key) const
{
    return !isInFlightLocked(key) &&
           std::none_of(m_ready.begin(), m_ready.end(),
                        [&](const Slot& slot) { return slot.key == key; });
}

void PicturePrefetcher::prepareAndFile(std::unique_lock<std::mutex>& lock, const PreparedKey& key)
{
    // Unlocked while preparing, so want(), obtain() and the counters are not held up by a decode.
    lock.unlock();
    std::optional<platform::Bitmap32> picture;
    try {
        picture = m_prepare(key.fileName, key.target, key.watermark ? &*key.watermark : nullptr);
    } catch (...) {
        picture.reset();
    }
    lock.lock();
    // The key must be in m_inFlight; both callers push it before calling.
    m_inFlight.erase(std::find(m_inFlight.begin(), m_inFlight.end(), key));
    ++m_counts.preparedAhead;
    // Wanted no longer (the show moved on meanwhile): released here.
    if (isKeptLocked(key))
        m_ready.push_back(Slot{key, std::move(picture)});
    m_changed.notify_all();
    // Every waiter is woken whatever key it awaits, with the lock held; each one checks its own
    // key in its loop.
    for (const Awaited& awaited : m_awaited)
        awaited.wake();
}

void PicturePrefetcher::run()
{
    // Below the user interface's thread, so that the fade of the picture just
    // handed over keeps its pace while the next one is prepared.
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), 10);
    std::unique_lock lock(m_mutex);
    for (;;) {
        // While the show waits for a picture, nothing else is started beside it.
        m_changed.wait(lock, [this] { return m_stop || (m_awaited.empty() && hasWorkLocked()); });
        if (m_stop)
            return;
        // The wait returned with hasWorkLocked() true and the lock has been held since, so a match
        // exists.
        const auto next = std::find_if(m_wanted.begin(), m_wanted.end(), [this](const auto& key) {
            return needsPreparingLocked(key);
        });
        // Copied, because m_wanted may change while the lock is released during preparation.
        const PreparedKey key = *next;
        m_inFlight.push_back(key);
        prepareAndFile(lock, key);
    }
}

std::optional<platform::Bitmap32> PicturePrefetcher::obtain(const PreparedKey& key)
{
    std::unique_lock lock(m_mutex);
    // The worker is at this very picture: finishing it is sooner than
    // starting over.
    m_changed.wait(lock, [&] { return !isInFlightLocked(key); });
    return takeOrPrepare(lock, key);
}

std::optional<platform::Bitmap32> PicturePrefetcher::obtain(const PreparedKey& key,
                                                            const Waiter& waiter)
{
    std::unique_lock lock(m_mutex);
    if (isInFlightLocked(key)) {
        // A std::list entry, so this iterator stays valid while nested calls add and remove their
        // own entries.
        const auto awaited = m_awaited.insert(m_awaited.end(), Awaited{key, waiter.wake});
        // Looped because a wake may be for another key or for any other event.
        while (isInFlightLocked(key)) {
            lock.unlock();
            waiter.wait();
            lock.lock();
        }
        m_awaited.erase(awaited);
        // The worker waits for m_awaited to empty before it starts anything else.
        m_changed.notify_all();
        // Kept for this call, it is missing only when a call made during the
        // wait took it: that newer request has it, and it is not made again.
        if (std::none_of(m_ready.begin(), m_ready.end(),
                         [&](const Slot& slot) { return slot.key == key; }))
            return std::nullopt;
    }
    return takeOrPrepare(lock, key);
}

std::optional<platform::Bitmap32>
PicturePrefetcher::takeOrPrepare(std::unique_lock<std::mutex>& lock, const PreparedKey& key)
{
    const auto slot =
        std::find_if(m_ready.begin(), m_ready.end(), [&](const Slot& s) { return s.key == key; });
    // Taken or made here, it is no longer the worker's to make.
    std::erase(m_wanted, key);
    if (slot != m_ready.end()) {
        // This may be nullopt when preparation failed; it still counts as handed over.
        std::optional<platform::Bitmap32> picture = std::move(slot->picture);
        m_ready.erase(slot);
        ++m_counts.handedOver;
        return picture;
    }
    ++m_counts.preparedInPlace;
    // Left unlocked on return; the caller's unique_lock is not locked again.
    lock.unlock();
    try {
        return m_prepare(key.fileName, key.target, key.watermark ? &*key.watermark : nullptr);
    } catch (...) {
        return std::nullopt;
    }
}

PicturePrefetcher::Counts PicturePrefetcher::counts() const
{
    const std::lock_guard guard(m_mutex);
    return m_counts;
}

int PicturePrefetcher::preparedCount() const
{
    const std::lock_guard guard(m_mutex);
    return int(m_ready.size());
}

void PicturePrefetcher::waitUntilIdle() const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stop || (m_inFlight.empty() && !hasWorkLocked()); });
}

} // namespace viewer
