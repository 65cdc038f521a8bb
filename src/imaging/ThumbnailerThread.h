#pragma once

#include "ThreadMessageQueue.h"
#include "ThumbPacket.h"

#include <atomic>
#include <memory>
#include <thread>

namespace imaging {

using TThumbnailQueue = TThreadMessageQueue<TThumbFileInfoData>;

// The work of one request: a packet with the request's file name, slot and
// listing generation and the rendered thumbnail (see MakeThumbnail), or,
// for a GIF of two frames or more, its frame list (LoadThumbnailGIFFrames)
// and no thumbnail. `unreadable` is the prepared "?" placeholder, or null.
// With the request's cache, a still picture's thumbnail comes from the
// cache when it holds a valid one, and is otherwise made as above and kept
// there (a file that cannot be decoded is recorded as a failure).
// Once `cancel` is set, a JPEG being decoded is given up and the packet
// comes back without a thumbnail. Raises on errors.
std::unique_ptr<TThumbPacket> RenderThumbnailPacket(const TThumbFileInfoData& request,
                                                    const platform::Bitmap32* unreadable,
                                                    const std::atomic<bool>* cancel = nullptr);

// One thumbnail worker. It starts at once and takes requests from the shared
// queue until it is told to terminate; each result goes to the request's
// Handle as a TThumbnailReadyEvent, in the order it was finished. A request
// whose rendering fails is dropped without a result. A worker told to
// terminate gives up the JPEG it is decoding (other pictures are finished)
// and releases its packet unposted.
class TThumbnailThread
{
public:
    // The queue and the placeholder must outlive the worker.
    TThumbnailThread(TThumbnailQueue& queue, std::shared_ptr<const platform::Bitmap32> unreadable);
    // Terminates and waits.
    ~TThumbnailThread();
    TThumbnailThread(const TThumbnailThread&) = delete;
    TThumbnailThread& operator=(const TThumbnailThread&) = delete;

    // Tells the worker to stop after the request in hand; does not wait.
    void Terminate();
    // Waits until the worker has ended.
    void WaitFor();

private:
    void Execute();

    TThumbnailQueue& FThreadMessageQueue;
    const std::shared_ptr<const platform::Bitmap32> FUnreadable;
    std::atomic<bool> FTerminated{false};
    std::thread FThread;
};

} // namespace imaging
