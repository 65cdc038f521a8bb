/*
 * Owns the thumbnail store and feeds it through a request queue. CreateThumbnail reserves a slot
 * that shows the packed placeholder, then queues a request carrying the slot, the listing
 * generation, the thumbnail size and the desktop cache. Worker threads, started by the first
 * request unless held, take requests from FThreadMessageQueue and post their results back as
 * events. event() passes each result to AssignThumbnail, which drops packets from another listing,
 * stores still pictures directly and gives GIF frames to FAnimations. BuildPlaceholders belongs
 * before the first request, since slots copy FGeneratingPacked and workers take
 * FUnreadablePlaceholder when they start.
 */
#include "ListThumbnails.h"

#include "imagelist/ImageListModel.h"
#include "imaging/ThumbnailsProcessing.h"
#include "platform/DesktopThumbnailCache.h"
#include "platform/system/LogicalProcessorInformation.h"
#include "platform/system/ThreadHandOver.h"

#include <algorithm>
#include <utility>

namespace app {

// FAnimations receives ImageListThumbnails and FThumbnailView, which are declared before it and so
// are already built; this member order must be kept.
ListThumbnails::ListThumbnails(imagelist::ImageListModel* model, ListingId listingId,
                               ViewActive thumbnailView, QObject* parent)
    : QObject(parent), FModel(model), FListingId(std::move(listingId)),
      FThumbnailView(std::move(thumbnailView)),
      FAnimations(model, ImageListThumbnails, FThumbnailView, this),
      FWorkerCount(platform::ProcessorCoreCount())
{}

ListThumbnails::~ListThumbnails()
{
    // Workers are stopped and joined before any member is destroyed, because they read the queue
    // and the placeholder that this object owns.
    TerminateThumbnailThreads();
}

void ListThumbnails::SetThumbnailSize(QSize size)
{
    // expandedTo keeps each side at least 1, so for example QSize(0, 120) becomes 1 x 120.
    ImageListThumbnails.reset(size.expandedTo(QSize(1, 1)));
}

void ListThumbnails::BuildPlaceholders(int fontSize)
{
    const QSize size = thumbnailSize();
    ThumbnailGeneratingImage = platform::Bitmap32(size.width(), size.height());
    imaging::DrawPlaceholderText(ThumbnailGeneratingImage, imaging::kGeneratingCaption, fontSize);
    // The placeholder is packed once, so every new slot shares these bytes instead of packing its
    // own copy.
    FGeneratingPacked = platform::PackedImage::pack(ThumbnailGeneratingImage.toQImage());
    // Text is drawn here, on the GUI thread, once; the workers copy it.
    FUnreadablePlaceholder = std::make_shared<const platform::Bitmap32>(
        imaging::MakeUnreadablePlaceholder(size.width(), size.height()));
}

int ListThumbnails::CreateThumbnail(const QString& fileName)
{
    const int slot = ImageListThumbnails.add(FGeneratingPacked);
    // A negative slot means the store refused the entry, and no request is queued for it.
    if (slot < 0)
        return slot;
    try {
        // With the workers held, the request waits in the queue until ReleaseWorkers starts them.
        CheckToStartThumbnailerThreads();
        auto request = std::make_unique<imaging::TThumbFileInfoData>();
        request->FileName = fileName;
        request->ThumbnailIndex = slot;
        // The generation at request time travels with the request, so a result that arrives after
        // the list has moved on is recognised in AssignThumbnail.
        request->ListingID = FListingId();
        request->Handle = this;
        request->ThumbnailsWidth = thumbnailSize().width();
        request->ThumbnailsHeight = thumbnailSize().height();
        request->Cache = FDesktopCache;
        FThreadMessageQueue.Add(std::move(request));
    } catch (...) {
        // The slot keeps its placeholder.
    }
    return slot;
}

void ListThumbnails::AssignThumbnail(std::unique_ptr<imaging::TThumbPacket> packet)
{
    if (!packet)
        return;
    const int slot = packet->ThumbnailIndex;
    // A packet is placed only when its generation equals the current one, so results that workers
    // finish after Clear are dropped only if the generation has changed since their request.
    if (packet->ListingID != FListingId() || slot < 0) {
        Q_EMIT thumbnailArrived(slot, false);
        return;
    }
    if (packet->GIFFramesList) {
        // Each entry owns its slot, so the same GIF added twice animates in
        // both; the frames are matched by slot, not by file name.
        const auto& entries = FModel->entries();
        // A linear search over the entries finds the owner, whose shared record AnimatedThumbnails
        // then follows weakly.
        const auto owner = std::find_if(entries.begin(), entries.end(), [slot](const auto& e) {
            return e.data->ThumbnailIndex == slot;
        });
        if (owner == entries.end()) {
            Q_EMIT thumbnailArrived(slot, false);
            return;
        }
        FAnimations.Assign(owner->data, std::move(packet->GIFFramesList));
    } else {
        ImageListThumbnails.replace(slot, packet->Packed, packet->Shown);
        if (FThumbnailView())
            FModel->imageChanged(slot);
    }
    Q_EMIT thumbnailArrived(slot, true);
}

void ListThumbnails::Clear()
{
    FThreadMessageQueue.Clear();
    FAnimations.Clear();
    ImageListThumbnails.clear();
}

void ListThumbnails::UseDesktopCache(bool on, const QString& creator)
{
    // Only names are worked out here: every file of the cache is touched on
    // the workers.
    const QString folder = platform::DesktopThumbnailCache::defaultFolder();
    // A new cache object is made only when the folder or creator differs, and requests already
    // queued keep their pointer to the old one.
    if (!on)
        FDesktopCache.reset();
    else if (!FDesktopCache || FDesktopCache->folder() != folder ||
             FDesktopCache->creator() != creator)
        FDesktopCache = std::make_shared<const platform::DesktopThumbnailCache>(folder, creator);
}

void ListThumbnails::CheckToStartThumbnailerThreads()
{
    // Workers are created all at once and only when none exist, so after TerminateThumbnailThreads
    // the next request starts a new set.
    if (!ThumbnailThreads.empty())
        return;
    if (FWorkersHeld) {
        FStartWhenReleased = true;
        return;
    }
    for (int i = 0; i < FWorkerCount; ++i)
        ThumbnailThreads.push_back(std::make_unique<imaging::TThumbnailThread>(
            FThreadMessageQueue, FUnreadablePlaceholder));
}

void ListThumbnails::HoldWorkers()
{
    FWorkersHeld = true;
}

void ListThumbnails::ReleaseWorkers()
{
    if (!FWorkersHeld)
        return;
    FWorkersHeld = false;
    // exchange clears the pending flag, so one release starts the workers at most once.
    if (std::exchange(FStartWhenReleased, false))
        CheckToStartThumbnailerThreads();
}

void ListThumbnails::TerminateThumbnailThreads()
{
    // Every worker is told to stop before any is waited for, so they wind down together instead of
    // one after another.
    for (const auto& worker : ThumbnailThreads)
        worker->Terminate();
    for (const auto& worker : ThumbnailThreads)
        worker->WaitFor();
    ThumbnailThreads.clear();
}

bool ListThumbnails::event(QEvent* e)
{
    platform::handedOver(e); // the workers post with platform::postHandOver
    if (e->type() == imaging::WM_THUMBNAIL_READY) {
        // A faulty packet must not stop the window: errors end here.
        try {
            AssignThumbnail(static_cast<imaging::TThumbnailReadyEvent*>(e)->takePacket());
        } catch (...) {
        }
        // The event is marked as handled, so QObject::event never sees this custom type.
        return true;
    }
    return QObject::event(e);
}

} // namespace app
