#pragma once

#include "AnimatedThumbnails.h"
#include "imaging/ThumbnailerThread.h"
#include "platform/widgets/CompressedImageStore.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace imagelist {
class ImageListModel;
}

namespace app {

// The thumbnails of the image list: the store the thumbnail view draws from
// (ImageListThumbnails), the " Generating..." placeholder of every new slot,
// the request queue and its workers, and the placing of the results. A
// result reaches this object as a TThumbnailReadyEvent; one whose listing
// generation is no longer the list's is dropped unseen. Destroying it stops
// the workers first, so none outlives it. GUI thread only.
class ListThumbnails : public QObject
{
    Q_OBJECT
public:
    using ListingId = std::function<std::uint32_t()>;
    using ViewActive = std::function<bool()>;

    // `listingId` gives the list's current generation; `thumbnailView`
    // whether the thumbnail view is the one shown (only then do results
    // repaint entries).
    ListThumbnails(imagelist::ImageListModel* model, ListingId listingId, ViewActive thumbnailView,
                   QObject* parent = nullptr);
    ~ListThumbnails() override;

    // Sets the thumbnail size and empties the store.
    void SetThumbnailSize(QSize size);
    // Draws the placeholders of the thumbnail size: " Generating..." at
    // `fontSize` points, and the "?" of unreadable pictures.
    void BuildPlaceholders(int fontSize);
    QSize thumbnailSize() const { return ImageListThumbnails.imageSize(); }
    const platform::CompressedImageStore& store() const { return ImageListThumbnails; }
    const platform::Bitmap32& placeholder() const { return ThumbnailGeneratingImage; }

    // Appends a slot showing the placeholder and queues a request for it;
    // returns the slot. Starts the workers when none run.
    int CreateThumbnail(const QString& fileName);
    // Puts a finished thumbnail into its slot and repaints the entries that
    // show it; stale packets and packets without a slot are dropped. The
    // frames of an animated GIF go to the entry that owns the slot, which
    // shows frame 0 and animates; with no such entry (it was deleted) they
    // are dropped.
    void AssignThumbnail(std::unique_ptr<imaging::TThumbPacket> packet);

    // Drops the queued requests, stops the animations and empties the store
    // (the list is cleared).
    void Clear();

    AnimatedThumbnails& animations() { return FAnimations; }

    // Reads thumbnails from, and keeps new ones in, the desktop's thumbnail
    // cache (for the user's cache folder as the environment names it now);
    // `creator` ("name-version") names the program there. Off, the cache is
    // neither read nor written. Requests already queued keep the choice they
    // were made with. Off until set.
    void UseDesktopCache(bool on, const QString& creator);
    bool usesDesktopCache() const { return FDesktopCache != nullptr; }

    // The number of workers started by the first request; by default one per
    // physical core.
    void setWorkerCount(int count) { FWorkerCount = std::max(1, count); }
    // Starts the workers when none run, unless they are held.
    void CheckToStartThumbnailerThreads();
    // While held, requests are queued but no worker starts: at start-up the
    // first picture of a show has the processors without them. Letting go
    // starts the workers if a request came meanwhile. Workers already
    // running are not held.
    void HoldWorkers();
    void ReleaseWorkers();
    bool workersHeld() const { return FWorkersHeld; }
    // Tells every worker to stop, waits for each, and releases them; the
    // packets they finish meanwhile are released unposted.
    void TerminateThumbnailThreads();

    int workerCount() const { return int(ThumbnailThreads.size()); }
    int queuedRequests() const { return FThreadMessageQueue.Count(); }

Q_SIGNALS:
    // A result was placed (or dropped as stale).
    void thumbnailArrived(int slot, bool placed);

protected:
    bool event(QEvent* event) override;

private:
    imagelist::ImageListModel* FModel;
    ListingId FListingId;
    ViewActive FThumbnailView;
    platform::CompressedImageStore ImageListThumbnails;
    AnimatedThumbnails FAnimations;
    platform::Bitmap32 ThumbnailGeneratingImage;
    platform::PackedImage FGeneratingPacked;
    std::shared_ptr<const platform::Bitmap32> FUnreadablePlaceholder;
    std::shared_ptr<const platform::DesktopThumbnailCache> FDesktopCache;
    imaging::TThumbnailQueue FThreadMessageQueue;
    std::vector<std::unique_ptr<imaging::TThumbnailThread>> ThumbnailThreads;
    int FWorkerCount;
    bool FWorkersHeld = false;
    bool FStartWhenReleased = false;
};

} // namespace app
