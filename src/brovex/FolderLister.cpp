#include "FolderLister.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>

namespace brovex {

namespace {

constexpr int kNiceIncrement = 5;

} // namespace

FolderLister::FolderLister(Deliver deliver, Lister lister)
    : m_deliver(std::move(deliver)), m_lister(std::move(lister)), m_thread([this] { run(); })
{}

FolderLister::~FolderLister()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_pending.reset();
    }
    m_wake.notify_one();
    m_thread.join();
}

void FolderLister::request(ListingRequest request)
{
    {
        const std::lock_guard lock(m_mutex);
        m_newest = request.generation;
        m_pending = std::move(request);
    }
    m_wake.notify_one();
}

void FolderLister::run()
{
    // Below the interface thread, so that on a busy machine the window is
    // served first and the listing takes the time left over.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, 0, std::min(nice + kNiceIncrement, 19));
    for (;;) {
        ListingRequest request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_pending; });
            if (m_stopping)
                return;
            request = std::move(*m_pending);
            m_pending.reset();
        }
        const quint64 generation = request.generation;
        const auto stale = [this, generation] { return m_stopping || m_newest != generation; };
        FolderListing listing = m_lister(request, stale);
        if (!stale())
            m_deliver(std::move(listing));
    }
}

} // namespace brovex
