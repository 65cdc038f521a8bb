#include "GIFAnimations32.h"

#include "platform/bitmap32/Resample.h"
#include "platform/geometry/Fitting.h"
#include "platform/system/ThreadHandOver.h"

#include <QCoreApplication>
#include <QRunnable>
#include <atomic>

namespace viewer {

namespace {

// Answers posted and not yet taken, over every receiver.
std::atomic<int> gPending{0};

} // namespace

QEvent::Type MSG_ANIMGIFREADY_FOR_VIEW()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TAnimGIFReadyEvent::TAnimGIFReadyEvent(quint64 request, bool animated,
                                       std::unique_ptr<imaging::TGIFFramesList> frames)
    : QEvent(MSG_ANIMGIFREADY_FOR_VIEW()), Request(request), IsAnimatedGIF(animated),
      GIFFramesList(std::move(frames))
{}

TAnimGIFReadyEvent::~TAnimGIFReadyEvent()
{
    platform::handedOver(this);
    --gPending;
}

TAnimGIFWorkers::TAnimGIFWorkers(QObject* receiver) : m_receiver(receiver) {}

TAnimGIFWorkers::~TAnimGIFWorkers()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void TAnimGIFWorkers::Decode(const QString& FileName, QSize view, quint64 request)
{
    run([FileName, view, request] {
        bool animated = false;
        std::unique_ptr<imaging::TGIFFramesList> frames;
        try {
            animated = imaging::CountGIFFrames(FileName, 2) > 1;
            if (animated)
                frames =
                    imaging::LoadGIFFramesList(FileName, view.width(), view.height(), false, false);
        } catch (...) {
            frames.reset(); // no result
        }
        return new TAnimGIFReadyEvent(request, animated, std::move(frames));
    });
}

namespace {

// What the interface thread hands to the pool's threads: a task is whole
// before it is handed over, and its thread takes the hand-over before it
// touches any of it (Qt's pool passes it on with locks the thread sanitizer
// does not see).
char gTaskHandOver;

class HandedOverTask : public QRunnable
{
public:
    explicit HandedOverTask(std::function<void()> work) : m_work(std::move(work)) {}
    void run() override
    {
        platform::handedOver(&gTaskHandOver);
        m_work();
    }

private:
    std::function<void()> m_work;
};

} // namespace

void TAnimGIFWorkers::run(std::function<TAnimGIFReadyEvent*()> work)
{
    ++gPending;
    QObject* receiver = m_receiver;
    auto* task = new HandedOverTask(
        [receiver, work = std::move(work)] { platform::postHandOver(receiver, work()); });
    platform::handingOver(&gTaskHandOver);
    m_pool.start(task);
}

int pendingBackgroundGIFDecodings()
{
    return gPending.load();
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
