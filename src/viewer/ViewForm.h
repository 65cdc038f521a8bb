#pragma once

#include "imaging/GIFAnimations32.h"
#include "platform/bitmap32/Bitmap32.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QScreen;

namespace platform {
class ImgView32;
}

namespace viewer {

// The full-screen, borderless, black window that shows one picture at a
// time: the slideshow viewer on the second display (closing only hides it)
// or a preview window opened from the image list (destroyed on close).
// Clicks and wheel turns become slideshow moves through the signals.
class TFormViewer : public QWidget
{
    Q_OBJECT
public:
    explicit TFormViewer(bool isPreViewer, QWidget* parent = nullptr);
    ~TFormViewer() override;

    platform::ImgView32* ImgView32Preview;
    QTimer Timer1; // fade step
    QWidget* PanelBlank;
    QTimer TimerGIF; // animation step
    int fWheelCounter = 0;
    const bool IsPreViewer;
    // The animation played in the view's own bitmap, and the one being
    // faded in on the layer. The window owns both.
    std::unique_ptr<imaging::TGIFFramesList> ViewingGIFFrames;
    std::unique_ptr<imaging::TGIFFramesList> ViewingGIFFramesNext;

    // Replaces the picture on show at once.
    void ShowPictureAtOnce(const platform::Bitmap32& picture);
    // Starts fading `picture` in over the one on show; Timer1 raises it.
    void FadeInPicture(const platform::Bitmap32& picture);
    // The same, taking the picture's pixels instead of copying them.
    void FadeInPicture(platform::Bitmap32&& picture);
    // Plays `frames` in the view from the next animation step on, in place
    // of any animation there; the picture on show stays until then.
    void ShowGIFFramesAtOnce(std::unique_ptr<imaging::TGIFFramesList> frames);
    // Fades the first frame of `frames` in, enlarged or reduced to the view,
    // and plays them on the layer while it fades.
    void FadeInGIFFrames(std::unique_ptr<imaging::TGIFFramesList> frames);
    void BlankOn();
    void BlankOff();
    // What the blank panel shows: black, or `picture` fitted (an empty
    // picture is black).
    void setBlankPicture(const platform::Bitmap32& picture);

    // Between full screen on its display and a window of a third of the
    // display's width, 16:9, framed, that can be moved and sized (F11).
    // Showing the window on a display makes it full screen again.
    void setWindowed(bool windowed);
    bool isWindowed() const { return m_windowed; }

    // Shows the window over the whole of `display`. The window is tied to
    // that display object before it shows, never to a point on it, so that
    // displays whose areas overlap or coincide are told apart. Where the
    // compositor places windows (Wayland), the window asks to be full-screen
    // on its display; elsewhere it takes the display's bounds.
    void showOnDisplay(QScreen* display);

    void Timer1Timer();
    // Takes the first step of a fade just begun now instead of at the next
    // tick of Timer1, and starts Timer1's interval over from here, so that
    // the fade keeps its steps and its pace.
    void StepFadeAtOnce();
    void TimerGIFTimer();

    // Wheel turns counted since the last move; the fourth turn moves.
    void wheelTurned(bool towardsUser);

Q_SIGNALS:
    void advanceRequested(viewer::TFormViewer* target);
    void backwardRequested(viewer::TFormViewer* target);
    // B or "." from a presentation remote.
    void blankToggleRequested(viewer::TFormViewer* target);
    // Space.
    void pauseToggleRequested(viewer::TFormViewer* target);
    // Emitted when the window has closed (the slideshow viewer is hidden by then).
    void viewerClosed(viewer::TFormViewer* viewer);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();
    void FinishFade();

    bool m_windowed = false;
};

} // namespace viewer
