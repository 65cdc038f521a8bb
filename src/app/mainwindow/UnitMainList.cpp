// The image list's side of the main window: its two views and their
// selection, and the wiring of its commands and its intake.

#include "CommandToolBar.h"
#include "UnitMain.h"
#include "app/dialogs/Dialogs.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/startup/AppPaths.h"
#include "details/DetailsPane.h"
#include "imagelist/ImageListModel.h"
#include "platform/widgets/BusyCursor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

namespace app {

// The current page of the stacked widget decides the answer, not the checked state of the two view
// buttons.
bool TFormMain::thumbnailViewActive() const
{
    return Lister->currentWidget() == ListerThumbnails;
}

// The steps run in this order: pending thumbnail requests are dropped, the rows are cleared, the
// intake's missing pictures are forgotten and their status text is emptied. The listing id is
// bumped last, so listingId() changes on every clear, even one of an empty list.
void TFormMain::ToolButtonListClearClick()
{
    DropPendingThumbnailRequests();
    ListerModel->clear();
    FIntake->forgetMissing();
    StatusPanelRight->clear();
    ++FCurrentListingID;
}

void TFormMain::moveSelectedEntries(bool up)
{
    // moveSelected returns the row to bring into view, or nothing. The scroll is also skipped when
    // the current page is not an item view.
    const std::optional<int> scrollTo = FListCommands->moveSelected(up);
    auto* view = qobject_cast<QAbstractItemView*>(Lister->currentWidget());
    if (scrollTo && view)
        view->scrollTo(ListerModel->index(*scrollTo, 0), QAbstractItemView::EnsureVisible);
}

void TFormMain::ImageListRandomize()
{
    // The busy object lives until the method returns, so it spans the whole shuffle.
    platform::BusyCursor busy;
    FListCommands->shuffle();
}

// ---------------------------------------------------------------- views

void TFormMain::setViewMode(bool thumbnails)
{
    // Both buttons are set here, not only the clicked one, so a switch made from code also leaves
    // exactly one of the pair down.
    ToolButtonThumbnails->setChecked(thumbnails);
    ToolButtonReport->setChecked(!thumbnails);
    Lister->setCurrentWidget(thumbnails ? static_cast<QWidget*>(ListerThumbnails)
                                        : static_cast<QWidget*>(ListerReport));
    // After the page switch, the model's image indexes are reassigned for the new view: thumbnails
    // when true, small icons when false.
    if (thumbnails)
        AssignThumbnailsToLister();
    else
        AssignIconsToLister();
}

void TFormMain::viewButtonClicked(QToolButton* clicked, bool thumbnails)
{
    // The two buttons act as a pair of which exactly one is down: the one
    // that was down and was clicked again comes down again.
    if (!ToolButtonReport->isChecked() && !ToolButtonThumbnails->isChecked()) {
        // Example: Report is down and is clicked again. Qt unchecks it, so neither button is down;
        // it is checked again and the view stays as it was.
        clicked->setChecked(true);
        return;
    }
    // Clicking the other button leaves both down for a moment. setViewMode then switches the view
    // and raises the button that was down before.
    if (clicked->isChecked())
        setViewMode(thumbnails);
}

void TFormMain::ToolButtonReportClick()
{
    viewButtonClicked(ToolButtonReport, false);
}

void TFormMain::ToolButtonThumbnailsClick()
{
    viewButtonClicked(ToolButtonThumbnails, true);
}

void TFormMain::AssignIconsToLister()
{
    ListerModel->assignImageIndexes(false);
}

void TFormMain::AssignThumbnailsToLister()
{
    ListerModel->assignImageIndexes(true);
}

void TFormMain::ToolButtonInfoClick()
{
    // The pane's width is shown or hidden first; the second argument says whether the window
    // itself is visible.
    FPaneWidths.setDetailsVisible(ToolButtonInfo->isChecked(), isVisible());
    const std::vector<int> rows = selectedRows();
    // When unchecked, the pane is emptied. When checked with no selection, the pane shows the
    // placeholder. Otherwise it shows the lowest selected row, since selectedRows is ascending.
    if (!ToolButtonInfo->isChecked())
        EXIFPane->clear();
    else if (rows.empty())
        EXIFPane->showNoFileSelected();
    else
        FillDetailsList(ListerModel->entry(rows.front()).data->FileName);
}

// ---------------------------------------------------------------- selection

void TFormMain::ListerSelectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected)
{
    // Several entries selected at once show the one reported last. A fill
    // replaces the whole list, so the pane never shows "No file selected."
    // between two pictures.
    if (!ListViewEXIFTags->isHidden()) {
        // The newly selected indexes are walked from last to first, and the pane is filled from
        // the first one still selected. Example: rows 3, 4 and 5 are added; row 5 shows, or row 4
        // if row 5 has since been deselected.
        const QModelIndexList indexes = selected.indexes();
        for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
            if (ListerSelection->isSelected(*it)) {
                FillDetailsList(ListerModel->entry(it->row()).data->FileName);
                return;
            }
    }
    // This is also reached when the pane is hidden or when no new index is still selected. The
    // placeholder appears only if something was deselected.
    if (!deselected.isEmpty())
        EXIFPane->showNoFileSelected();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* e)
{
    // The toolbar is fitted to the panel's width, less its own left offset and a margin of 8
    // scaled to the display.
    if (watched == PanelCommandButtons && e->type() == QEvent::Resize)
        ToolBarFileIcons->fitTo(PanelCommandButtons->width() - ToolBarFileIcons->x() -
                                scaledByDisplay(8));
    // Only the view on the current page re-sorts when it is resized; resizes of the hidden view
    // are ignored.
    if ((watched == ListerReport || watched == ListerThumbnails) && e->type() == QEvent::Resize &&
        watched == Lister->currentWidget())
        ListerResize();
    // Every event still goes on to the base class; this filter never consumes one.
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------- list files, drops

void TFormMain::LoadImageList(const QString& fileName)
{
    FIntake->load(fileName);
    StatusPanelRight->setText(imagelist::missingPicturesText(FIntake->missingCount()));
}

void TFormMain::TakeArguments(const QStringList& arguments)
{
    // This is the same status update as LoadImageList, so arguments that name list files also
    // report missing pictures.
    FIntake->addArguments(arguments);
    StatusPanelRight->setText(imagelist::missingPicturesText(FIntake->missingCount()));
}

void TFormMain::FindMissingPicturesClick()
{
    // With nothing missing, no folder is asked for, and the empty folder ends the method as a
    // cancelled dialog does.
    const int missing = FIntake->missingCount();
    const QString folder =
        missing > 0 ? dialogs::askFolder(this, QStringLiteral("Find missing pictures in"))
                    : QString();
    if (folder.isEmpty())
        return;
    platform::BusyCursor busy;
    // Example: 5 are missing and 3 are found. The status reads "3 of 5 missing pictures found."
    // followed by a space and the text for the 2 still missing. Nothing is appended when that text
    // is empty.
    const int found = FIntake->findMissing(folder);
    const QString rest = imagelist::missingPicturesText(FIntake->missingCount());
    StatusPanelRight->setText(
        QStringLiteral("%1 of %2 missing pictures found.").arg(found).arg(missing) +
        (rest.isEmpty() ? QString() : u' ' + rest));
}

void TFormMain::LoadLastImageList()
{
    // Pending events are handled before the load starts.
    QCoreApplication::processEvents();
    LoadImageList(GetLastImageListFileName());
}

void TFormMain::ToolButtonLoadImageListClick()
{
    const QString fileName = dialogs::askOpenImageListFile(this);
    if (fileName.isEmpty())
        return;
    // The question is asked only when the list has entries. Answering no keeps them, and the
    // file's entries are added after them.
    if (ListerModel->count() > 0 &&
        dialogs::askYesNo(this, QStringLiteral("Clear the existing image list?"),
                          dialogs::Icon::Information))
        ToolButtonListClearClick();
    LoadImageList(fileName);
}

void TFormMain::ToolButtonSaveImageListClick()
{
    const QString fileName = dialogs::askSaveImageListFile(this);
    if (!fileName.isEmpty())
        SaveImageList(fileName);
}

void TFormMain::dragEnterEvent(QDragEnterEvent* e)
{
    // A drag is accepted only after FAcceptingDrops is set and only when it carries URLs.
    // Otherwise the event stays unaccepted and the drag is refused.
    if (FAcceptingDrops && e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* e)
{
    // The same test is made again before the drop is acted on.
    if (!FAcceptingDrops || !e->mimeData()->hasUrls())
        return;
    e->acceptProposedAction();
    const QList<QUrl> urls = e->mimeData()->urls();
    // urls is captured by reference; this is sound because the lambda runs within this call. An
    // error raised while adding is reported by the helper instead of leaving the event handler.
    dialogs::runReportingErrors([this, &urls] { AddDroppedFiles(urls); });
}

} // namespace app
