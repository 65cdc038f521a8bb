/*
 * Keeps the slideshow viewer off the main window's display when the viewer's own display is
 * removed. screenRemoved hides the viewer, stops TimerSlideShow and records in m_away and
 * m_resumeTimer what it did. screenAdded shows the viewer again through the main form, but only
 * once the chosen display differs from the main window's, and restarts the timer only if it was
 * running. forget clears both flags and the status message; it also runs when the viewer reports
 * that it closed.
 */
#include "ViewerScreens.h"

#include "app/UnitMain.h"
#include "viewer/DisplayChoice.h"
#include "viewer/ViewForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>

namespace app {

ViewerScreens::ViewerScreens(TFormMain* main) : QObject(main), m_main(main)
{
    // Direct: Qt moves the windows of a removed display to the primary one
    // right after telling, and the viewer must be hidden before that.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ViewerScreens::screenRemoved,
            Qt::DirectConnection);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &ViewerScreens::screenAdded);
    // The closing connection is made only if the viewer already exists when this object is built.
    if (viewer::TFormViewer* viewer = m_main->slideshowViewer())
        connect(viewer, &viewer::TFormViewer::viewerClosed, this, &ViewerScreens::forget);
}

void ViewerScreens::screenRemoved(QScreen* screen)
{
    viewer::TFormViewer* viewer = m_main->slideshowViewer();
    if (!viewer || !viewer->isVisible())
        return;
    // A viewer counts as being on the removed display if Qt places it there or if its centre lies
    // inside that display's rectangle.
    if (viewer->screen() != screen && !screen->geometry().contains(viewer->geometry().center()))
        return;
    m_away = true;
    m_resumeTimer = m_main->TimerSlideShow.isActive();
    m_main->TimerSlideShow.stop();
    viewer->hide();
    m_main->statusBar()->showMessage(
        tr("Slideshow paused: its display was disconnected. It resumes when a display returns."));
}

void ViewerScreens::screenAdded()
{
    viewer::TFormViewer* viewer = m_main->slideshowViewer();
    if (!m_away || !viewer)
        return;
    if (viewer->isVisible()) { // shown again by the user meanwhile
        forget();
        return;
    }
    QList<QRect> displays;
    for (const QScreen* screen : QGuiApplication::screens())
        displays << screen->geometry();
    const int display = chosenViewerDisplay();
    const int mainDisplay = viewer::nearestDisplay(displays, m_main->geometry().center());
    // No display is chosen, or it is the main window's own: the viewer stays away and waits for
    // the next added screen.
    if (display < 0 || display == mainDisplay)
        return;
    // Read before forget(), which clears m_resumeTimer.
    const bool resume = m_resumeTimer;
    forget();
    m_main->ShowSlideShowWindow();
    if (resume)
        m_main->TimerSlideShow.start();
}

void ViewerScreens::forget()
{
    if (!m_away)
        return;
    m_away = false;
    m_resumeTimer = false;
    m_main->statusBar()->clearMessage();
}

} // namespace app
