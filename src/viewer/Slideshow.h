#pragma once

#include "viewer/SlideshowSettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QItemSelectionModel;

namespace platform {
class Bitmap32;
}
class QScreen;
class QWidget;

namespace imagelist {
class ImageListModel;
}
namespace imaging {
class TGIFFramesList;
}

namespace viewer {

class PicturePrefetcher;
class TAnimGIFWorkers;
class TFormViewer;
enum class RemoteCommand;

// The slideshow engine: shows the list's pictures one at a time on the
// slideshow viewer (and in preview windows), moves through the list with
// wrap-around on a timer or on request, prepares the neighbouring pictures
// ahead, plays animated GIFs, and keeps the viewer on a display that is not
// the operator's. It reads the list and its selection; the operator's window
// hears what happened through the signals.
class Slideshow : public QObject
{
    Q_OBJECT
public:
    // `operatorWindow` owns the viewer windows (none outlives it) and takes
    // a presentation remote's keys when the settings say so.
    Slideshow(imagelist::ImageListModel* list, QItemSelectionModel* selection,
              QWidget* operatorWindow);
    ~Slideshow() override;

    // The settings the show runs on, asked for at each step that reads them.
    using SettingsSource = std::function<SlideshowSettings()>;
    void setSettingsSource(SettingsSource source);
    SlideshowSettings settings() const;

    // --- commands
    // The play button: shows the selected entry (the first when none is) on
    // the slideshow viewer and starts the timer in automatic advance.
    void Start();
    // Pauses on the picture on show.
    void Stop();
    // Forward and backward from the picture on show, wrapping at both ends.
    void SlideshowAdvance(TFormViewer* FormPreview);
    void SlideshowBackward(TFormViewer* FormPreview);
    void SlideshowShowImage(int Index, bool DoWatermarking, TFormViewer* FormPreview);
    void SlideshowShowImage(const QString& FileName, bool DoWatermarking, TFormViewer* FormPreview);
    // Places the slideshow viewer on the chosen display and shows it.
    void ShowSlideShowWindow();
    // Opens a preview window on the display under the pointer with `row`'s picture.
    void OpenPreview(int row);
    void CloseViewer();
    // Pauses automatic advance, or resumes it (in automatic advance only)
    // with a full interval.
    void togglePause();
    // Moves the slideshow viewer to the next display in the system's order
    // that is not the operator's, keeping its picture, blank state and timer,
    // and tells the choice through displayChosen(). False when there is no
    // such display or no viewer on screen.
    bool swapDisplay();
    // Blacks the slideshow viewer out, or brings the picture back.
    void setBlanked(bool blanked);
    bool blanked() const { return m_blanked; }
    void RemoteCommandInOperatorWindow(RemoteCommand command);

    // --- state
    // The file the show counts as current; empty before the first picture
    // and after a viewer window closed.
    QString currentFileName() const { return m_current.fileName; }
    // The first list row of the current file; -1 when none.
    int currentRow() const;
    // The row the next move forward shows; -1 when it shows nothing new.
    int nextRow() const;
    // Milliseconds until the next automatic advance; -1 while none is due.
    int msUntilAdvance() const;
    // The next automatic advance waits for an animation to play through.
    bool waitingForAnimation() const { return m_waitingForAnimation; }
    // Milliseconds since the show on the viewer started; -1 without a show.
    qint64 showElapsedMs() const;
    // The slideshow viewer; null until the show first starts.
    TFormViewer* slideshowViewer() const { return FormViewer; }
    bool viewerVisible() const;
    // The display index the slideshow viewer goes to now (-1 without displays):
    // the display setting, a display kept by name first, else the automatic choice.
    int chosenViewerDisplay() const;
    // The viewer was put away because its display went.
    bool viewerAway() const { return m_away; }

    // Prepares the neighbouring pictures ahead of the moves.
    PicturePrefetcher& picturePrefetcher();
    void setPicturePrefetcher(std::unique_ptr<PicturePrefetcher> prefetcher);

    QTimer TimerSlideShow;

Q_SIGNALS:
    // A show was started (or started again) on the slideshow viewer.
    void started();
    // The slideshow viewer came on screen, or closed.
    void viewerShown();
    void viewerClosed();
    // The blank state changed (a key in the viewer, a command).
    void blankedChanged(bool blanked);
    // The show took another file as current (the picture may come later).
    void currentChanged();
    // The show has the picture it waited for (or gave up waiting).
    void pictureObtained();
    // A line for the operator's status bar; empty clears it.
    void statusMessage(const QString& text);
    // The slideshow viewer took a picture: `picture` is what it fades in or
    // shows, at the viewer's size; null when the picture goes up from an
    // animation's next step. Valid for the duration of the call.
    void livePictureChanged(const platform::Bitmap32* picture);
    // Automatic advance started, stopped, or its next moment changed.
    void scheduleChanged();
    // The viewer was moved to the display at `index` called `name`.
    void displayChosen(int index, const QString& name);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TimerSlideShowTimer();
    void connectViewer(TFormViewer* viewer);
    void viewerWindowClosed(TFormViewer* viewer);
    void PrefetchNeighbours();
    void watchList();
    // The still picture of the current request: prepared (or taken from
    // what was prepared ahead), fitted, watermarked and faded in; with
    // `refit`, put up at once in place of the same picture at another size.
    void showStill(quint64 request, bool refit);

    enum class Direction
    {
        None,
        Forward,
        Backward
    };
    void move(TFormViewer* FormPreview, Direction direction);
    std::optional<int> step(int row, Direction direction) const;
    // Shows `row`, or the first entry after it in `direction` that can be
    // shown, trying `tries` entries at most.
    void showFirstShowable(int row, Direction direction, int tries, bool DoWatermarking,
                           TFormViewer* FormPreview);
    void tryFrom(int row, Direction direction, int tries, bool DoWatermarking,
                 TFormViewer* FormPreview);
    // Marks an entry the show could not show and tells the operator.
    void passOver(int row);
    // The current request's file could not be decoded: a move goes on.
    void cannotShowCurrent(quint64 request);
    // No entry in the list can be shown: tells so, and the show stays.
    void nothingShowable();
    // Prepares the picture on show again for the viewer's new size.
    void refitCurrent();
    bool stillWanted(quint64 request, const QPointer<TFormViewer>& target) const;
    // Starts the advance timer over with a full interval.
    void restartTimer();
    // With the setting on, holds the next advance until `frames` played once.
    void waitForAnimation(const imaging::TGIFFramesList& frames);

    // Following the viewer's display when displays come and go.
    void screenRemoved(QScreen* screen);
    void screenAdded();
    void forgetAway();
    void followDisplaySize(QScreen* screen);

    imagelist::ImageListModel* m_list;
    QItemSelectionModel* m_selection;
    QWidget* m_operatorWindow;
    SettingsSource m_settings;
    TFormViewer* FormViewer = nullptr;
    std::unique_ptr<PicturePrefetcher> FPrefetcher;
    bool FPrefetchQueued = false;
    bool m_blanked = false;
    bool m_away = false;
    bool m_resumeTimer = false;

    // The picture the show last asked for, for stills and animations alike:
    // a result that arrives for an older request is stale.
    struct Current
    {
        QString fileName;
        QPointer<TFormViewer> target;
        bool doWatermarking = false;
        quint64 request = 0;
        // The move that chose the file: its row, its direction and how many
        // more entries it may try when this one cannot be shown.
        int row = -1;
        Direction direction = Direction::None;
        int triesLeft = 0;
    };
    Current m_current;
    std::unique_ptr<TAnimGIFWorkers> m_gifWorkers;
    bool m_searching = false;
    // The file of the picture last put up on a viewer.
    QString m_shownFileName;
    QString m_skippedFirst;
    int m_skippedCount = 0;
    bool m_refitQueued = false;
    // Since the show on the viewer started, and since the last move.
    QElapsedTimer m_showClock;
    QElapsedTimer m_sinceMove;
    bool m_waitingForAnimation = false;
    bool m_toldWindowed = false;
    // The blank picture the viewer holds: its file, empty for black.
    QString m_blankPictureFile;
    void followBlankPicture();
};

} // namespace viewer
