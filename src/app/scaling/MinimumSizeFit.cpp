/*
 * Shrinks a window's minimum size, and its two panels' minimum widths, to the available area of
 * its screen less the frame. fit works only after takeDesign has recorded the designed minimums
 * and always starts from them, so on a larger screen they come back in full. watchScreen keeps fit
 * following the screen the window is on and that screen's area changes.
 */
#include "MinimumSizeFit.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace app {

MinimumSizeFit::MinimumSizeFit(QWidget* window, QWidget* first, QWidget* second,
                               std::function<int()> around, int least)
    : m_window(window), m_first(first), m_second(second), m_around(std::move(around)),
      m_least(least)
{}

void MinimumSizeFit::takeDesign()
{
    m_designMinimum = m_window->minimumSize();
    m_designFirst = m_first->minimumWidth();
    m_designSecond = m_second->minimumWidth();
}

void MinimumSizeFit::fit()
{
    const QScreen* display = m_window->screen();
    if (!display || m_designMinimum.isEmpty())
        return;
    const QWindow* handle = m_window->windowHandle();
    // The frame is remembered so that fitIfFrameChanged can tell when the window system reports a
    // different one.
    m_fittedFrame = handle ? handle->frameMargins() : QMargins();
    const QSize room = display->availableGeometry().size().shrunkBy(m_fittedFrame);
    m_window->setMinimumSize(m_designMinimum.boundedTo(room));

    // The two panels side by side must not ask for more than that either.
    int excess = m_designFirst + m_designSecond + m_around() - m_window->minimumWidth();
    const auto giveWay = [&excess, this](int design) {
        // Example: designs 400 and 300, around 20 and a window minimum of 600 give an excess of
        // 120; with least 150 the first panel drops to 280 and takes all of it, and the second
        // keeps 300. A panel never goes above its design, nor below least.
        const int width = std::max(std::min(design, m_least), design - std::max(0, excess));
        excess -= design - width;
        return width;
    };
    m_first->setMinimumWidth(giveWay(m_designFirst));
    m_second->setMinimumWidth(giveWay(m_designSecond));
}

void MinimumSizeFit::fitIfFrameChanged()
{
    if (const QWindow* handle = m_window->windowHandle();
        handle && handle->frameMargins() != m_fittedFrame)
        fit();
}

void MinimumSizeFit::watchScreen()
{
    QWindow* handle = m_window->windowHandle();
    if (!handle)
        return;
    if (!m_screenWatch)
        m_screenWatch = connect(handle, &QWindow::screenChanged, this, [this] {
            watchScreen();
            fit();
        });
    disconnect(m_areaWatch);
    if (QScreen* display = handle->screen())
        m_areaWatch =
            connect(display, &QScreen::availableGeometryChanged, this, &MinimumSizeFit::fit);
}

} // namespace app
