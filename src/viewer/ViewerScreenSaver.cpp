/*
 * Holds the screen saver off through the inhibitor while the viewer shows and its blank panel does
 * not, and works that out again on each show or hide of either widget.
 */
#include "ViewerScreenSaver.h"

#include "platform/system/ScreenSaverInhibitor.h"
#include "viewer/ViewForm.h"

#include <QEvent>

namespace viewer {

ViewerScreenSaver::ViewerScreenSaver(TFormViewer* viewer,
                                     std::unique_ptr<platform::ScreenSaverInhibitor> inhibitor)
    : QObject(viewer), m_viewer(viewer), m_blankPanel(viewer->PanelBlank),
      m_inhibitor(std::move(inhibitor))
{
    viewer->installEventFilter(this);
    viewer->PanelBlank->installEventFilter(this);
    update();
}

ViewerScreenSaver::~ViewerScreenSaver() = default;

bool ViewerScreenSaver::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        update();
    return false;
}

void ViewerScreenSaver::update()
{
    // On only while both widgets still exist, the viewer is visible and the blank panel is not.
    m_inhibitor->setInhibited(m_viewer && m_blankPanel && m_viewer->isVisible() &&
                              !m_blankPanel->isVisible());
}

} // namespace viewer
