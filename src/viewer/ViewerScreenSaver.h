#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace platform {
class ScreenSaverInhibitor;
}

namespace viewer {

class TFormViewer;

// Keeps the desktop's screen saver and screen blanking off while the
// slideshow viewer is on screen and not blanked, and lets them be otherwise:
// when the viewer is hidden or closed, blanked, or destroyed with the program.
class ViewerScreenSaver : public QObject
{
public:
    ViewerScreenSaver(TFormViewer* viewer,
                      std::unique_ptr<platform::ScreenSaverInhibitor> inhibitor);
    ~ViewerScreenSaver() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    // Tracked, so that events while the window is being destroyed find
    // them gone rather than dangling.
    QPointer<QWidget> m_viewer;
    QPointer<QWidget> m_blankPanel;
    std::unique_ptr<platform::ScreenSaverInhibitor> m_inhibitor;
};

} // namespace viewer
