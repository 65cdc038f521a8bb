#pragma once

#include "imaging/GIFAnimations32.h"

#include <QEvent>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThread>
#include <memory>

namespace viewer {

class TFormViewer;

// Tells on a worker whether a GIF is animated (more than one frame). Starts
// at once; IsAnimatedGIF holds the answer once the thread has finished.
class TAnimGIFDecideThread : public QThread
{
public:
    explicit TAnimGIFDecideThread(const QString& FileName);
    ~TAnimGIFDecideThread() override; // waits for the thread

    bool IsAnimatedGIF = false;

protected:
    void run() override;

private:
    const QString FFileName;
};

// Builds a frame list on a worker (LoadGIFFramesList). Starts at once; once
// the thread has finished, GIFFramesList holds the list, or null when the
// file has fewer than 2 frames or could not be read. A list not taken is
// destroyed with the thread.
class TAnimGIFLoadThread : public QThread
{
public:
    TAnimGIFLoadThread(const QString& FileName, int ThumbnailWidth, int ThumbnailHeight,
                       bool DrawShadow, bool StrictDimensions);
    ~TAnimGIFLoadThread() override; // waits for the thread

    std::unique_ptr<imaging::TGIFFramesList> GIFFramesList;

protected:
    void run() override;

private:
    const QString FFileName;
    const int FThumbnailWidth;
    const int FThumbnailHeight;
    const bool FDrawShadow;
    const bool FStrictDimensions;
};

// Waits for a GIF thread the way the slideshow waits: sleep 1 ms, then
// process pending events, until it has finished. The slideshow can run
// again meanwhile.
void waitForGIFThread(const QThread& thread);

// The event type "MSG_ANIMGIFREADY_FOR_VIEW", registered on first use.
QEvent::Type MSG_ANIMGIFREADY_FOR_VIEW();

// Carries background-decoded frames to the window that asked for them; the
// frames belong to the event until the hand-over takes them.
class TAnimGIFReadyEvent : public QEvent
{
public:
    TAnimGIFReadyEvent(std::unique_ptr<imaging::TGIFFramesList> frames,
                       QPointer<TFormViewer> target);
    ~TAnimGIFReadyEvent() override;

    std::unique_ptr<imaging::TGIFFramesList> GIFFramesList;
    QPointer<TFormViewer> Target;
};

// Decodes FileName's frames for an ImageWidth x ImageHeight view on a worker
// and posts them to the main thread, where AssignViewingGIFFramesNext hands
// them to `target`. Nothing arrives when the file gives no frame list.
// Call on the main thread.
void StartBackgroundGIFDecoding(const QString& FileName, int ImageWidth, int ImageHeight,
                                TFormViewer* target);
// Background decodings started and not yet handed over or given up.
int pendingBackgroundGIFDecodings();

// Hand-over of background-decoded frames: destroyed when the show has moved
// on from their file (or the window is gone), else faded in on `target`.
// Never throws.
void AssignViewingGIFFramesNext(std::unique_ptr<imaging::TGIFFramesList> GIFFramesNext,
                                TFormViewer* target);

// The animated-GIF branch of the slideshow's picture pipeline, for a file
// that has just become the current picture. A file named .gif is tested on
// a worker; an animated one is faded in from a background decoding (with
// `fade`) or decoded now and played from the next animation step. True when
// the request is done with here: animated, or overtaken by a newer request
// while it waited. False for a still picture, which the caller shows.
bool SlideshowShowAnimatedGIF(const QString& FileName, QSize target, bool fade,
                              TFormViewer* FormPreview);

// Draws `frame` enlarged or reduced by the smaller of the two ratios of
// `destination` to it, centred, with the linear kernel. The rectangle is
// returned.
QRect DrawGIFFrameScaled(const platform::Bitmap32& frame, platform::Bitmap32& destination);

} // namespace viewer
