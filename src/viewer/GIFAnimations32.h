#pragma once

#include "imaging/GIFAnimations32.h"

#include <QEvent>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace viewer {

// The event type "MSG_ANIMGIFREADY_FOR_VIEW", registered on first use.
QEvent::Type MSG_ANIMGIFREADY_FOR_VIEW();

// The answer of a GIF worker to the request numbered `Request`: whether the
// file is animated (more than one frame) and, if so, its frames (null when
// they could not be read). The frames belong to the event
// until the receiver takes them.
class TAnimGIFReadyEvent : public QEvent
{
public:
    TAnimGIFReadyEvent(quint64 request, bool animated,
                       std::unique_ptr<imaging::TGIFFramesList> frames);
    ~TAnimGIFReadyEvent() override;

    const quint64 Request;
    const bool IsAnimatedGIF;
    std::unique_ptr<imaging::TGIFFramesList> GIFFramesList;
};

// Runs the slideshow's GIF work on worker threads and posts each answer to
// `receiver` as a TAnimGIFReadyEvent. The receiver's event() calls
// platform::handedOver(event) before it looks at it. Destroying the workers
// waits for the work in hand; make them a member of the receiver.
class TAnimGIFWorkers
{
public:
    explicit TAnimGIFWorkers(QObject* receiver);
    ~TAnimGIFWorkers();

    // Tells whether FileName is animated and, if it is, decodes its frames
    // for a view of `view`'s size.
    void Decode(const QString& FileName, QSize view, quint64 request);

private:
    void run(std::function<TAnimGIFReadyEvent*()> work);

    QObject* m_receiver;
    QThreadPool m_pool;
};

// Answers of every TAnimGIFWorkers asked for and not yet taken.
int pendingBackgroundGIFDecodings();

// Draws `frame` enlarged or reduced by the smaller of the two ratios of
// `destination` to it, centred, with the linear kernel. The rectangle is
// returned.
QRect DrawGIFFrameScaled(const platform::Bitmap32& frame, platform::Bitmap32& destination);

} // namespace viewer
