#include "ThumbnailerThread.h"

#include "ThumbnailGIFFrames.h"
#include "ThumbnailsProcessing.h"
#include "platform/DesktopThumbnailCache.h"
#include "platform/bitmap32/ImageFileLoader.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/resource.h>
#include <unistd.h>

namespace imaging {

namespace {

// How long an idle worker waits before it looks at the queue again when no
// request wakes it.
constexpr std::chrono::milliseconds kIdleWait{15};

// How much nicer than the GUI thread a worker runs.
constexpr int kNiceIncrement = 5;

// The frames of an animated GIF's thumbnail; null for any other file. A GIF
// whose frames fail to load after it counted several gets a still thumbnail
// from the ordinary renderer instead of none.
std::unique_ptr<TGIFFramesList> AnimatedGIFThumbnail(const TThumbFileInfoData& request)
{
    if (!IsGIFFileName(request.FileName))
        return nullptr;
    try {
        return LoadThumbnailGIFFrames(request.FileName, request.ThumbnailsWidth,
                                      request.ThumbnailsHeight);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return nullptr;
    }
}

// The thumbnail of `request` scaled from the desktop's cache, when the cache
// holds a valid one of the file as `original` describes it.
bool ThumbnailFromCache(const TThumbFileInfoData& request,
                        const platform::DesktopThumbnailCache::Original& original, int side,
                        platform::Bitmap32& thumbnail)
{
    const QImage cached = request.Cache->read(original, side);
    platform::Bitmap32 picture;
    if (cached.isNull() || !platform::copyQImageToBitmap32(cached, picture))
        return false;
    FrameThumbnail(picture, thumbnail, request.ThumbnailsWidth, request.ThumbnailsHeight);
    return true;
}

// Keeps what MakeThumbnail left for the cache, unless the file changed
// while it was decoded (the thumbnail would carry the old time).
void KeepInCache(const TThumbFileInfoData& request,
                 const platform::DesktopThumbnailCache::Original& original,
                 const CachePicture& made)
{
    const platform::DesktopThumbnailCache& cache = *request.Cache;
    if (cache.describe(original.path) != original)
        return;
    if (made.undecodable) {
        cache.writeFailure(original);
    } else if (!made.picture.isNull() &&
               cache.write(original, made.side, made.picture, made.imageSize)) {
        cache.removeFailure(original);
    }
}

} // namespace

std::unique_ptr<TThumbPacket> RenderThumbnailPacket(const TThumbFileInfoData& request,
                                                    const platform::Bitmap32* unreadable,
                                                    const std::atomic<bool>* cancel)
{
    auto packet = std::make_unique<TThumbPacket>();
    packet->FileName = request.FileName;
    packet->ThumbnailIndex = request.ThumbnailIndex;
    packet->ListingID = request.ListingID;
    packet->GIFFramesList = AnimatedGIFThumbnail(request);
    if (!packet->GIFFramesList) {
        platform::Bitmap32 thumbnail;
        CachePicture forCache;
        std::optional<platform::DesktopThumbnailCache::Original> original;
        if (request.Cache) {
            forCache.side = platform::DesktopThumbnailCache::sizeFor(
                std::max(request.ThumbnailsWidth, request.ThumbnailsHeight));
            if (forCache.side > 0)
                original = request.Cache->describe(request.FileName);
        }
        if (original && ThumbnailFromCache(request, *original, forCache.side, thumbnail)) {
            packet->FromCache = true;
        } else {
            if (!MakeThumbnail(request.FileName, thumbnail, request.ThumbnailsWidth,
                               request.ThumbnailsHeight, unreadable, cancel,
                               original ? &forCache : nullptr))
                return packet;
            if (original)
                KeepInCache(request, *original, forCache);
        }
        // Packing a photograph's thumbnail means a JPEG encoding: it is done
        // here, off the GUI thread.
        packet->Shown = thumbnail.toQImage();
        packet->Packed = platform::PackedImage::pack(packet->Shown);
    }
    return packet;
}

TThumbnailThread::TThumbnailThread(TThumbnailQueue& queue,
                                   std::shared_ptr<const platform::Bitmap32> unreadable)
    : FThreadMessageQueue(queue), FUnreadable(std::move(unreadable)), FThread([this] { Execute(); })
{}

TThumbnailThread::~TThumbnailThread()
{
    Terminate();
    WaitFor();
}

void TThumbnailThread::Terminate()
{
    FTerminated.store(true, std::memory_order_release);
    FThreadMessageQueue.WakeAll();
}

void TThumbnailThread::WaitFor()
{
    if (FThread.joinable())
        FThread.join();
}

void TThumbnailThread::Execute()
{
    // Below the GUI thread: with every core busy making thumbnails, the
    // window is still served as soon as it has something to do.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), std::min(nice + kNiceIncrement, 19));
    while (!FTerminated.load(std::memory_order_acquire)) {
        std::unique_ptr<TThumbFileInfoData> request = FThreadMessageQueue.Pop();
        if (!request) {
            FThreadMessageQueue.WaitForObject(FTerminated, kIdleWait);
            continue;
        }
        try {
            std::unique_ptr<TThumbPacket> packet =
                RenderThumbnailPacket(*request, FUnreadable.get(), &FTerminated);
            if (FTerminated.load(std::memory_order_acquire) || !request->Handle)
                continue;
            auto event = std::make_unique<TThumbnailReadyEvent>(std::move(packet));
            platform::postHandOver(request->Handle, event.release());
        } catch (...) {
            // No result for this request; the next one is taken.
        }
    }
}

} // namespace imaging
