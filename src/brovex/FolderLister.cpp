#include "FolderLister.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>

namespace brovex {

namespace {

constexpr int kNiceIncrement = 5;

} // namespace

FolderLister::FolderLister(Deliver deliver, Lister lister)
    : m_deliver(std::move(deliver)), m_lister(std::move(lister)),
      m_worker([this](ListingRequest&& request) { list(std::move(request)); },
               [] {
                   // Below the interface thread, so that on a busy machine the
                   // window is served first and the listing takes the time
                   // left over.
                   errno = 0;
                   const int nice = ::getpriority(PRIO_PROCESS, 0);
                   if (errno == 0)
                       ::setpriority(PRIO_PROCESS, 0, std::min(nice + kNiceIncrement, 19));
               })
{}

FolderLister::~FolderLister() = default;

void FolderLister::request(ListingRequest request)
{
    m_newest = request.generation;
    m_worker.post(std::move(request));
}

void FolderLister::list(ListingRequest&& request)
{
    const quint64 generation = request.generation;
    const auto stale = [this, generation] { return m_worker.stopping() || m_newest != generation; };
    FolderListing listing = m_lister(request, stale);
    if (!stale())
        m_deliver(std::move(listing));
}

} // namespace brovex
