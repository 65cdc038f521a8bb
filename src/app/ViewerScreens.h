#pragma once

#include <QObject>

class QScreen;

namespace app {

class TFormMain;

// Keeps the slideshow viewer off the operator's display when the display
// that holds it goes away (a cable pulled, a projector switched off): the
// viewer is hidden, automatic advance pauses and the status bar says so.
// When a display comes (back), the viewer returns to the display the
// settings choose, with its blank state, and the show resumes; while that
// choice would be the main window's display, it waits for the next change.
class ViewerScreens : public QObject
{
    Q_OBJECT
public:
    explicit ViewerScreens(TFormMain* main);

    // The viewer was put away because its display went.
    bool viewerAway() const { return m_away; }

private:
    void screenRemoved(QScreen* screen);
    void screenAdded();
    void forget();

    TFormMain* m_main;
    bool m_away = false;
    bool m_resumeTimer = false;
};

} // namespace app
