// The slideshow's buttons and the list's double-click, wired to the engine.

#include "CommandToolBar.h"
#include "UnitMain.h"
#include "app/dialogs/Dialogs.h"
#include "app/settings/Settings.h"
#include "console/OperatorConsole.h"
#include "imagelist/ImageListModel.h"
#include "thumbnails/ListThumbnails.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/Slideshow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>

namespace app {

void TFormMain::connectSlideshow()
{
    // The show is a child of this window and works on the list's model and selection directly.
    FSlideshow = new viewer::Slideshow(ListerModel, ListerSelection, this);
    // The settings are read through a callback, so the show gets the current FSettings.show each
    // time it asks, not a copy taken now.
    FSlideshow->setSettingsSource([this] { return FSettings.show; });
    viewer::Slideshow* show = FSlideshow;
    // Previous and Next are enabled when a show starts; nothing here disables them again.
    connect(show, &viewer::Slideshow::started, this, [this] {
        ToolButtonSlideshowPrevious->setEnabled(true);
        ToolButtonSlideshowNext->setEnabled(true);
    });
    // Toolbar hints are turned off while the viewer is shown and turned back on when it closes.
    connect(show, &viewer::Slideshow::viewerShown, this,
            [this] { ToolBarFileIcons->showHints(false); });
    connect(show, &viewer::Slideshow::viewerClosed, this,
            [this] { ToolBarFileIcons->showHints(true); });

    // Play and Stop wait for an entry on the list.
    const auto followList = [this] {
        const bool any = ListerModel->rowCount() > 0;
        for (QToolButton* b : {ToolButtonPlaySlideshow, ToolButtonStopSlideshow})
            b->setEnabled(any);
        ActionPlaySlideshow->setEnabled(any);
    };
    connect(ListerModel, &QAbstractItemModel::rowsInserted, this, followList);
    connect(ListerModel, &QAbstractItemModel::rowsRemoved, this, followList);
    connect(ListerModel, &QAbstractItemModel::modelReset, this, followList);
    // This runs once now, so the buttons match the list before any model signal arrives.
    followList();
    connect(show, &viewer::Slideshow::blankedChanged, ToolButtonBlank, &QToolButton::setChecked);
    // Thumbnail workers held by setPicturePrefetcher are released as soon as the show has its
    // picture.
    connect(show, &viewer::Slideshow::pictureObtained, Thumbnails, &ListThumbnails::ReleaseWorkers);
    connect(show, &viewer::Slideshow::statusMessage, this, [this](const QString& text) {
        // An empty text clears the status message instead of showing an empty one.
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text);
    });

    // The operator's console and the show's menu, before Help.
    FConsole = new console::ConsoleDock(
        show, ListerModel,
        [this](int row) {
            // A negative slot means the entry has no thumbnail, and a null pixmap is returned.
            const int slot = ListerModel->entry(row).data->ThumbnailIndex;
            return slot >= 0 ? Thumbnails->store().pixmap(slot) : QPixmap();
        },
        this);
    addDockWidget(Qt::BottomDockWidgetArea, FConsole);
    menuBar()->insertMenu(menuBar()->actions().last(), FConsole->createMenu(this));
    // A display chosen by the swap is kept as the settings keep one.
    connect(show, &viewer::Slideshow::displayChosen, this, [this](int index, const QString& name) {
        // The show's index is zero-based and is stored plus one; for example, index 0 is kept as
        // 1.
        FSettings.show.displayIndex = index + 1;
        FSettings.show.displayName = name;
        // The in-memory choice is kept even if storing it fails; such a failure is reported.
        dialogs::runReportingErrors([&] { storeDisplayChoice(index, name); });
    });
}

void TFormMain::setPicturePrefetcher(std::unique_ptr<viewer::PicturePrefetcher> prefetcher)
{
    // The thumbnail workers would take a processor from the first picture of
    // a show that starts by itself: they start once the show has that
    // picture, or after a second if it never asks for it.
    if (prefetcher->isPreparingFirst()) {
        // Whichever comes first releases the workers: the show's pictureObtained or this
        // one-second timer.
        Thumbnails->HoldWorkers();
        QTimer::singleShot(1000, Thumbnails, &ListThumbnails::ReleaseWorkers);
    }
    FSlideshow->setPicturePrefetcher(std::move(prefetcher));
}

void TFormMain::ToolButtonPlaySlideshowClick()
{
    Q_EMIT slideshowStartRequested();
    // The signal is emitted before Start, so listeners see the request before the show begins.
    FSlideshow->Start();
}

void TFormMain::ToolButtonStopSlideshowClick()
{
    FSlideshow->Stop();
}

void TFormMain::ToolButtonSlideshowNextClick()
{
    // Next and Previous act on the show's own viewer window.
    FSlideshow->SlideshowAdvance(FSlideshow->slideshowViewer());
}

void TFormMain::ToolButtonSlideshowPreviousClick()
{
    FSlideshow->SlideshowBackward(FSlideshow->slideshowViewer());
}

void TFormMain::ToolButtonBlankClick()
{
    FSlideshow->setBlanked(ToolButtonBlank->isChecked());
}

void TFormMain::ToolButtonCloseViewerClick()
{
    FSlideshow->CloseViewer();
}

void TFormMain::ToolButtonLocateCurrentImageClick()
{
    // The selection is cleared first, so when there is no current row (negative) nothing is left
    // selected.
    ListerSelection->clearSelection();
    const int row = FSlideshow->currentRow();
    if (row < 0)
        return;
    selectRows({row});
    if (auto* view = qobject_cast<QAbstractItemView*>(Lister->currentWidget()))
        view->scrollTo(ListerModel->index(row, 0), QAbstractItemView::EnsureVisible);
}

void TFormMain::ListerDblClick()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    // While the viewer is visible, a double-click plays from the selection. Otherwise it opens a
    // preview of the lowest selected row.
    if (FSlideshow->viewerVisible())
        ToolButtonPlaySlideshowClick();
    else
        FSlideshow->OpenPreview(rows.front());
}

void TFormMain::Show1Click()
{
    // The menu item behaves exactly like a double-click on the list.
    ListerDblClick();
}

} // namespace app
