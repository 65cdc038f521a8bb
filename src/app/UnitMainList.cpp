// The image list operations of the main window: adding, finding, sorting,
// moving, shuffling, deleting, clearing, the two views and the selection.

#include "UnitMain.h"
#include "app/ScaleFunctions.h"
#include "details/DetailsPane.h"
#include "imagelist/FileTexts.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ListMoves.h"
#include "imagelist/UndecodableNames.h"
#include "platform/widgets/BusyCursor.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <chrono>
#include <climits>
#include <random>

using platform::BusyCursor;

namespace app {

namespace {

double timeValue(const QDateTime& dt)
{
    // Converts to the number form that the file data's time fields hold.
    return imagelist::toDateTimeValue(dt);
}

} // namespace

void TFormMain::AddFileInfo(const QString& fileName)
{
    // A path with a NUL character can name no file; the file system would be
    // asked about a different, shorter path.
    if (fileName.isEmpty() || fileName.contains(QChar(0)))
        return;
    const QFileInfo info(fileName);
    // A name that is not a regular file is not added. Only names that namesUndecodableFile accepts
    // are kept in FUnaddableNames, for ReportUnaddableNames to show later.
    if (!info.isFile()) {
        if (imagelist::namesUndecodableFile(fileName))
            FUnaddableNames << fileName;
        return;
    }
    auto data = std::make_shared<TFileData>();
    data->FileName = fileName;
    data->FileSize = info.size();
    const QDateTime born = info.birthTime();
    // Where the file system gives no valid birth time, the metadata change time is used as the
    // creation time.
    data->CreationTime = timeValue(born.isValid() ? born : info.metadataChangeTime());
    data->LastWriteTime = timeValue(info.lastModified());
    // Every entry gets both an icon index and a thumbnail index, so either view can show it.
    // makeEntry is told which view is active.
    data->IconIndex = SmallIcons.iconIndex(fileName);
    data->ThumbnailIndex = CreateThumbnail(fileName);
    ListerModel->append(imagelist::makeEntry(std::move(data), thumbnailViewActive()));
}

int TFormMain::FindListFileItem(const QString& fileName) const
{
    return ListerModel->findFileName(fileName);
}

std::vector<int> TFormMain::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : ListerSelection->selectedRows())
        rows.push_back(i.row());
    // Sorted ascending because the selection model does not promise any order. This makes front()
    // the topmost selected row for the callers that use it.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFormMain::selectRows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (int r : rows)
        selection.select(ListerModel->index(r, 0), ListerModel->index(r, 3));
    ListerSelection->select(selection, QItemSelectionModel::ClearAndSelect);
}

bool TFormMain::thumbnailViewActive() const
{
    return Lister->currentWidget() == ListerThumbnails;
}

// ---------------------------------------------------------------- clear, moves

void TFormMain::ToolButtonListClearClick()
{
    // Pending thumbnail requests are dropped before the rows they were made for are removed.
    DropPendingThumbnailRequests();
    ListerModel->clear();
    ++FCurrentListingID;
}

namespace {

void scrollFullyIntoView(QAbstractItemView* view, const QModelIndex& index)
{
    // An invalid index, such as one past the end of the list, scrolls nothing.
    if (index.isValid())
        view->scrollTo(index, QAbstractItemView::EnsureVisible);
}

} // namespace

void TFormMain::moveSelectedEntries(bool up)
{
    // One flag per row. The move helpers work on both the entries and these flags, and the flags
    // they leave give the rows where the selected entries now are.
    std::vector<bool> selected(size_t(ListerModel->count()), false);
    for (int r : selectedRows())
        selected[size_t(r)] = true;
    // A copy to compare against afterwards. Flags that come back unchanged are taken to mean that
    // nothing moved.
    const std::vector<bool> before = selected;
    std::optional<size_t> scrollTo;
    ListerModel->rearrange([&](std::vector<imagelist::ImageListEntry>& entries) {
        // scrollTo is set only when the helper returns a row to bring into view.
        scrollTo = up ? imagelist::ListViewItemsUp(entries, selected)
                      : imagelist::ListViewItemsDown(entries, selected);
    });
    if (selected == before)
        return; // nothing moved
    std::vector<int> rows;
    for (size_t i = 0; i < selected.size(); ++i)
        if (selected[i])
            rows.push_back(int(i));
    selectRows(rows);
    if (scrollTo)
        scrollFullyIntoView(qobject_cast<QAbstractItemView*>(Lister->currentWidget()),
                            ListerModel->index(int(*scrollTo), 0));
}

void TFormMain::ToolButtonListMoveUpClick()
{
    moveSelectedEntries(true);
}

void TFormMain::ToolButtonListMoveDownClick()
{
    moveSelectedEntries(false);
}

void TFormMain::ImageListRandomize()
{
    if (ListerModel->count() == 0)
        return;
    BusyCursor busy;
    // The seed mixes the clock's tick count with one random_device value by XOR. The seed
    // therefore changes from run to run even where random_device keeps returning the same value.
    std::mt19937_64 rng(std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                        std::random_device{}());
    ListerModel->rearrange([&](std::vector<imagelist::ImageListEntry>& entries) {
        imagelist::ImageListRandomize(entries, rng);
    });
}

void TFormMain::DeleteSelectedEntries()
{
    const std::vector<int> rows = selectedRows();
    // With nothing selected, nothing is removed.
    if (rows.empty())
        return;
    // The removed entries' thumbnail slots stay in the store; no later entry
    // takes them over.
    ListerModel->removeEntries(rows);
}

// ---------------------------------------------------------------- sorting

void TFormMain::ListerColumnClick(int column)
{
    SortListBy = column;
    // Every click flips the direction, including a click on a different column. For example, after
    // column 1 is sorted ascending, a click on column 2 sorts column 2 descending.
    SortListAscending = !SortListAscending;
    ListerModel->sort(SortListBy, SortListAscending);
    applySortIndicator();
}

void TFormMain::ListerResize()
{
    // Sorts again by the current column and direction without flipping the direction.
    ListerModel->sort(SortListBy, SortListAscending);
    applySortIndicator();
}

void TFormMain::watchSortedOrder()
{
    // The header's arrow stands for the order the list is in: it goes when
    // entries come in out of that order, are moved or shuffled out of it, or
    // the list is cleared, and comes back with the next sort.
    QHeaderView* header = ListerReport->header();
    // check compares the rows from first to last. Callers widen the range so that new rows are
    // compared with their neighbours: rows 5 to 7 inserted gives a check of rows 4 to 8. The
    // bounds passed can fall outside the list, for example -1 or INT_MAX.
    const auto check = [this, header](int first, int last) {
        if (header->isSortIndicatorShown() &&
            !ListerModel->isInOrder(SortListBy, SortListAscending, first, last))
            header->setSortIndicatorShown(false);
    };
    // Any model reset hides the arrow without checking the order.
    connect(ListerModel, &QAbstractItemModel::modelReset, header,
            [header] { header->setSortIndicatorShown(false); });
    connect(ListerModel, &QAbstractItemModel::rowsInserted, header,
            [check](const QModelIndex&, int first, int last) { check(first - 1, last + 1); });
    // A layout change can move any row, so the whole list is checked.
    connect(ListerModel, &QAbstractItemModel::layoutChanged, header,
            [check] { check(0, INT_MAX); });
}

void TFormMain::applySortIndicator()
{
    QHeaderView* header = ListerReport->header();
    // A negative SortListBy means no column is chosen, and the arrow stays hidden.
    header->setSortIndicatorShown(SortListBy >= 0);
    if (SortListBy >= 0)
        header->setSortIndicator(SortListBy,
                                 SortListAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---------------------------------------------------------------- views

void TFormMain::setViewMode(bool thumbnails)
{
    ToolButtonThumbnails->setChecked(thumbnails);
    ToolButtonReport->setChecked(!thumbnails);
    Lister->setCurrentWidget(thumbnails ? static_cast<QWidget*>(ListerThumbnails)
                                        : static_cast<QWidget*>(ListerReport));
    // The model's image indexes follow the view: thumbnail indexes for the thumbnail view, and
    // icon indexes for the report view.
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
        clicked->setChecked(true);
        return;
    }
    // Only a click that leaves the clicked button down switches the view.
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
    // The details pane's width is remembered just before the pane is hidden, while the splitter
    // still gives it a size. Index 1 is the splitter's second widget.
    if (!ToolButtonInfo->isChecked() && !ListViewEXIFTags->isHidden())
        FPendingDetailsWidth = SplitterEXIF->sizes().value(1);
    ListViewEXIFTags->setVisible(ToolButtonInfo->isChecked());
    if (isVisible())
        applyPendingPaneWidths();
    const std::vector<int> rows = selectedRows();
    // With the pane off, the pane is emptied. With it on, it shows the topmost selected entry, or
    // the no-selection text when nothing is selected.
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
        // Each row brings one index per column, so the same row can appear several times. The walk
        // starts from the last index and fills the pane for the first index that is still
        // selected.
        const QModelIndexList indexes = selected.indexes();
        for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
            if (ListerSelection->isSelected(*it)) {
                FillDetailsList(ListerModel->entry(it->row()).data->FileName);
                return;
            }
    }
    // This is reached when the pane is hidden, or when nothing newly selected is still selected.
    // In either case, only a change that deselected something shows the no-selection text.
    if (!deselected.isEmpty())
        EXIFPane->showNoFileSelected();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* e)
{
    // There is no return here, so the resize event still goes on to the base filter.
    if (watched == PanelCommandButtons && e->type() == QEvent::Resize)
        PanelCommandButtonsResize();
    if (watched == ListerReport || watched == ListerThumbnails) {
        if (e->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(e);
            // Only Delete without modifiers is handled. Returning true keeps the view from
            // handling the key itself.
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
                DeleteSelectedEntries();
                return true;
            }
        } else if (e->type() == QEvent::Resize && watched == Lister->currentWidget()) {
            ListerResize();
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

} // namespace app
