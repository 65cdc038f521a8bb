// The slideshow engine of the main window: starting and stopping the show,
// moving through the list with wrap-around, the picture pipeline's hand-over
// to a viewer window, and the viewer windows themselves.

#include "UnitMain.h"
#include "app/Dialogs.h"
#include "app/Settings.h"
#include "app/ViewerScreens.h"
#include "app/thumbnails/ListThumbnails.h"
#include "imagelist/ImageListModel.h"
#include "platform/system/ScreenSaverInhibitor.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/DisplayChoice.h"
#include "viewer/GIFAnimations32.h"
#include "viewer/PicturePipeline.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/RemoteKeys.h"
#include "viewer/ViewForm.h"
#include "viewer/ViewerScreenSaver.h"

#include <QAbstractEventDispatcher>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListView>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using platform::BusyCursor;

namespace app {

namespace {

using viewer::SlideshowCurrentFileName;
using viewer::TFormViewer;

// The running settings; the dialog's initial values when it does not exist.
LiveSettings currentSettings()
{
    // The running values come from the settings dialog while it exists. Otherwise the defaults
    // below are used, and any field not set here, such as xOffset, yOffset and displayName, keeps
    // the value LiveSettings{} gives it.
    if (const TFormSettings* settings = FormSettings())
        return settings->liveSettings();
    LiveSettings s{};
    s.slideshowIntervalSeconds = 10;
    s.automaticAdvance = true;
    s.displayIndex = 0;
    s.selectOnAdvance = true;
    s.fade = true;
    s.useWatermarking = false;
    s.watermarkFont = QFont(QStringLiteral("Tahoma"));
    s.watermarkFont.setPointSize(8);
    s.watermarkColor = Qt::white;
    s.fontSizeMultiplier = 3;
    s.watermarkPosition = 3;
    s.shadow = true;
    s.textOffsetStart = 5;
    s.textLength = 4;
    s.remoteKeysInMainWindow = false;
    return s;
}

viewer::WatermarkSettings watermarkSettings(const LiveSettings& s)
{
    // Copies only the watermark fields. Any other WatermarkSettings field keeps its default.
    viewer::WatermarkSettings w;
    w.font = s.watermarkFont;
    w.color = s.watermarkColor;
    w.sizeMultiplier = s.fontSizeMultiplier;
    w.position = s.watermarkPosition;
    w.xOffset = s.xOffset;
    w.yOffset = s.yOffset;
    w.shadow = s.shadow;
    w.textOffsetStart = s.textOffsetStart;
    w.textLength = s.textLength;
    return w;
}

// Animated GIFs take their own path; the prefetcher leaves every GIF to it.
bool takesGifPath(const QString& fileName)
{
    // Goes by the extension alone, in any letter case. "A.GIF" counts, but a GIF file saved under
    // another extension does not.
    return fileName.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive);
}

QList<QRect> displayBounds()
{
    QList<QRect> bounds;
    // Uses the same order as QGuiApplication::screens(), so an index that chooseViewerDisplay or
    // nearestDisplay returns can be used on that list.
    for (const QScreen* screen : QGuiApplication::screens())
        bounds << screen->geometry();
    return bounds;
}

// Waits in the interface thread's event loop, woken by the preparing thread.
viewer::PicturePrefetcher::Waiter eventLoopWaiter()
{
    // The first function blocks in the event loop until an event arrives. The second, called from
    // the preparing thread, wakes the dispatcher that is taken here, in the interface thread.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return {[] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); },
            [dispatcher] { dispatcher->wakeUp(); }};
}

} // namespace

int chosenViewerDisplay()
{
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens())
        names << screen->name();
    const LiveSettings settings = currentSettings();
    // The display setting is looked up among the current screens by name and by index. Callers
    // treat a negative result as no particular display.
    return viewer::chooseViewerDisplay(
        displayBounds(), QCursor::pos(),
        viewer::settingByName(names, settings.displayName, settings.displayIndex));
}

namespace {} // namespace

void TFormMain::connectViewer(TFormViewer* viewer)
{
    // Every handler is given the viewer that asked, so a preview window steps through the list in
    // its own window. Errors are shown in a box instead of leaving the slot.
    connect(viewer, &TFormViewer::advanceRequested, this, [this](TFormViewer* target) {
        dialogs::runReportingErrors([this, target] { SlideshowAdvance(target); });
    });
    connect(viewer, &TFormViewer::backwardRequested, this, [this](TFormViewer* target) {
        dialogs::runReportingErrors([this, target] { SlideshowBackward(target); });
    });
    connect(viewer, &TFormViewer::viewerClosed, this, &TFormMain::viewerClosed);
    connect(viewer, &TFormViewer::blankToggleRequested, this, [this](TFormViewer* target) {
        // Only the show's window toggles blanking. A request from a preview is ignored.
        if (target == FormViewer)
            ToolButtonBlank->click();
    });
}

void TFormMain::RemoteCommandInMainWindow(viewer::RemoteCommand command)
{
    switch (command) {
    case viewer::RemoteCommand::Advance:
        // Uses the same handlers as the toolbar buttons, so the show's viewer moves even when the
        // key was pressed in the main window.
        dialogs::runReportingErrors([this] { ToolButtonSlideshowNextClick(); });
        break;
    case viewer::RemoteCommand::Backward:
        dialogs::runReportingErrors([this] { ToolButtonSlideshowPreviousClick(); });
        break;
    case viewer::RemoteCommand::ToggleBlank:
        ToolButtonBlank->click();
        break;
    }
}

void TFormMain::viewerClosed(TFormViewer* viewer)
{
    // A preview closing leaves the show running.
    if (viewer != FormViewer)
        return;
    // Prepared pictures are dropped and the timer is stopped. The window object is not deleted
    // here and is reused by the next show.
    picturePrefetcher().clear();
    ToolButtonStopSlideshowClick();
    SetToolBarButtonsHints(true);
}

// ---------------------------------------------------------------- the viewer

void TFormMain::ShowSlideShowWindow()
{
    const int display = chosenViewerDisplay();
    // The show's window is built once. The objects made with it below are therefore created only
    // once.
    if (!FormViewer) {
        FormViewer = new TFormViewer(false, this);
        connectViewer(FormViewer);
        // With the setting on, a remote's keys also act from the main window
        // while the show is on screen.
        new viewer::RemoteKeysInWindow(
            this,
            [this] { return FormViewer->isVisible() && currentSettings().remoteKeysInMainWindow; },
            [this](viewer::RemoteCommand command) { RemoteCommandInMainWindow(command); });
        new ViewerScreens(this);
        new viewer::ViewerScreenSaver(
            FormViewer, std::make_unique<platform::ScreenSaverInhibitor>(
                            QCoreApplication::applicationName(), tr("Slideshow on screen")));
    }
    BusyCursor busy;
    // Applies the Blank button's current state to the window before the window appears.
    ToolButtonBlankClick();
    // With no display chosen, the window system places the window.
    if (display >= 0)
        FormViewer->showOnDisplay(QGuiApplication::screens()[display]);
    else
        FormViewer->show();
    SetToolBarButtonsHints(false);
}

void TFormMain::ListerDblClick()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    // While a show is on screen, a double click restarts the show from the topmost selected row
    // instead of opening a preview.
    if (FormViewer && FormViewer->isVisible()) {
        ToolButtonPlaySlideshowClick();
        return;
    }
    BusyCursor busy;
    // A new preview window is made for every double click, with the main window as its parent. It
    // is not kept in any member.
    auto* preview = new TFormViewer(true, this);
    connectViewer(preview);
    // A new window lands on the display the window system chooses for it;
    // take that display's whole area.
    const int display = viewer::nearestDisplay(displayBounds(), QCursor::pos());
    if (display >= 0)
        preview->showOnDisplay(QGuiApplication::screens()[display]);
    else
        preview->show();
    // Previews are never watermarked.
    SlideshowShowImage(rows.front(), false, preview);
}

void TFormMain::Show1Click()
{
    ListerDblClick();
}

void TFormMain::ToolButtonBlankClick()
{
    if (!FormViewer)
        return;
    if (ToolButtonBlank->isChecked())
        FormViewer->BlankOn();
    else
        FormViewer->BlankOff();
}

void TFormMain::ToolButtonCloseViewerClick()
{
    if (FormViewer)
        FormViewer->close();
}

// ---------------------------------------------------------------- commands

void TFormMain::ToolButtonPlaySlideshowClick()
{
    // Emitted even when the list is empty and no show starts.
    Q_EMIT slideshowStartRequested();
    if (ListerModel->count() == 0)
        return;
    BusyCursor busy;
    // With nothing selected, the show starts at the first row.
    if (selectedRows().empty())
        selectRows({0});
    ShowSlideShowWindow();
    const LiveSettings settings = currentSettings();
    SlideshowShowImage(selectedRows().front(), settings.useWatermarking, FormViewer);
    if (settings.automaticAdvance) {
        // The setting is in seconds and the timer takes milliseconds: 10 gives 10000.
        TimerSlideShow.setInterval(settings.slideshowIntervalSeconds * 1000);
        TimerSlideShow.start();
    } else {
        TimerSlideShow.stop();
    }
    ToolButtonSlideshowPrevious->setEnabled(true);
    ToolButtonSlideshowNext->setEnabled(true);
}

void TFormMain::ToolButtonStopSlideshowClick()
{
    // Only stops automatic advance. The viewer stays open, and the Next and Previous buttons still
    // work.
    TimerSlideShow.stop();
}

void TFormMain::ToolButtonSlideshowNextClick()
{
    SlideshowAdvance(FormViewer);
}

void TFormMain::ToolButtonSlideshowPreviousClick()
{
    SlideshowBackward(FormViewer);
}

void TFormMain::TimerSlideShowTimer()
{
    SlideshowAdvance(FormViewer);
}

void TFormMain::ToolButtonLocateCurrentImageClick()
{
    // The selection is cleared first, so a current file that is no longer in the list leaves
    // nothing selected.
    ListerSelection->clearSelection();
    const int row = FindListFileItem(SlideshowCurrentFileName);
    if (row < 0)
        return;
    selectRows({row});
    if (auto* view = qobject_cast<QAbstractItemView*>(Lister->currentWidget()))
        view->scrollTo(ListerModel->index(row, 0), QAbstractItemView::EnsureVisible);
}

// ---------------------------------------------------------------- moves

void TFormMain::SlideshowAdvance(TFormViewer* FormPreview)
{
    const int count = ListerModel->count();
    // With one entry there is nowhere to move, and the picture is not shown again.
    if (count == 0 || count == 1)
        return;
    int p = FindListFileItem(SlideshowCurrentFileName);
    // Wraps to the first row. With count 5, p 4 gives row 0. A current file not found in the list
    // gives p -1, which also leads to row 0.
    if (p >= count - 1)
        p = -1;
    SlideshowShowImage(p + 1, currentSettings().useWatermarking, FormPreview);
}

void TFormMain::SlideshowBackward(TFormViewer* FormPreview)
{
    const int count = ListerModel->count();
    if (count == 0 || count == 1)
        return;
    int p = FindListFileItem(SlideshowCurrentFileName);
    // Wraps to the last row. With count 5, p 0 gives row 4, and a current file not found (p -1)
    // also gives row 4.
    if (p <= 0)
        p = count;
    SlideshowShowImage(p - 1, currentSettings().useWatermarking, FormPreview);
}

void TFormMain::SlideshowShowImage(int Index, bool DoWatermarking, TFormViewer* FormPreview)
{
    if (Index < 0 || Index >= ListerModel->count())
        return;
    const QString fileName = ListerModel->entry(Index).data->FileName;
    // When the file no longer exists, nothing is shown and the show's current file is not changed.
    if (!QFileInfo(fileName).isFile())
        return;
    // With the setting on, the list's selection follows the show.
    if (currentSettings().selectOnAdvance)
        selectRows({Index});
    SlideshowShowImage(fileName, DoWatermarking, FormPreview);
}

void TFormMain::SlideshowShowImage(const QString& FileName, bool DoWatermarking,
                                   TFormViewer* FormPreview)
{
    if (!FormPreview || !QFileInfo(FileName).isFile())
        return;
    BusyCursor busy;
    // Every call takes a new number. After the wait below, a call whose number is no longer the
    // latest gives up, so only the newest request paints.
    const int request = ++FShowRequests;
    // The QPointer becomes null if the window is destroyed during the wait.
    const QPointer<TFormViewer> window(FormPreview);
    // Set before any waiting, so a move made during the wait steps on from this file.
    SlideshowCurrentFileName = FileName;
    // The picture is prepared for the viewer's image area at its current size.
    const QSize target = FormPreview->ImgView32Preview->size();
    const LiveSettings settings = currentSettings();
    if (viewer::SlideshowShowAnimatedGIF(FileName, target, settings.fade, FormPreview))
        return; // animated, or overtaken by a newer request while it waited
    const viewer::WatermarkSettings watermark = watermarkSettings(settings);
    // When of() gives no key, nothing is obtained, and the viewer keeps the picture it has.
    const std::optional<viewer::PreparedKey> key =
        viewer::PreparedKey::of(FileName, target, DoWatermarking ? &watermark : nullptr);
    // Comparing the hand-over count before and after obtain shows whether this picture came ready
    // from the prefetcher.
    const int handedOverBefore = picturePrefetcher().counts().handedOver;
    // The windows keep painting and taking input while a picture being
    // prepared is finished: at start-up the main window paints meanwhile.
    std::optional<platform::Bitmap32> picture =
        key ? picturePrefetcher().obtain(*key, eventLoopWaiter()) : std::nullopt;
    // Thumbnail workers held at start-up are let go once the first show request has been answered,
    // whether or not it produced a picture.
    Thumbnails->ReleaseWorkers();
    if (request != FShowRequests || !window)
        return; // a newer request took over while we waited
    const bool preparedAhead = picturePrefetcher().counts().handedOver != handedOverBefore;
    // Only the show's window prefetches neighbours; moves in a preview do not.
    if (FormPreview == FormViewer)
        PrefetchNeighbours();
    if (!picture)
        return; // the viewer keeps its picture; the show counts this file as current
    if (settings.fade) {
        FormPreview->FadeInPicture(std::move(*picture));
        // A picture prepared ahead starts its fade at once.
        if (preparedAhead)
            FormPreview->StepFadeAtOnce();
    } else
        FormPreview->ShowPictureAtOnce(*picture);
}

// ---------------------------------------------------------------- prefetching

viewer::PicturePrefetcher& TFormMain::picturePrefetcher()
{
    // Created on first use when none was handed over at start-up.
    if (!FPrefetcher)
        setPicturePrefetcher(std::make_unique<viewer::PicturePrefetcher>(&viewer::preparePicture));
    return *FPrefetcher;
}

void TFormMain::setPicturePrefetcher(std::unique_ptr<viewer::PicturePrefetcher> prefetcher)
{
    // The list signals are connected only with the first prefetcher, so a later replacement does
    // not connect them a second time.
    const bool connected = FPrefetcher != nullptr;
    FPrefetcher = std::move(prefetcher);
    // The thumbnail workers would take a processor from the first picture of
    // a show that starts by itself: they start once the show has that
    // picture, or after a second if it never asks for it.
    if (FPrefetcher->isPreparingFirst()) {
        Thumbnails->HoldWorkers();
        QTimer::singleShot(1000, Thumbnails, &ListThumbnails::ReleaseWorkers);
    }
    if (connected)
        return;
    // A changed list changes the neighbours; a burst of changes is looked at once.
    const auto listChanged = [this] {
        // FPrefetchQueued merges a burst of changes. The first change queues one zero-delay call,
        // and later changes are ignored until that call runs. The flag is cleared before
        // PrefetchNeighbours runs, so a change during that call can queue another one.
        if (FPrefetchQueued)
            return;
        FPrefetchQueued = true;
        QTimer::singleShot(0, this, [this] {
            FPrefetchQueued = false;
            PrefetchNeighbours();
        });
    };
    connect(ListerModel, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(ListerModel, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(ListerModel, &QAbstractItemModel::rowsMoved, this, listChanged);
    connect(ListerModel, &QAbstractItemModel::modelReset, this, listChanged);
    connect(ListerModel, &QAbstractItemModel::layoutChanged, this, listChanged);
}

void TFormMain::PrefetchNeighbours()
{
    viewer::PicturePrefetcher& prefetcher = picturePrefetcher();
    const int count = ListerModel->count();
    // Nothing is wanted while no show is on screen, no picture has been shown yet, or the list has
    // fewer than two entries. In those cases the prefetcher is emptied.
    if (!FormViewer || !FormViewer->isVisible() || SlideshowCurrentFileName.isEmpty() ||
        count < 2) {
        prefetcher.clear();
        return;
    }
    // The pictures SlideshowAdvance and SlideshowBackward would show next.
    const int p = FindListFileItem(SlideshowCurrentFileName);
    // These use the same wrap as the moves. With count 5, p 4 gives forward 0 and backward 3. p -1
    // (file not found) gives forward 0 and backward 4.
    const int forward = p >= count - 1 ? 0 : p + 1;
    const int backward = p <= 0 ? count - 1 : p - 1;
    const LiveSettings settings = currentSettings();
    const viewer::WatermarkSettings watermark = watermarkSettings(settings);
    const QSize target = FormViewer->ImgView32Preview->size();
    std::vector<viewer::PreparedKey> keys;
    // With two entries, forward and backward are the same row, and the find below keeps only one
    // key for it.
    for (const int row : {forward, backward}) {
        const QString& fileName = ListerModel->entry(row).data->FileName;
        // GIFs are skipped because they take the animated path and are never prepared here.
        if (takesGifPath(fileName))
            continue;
        std::optional<viewer::PreparedKey> key = viewer::PreparedKey::of(
            fileName, target, settings.useWatermarking ? &watermark : nullptr);
        if (key && std::find(keys.begin(), keys.end(), *key) == keys.end())
            keys.push_back(std::move(*key));
    }
    prefetcher.want(std::move(keys));
}

} // namespace app
