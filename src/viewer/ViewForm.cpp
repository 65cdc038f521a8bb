#include "ViewForm.h"

#include "GIFAnimations32.h"
#include "imaging/GR32_SetResampler.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/RemoteKeys.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

namespace viewer {

TFormViewer::TFormViewer(bool isPreViewer, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), IsPreViewer(isPreViewer)
{
    setObjectName(QStringLiteral("FormViewer"));
    // What the desktop's window list and task switcher show for it.
    setWindowTitle(QStringLiteral("Vistrello slideshow"));
    setAttribute(Qt::WA_DeleteOnClose, isPreViewer);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setCursor(Qt::ArrowCursor);

    ImgView32Preview = new platform::ImgView32(this);
    ImgView32Preview->setObjectName(QStringLiteral("ImgView32Preview"));
    ImgView32Preview->installEventFilter(this);

    // Black, or the picture chosen to stand in for the show while blanked.
    PanelBlank = new platform::ImgView32(this);
    PanelBlank->setObjectName(QStringLiteral("PanelBlank"));
    PanelBlank->setPalette(black);
    PanelBlank->setAutoFillBackground(true);
    PanelBlank->installEventFilter(this);
    PanelBlank->hide();

    Timer1.setInterval(15);
    connect(&Timer1, &QTimer::timeout, this, &TFormViewer::Timer1Timer);
    Timer1.start();
    TimerGIF.setInterval(10);
    connect(&TimerGIF, &QTimer::timeout, this, &TFormViewer::TimerGIFTimer);
    TimerGIF.start();
}

TFormViewer::~TFormViewer() = default;

void TFormViewer::resizeEvent(QResizeEvent* event)
{
    ImgView32Preview->setGeometry(rect());
    PanelBlank->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void TFormViewer::showOnDisplay(QScreen* display)
{
    if (m_windowed) {
        m_windowed = false;
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    }
    if (!windowHandle())
        create();
    QWindow* window = windowHandle();
    // A Wayland client cannot place its windows: the compositor puts a
    // full-screen window on the output named when the window maps, and sizes
    // it to that output. A mapped window is unmapped to change outputs; a size
    // asked for while it is full-screen would break the connection.
    const bool placedByCompositor =
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (placedByCompositor && isVisible() && window->screen() != display)
        hide();
    window->setScreen(display);
    if (!placedByCompositor || !isVisible())
        setGeometry(display->geometry());
    if (placedByCompositor)
        showFullScreen();
    else
        show();
    raise();
}

void TFormViewer::setWindowed(bool windowed)
{
    if (windowed == m_windowed)
        return;
    QScreen* display = screen();
    if (!windowed || !display) {
        if (display)
            showOnDisplay(display);
        return;
    }
    m_windowed = true;
    const QRect area = display->geometry();
    const QSize size(area.width() / 3, area.width() / 3 * 9 / 16);
    // A window with a frame, so that the window system moves and sizes it.
    setWindowFlags(Qt::Window);
    if (!windowHandle())
        create();
    windowHandle()->setScreen(display);
    setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    showNormal();
    raise();
    activateWindow();
}

void TFormViewer::ShowPictureAtOnce(const platform::Bitmap32& picture)
{
    ViewingGIFFrames.reset();
    ImgView32Preview->setBitmap(picture);
}

void TFormViewer::ShowGIFFramesAtOnce(std::unique_ptr<imaging::TGIFFramesList> frames)
{
    ViewingGIFFrames = std::move(frames);
}

void TFormViewer::FadeInGIFFrames(std::unique_ptr<imaging::TGIFFramesList> frames)
{
    if (!frames || frames->frameCount() == 0)
        return;
    platform::Bitmap32 first(ImgView32Preview->width(), ImgView32Preview->height());
    first.clear(platform::color32(0, 0, 0));
    DrawGIFFrameScaled(frames->frame(0), first);
    FadeInPicture(first);
    if (platform::Bitmap32* layer = ImgView32Preview->layer())
        imaging::SetBitmap32Resampler(*layer, 2);
    ViewingGIFFramesNext = std::move(frames);
}

void TFormViewer::FadeInPicture(const platform::Bitmap32& picture)
{
    platform::Bitmap32 copy;
    copy.assign(picture);
    FadeInPicture(std::move(copy));
}

void TFormViewer::FadeInPicture(platform::Bitmap32&& picture)
{
    ImgView32Preview->beginUpdate();
    // A fade still under way ends at once: the picture it was bringing in,
    // not the one it was covering, is the base the new picture fades over.
    FinishFade();
    platform::Bitmap32& layer = ImgView32Preview->addLayer(picture.boundsRect());
    picture.moveContentTo(layer);
    layer.setDrawMode(platform::DrawMode::Blend);
    layer.setMasterAlpha(0);
    ImgView32Preview->layerChanged();
    ImgView32Preview->endUpdate();
}

void TFormViewer::Timer1Timer()
{
    platform::Bitmap32* layer = ImgView32Preview->layer();
    if (!layer)
        return;
    layer->setMasterAlpha(std::uint8_t(std::min(layer->masterAlpha() + 10, 255)));
    if (layer->masterAlpha() < 255) {
        ImgView32Preview->layerAlphaChanged();
        return;
    }
    FinishFade();
}

void TFormViewer::StepFadeAtOnce()
{
    Timer1Timer();
    if (Timer1.isActive())
        Timer1.start();
}

void TFormViewer::FinishFade()
{
    if (!ImgView32Preview->layer())
        return;
    // The layer's picture becomes the view's own, and so does its animation.
    ImgView32Preview->takeLayerAsBitmap();
    ViewingGIFFrames = std::move(ViewingGIFFramesNext);
}

void TFormViewer::TimerGIFTimer()
{
    try {
        const std::int64_t now = imaging::gifClockMs();
        if (ViewingGIFFrames && imaging::StepGIFFrames(*ViewingGIFFrames, now))
            ImgView32Preview->setBitmap(
                ViewingGIFFrames->frame(ViewingGIFFrames->CurrentFrameIndex));
        platform::Bitmap32* layer = ImgView32Preview->layer();
        if (layer && ViewingGIFFramesNext && imaging::StepGIFFrames(*ViewingGIFFramesNext, now)) {
            DrawGIFFrameScaled(ViewingGIFFramesNext->frame(ViewingGIFFramesNext->CurrentFrameIndex),
                               *layer);
            ImgView32Preview->layerChanged();
        }
    } catch (...) {
        // A frame that cannot be put up leaves the picture as it is.
    }
}

void TFormViewer::BlankOn()
{
    PanelBlank->setGeometry(rect());
    PanelBlank->show();
    PanelBlank->raise();
}

void TFormViewer::BlankOff()
{
    PanelBlank->hide();
}

void TFormViewer::setBlankPicture(const platform::Bitmap32& picture)
{
    auto* panel = static_cast<platform::ImgView32*>(PanelBlank);
    if (picture.empty())
        panel->clearBitmap();
    else
        panel->setBitmap(picture);
}

void TFormViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F11 && !(event->modifiers() & ~Qt::KeypadModifier)) {
        setWindowed(!m_windowed);
        return;
    }
    if (const std::optional<RemoteCommand> command = remoteCommand(*event)) {
        switch (*command) {
        case RemoteCommand::Advance:
            Q_EMIT advanceRequested(this);
            break;
        case RemoteCommand::Backward:
            Q_EMIT backwardRequested(this);
            break;
        case RemoteCommand::ToggleBlank:
            Q_EMIT blankToggleRequested(this);
            break;
        case RemoteCommand::TogglePause:
            Q_EMIT pauseToggleRequested(this);
            break;
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormViewer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT advanceRequested(this);
    else if (event->button() == Qt::RightButton)
        Q_EMIT backwardRequested(this);
}

void TFormViewer::wheelTurned(bool towardsUser)
{
    // Turns in both directions add to one count; the fourth decides.
    if (++fWheelCounter < 4)
        return;
    fWheelCounter = 0;
    if (towardsUser)
        Q_EMIT advanceRequested(this);
    else
        Q_EMIT backwardRequested(this);
}

void TFormViewer::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0)
        wheelTurned(delta < 0);
    event->ignore();
}

bool TFormViewer::eventFilter(QObject* watched, QEvent* event)
{
    // The view and the blanking panel pass their clicks to the window. Their
    // wheel turns reach it by themselves: a child leaves them unhandled.
    if (watched == ImgView32Preview || watched == PanelBlank) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            mousePressEvent(static_cast<QMouseEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormViewer::FormClose()
{
    ViewingGIFFrames.reset();
    ViewingGIFFramesNext.reset();
    ImgView32Preview->removeLayers();
    ImgView32Preview->clearBitmap();
}

void TFormViewer::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    Q_EMIT viewerClosed(this);
}

} // namespace viewer
