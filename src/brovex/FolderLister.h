#pragma once

#include "brovex/FolderListing.h"
#include "platform/system/NewestRequestWorker.h"

#include <QEvent>
#include <atomic>
#include <functional>
#include <utility>

namespace brovex {

// Carries a finished listing from a lister's worker to the model that asked
// for it; owns the listing.
class FolderListingEvent : public QEvent
{
public:
    static QEvent::Type type()
    {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }
    explicit FolderListingEvent(FolderListing&& listing)
        : QEvent(type()), listing(std::move(listing))
    {}
    FolderListing listing;
};

// One worker thread that lists folders. Only the newest request counts: a
// request replaces one still waiting, and the one in hand is given up as soon
// as a newer one arrives. Each finished listing is handed to `deliver` on the
// worker thread; the receiver still checks its generation, because a newer
// request may come while the answer is on its way.
class FolderLister
{
public:
    using Lister =
        std::function<FolderListing(const ListingRequest&, const std::function<bool()>& stale)>;
    using Deliver = std::function<void(FolderListing&&)>;

    explicit FolderLister(Deliver deliver, Lister lister = listFolder);
    // Gives up the work in hand and waits for the thread.
    ~FolderLister();
    FolderLister(const FolderLister&) = delete;
    FolderLister& operator=(const FolderLister&) = delete;

    void request(ListingRequest request);

private:
    void list(ListingRequest&& request);

    const Deliver m_deliver;
    const Lister m_lister;
    std::atomic<quint64> m_newest{0};
    // Last, so that the thread is joined before the rest goes.
    platform::NewestRequestWorker<ListingRequest> m_worker;
};

} // namespace brovex
