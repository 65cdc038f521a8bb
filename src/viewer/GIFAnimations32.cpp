#include "GIFAnimations32.h"

#include "ViewForm.h"
#include "platform/bitmap32/Resample.h"
#include "platform/geometry/Fitting.h"
#include "platform/system/ThreadHandOver.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>
#include <atomic>
#include <functional>

namespace viewer {

namespace {

// Receives the posted frames on the main thread. Its pool runs the
// background decodings and, being destroyed first, waits for them, so that
// no worker posts to an object that is gone.
class AnimGIFHandOver : public QObject
{
public:
    static AnimGIFHandOver& instance()
    {
        static QPointer<AnimGIFHandOver> self;
        if (!self)
            self = new AnimGIFHandOver(QCoreApplication::instance());
        return *self;
    }

    std::atomic<int> pending{0};
    QThreadPool pool;

protected:
    bool event(QEvent* event) override
    {
        platform::handedOver(event);
        if (event->type() != MSG_ANIMGIFREADY_FOR_VIEW())
            return QObject::event(event);
        auto* ready = static_cast<TAnimGIFReadyEvent*>(event);
        AssignViewingGIFFramesNext(std::move(ready->GIFFramesList), ready->Target.data());
        --pending;
        return true;
    }

private:
    explicit AnimGIFHandOver(QObject* parent) : QObject(parent) {}
};

// What the background decodings are handed over by (its address).
const char kDecodingTasks = 0;

} // namespace

TAnimGIFDecideThread::TAnimGIFDecideThread(const QString& FileName) : FFileName(FileName)
{
    start();
}

TAnimGIFDecideThread::~TAnimGIFDecideThread()
{
    wait();
    platform::handedOver(this);
}

void TAnimGIFDecideThread::run()
{
    IsAnimatedGIF = imaging::CountGIFFrames(FFileName, 2) > 1;
    platform::handingOver(this);
}

TAnimGIFLoadThread::TAnimGIFLoadThread(const QString& FileName, int ThumbnailWidth,
                                       int ThumbnailHeight, bool DrawShadow, bool StrictDimensions)
    : FFileName(FileName), FThumbnailWidth(ThumbnailWidth), FThumbnailHeight(ThumbnailHeight),
      FDrawShadow(DrawShadow), FStrictDimensions(StrictDimensions)
{
    start();
}

TAnimGIFLoadThread::~TAnimGIFLoadThread()
{
    wait();
    platform::handedOver(this);
}

void TAnimGIFLoadThread::run()
{
    try {
        GIFFramesList = imaging::LoadGIFFramesList(FFileName, FThumbnailWidth, FThumbnailHeight,
                                                   FDrawShadow, FStrictDimensions);
    } catch (...) {
        GIFFramesList.reset(); // the thread ends without a result
    }
    platform::handingOver(this);
}

void waitForGIFThread(const QThread& thread)
{
    while (!thread.isFinished()) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
    platform::handedOver(&thread);
}

QEvent::Type MSG_ANIMGIFREADY_FOR_VIEW()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TAnimGIFReadyEvent::TAnimGIFReadyEvent(std::unique_ptr<imaging::TGIFFramesList> frames,
                                       QPointer<TFormViewer> target)
    : QEvent(MSG_ANIMGIFREADY_FOR_VIEW()), GIFFramesList(std::move(frames)),
      Target(std::move(target))
{}

TAnimGIFReadyEvent::~TAnimGIFReadyEvent()
{
    platform::handedOver(this);
}

void StartBackgroundGIFDecoding(const QString& FileName, int ImageWidth, int ImageHeight,
                                TFormViewer* target)
{
    AnimGIFHandOver& handOver = AnimGIFHandOver::instance();
    ++handOver.pending;
    QPointer<TFormViewer> guard(target);
    std::function<void()> task = [&handOver, FileName, ImageWidth, ImageHeight, guard] {
        platform::handedOver(&kDecodingTasks);
        std::unique_ptr<imaging::TGIFFramesList> frames;
        try {
            frames = imaging::LoadGIFFramesList(FileName, ImageWidth, ImageHeight, false, false);
        } catch (...) {
        }
        if (!frames) {
            --handOver.pending;
            return;
        }
        platform::postHandOver(&handOver, new TAnimGIFReadyEvent(std::move(frames), guard));
    };
    // The pool hands the task to one of its threads with Qt's own locks.
    platform::handingOver(&kDecodingTasks);
    handOver.pool.start(std::move(task));
}

int pendingBackgroundGIFDecodings()
{
    return AnimGIFHandOver::instance().pending.load();
}

void AssignViewingGIFFramesNext(std::unique_ptr<imaging::TGIFFramesList> GIFFramesNext,
                                TFormViewer* target)
{
    try {
        if (!GIFFramesNext || !target || SlideshowCurrentFileName != GIFFramesNext->FileName)
            return; // the show has moved on: the frames go with this scope
        target->FadeInGIFFrames(std::move(GIFFramesNext));
    } catch (...) {
    }
}

bool SlideshowShowAnimatedGIF(const QString& FileName, QSize target, bool fade,
                              TFormViewer* FormPreview)
{
    if (QFileInfo(FileName).suffix().toUpper() != QLatin1String("GIF"))
        return false;
    const QPointer<TFormViewer> window(FormPreview);
    bool animated = false;
    {
        TAnimGIFDecideThread decide(FileName);
        waitForGIFThread(decide);
        animated = decide.IsAnimatedGIF;
    }
    if (SlideshowCurrentFileName != FileName || !window)
        return true; // a newer request took over while we waited
    if (!animated)
        return false;
    if (fade) {
        StartBackgroundGIFDecoding(FileName, target.width(), target.height(), window);
        return true;
    }
    std::unique_ptr<imaging::TGIFFramesList> frames;
    {
        TAnimGIFLoadThread load(FileName, target.width(), target.height(), false, false);
        waitForGIFThread(load);
        frames = std::move(load.GIFFramesList);
    }
    if (frames && SlideshowCurrentFileName == FileName && window)
        window->ShowGIFFramesAtOnce(std::move(frames));
    return true;
}

QRect DrawGIFFrameScaled(const platform::Bitmap32& frame, platform::Bitmap32& destination)
{
    if (frame.empty() || destination.empty())
        return {};
    const QRect rect =
        platform::fitRect(frame.size(), destination.size(),
                          {platform::FitRounding::Truncate, platform::FitCentring::FromScale});
    const platform::ResampleFilter linear =
        platform::ResampleFilter::fromKernel(platform::kernelOf(platform::KernelType::Linear));
    platform::stretchTransfer(destination, rect, frame, &linear, platform::DrawMode::Opaque, 255);
    return rect;
}

} // namespace viewer
