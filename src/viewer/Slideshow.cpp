#include "Slideshow.h"

#include "imagelist/ImageListModel.h"
#include "platform/system/ScreenSaverInhibitor.h"
#include "platform/system/ThreadHandOver.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/DisplayChoice.h"
#include "viewer/GIFAnimations32.h"
#include "viewer/PicturePipeline.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/RemoteKeys.h"
#include "viewer/SlideshowMoves.h"
#include "viewer/ViewForm.h"
#include "viewer/ViewerScreenSaver.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace viewer {

namespace {

// Animated GIFs take their own path; the prefetcher leaves every GIF to it.
bool takesGifPath(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toUpper() == QLatin1String("GIF");
}

QList<QRect> displayBounds()
{
    QList<QRect> bounds;
    for (const QScreen* screen : QGuiApplication::screens())
        bounds << screen->geometry();
    return bounds;
}

// Waits in the interface thread's event loop, woken by the preparing thread.
PicturePrefetcher::Waiter eventLoopWaiter()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return {[] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); },
            [dispatcher] { dispatcher->wakeUp(); }};
}

} // namespace

Slideshow::Slideshow(imagelist::ImageListModel* list, QItemSelectionModel* selection,
                     QWidget* operatorWindow)
    : QObject(operatorWindow), m_list(list), m_selection(selection),
      m_operatorWindow(operatorWindow), m_gifWorkers(std::make_unique<TAnimGIFWorkers>(this))
{
    // Precise, so that the time left that the console counts down is the
    // time the advance comes at (a coarse timer may fire 5 % late).
    TimerSlideShow.setTimerType(Qt::PreciseTimer);
    connect(&TimerSlideShow, &QTimer::timeout, this, &Slideshow::TimerSlideShowTimer);
    // Direct: Qt moves the windows of a removed display to the primary one
    // right after telling, and the viewer must be hidden before that.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &Slideshow::screenRemoved,
            Qt::DirectConnection);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &Slideshow::screenAdded);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &Slideshow::followDisplaySize);
    for (QScreen* screen : QGuiApplication::screens())
        followDisplaySize(screen);
}

Slideshow::~Slideshow()
{
    TimerSlideShow.stop();
    m_gifWorkers.reset(); // waits for the GIF work in hand
}

void Slideshow::setSettingsSource(SettingsSource source)
{
    m_settings = std::move(source);
}

SlideshowSettings Slideshow::settings() const
{
    return m_settings ? m_settings() : SlideshowSettings{};
}

// ---------------------------------------------------------------- the viewer

int Slideshow::chosenViewerDisplay() const
{
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens())
        names << screen->name();
    const SlideshowSettings s = settings();
    return chooseViewerDisplay(displayBounds(), QCursor::pos(),
                               settingByName(names, s.displayName, s.displayIndex));
}

bool Slideshow::viewerVisible() const
{
    return FormViewer && FormViewer->isVisible();
}

void Slideshow::connectViewer(TFormViewer* viewer)
{
    connect(viewer, &TFormViewer::advanceRequested, this, &Slideshow::SlideshowAdvance);
    connect(viewer, &TFormViewer::backwardRequested, this, &Slideshow::SlideshowBackward);
    connect(viewer, &TFormViewer::viewerClosed, this, &Slideshow::viewerWindowClosed);
    connect(viewer, &TFormViewer::blankToggleRequested, this, [this](TFormViewer* target) {
        if (target == FormViewer)
            setBlanked(!m_blanked);
    });
    connect(viewer, &TFormViewer::pauseToggleRequested, this, [this](TFormViewer* target) {
        if (target == FormViewer)
            togglePause();
    });
}

void Slideshow::viewerWindowClosed(TFormViewer* viewer)
{
    // Any viewer window closing forgets the current picture: what arrives
    // for it later is stale, and the next start begins at the selection.
    m_current.fileName.clear();
    ++m_current.request;
    if (viewer != FormViewer)
        return;
    picturePrefetcher().clear();
    Stop();
    m_showClock.invalidate();
    forgetAway();
    Q_EMIT viewerClosed();
}

void Slideshow::ShowSlideShowWindow()
{
    const int display = chosenViewerDisplay();
    if (!FormViewer) {
        FormViewer = new TFormViewer(false, m_operatorWindow);
        connectViewer(FormViewer);
        FormViewer->installEventFilter(this);
        // With the setting on, a remote's keys also act from the operator's
        // window while the show is on screen.
        // The keys outlive the show by a moment when the window goes.
        const QPointer<Slideshow> self(this);
        new RemoteKeysInWindow(
            m_operatorWindow,
            [self] {
                return self && self->viewerVisible() && self->settings().remoteKeysInMainWindow;
            },
            [self](RemoteCommand command) {
                if (self)
                    self->RemoteCommandInOperatorWindow(command);
            });
        new ViewerScreenSaver(FormViewer,
                              std::make_unique<platform::ScreenSaverInhibitor>(
                                  QCoreApplication::applicationName(), tr("Slideshow on screen")));
    }
    platform::BusyCursor busy;
    setBlanked(m_blanked);
    // A show rehearsed in a window stays there until F11 or closing.
    if (!FormViewer->isWindowed() || !FormViewer->isVisible()) {
        if (display >= 0)
            FormViewer->showOnDisplay(QGuiApplication::screens()[display]);
        else
            FormViewer->show();
    }
    Q_EMIT viewerShown();
}

void Slideshow::OpenPreview(int row)
{
    platform::BusyCursor busy;
    auto* preview = new TFormViewer(true, m_operatorWindow);
    connectViewer(preview);
    // A new window lands on the display the window system chooses for it;
    // take that display's whole area.
    const int display = nearestDisplay(displayBounds(), QCursor::pos());
    if (display >= 0)
        preview->showOnDisplay(QGuiApplication::screens()[display]);
    else
        preview->show();
    SlideshowShowImage(row, false, preview);
}

void Slideshow::followBlankPicture()
{
    const QString file = settings().blankPicture;
    if (!FormViewer || file == m_blankPictureFile)
        return;
    // Made once for the viewer's size; the panel refits it to other sizes.
    std::optional<platform::Bitmap32> picture;
    if (!file.isEmpty())
        picture = preparePicture(file, FormViewer->ImgView32Preview->size(), nullptr);
    if (picture)
        FormViewer->setBlankPicture(*picture);
    else
        FormViewer->setBlankPicture(platform::Bitmap32());
    m_blankPictureFile = file;
}

void Slideshow::setBlanked(bool blanked)
{
    const bool changed = blanked != m_blanked;
    m_blanked = blanked;
    if (blanked)
        followBlankPicture();
    if (FormViewer) {
        if (blanked)
            FormViewer->BlankOn();
        else
            FormViewer->BlankOff();
    }
    if (changed)
        Q_EMIT blankedChanged(m_blanked);
}

void Slideshow::togglePause()
{
    if (!viewerVisible())
        return;
    if (TimerSlideShow.isActive()) {
        Stop();
        Q_EMIT statusMessage(tr("Slideshow paused; Space resumes it."));
    } else if (settings().automaticAdvance) {
        restartTimer();
        Q_EMIT statusMessage(tr("Slideshow resumed."));
    } else {
        Q_EMIT statusMessage(tr("Manual advance: the slideshow moves on request only."));
    }
}

bool Slideshow::swapDisplay()
{
    if (!viewerVisible())
        return false;
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int operatorDisplay =
        nearestDisplay(displayBounds(), m_operatorWindow->window()->geometry().center());
    const int here = int(screens.indexOf(FormViewer->screen()));
    for (int i = 1; i <= screens.size(); ++i) {
        const int display = int((here + i) % screens.size());
        if (display == operatorDisplay || display == here)
            continue;
        // The picture, the blank panel and the timer stay; the picture is
        // made again for the new display's size.
        FormViewer->showOnDisplay(screens[display]);
        Q_EMIT displayChosen(display, screens[display]->name());
        Q_EMIT statusMessage(tr("The slideshow moved to display %1 (%2).")
                                 .arg(display + 1)
                                 .arg(screens[display]->name()));
        return true;
    }
    Q_EMIT statusMessage(tr("There is no other display for the slideshow than this window's."));
    return false;
}

void Slideshow::CloseViewer()
{
    if (FormViewer)
        FormViewer->close();
}

void Slideshow::RemoteCommandInOperatorWindow(RemoteCommand command)
{
    switch (command) {
    case RemoteCommand::Advance:
        SlideshowAdvance(FormViewer);
        break;
    case RemoteCommand::Backward:
        SlideshowBackward(FormViewer);
        break;
    case RemoteCommand::ToggleBlank:
        setBlanked(!m_blanked);
        break;
    case RemoteCommand::TogglePause:
        togglePause();
        break;
    }
}

// ---------------------------------------------------------------- commands

void Slideshow::Start()
{
    if (m_list->count() == 0)
        return;
    platform::BusyCursor busy;
    if (imagelist::selectedRows(*m_selection).empty())
        imagelist::selectRows(*m_selection, {0});
    if (!viewerVisible())
        m_showClock.start();
    ShowSlideShowWindow();
    // With a single display (or the choice falling on the operator's), the
    // show hides the operator's window: say so, and how to get it back.
    const int operatorDisplay =
        nearestDisplay(displayBounds(), m_operatorWindow->window()->geometry().center());
    if (operatorDisplay >= 0 &&
        FormViewer->screen() == QGuiApplication::screens().at(operatorDisplay))
        Q_EMIT statusMessage(tr("The slideshow covers this display; Escape closes it."));
    const SlideshowSettings s = settings();
    showFirstShowable(imagelist::selectedRows(*m_selection).front(), Direction::Forward,
                      m_list->count(), s.useWatermarking, FormViewer);
    if (s.automaticAdvance)
        restartTimer();
    else
        Stop();
    Q_EMIT started();
}

void Slideshow::Stop()
{
    TimerSlideShow.stop();
    m_waitingForAnimation = false;
    Q_EMIT scheduleChanged();
}

void Slideshow::restartTimer()
{
    TimerSlideShow.setInterval(settings().intervalSeconds * 1000);
    TimerSlideShow.start();
    m_sinceMove.start();
    m_waitingForAnimation = false;
    Q_EMIT scheduleChanged();
}

int Slideshow::msUntilAdvance() const
{
    return TimerSlideShow.isActive() ? std::max(0, TimerSlideShow.remainingTime()) : -1;
}

qint64 Slideshow::showElapsedMs() const
{
    return m_showClock.isValid() ? m_showClock.elapsed() : -1;
}

int Slideshow::nextRow() const
{
    return step(currentRow(), Direction::Forward).value_or(-1);
}

void Slideshow::waitForAnimation(const imaging::TGIFFramesList& frames)
{
    if (!settings().animationsFinish || !TimerSlideShow.isActive() || !m_sinceMove.isValid())
        return;
    // The advance comes once the loop has played, from now, and no sooner
    // than the interval from the move: at most a minute after the move.
    qint64 loop = 0;
    for (const int delay : frames.GIFFrameDelays)
        loop += std::max(0, delay);
    const qint64 sinceMove = m_sinceMove.elapsed();
    const qint64 interval = TimerSlideShow.interval();
    const qint64 due =
        std::min<qint64>(std::max(interval, sinceMove + loop), std::max<qint64>(interval, 60000));
    if (due <= interval)
        return;
    TimerSlideShow.start(int(std::max<qint64>(0, due - sinceMove)));
    m_waitingForAnimation = true;
    Q_EMIT scheduleChanged();
}

void Slideshow::TimerSlideShowTimer()
{
    SlideshowAdvance(FormViewer);
}

int Slideshow::currentRow() const
{
    return m_list->findFileName(m_current.fileName);
}

// ---------------------------------------------------------------- moves

void Slideshow::SlideshowAdvance(TFormViewer* FormPreview)
{
    move(FormPreview, Direction::Forward);
}

void Slideshow::SlideshowBackward(TFormViewer* FormPreview)
{
    move(FormPreview, Direction::Backward);
}

void Slideshow::move(TFormViewer* FormPreview, Direction direction)
{
    // A move, manual or timed, starts the interval over: a presenter's
    // step back is not undone by the timer a moment later. An interval
    // changed meanwhile takes effect from here.
    if (TimerSlideShow.isActive())
        restartTimer();
    if (const std::optional<int> row = step(currentRow(), direction))
        showFirstShowable(*row, direction, m_list->count(), settings().useWatermarking,
                          FormPreview);
}

std::optional<int> Slideshow::step(int row, Direction direction) const
{
    const int count = m_list->count();
    return direction == Direction::Forward ? viewer::nextRow(count, row)
                                           : viewer::previousRow(count, row);
}

void Slideshow::showFirstShowable(int row, Direction direction, int tries, bool DoWatermarking,
                                  TFormViewer* FormPreview)
{
    m_skippedFirst.clear();
    m_skippedCount = 0;
    tryFrom(row, direction, tries, DoWatermarking, FormPreview);
}

void Slideshow::tryFrom(int row, Direction direction, int tries, bool DoWatermarking,
                        TFormViewer* FormPreview)
{
    // Missing files are passed over here; a file that cannot be decoded is
    // found out while it is prepared, and the search goes on from there.
    for (; tries > 0; --tries) {
        if (QFileInfo(m_list->entry(row).data->FileName).isFile()) {
            m_current.direction = direction;
            m_current.row = row;
            m_current.triesLeft = tries - 1;
            m_searching = true;
            SlideshowShowImage(row, DoWatermarking, FormPreview);
            m_searching = false;
            return;
        }
        passOver(row);
        const std::optional<int> next = step(row, direction);
        if (!next)
            break;
        row = *next;
    }
    nothingShowable();
}

void Slideshow::nothingShowable()
{
    // The show stays on the picture that is up.
    if (!m_shownFileName.isEmpty())
        m_current.fileName = m_shownFileName;
    Q_EMIT statusMessage(
        tr("No picture of the list can be shown: every file is missing or cannot be read."));
}

void Slideshow::passOver(int row)
{
    m_list->setUnavailable(row, true);
    if (m_skippedCount++ == 0)
        m_skippedFirst = QFileInfo(m_list->entry(row).data->FileName).fileName();
    Q_EMIT statusMessage(
        m_skippedCount == 1
            ? tr("Passed over \"%1\": the file is missing or cannot be read.").arg(m_skippedFirst)
            : tr("Passed over %1 pictures that are missing or cannot be read, the first \"%2\".")
                  .arg(m_skippedCount)
                  .arg(m_skippedFirst));
}

void Slideshow::cannotShowCurrent(quint64 request)
{
    if (request != m_current.request || m_current.row < 0)
        return;
    const int row = m_current.row;
    if (row >= m_list->count() || m_list->entry(row).data->FileName != m_current.fileName)
        return; // the list changed meanwhile
    passOver(row);
    if (m_current.direction == Direction::None)
        return;
    const std::optional<int> next = step(row, m_current.direction);
    if (!next || m_current.triesLeft <= 0) {
        nothingShowable();
        return;
    }
    // From the event loop, so that a long run of unreadable files does not
    // pile up on the stack; a newer request meanwhile ends the search.
    QTimer::singleShot(0, this, [this, request, next = *next] {
        if (request == m_current.request && m_current.target && next < m_list->count())
            tryFrom(next, m_current.direction, m_current.triesLeft, m_current.doWatermarking,
                    m_current.target);
    });
}

void Slideshow::SlideshowShowImage(int Index, bool DoWatermarking, TFormViewer* FormPreview)
{
    if (Index < 0 || Index >= m_list->count())
        return;
    const QString fileName = m_list->entry(Index).data->FileName;
    if (!QFileInfo(fileName).isFile())
        return;
    if (settings().selectOnAdvance)
        imagelist::selectRows(*m_selection, {Index});
    SlideshowShowImage(fileName, DoWatermarking, FormPreview);
}

void Slideshow::SlideshowShowImage(const QString& FileName, bool DoWatermarking,
                                   TFormViewer* FormPreview)
{
    if (!FormPreview || !QFileInfo(FileName).isFile())
        return;
    m_current.fileName = FileName;
    m_current.target = FormPreview;
    m_current.doWatermarking = DoWatermarking;
    if (m_searching)
        m_searching = false; // the search that chose this file set its direction
    else {
        m_current.direction = Direction::None;
        m_current.row = -1;
    }
    const quint64 request = ++m_current.request;
    if (FormPreview == FormViewer)
        Q_EMIT currentChanged();
    if (takesGifPath(FileName)) {
        // Whether it is animated is told on a worker, with the frames when
        // it is; the answer arrives as an event.
        m_gifWorkers->Decode(FileName, FormPreview->ImgView32Preview->size(), request);
        return;
    }
    showStill(request, false);
}

void Slideshow::showStill(quint64 request, bool refit)
{
    platform::BusyCursor busy;
    const QPointer<TFormViewer> window = m_current.target;
    const QString fileName = m_current.fileName;
    const QSize target = window->ImgView32Preview->size();
    const SlideshowSettings s = settings();
    const std::optional<PreparedKey> key =
        PreparedKey::of(fileName, target, m_current.doWatermarking ? &s.watermark : nullptr);
    const int handedOverBefore = picturePrefetcher().counts().handedOver;
    // The windows keep painting and taking input while a picture being
    // prepared is finished: at start-up the operator's window paints meanwhile.
    std::optional<platform::Bitmap32> picture =
        key ? picturePrefetcher().obtain(*key, eventLoopWaiter()) : std::nullopt;
    Q_EMIT pictureObtained();
    if (!stillWanted(request, window))
        return; // a newer request took over while we waited
    const bool preparedAhead = picturePrefetcher().counts().handedOver != handedOverBefore;
    if (window == FormViewer)
        PrefetchNeighbours();
    if (!picture) {
        // The viewer keeps its picture; a move goes on to the next entry.
        if (!refit)
            cannotShowCurrent(request);
        return;
    }
    if (m_current.row >= 0)
        m_list->setUnavailable(m_current.row, false);
    m_shownFileName = fileName;
    if (refit)
        window->ShowPictureAtOnce(*picture);
    else if (s.fade) {
        window->FadeInPicture(std::move(*picture));
        // A picture prepared ahead starts its fade at once.
        if (preparedAhead)
            window->StepFadeAtOnce();
    } else
        window->ShowPictureAtOnce(*picture);
    if (window == FormViewer)
        Q_EMIT livePictureChanged(window->ImgView32Preview->layer()
                                      ? window->ImgView32Preview->layer()
                                      : &window->ImgView32Preview->bitmap());
}

bool Slideshow::stillWanted(quint64 request, const QPointer<TFormViewer>& target) const
{
    return request == m_current.request && target && target == m_current.target;
}

bool Slideshow::event(QEvent* event)
{
    if (event->type() != MSG_ANIMGIFREADY_FOR_VIEW())
        return QObject::event(event);
    platform::handedOver(event);
    auto* ready = static_cast<TAnimGIFReadyEvent*>(event);
    if (!stillWanted(ready->Request, m_current.target))
        return true; // the show has moved on: the answer goes with the event
    TFormViewer* window = m_current.target;
    if (!ready->IsAnimatedGIF) {
        showStill(ready->Request, false); // one frame: a still picture
        return true;
    }
    if (!ready->GIFFramesList) {
        cannotShowCurrent(ready->Request); // unreadable: the viewer keeps its picture
        return true;
    }
    // With fading, the frames fade in; without, they play from the next
    // animation step on.
    m_shownFileName = m_current.fileName;
    if (window == FormViewer)
        waitForAnimation(*ready->GIFFramesList);
    try {
        if (settings().fade)
            window->FadeInGIFFrames(std::move(ready->GIFFramesList));
        else
            window->ShowGIFFramesAtOnce(std::move(ready->GIFFramesList));
    } catch (...) {
    }
    if (window == FormViewer)
        Q_EMIT livePictureChanged(settings().fade ? window->ImgView32Preview->layer() : nullptr);
    return true;
}

// ---------------------------------------------------------------- prefetching

PicturePrefetcher& Slideshow::picturePrefetcher()
{
    if (!FPrefetcher)
        setPicturePrefetcher(std::make_unique<PicturePrefetcher>(&preparePicture));
    return *FPrefetcher;
}

void Slideshow::setPicturePrefetcher(std::unique_ptr<PicturePrefetcher> prefetcher)
{
    const bool connected = FPrefetcher != nullptr;
    FPrefetcher = std::move(prefetcher);
    if (!connected)
        watchList();
}

void Slideshow::watchList()
{
    // A changed list changes the neighbours; a burst of changes is looked at once.
    const auto listChanged = [this] {
        if (FPrefetchQueued)
            return;
        FPrefetchQueued = true;
        QTimer::singleShot(0, this, [this] {
            FPrefetchQueued = false;
            PrefetchNeighbours();
        });
    };
    connect(m_list, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(m_list, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(m_list, &QAbstractItemModel::rowsMoved, this, listChanged);
    connect(m_list, &QAbstractItemModel::modelReset, this, listChanged);
    connect(m_list, &QAbstractItemModel::layoutChanged, this, listChanged);
}

void Slideshow::PrefetchNeighbours()
{
    PicturePrefetcher& prefetcher = picturePrefetcher();
    const int count = m_list->count();
    if (!viewerVisible() || m_current.fileName.isEmpty() || count < 2) {
        prefetcher.clear();
        return;
    }
    const SlideshowSettings s = settings();
    const QSize target = FormViewer->ImgView32Preview->size();
    std::vector<PreparedKey> keys;
    for (const int row : neighbourRows(count, currentRow())) {
        const QString& fileName = m_list->entry(row).data->FileName;
        if (takesGifPath(fileName))
            continue;
        std::optional<PreparedKey> key =
            PreparedKey::of(fileName, target, s.useWatermarking ? &s.watermark : nullptr);
        if (key && std::find(keys.begin(), keys.end(), *key) == keys.end())
            keys.push_back(std::move(*key));
    }
    prefetcher.want(std::move(keys));
}

// ---------------------------------------------------------------- refitting

bool Slideshow::eventFilter(QObject* watched, QEvent* event)
{
    // The viewer's size changes with its display's (a projector that comes
    // back at another resolution): the picture on show is made again for it.
    if (event->type() == QEvent::Resize && watched == FormViewer && !m_refitQueued) {
        m_refitQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_refitQueued = false;
            // In a window the show no longer covers the operator's display.
            if (FormViewer->isWindowed() && !m_toldWindowed)
                Q_EMIT statusMessage(QString());
            m_toldWindowed = FormViewer->isWindowed();
            refitCurrent();
        });
    }
    return QObject::eventFilter(watched, event);
}

void Slideshow::refitCurrent()
{
    // Animations are fitted by the view as they play.
    if (!viewerVisible() || m_current.target != FormViewer || m_current.fileName.isEmpty() ||
        takesGifPath(m_current.fileName))
        return;
    const QSize shown = FormViewer->ImgView32Preview->bitmap().size();
    if (shown.isEmpty() || shown == FormViewer->ImgView32Preview->size())
        return;
    showStill(++m_current.request, true);
}

void Slideshow::followDisplaySize(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this, screen] {
        if (viewerVisible() && FormViewer->screen() == screen)
            FormViewer->showOnDisplay(screen);
    });
}

// ---------------------------------------------------------------- displays

// When the display that holds the viewer goes away (a cable pulled, a
// projector switched off), the viewer is hidden, automatic advance pauses
// and the operator is told. When a display comes (back), the viewer returns
// to the display the settings choose, with its blank state, and the show
// resumes; while that choice would be the operator's display, it waits for
// the next change.
void Slideshow::screenRemoved(QScreen* screen)
{
    if (!viewerVisible())
        return;
    if (FormViewer->screen() != screen &&
        !screen->geometry().contains(FormViewer->geometry().center()))
        return;
    m_away = true;
    m_resumeTimer = TimerSlideShow.isActive();
    Stop();
    FormViewer->hide();
    Q_EMIT statusMessage(
        tr("Slideshow paused: its display was disconnected. It resumes when a display returns."));
}

void Slideshow::screenAdded()
{
    if (!m_away || !FormViewer)
        return;
    if (FormViewer->isVisible()) { // shown again by the user meanwhile
        forgetAway();
        return;
    }
    const int display = chosenViewerDisplay();
    const int operatorDisplay =
        nearestDisplay(displayBounds(), m_operatorWindow->window()->geometry().center());
    if (display < 0 || display == operatorDisplay)
        return;
    const bool resume = m_resumeTimer;
    forgetAway();
    ShowSlideShowWindow();
    if (resume)
        restartTimer();
}

void Slideshow::forgetAway()
{
    if (!m_away)
        return;
    m_away = false;
    m_resumeTimer = false;
    Q_EMIT statusMessage(QString());
}

} // namespace viewer
