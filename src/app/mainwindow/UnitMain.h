#pragma once

#include "PaneWidths.h"
#include "app/settings/ProgramSettings.h"
#include "app/startup/AppPaths.h"
#include "imagelist/ListCommands.h"
#include "imagelist/ListIntake.h"
#include "platform/widgets/ArrowKeysToFocus.h"
#include "platform/widgets/FileIconCache.h"

#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QItemSelection;
class QItemSelectionModel;
class QLabel;
class QListView;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace about {
class TFormAbout;
}
namespace browser {
class TIntegratedBrowser;
}
namespace console {
class ConsoleDock;
}
namespace details {
class DetailsListModel;
class DetailsPane;
} // namespace details
namespace viewer {
class PicturePrefetcher;
class Slideshow;
} // namespace viewer
namespace imagelist {
class ImageListModel;
}

namespace app {

class CommandToolBar;
class MinimumSizeFit;
class ListThumbnails;
class TFormProgress;
class TFormSettings;

// The operator's main window: the browser panel on the left, the image list
// with its toolbar on the right, the details pane at the right edge.
class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The progress window that long list operations show (created after this
    // window at start).
    void setProgressWindow(TFormProgress* progress);

    // --- life cycle
    void FormActivate();
    void TimerLoadLastListTimer();
    void LoadSettings();
    void SaveSettings();

    // --- the image list (its commands and its intake are imagelist's)
    void AddFileInfo(const QString& fileName) { FIntake->add(fileName); }
    // Row of the first entry whose file name equals the path exactly; -1 when none.
    int FindListFileItem(const QString& fileName) const;
    void ToolButtonListClearClick();
    void ToolButtonListMoveUpClick() { moveSelectedEntries(true); }
    void ToolButtonListMoveDownClick() { moveSelectedEntries(false); }
    void ImageListRandomize();
    void ListerColumnClick(int column) { FListCommands->sortByColumn(column); }
    void ListerResize() { FListCommands->sortAgain(); }
    void DeleteSelectedEntries() { FListCommands->deleteSelected(); }
    void ToolButtonReportClick();
    void ToolButtonThumbnailsClick();
    void AssignIconsToLister();
    void AssignThumbnailsToLister();
    void ToolButtonInfoClick();

    // --- icons, menus
    void LoadIcons();
    void About1Click();
    void Settings1Click();
    // The settings the program runs on; the dialog's, once it hands them over.
    const ProgramSettings& settings() const { return FSettings; }
    void applySettings(const ProgramSettings& settings);
    // Runs on the dialog's settings from now on, and on each copy it hands back.
    void takeSettingsFrom(TFormSettings& dialog);

    // --- the slideshow
    void ToolButtonPlaySlideshowClick();
    void ToolButtonStopSlideshowClick();
    void ToolButtonSlideshowNextClick();
    void ToolButtonSlideshowPreviousClick();
    void ToolButtonLocateCurrentImageClick();
    void ToolButtonBlankClick();
    void ToolButtonCloseViewerClick();
    void ListerDblClick();
    void Show1Click();
    viewer::Slideshow& slideshow() const { return *FSlideshow; }
    // The operator's console, a band along the bottom while a show runs.
    console::ConsoleDock* operatorConsole() const { return FConsole; }
    // Hands the show a prefetcher that may already prepare its first picture.
    void setPicturePrefetcher(std::unique_ptr<viewer::PicturePrefetcher> prefetcher);

    // --- image list files and intake
    void SaveImageList(const QString& fileName) { FIntake->save(fileName); }
    // Loads a list file and tells in the status bar how many of its lines name no picture.
    void LoadImageList(const QString& fileName);
    void FindMissingPicturesClick();
    void LoadLastImageList();
    void ToolButtonLoadImageListClick();
    void ToolButtonSaveImageListClick();
    void TakeCommandLine() { TakeArguments(commandLineArguments()); }
    // Takes pictures and list files in as the command line does.
    void TakeArguments(const QStringList& arguments);
    // The command line of a later start, handed over: taken in as this
    // program's own, the show started from its first picture when it asks
    // for that, and the window brought to the front.
    void TakeHandedOverCommandLine(const QStringList& arguments);
    void AddDroppedFiles(const QList<QUrl>& urls) { FIntake->addUrls(urls); }

    // --- state the tests read
    imagelist::ImageListModel* listModel() const { return ListerModel; }
    QItemSelectionModel* listSelection() const { return ListerSelection; }
    details::DetailsListModel* detailsModel() const { return DetailsModel; }
    details::DetailsPane* detailsPane() const { return EXIFPane; }
    bool thumbnailViewActive() const;
    int sortColumn() const { return FListCommands->sortColumn(); }
    bool sortAscending() const { return FListCommands->sortAscending(); }
    std::uint32_t listingId() const { return FCurrentListingID; }
    QSize thumbnailSize() const;
    // The thumbnails of the list: their store, queue and workers.
    ListThumbnails* thumbnails() const { return Thumbnails; }
    bool firstActivationPending() const { return FFirstActivation; }
    int browserWidth() const { return FPaneWidths.browser(); }
    int detailsWidth() const { return FPaneWidths.details(); }
    // Selected rows in ascending order.
    std::vector<int> selectedRows() const { return FListCommands->selectedRows(); }
    void selectRows(const std::vector<int>& rows) { FListCommands->selectRows(rows); }

    // Controls (named as the rest of the program refers to them).
    QWidget* PanelBrovexContainer;
    QGroupBox* GroupBoxBrovexContainer;
    QFrame* PanelBrovex;
    QSplitter* Splitter1;
    QWidget* PanelListerContainer;
    QGroupBox* GroupBoxListerContainer;
    QWidget* PanelCommandButtons;
    CommandToolBar* ToolBarFileIcons;
    QToolButton* ToolButtonReport;
    QToolButton* ToolButtonThumbnails;
    QToolButton* ToolButtonListClear;
    QToolButton* ToolButtonListMoveUp;
    QToolButton* ToolButtonListMoveDown;
    QToolButton* ToolButtonPlaySlideshow;
    QToolButton* ToolButtonStopSlideshow;
    QToolButton* ToolButtonSlideshowPrevious;
    QToolButton* ToolButtonSlideshowNext;
    QToolButton* ToolButtonLocateCurrentImage;
    QToolButton* ToolButtonBlank;
    QToolButton* ToolButtonCloseViewer;
    QToolButton* ToolButtonInfo;
    QToolButton* ToolButtonLoadImageList;
    QToolButton* ToolButtonSaveImageList;
    QSplitter* SplitterEXIF;
    QStackedWidget* Lister;
    QTreeView* ListerReport;
    QListView* ListerThumbnails;
    QTreeView* ListViewEXIFTags;
    QLabel* StatusPanelHint;
    QLabel* StatusPanelRight;
    QMenu* PopupMenuLister;
    QAction* ActionSelectAll;
    QAction* ActionDeleteEntries;
    QAction* ActionPlaySlideshow;
    QAction* ActionCloseViewer;
    QTimer TimerLoadLastList;
    // The about box, shown as the splash at start and by "About...".
    about::TFormAbout* FormAbout1 = nullptr;
    QTimer TimerSplash;
    void TimerSplashTimer();

Q_SIGNALS:
    // The play button was pressed (or the start-up switch acted as it).
    void slideshowStartRequested();

protected:
    bool event(QEvent* event) override;
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void FormDestroy();
    void FormResize();
    void buildControls();
    void buildToolBar();
    void buildMenus();

    // Steps of the window's creation and life whose work belongs to the
    // toolbar, thumbnail, browser, viewer and about-box code, each called in
    // its place of the order.
    void BindImageLibrary();
    void ShowSplash();
    void BuildThumbnailPlaceholder();
    void OpenIntegratedBrowser();
    void RegisterGIFMessage();
    void StopThumbnailWorkers();
    int CreateThumbnail(const QString& fileName);
    void DropPendingThumbnailRequests();
    void FillDetailsList(const QString& fileName);

    void LoadSmallImages();
    void ListerSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void setViewMode(bool thumbnails);
    void viewButtonClicked(QToolButton* clicked, bool thumbnails);
    void moveSelectedEntries(bool up);
    // A slot that runs `handler`, showing the text of an error it raises.
    std::function<void()> guarded(void (TFormMain::*handler)());

    imagelist::ImageListModel* ListerModel;
    QItemSelectionModel* ListerSelection;
    imagelist::ListCommands* FListCommands;
    std::unique_ptr<imagelist::ListIntake> FIntake;
    details::DetailsListModel* DetailsModel;
    details::DetailsPane* EXIFPane;
    TFormProgress* FormProgress = nullptr;
    browser::TIntegratedBrowser* IntegratedBrowser = nullptr;

    platform::FileIconCache SmallIcons;
    platform::ArrowKeysToFocus ApplicationEvents1;
    // The slideshow engine; its viewer windows are children of this window,
    // so that none outlives it or keeps the program running once it is closed.
    viewer::Slideshow* FSlideshow = nullptr;
    console::ConsoleDock* FConsole = nullptr;
    ProgramSettings FSettings = defaultSettings();
    void connectSlideshow();
    ListThumbnails* Thumbnails;
    std::uint32_t FCurrentListingID = 0;
    bool FFirstActivation = true;
    // The window's minimum fitted to its display; it goes with this window's
    // own members, before the widgets are taken down.
    std::unique_ptr<MinimumSizeFit> FMinimumSizeFit;
    bool FAcceptingDrops = false;
    PaneWidths FPaneWidths{nullptr, nullptr, nullptr}; // set once the splitters are there
};

} // namespace app
