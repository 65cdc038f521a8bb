#pragma once

#include <QDockWidget>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace imagelist {
class ImageListModel;
}
namespace platform {
class Bitmap32;
}
namespace viewer {
class Slideshow;
}

namespace console {

// The operator's console: a small picture of what the slideshow's display
// shows now ("live", with "Blanked" over it while it is blanked) and of what
// the next move forward will show ("next"; a click on it advances), the
// position in the list, the time until the next automatic advance or
// "paused", and the time since the show started. The live picture is made
// from the picture the show put up; the next one is the list's thumbnail.
// It decodes no picture of its own.
class OperatorConsole : public QWidget
{
    Q_OBJECT
public:
    // The list's thumbnail of a row; a null pixmap when there is none yet.
    using ThumbnailSource = std::function<QPixmap(int row)>;

    OperatorConsole(viewer::Slideshow* show, imagelist::ImageListModel* list,
                    ThumbnailSource thumbnails, QWidget* parent = nullptr);

    // What it shows, for the operator and for tests.
    QLabel* LabelLive;
    QLabel* LabelBlanked;
    QToolButton* ButtonNext;
    QLabel* LabelLiveName;
    QLabel* LabelNextName;
    QLabel* LabelPosition;
    QLabel* LabelCountdown;
    QLabel* LabelElapsed;
    // The row "next" stands for; -1 when the next move shows nothing new.
    int nextRow() const { return m_nextRow; }
    // The live picture as shown (null before the show put one up).
    const QImage& livePicture() const { return m_live; }

    // Reads the list and the show again: the position, "next" and its picture.
    void refreshList();
    // The countdown and the elapsed time.
    void refreshClock();

Q_SIGNALS:
    // The live picture was made anew from the picture the show put up.
    void liveChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void takeLive(const platform::Bitmap32* picture);
    void makeLive();
    void setLive(const QPixmap& pixmap);
    void queueRefresh();
    QSize pictureBox() const;

    viewer::Slideshow* m_show;
    imagelist::ImageListModel* m_list;
    ThumbnailSource m_thumbnails;
    QTimer m_clock;
    QImage m_live;
    int m_nextRow = -1;
    bool m_refreshQueued = false;
    // The show put a picture up that the live picture is to be made from.
    bool m_liveQueued = false;
    bool m_liveFromViewer = false;
};

// The console as a band along the bottom of the operator's window: shown
// while the slideshow viewer is on screen, and always while kept open.
class ConsoleDock : public QDockWidget
{
    Q_OBJECT
public:
    ConsoleDock(viewer::Slideshow* show, imagelist::ImageListModel* list,
                OperatorConsole::ThumbnailSource thumbnails, QWidget* parent);

    OperatorConsole* console() const { return m_console; }
    // Kept open also without a show (the menu's toggle).
    void setKeptOpen(bool keep);
    bool keptOpen() const { return m_keptOpen; }

    // The show's commands, for the operator's menu; the console's own
    // toolbar carries the last three.
    QAction* ActionKeepOpen;
    QAction* ActionPause;
    QAction* ActionSwapDisplays;
    QAction* ActionBlank;
    QToolBar* ToolBarShow;
    // A menu of the commands, owned by `parent`.
    QMenu* createMenu(QWidget* parent) const;

private:
    void follow(bool onScreen);

    viewer::Slideshow* m_show;
    OperatorConsole* m_console;
    bool m_keptOpen = false;
};

} // namespace console
