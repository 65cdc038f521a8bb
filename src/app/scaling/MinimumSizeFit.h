#pragma once

#include <QMargins>
#include <QMetaObject>
#include <QObject>
#include <QSize>
#include <functional>

class QWidget;

namespace app {

// Lowers a window's minimum, and the minimum widths of the two panels it
// shows side by side, to what the available area of its display holds after
// the frame, so that it can be maximised there; on a display big enough for
// them they stay as designed. Follows the window to another display and the
// display's available area as it changes.
class MinimumSizeFit : public QObject
{
public:
    // `first` gives way before `second`; `around` is the room the panels'
    // margins and the splitter's handle take; neither panel goes below
    // `least` unless it was designed narrower.
    MinimumSizeFit(QWidget* window, QWidget* first, QWidget* second, std::function<int()> around,
                   int least);

    // Takes the minimums as they are now as the design.
    void takeDesign();
    void fit();
    // Fits again when the window's frame is not the one last fitted with:
    // some window systems tell it only after the window is on screen.
    void fitIfFrameChanged();
    // Follows the display the window is on; call once the window has a handle.
    void watchScreen();

private:
    QWidget* m_window;
    QWidget* m_first;
    QWidget* m_second;
    std::function<int()> m_around;
    int m_least;
    QSize m_designMinimum;
    int m_designFirst = 0;
    int m_designSecond = 0;
    QMargins m_fittedFrame;
    QMetaObject::Connection m_screenWatch;
    QMetaObject::Connection m_areaWatch;
};

} // namespace app
