/*
 * Builds and runs the program's main window: the browser on the left; the image list with its
 * toolbar, two views and details pane on the right; a status bar, menus and keys. FormCreate,
 * called from the constructor, builds the widgets, then scales them, loads libraries, icons and
 * the stored layout, and opens the integrated browser, in an order that later steps depend on. The
 * first activation, or a deferred call after the first show, reads the command line and may offer
 * the last list. Closing saves the list and the layout; destruction stops the browser, the
 * slideshow and the thumbnail workers.
 */
#include "UnitMain.h"

#include "CommandToolBar.h"
#include "ListViews.h"
#include "about/FormAbout.h"
#include "about/ProgramAbout.h"
#include "app/Version.h"
#include "app/dialogs/Dialogs.h"
#include "app/dialogs/PrivacyPage.h"
#include "app/dialogs/ProgressWindow.h"
#include "app/scaling/Fonts.h"
#include "app/scaling/MinimumSizeFit.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/settings/Settings.h"
#include "app/settings/WindowLayout.h"
#include "app/startup/AppPaths.h"
#include "app/startup/PerUserFiles.h"
#include "app/startup/Resources.h"
#include "browser/IntegratedBrowser.h"
#include "console/OperatorConsole.h"
#include "details/DetailsListModel.h"
#include "details/DetailsPane.h"
#include "details/MediaInfoDll.h"
#include "imagelist/ImageListModel.h"
#include "imaging/FreeImageLoader.h"
#include "platform/widgets/CompactToolBarStyle.h"
#include "platform/widgets/ScaleBy.h"
#include "thumbnails/ListThumbnails.h"
#include "viewer/GIFAnimations32.h"
#include "viewer/Slideshow.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

namespace {

// For plain ASCII literals: Latin-1 maps each byte to the same code point.
QString q(const char* text)
{
    return QString::fromLatin1(text);
}

// The keys people expect of a program that loads, saves and shows lists.
const QKeySequence kPlayKey(Qt::Key_F5);
const QKeySequence kCloseViewerKey(Qt::Key_Escape);
const QKeySequence kLoadListKey(Qt::CTRL | Qt::Key_O);
const QKeySequence kSaveListKey(Qt::CTRL | Qt::Key_S);
const QKeySequence kSelectAllKey(Qt::CTRL | Qt::Key_A);
const QKeySequence kDeleteKey(Qt::Key_Delete);
const QKeySequence kQuitKey(Qt::CTRL | Qt::Key_Q);

} // namespace

// All construction happens in FormCreate, so the window is complete when the constructor returns.
TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    FormCreate();
}

TFormMain::~TFormMain()
{
    FormDestroy();
}

// The intake gets the same progress window, so adding files reports there. The browser's progress
// callback reads FormProgress each time it is called, so a window set here after startup is also
// seen.
void TFormMain::setProgressWindow(TFormProgress* progress)
{
    FormProgress = progress;
    FIntake->setProgress(progress);
}

int TFormMain::FindListFileItem(const QString& fileName) const
{
    return ListerModel->findFileName(fileName);
}

// ---------------------------------------------------------------- creation

void TFormMain::buildControls()
{
    setObjectName(q("FormMain"));
    setWindowTitle(q("Vistrello"));
    setFont(uiFont(13, true));
    setMinimumSize(1280, 700);
    resize(1280, 700);

    // The model and the selection come first, because the intake, the thumbnails and both list
    // views below are built on them.
    ListerModel = new imagelist::ImageListModel(this);
    ListerSelection = new QItemSelectionModel(ListerModel, this);
    FListCommands = new imagelist::ListCommands(ListerModel, ListerSelection, this);
    // The first hook fills each new record's small-icon and thumbnail indexes. The second tells
    // whether the thumbnail view is showing, and the third reports errors.
    FIntake = std::make_unique<imagelist::ListIntake>(
        *ListerModel,
        imagelist::IntakeHooks{[this](TFileData& record) {
                                   record.IconIndex = SmallIcons.iconIndex(record.FileName);
                                   record.ThumbnailIndex = CreateThumbnail(record.FileName);
                               },
                               [this] { return thumbnailViewActive(); }, dialogs::showError});
    // The listing ID and the view mode are read through lambdas at call time, so later changes,
    // such as FormCreate setting FCurrentListingID, reach the thumbnails without another call.
    Thumbnails = new ListThumbnails(
        ListerModel, [this] { return FCurrentListingID; }, [this] { return thumbnailViewActive(); },
        this);
    DetailsModel = new details::DetailsListModel(this);

    auto* central = new QWidget(this);
    auto* centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(4, 4, 4, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(q("Splitter1"));
    // With collapsing off and both sides at least 500 wide, neither the browser nor the list can
    // be dragged shut.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setOpaqueResize(true);
    centralLayout->addWidget(Splitter1);
    setCentralWidget(central);

    // Browser side.
    PanelBrovexContainer = new QWidget(Splitter1);
    PanelBrovexContainer->setObjectName(q("PanelBrovexContainer"));
    PanelBrovexContainer->setMinimumWidth(500);
    auto* browserLayout = new QVBoxLayout(PanelBrovexContainer);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    GroupBoxBrovexContainer = new QGroupBox(q(" Browser: "), PanelBrovexContainer);
    GroupBoxBrovexContainer->setObjectName(q("GroupBoxBrovexContainer"));
    browserLayout->addWidget(GroupBoxBrovexContainer);
    auto* browserGroupLayout = new QVBoxLayout(GroupBoxBrovexContainer);
    browserGroupLayout->setContentsMargins(6, 6, 6, 6);
    PanelBrovex = new QFrame(GroupBoxBrovexContainer);
    PanelBrovex->setObjectName(q("PanelBrovex"));
    PanelBrovex->setFrameShape(QFrame::StyledPanel);
    PanelBrovex->setFrameShadow(QFrame::Sunken);
    browserGroupLayout->addWidget(PanelBrovex);

    // Image list side.
    PanelListerContainer = new QWidget(Splitter1);
    PanelListerContainer->setObjectName(q("PanelListerContainer"));
    PanelListerContainer->setMinimumWidth(500);
    auto* listerLayout = new QVBoxLayout(PanelListerContainer);
    listerLayout->setContentsMargins(0, 0, 0, 0);
    GroupBoxListerContainer = new QGroupBox(q(" Images: "), PanelListerContainer);
    GroupBoxListerContainer->setObjectName(q("GroupBoxListerContainer"));
    listerLayout->addWidget(GroupBoxListerContainer);
    auto* imagesLayout = new QVBoxLayout(GroupBoxListerContainer);
    imagesLayout->setContentsMargins(6, 6, 6, 6);
    imagesLayout->setSpacing(4);

    PanelCommandButtons = new QWidget(GroupBoxListerContainer);
    PanelCommandButtons->setObjectName(q("PanelCommandButtons"));
    PanelCommandButtons->setFixedHeight(32);
    imagesLayout->addWidget(PanelCommandButtons);
    buildToolBar();

    SplitterEXIF = new QSplitter(Qt::Horizontal, GroupBoxListerContainer);
    SplitterEXIF->setObjectName(q("SplitterEXIF"));
    SplitterEXIF->setChildrenCollapsible(false);
    SplitterEXIF->setOpaqueResize(true);
    imagesLayout->addWidget(SplitterEXIF, 1);

    // The stack shows one of the two list views at a time; its current widget is the one Select
    // All acts on.
    Lister = new QStackedWidget(SplitterEXIF);
    Lister->setObjectName(q("Lister"));
    Lister->setMinimumWidth(100);

    ListerReport = new QTreeView(Lister);
    ListerReport->setObjectName(q("ListerReport"));
    setUpReportView(ListerReport, ListerModel, ListerSelection);
    Lister->addWidget(ListerReport);

    ListerThumbnails = new QListView(Lister);
    ListerThumbnails->setObjectName(q("ListerThumbnails"));
    setUpThumbnailView(ListerThumbnails, ListerModel, ListerSelection);
    Lister->addWidget(ListerThumbnails);

    ListViewEXIFTags = new QTreeView(SplitterEXIF);
    ListViewEXIFTags->setObjectName(q("ListViewEXIFTags"));
    setUpDetailsView(ListViewEXIFTags, DetailsModel);
    // Starts hidden. It is the pane PaneWidths shows and hides through setDetailsVisible.
    ListViewEXIFTags->hide();
    EXIFPane = new details::DetailsPane(
        ListViewEXIFTags, DetailsModel,
        {[this](const QString& proposed) { return dialogs::askSaveDetailsFile(this, proposed); },
         dialogs::runReportingErrors},
        this);
    // When the window widens, the list gains the width while the details pane, and the browser
    // below, keep theirs.
    SplitterEXIF->setStretchFactor(0, 1);
    SplitterEXIF->setStretchFactor(1, 0);

    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // Starting split that matches the 1280 starting width; the widths restored by LoadSettings
    // replace it once the window is shown.
    Splitter1->setSizes({870, 1280 - 870});
    // PaneWidths holds only pointers, so this assigned copy points at the splitters and the pane
    // built here.
    FPaneWidths = PaneWidths(Splitter1, SplitterEXIF, ListViewEXIFTags);

    statusBar()->setObjectName(q("StatusBar"));
    statusBar()->setFont(uiFont(12, false));
    statusBar()->setSizeGripEnabled(false);
    StatusPanelHint = new QLabel(statusBar());
    StatusPanelHint->setObjectName(q("StatusPanelHint"));
    StatusPanelHint->setTextFormat(Qt::PlainText);
    // A minimum of 1 keeps a long hint from widening the status bar, and with it the window. The
    // hint label takes the stretch, and the right panel keeps its 600.
    StatusPanelHint->setMinimumWidth(1);
    StatusPanelRight = new QLabel(statusBar());
    StatusPanelRight->setObjectName(q("StatusPanelRight"));
    StatusPanelRight->setFixedWidth(600);
    statusBar()->addWidget(StatusPanelHint, 1);
    statusBar()->addPermanentWidget(StatusPanelRight);

    // Select All and Delete act on the list only while it has the focus; the
    // browser's list beside it keeps its own keys. The views take these keys
    // themselves (see eventFilter), so that they act alike in both.
    ActionSelectAll = new QAction(q("Select &All"), this);
    ActionSelectAll->setShortcut(kSelectAllKey);
    connect(ActionSelectAll, &QAction::triggered, this, [this] {
        // qobject_cast gives null if the current page is not an item view, and then nothing is
        // selected.
        if (auto* view = qobject_cast<QAbstractItemView*>(Lister->currentWidget()))
            view->selectAll();
    });
    ActionDeleteEntries = new QAction(q("&Delete"), this);
    ActionDeleteEntries->setShortcut(kDeleteKey);
    connect(ActionDeleteEntries, &QAction::triggered, this,
            guarded(&TFormMain::DeleteSelectedEntries));
    for (QAction* a : {ActionSelectAll, ActionDeleteEntries}) {
        // These shortcuts fire only while the focus is in the stacked list or one of its views.
        // The popup menu below still shows their keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Lister->addAction(a);
    }

    PopupMenuLister = new QMenu(this);
    PopupMenuLister->addAction(q("View Picture"), this, guarded(&TFormMain::Show1Click));
    // ActionPlaySlideshow is created by buildToolBar, which is called earlier, so the toolbar must
    // be built before this menu.
    PopupMenuLister->addAction(ActionPlaySlideshow);
    PopupMenuLister->addSeparator();
    PopupMenuLister->addAction(ActionSelectAll);
    PopupMenuLister->addAction(ActionDeleteEntries);
    PopupMenuLister->addSeparator();
    PopupMenuLister->addAction(q("Randomize Image List"), this, &TFormMain::ImageListRandomize);
    auto* keys = new ListViewKeys(guarded(&TFormMain::DeleteSelectedEntries),
                                  guarded(&TFormMain::ListerDblClick), this);
    // Both views get the same key filter, context menu, window filter and double-click handling.
    // Qt calls the filter installed last first, so the window's own filter sees their events
    // before ListViewKeys does.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListerReport),
                                    static_cast<QAbstractItemView*>(ListerThumbnails)}) {
        view->installEventFilter(keys);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& p) {
            // The request position is in viewport coordinates, so the viewport maps it to the
            // screen.
            PopupMenuLister->popup(view->viewport()->mapToGlobal(p));
        });
        view->installEventFilter(this);
        // A double-click and a Return or Enter from ListViewKeys both end in ListerDblClick.
        connect(view, &QAbstractItemView::doubleClicked, this, guarded(&TFormMain::ListerDblClick));
    }

    connect(ListerReport->header(), &QHeaderView::sectionClicked, this,
            &TFormMain::ListerColumnClick);
    // When the arrow is to be shown, the column and direction are set from sortColumn and
    // sortAscending first, so it appears with the current column.
    connect(FListCommands, &imagelist::ListCommands::sortArrowChanged, this, [this](bool shown) {
        if (shown)
            ListerReport->header()->setSortIndicator(
                sortColumn(), sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
        ListerReport->header()->setSortIndicatorShown(shown);
    });
    connect(ListerSelection, &QItemSelectionModel::selectionChanged, this,
            &TFormMain::ListerSelectionChanged);

    buildMenus();
    connectSlideshow();

    // Started by FormActivate when the list is empty, giving the shown window half a second before
    // TimerLoadLastListTimer asks about the last list.
    TimerLoadLastList.setSingleShot(true);
    TimerLoadLastList.setInterval(500);
    connect(&TimerLoadLastList, &QTimer::timeout, this,
            guarded(&TFormMain::TimerLoadLastListTimer));
}

void TFormMain::buildToolBar()
{
    // The keys of the slideshow's buttons, anywhere in the window.
    const auto command = [this](const char* text, const QKeySequence& key, auto slot) {
        auto* a = new QAction(q(text), this);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        // The action lives on the window; nothing here puts it in a menu or a toolbar.
        addAction(a);
        return a;
    };
    ActionPlaySlideshow =
        command("&Play slideshow", kPlayKey, guarded(&TFormMain::ToolButtonPlaySlideshowClick));
    ActionCloseViewer =
        command("&Close viewer", kCloseViewerKey, guarded(&TFormMain::ToolButtonCloseViewerClick));

    auto* bar = ToolBarFileIcons = new CommandToolBar(PanelCommandButtons);
    bar->setObjectName(q("ToolBarFileIcons"));
    bar->setFont(uiFont(11, false));
    bar->move(4, 1);
    using Kind = CommandToolBar::Kind;
    ToolButtonReport = bar->add("ToolButtonReport", "", "List view mode.", Kind::Check, 0,
                                guarded(&TFormMain::ToolButtonReportClick));
    ToolButtonThumbnails = bar->add("ToolButtonThumbnails", "", "Thumbnail view mode.", Kind::Check,
                                    1, guarded(&TFormMain::ToolButtonThumbnailsClick));
    bar->addSeparator();
    ToolButtonListClear = bar->add("ToolButtonListClear", "Clear list", "Clear the image list.",
                                   Kind::Text, 2, guarded(&TFormMain::ToolButtonListClearClick));
    bar->addSeparator();
    ToolButtonListMoveUp =
        bar->add("ToolButtonListMoveUp", "Move up", "Move selected images up in the list.",
                 Kind::Plain, 3, guarded(&TFormMain::ToolButtonListMoveUpClick));
    ToolButtonListMoveDown =
        bar->add("ToolButtonListMoveDown", "Move down", "Move selected images down in the list.",
                 Kind::Plain, 4, guarded(&TFormMain::ToolButtonListMoveDownClick));
    bar->addSeparator();
    ToolButtonPlaySlideshow =
        bar->add("ToolButtonPlaySlideshow", "Play slideshow", "Play slideshow.", Kind::Text, 5,
                 guarded(&TFormMain::ToolButtonPlaySlideshowClick), kPlayKey);
    ToolButtonStopSlideshow =
        bar->add("ToolButtonStopSlideshow", "Stop slideshow",
                 "Stop slideshow (pauses on currently displayed image).", Kind::Plain, 6,
                 guarded(&TFormMain::ToolButtonStopSlideshowClick));
    ToolButtonSlideshowPrevious =
        bar->add("ToolButtonSlideshowPrevious", "Slideshow previous", "Slideshow previous image.",
                 Kind::Plain, 9, guarded(&TFormMain::ToolButtonSlideshowPreviousClick));
    ToolButtonSlideshowNext =
        bar->add("ToolButtonSlideshowNext", "Slideshow next", "Slideshow next image.", Kind::Plain,
                 10, guarded(&TFormMain::ToolButtonSlideshowNextClick));
    // Previous and Next start disabled.
    ToolButtonSlideshowPrevious->setEnabled(false);
    ToolButtonSlideshowNext->setEnabled(false);
    ToolButtonLocateCurrentImage =
        bar->add("ToolButtonLocateCurrentImage", "Locate current picture",
                 "Locate (select) currently displayed image on the list when playing slideshow.",
                 Kind::Text, 8, guarded(&TFormMain::ToolButtonLocateCurrentImageClick));
    ToolButtonBlank = bar->add("ToolButtonBlank", "Blank display",
                               "Show an empty black picture on secondary display (hide view).",
                               Kind::Check, 14, guarded(&TFormMain::ToolButtonBlankClick));
    ToolButtonCloseViewer =
        bar->add("ToolButtonCloseViewer", "Close viewer", "Close viewer window.", Kind::Text, 15,
                 guarded(&TFormMain::ToolButtonCloseViewerClick), kCloseViewerKey);
    bar->addSeparator();
    ToolButtonInfo = bar->add("ToolButtonInfo", "Display details and EXIF information", "",
                              Kind::Long, 16, guarded(&TFormMain::ToolButtonInfoClick));
    // Made checkable after creation. LoadSettings restores its checked state and treats it as the
    // details pane's visibility.
    ToolButtonInfo->setCheckable(true);
    bar->addSeparator();
    ToolButtonLoadImageList =
        bar->add("ToolButtonLoadImageList", "Load image list", "Load image list from file...",
                 Kind::Text, 12, guarded(&TFormMain::ToolButtonLoadImageListClick), kLoadListKey);
    ToolButtonSaveImageList =
        bar->add("ToolButtonSaveImageList", "Save image list", "Save image list to file...",
                 Kind::Text, 11, guarded(&TFormMain::ToolButtonSaveImageListClick), kSaveListKey);
    // Three buttons show their hint only in the status bar at first.
    for (QToolButton* b : {ToolButtonLocateCurrentImage, ToolButtonBlank, ToolButtonCloseViewer})
        b->setToolTip(QString());

    // Compact style at the design scaling of 96 for now; FormCreate applies it again at the
    // display scaling.
    platform::useCompactStyle(bar, 96);
    PanelCommandButtons->installEventFilter(this);
}

// Wraps a handler so that running it goes through runReportingErrors. The returned function
// captures this, so it must not outlive the window.
std::function<void()> TFormMain::guarded(void (TFormMain::*handler)())
{
    return
        [this, handler] { dialogs::runReportingErrors([this, handler] { (this->*handler)(); }); };
}

void TFormMain::buildMenus()
{
    menuBar()->setFont(uiFont(12, false));
    QMenu* file = menuBar()->addMenu(q("&File"));
    file->addAction(q("&Load Image List..."), kLoadListKey, this,
                    guarded(&TFormMain::ToolButtonLoadImageListClick));
    file->addAction(q("&Save Image List..."), kSaveListKey, this,
                    guarded(&TFormMain::ToolButtonSaveImageListClick));
    file->addAction(q("Load Las&t Image List"), this, guarded(&TFormMain::LoadLastImageList));
    file->addAction(q("&Find missing pictures..."), this,
                    guarded(&TFormMain::FindMissingPicturesClick));
    file->addSeparator();
    // close() raises a close event, which runs FormClose's saving before the window goes.
    QAction* exit = file->addAction(q("E&xit"), this, &QWidget::close);
    exit->setShortcut(kQuitKey); // the platform's Quit is not Ctrl+Q everywhere
    QMenu* options = menuBar()->addMenu(q("&Options"));
    options->addAction(q("&Settings..."), this, guarded(&TFormMain::Settings1Click));
    QMenu* help = menuBar()->addMenu(q("&Help"));
    help->addAction(q("&Privacy Policy..."), this, [this] {
        dialogs::runReportingErrors([this] { dialogs::showPrivacyPolicy(this); });
    });
    help->addSeparator();
    // About1Click is connected directly, without guarded.
    help->addAction(q("&About..."), this, &TFormMain::About1Click);
}

// Order matters: the controls must exist before they are scaled, and scaling must come before any
// size is measured or fitted.
void TFormMain::FormCreate()
{
    buildControls();

    // 1. Scale the window to the interface scaling, fitted to the monitor.
    if (DisplayScaling != 96) {
        // DisplayScaling is replaced by the value fitted to the monitor before the widget tree is
        // scaled up from the 96 it was built at.
        DisplayScaling = FitScalingToMonitor(this, DisplayScaling);
        platform::scaleWidgetTree(this, DisplayScaling, 96);
    }
    // At 96 as well: a display of more DPI must not grow the style's sizes.
    useScaledStyle(DisplayScaling);
    platform::useCompactStyle(ToolBarFileIcons, DisplayScaling);
    // 2. Toolbar images.
    ToolBarFileIcons->setIconSize(QSize(scaledByDisplay(24), scaledByDisplay(24)));
    // 3. Thumbnail size, scaled.
    const QSize thumbnail = storedThumbnailSize();
    // The stored thumbnail size is scaled, and the view then reads its icon size back from
    // Thumbnails, so it uses whatever size the thumbnails settled on.
    Thumbnails->SetThumbnailSize(
        QSize(scaledByDisplay(thumbnail.width()), scaledByDisplay(thumbnail.height())));
    ListerThumbnails->setIconSize(Thumbnails->thumbnailSize());
    // 4. Toolbar text modes. The image list keeps room for the toolbar with
    // pictures only, so that no button is ever cut off, however narrow the
    // splitter leaves it.
    const int iconsWidth =
        ToolBarFileIcons->measureModes() + ToolBarFileIcons->x() + scaledByDisplay(24);
    // For example, at 96, if measureModes gives 700 and the bar sits 4 from the left, the width is
    // 700 + 4 + 24 = 728, and the list container's minimum rises from 500 to 728.
    PanelListerContainer->setMinimumWidth(
        std::max(PanelListerContainer->minimumWidth(), iconsWidth));
    // The browser gives way first: the image list keeps room for its toolbar.
    FMinimumSizeFit = std::make_unique<MinimumSizeFit>(
        this, PanelBrovexContainer, PanelListerContainer,
        [this] {
            // Width outside the two sides: the central layout's left and right margins plus one
            // splitter handle.
            const QMargins margins = centralWidget()->layout()->contentsMargins();
            return margins.left() + margins.right() + Splitter1->handleWidth();
        },
        scaledByDisplay(100));
    // The fitter is given the window, both sides, the outside width and a scaled 100; it takes the
    // design sizes before its first fit.
    FMinimumSizeFit->takeDesign();
    FMinimumSizeFit->fit();
    // 5. Picture decoding library.
    BindImageLibrary();
    // 6. The configuration file exists from now on, unless one that cannot be
    // read is in the way.
    dialogs::runReportingErrors([] { checkPerUserFilesAtStart(); });
    // 7. Splash.
    ShowSplash();
    // 8. File icons, window and toolbar icons.
    LoadSmallImages();
    LoadIcons();
    // 9. Dropped files.
    setAcceptDrops(true);
    // FAcceptingDrops mirrors the drop flag, and FormClose clears both.
    FAcceptingDrops = true;
    // 10. Thumbnail placeholder.
    BuildThumbnailPlaceholder();
    // 11. Stored layout.
    LoadSettings();
    // 12. Listing generation 0 (the thumbnail requests are queued from
    // the first picture on).
    FCurrentListingID = 0;
    // 13. Integrated browser.
    OpenIntegratedBrowser();
    // 14. Animated GIF hand-over.
    RegisterGIFMessage();

    // Application-wide filter; FormDestroy removes it before the member is destroyed.
    qApp->installEventFilter(&ApplicationEvents1);

    DetailsModel->showNoFileSelected();
}

void TFormMain::LoadSmallImages()
{
    // The small-icon size (16 px at 96) replaces the report view's 16 from setUpReportView and is
    // the size SmallIcons is reset to.
    const int size = scaledByDisplay(16);
    SmallIcons.reset(size);
    ListerReport->setIconSize(QSize(size, size));
    // For each image index the model passes, the pixmap comes from the thumbnail store or the
    // small-icon store, depending on the current view mode. A null pixmap becomes an empty
    // QVariant, so no icon is drawn.
    ListerModel->setDecorationSource([this](int imageIndex) -> QVariant {
        const QPixmap p = thumbnailViewActive() ? Thumbnails->store().pixmap(imageIndex)
                                                : SmallIcons.store().pixmap(imageIndex);
        return p.isNull() ? QVariant() : QVariant(p);
    });
}

void TFormMain::BindImageLibrary()
{
    // The program runs without FreeImage, with fewer formats.
    if (!imaging::FreeImageLoaded())
        imaging::LoadFreeImageLibrary();
    // The details pane reads files with the media information library when
    // it is there.
    if (!details::MediaInfoAvailable())
        details::LoadMediaInfoLibrary();
}
void TFormMain::ShowSplash()
{
    // The about form serves as the splash: it is shown now and closed by a one-second single-shot
    // timer. processEvents lets it paint before the rest of startup runs.
    FormAbout1 = about::CreateProgramAbout(this, {QString::fromUtf8(vistrello::kFileDescription),
                                                  QString::fromUtf8(vistrello::kFileVersion)});
    TimerSplash.setSingleShot(true);
    TimerSplash.setInterval(1000);
    connect(&TimerSplash, &QTimer::timeout, this, &TFormMain::TimerSplashTimer);
    TimerSplash.start();
    FormAbout1->Show(true);
    QCoreApplication::processEvents();
}

void TFormMain::TimerSplashTimer()
{
    TimerSplash.stop();
    FormAbout1->Close();
    QCoreApplication::processEvents();
}

void TFormMain::About1Click()
{
    // The splash's form, kept after TimerSplashTimer closes it, is reused as the About box.
    FormAbout1->ShowModal(false);
}

void TFormMain::LoadIcons()
{
    loadResources();
    QIcon windowIcon;
    // One window icon built from six resource sizes; Qt picks the nearest size for each use.
    for (int size : {16, 32, 48, 64, 128, 256})
        windowIcon.addFile(QStringLiteral(":/icons/00MAINICON-%1.png").arg(size),
                           QSize(size, size));
    setWindowIcon(windowIcon);
    ToolBarFileIcons->loadImages();
}

void TFormMain::Settings1Click()
{
    // If FormSettings gives null, nothing opens.
    if (TFormSettings* settings = FormSettings()) {
        settings->setValues(FSettings); // it edits a copy, handed back when it closes
        settings->exec();
    }
}

void TFormMain::applySettings(const ProgramSettings& settings)
{
    FSettings = settings;
    // The desktop cache name is the lower-cased file description, a hyphen, then the file version.
    Thumbnails->UseDesktopCache(settings.desktopThumbnailCache,
                                QString::fromUtf8(vistrello::kFileDescription).toLower() +
                                    QLatin1Char('-') + QString::fromUtf8(vistrello::kFileVersion));
}

void TFormMain::takeSettingsFrom(TFormSettings& dialog)
{
    // Connected first and then applied once, so the window holds the dialog's current values
    // before any later settingsApplied.
    connect(&dialog, &TFormSettings::settingsApplied, this, &TFormMain::applySettings);
    applySettings(dialog.values());
}
void TFormMain::BuildThumbnailPlaceholder()
{
    Thumbnails->BuildPlaceholders(scaledByDisplay(8));
}
void TFormMain::OpenIntegratedBrowser()
{
    // Callbacks for the browser: add a file to the list, close the window, and fetch progress
    // controls. With no progress window set, empty controls are returned.
    IntegratedBrowser = new browser::TIntegratedBrowser(
        PanelBrovex, PanelBrovexContainer,
        {[this](const QString& fileName) { AddFileInfo(fileName); }, [this] { close(); },
         [this] {
             return FormProgress
                        ? browser::ProgressControls{FormProgress, FormProgress->ProgressBar,
                                                    FormProgress->LabelProgressCurrent,
                                                    &ProgressCancelled}
                        : browser::ProgressControls{};
         }},
        DisplayScaling);
    // The parameters are set before the browser opens.
    browser::SetInitialBrovexParameters();
    IntegratedBrowser->OpenBrovexIntegrated();
}
void TFormMain::RegisterGIFMessage()
{
    viewer::MSG_ANIMGIFREADY_FOR_VIEW();
}
void TFormMain::StopThumbnailWorkers()
{
    Thumbnails->TerminateThumbnailThreads();
}
int TFormMain::CreateThumbnail(const QString& fileName)
{
    return Thumbnails->CreateThumbnail(fileName);
}
void TFormMain::DropPendingThumbnailRequests()
{
    Thumbnails->Clear();
}
QSize TFormMain::thumbnailSize() const
{
    return Thumbnails->thumbnailSize();
}
void TFormMain::FillDetailsList(const QString& fileName)
{
    EXIFPane->FillDetailsList(fileName);
}

// ---------------------------------------------------------------- layout

void TFormMain::LoadSettings()
{
    // Defaults for values the configuration lacks, scaled like the rest of the window; the second
    // details column defaults to its current width.
    const WindowLayout layout = readWindowLayout(
        {.browserWidth = scaledByDisplay(870),
         .detailsWidth = scaledByDisplay(350),
         .detailsColumn0 = scaledByDisplay(details::DetailsPane::kAttributeColumnWidth),
         .detailsColumn1 = ListViewEXIFTags->columnWidth(1),
         .detailsVisible = ToolButtonInfo->isChecked()});
    setViewMode(layout.thumbnailView);
    // During FormCreate the window is not yet visible, so the widths wait for showEvent's apply.
    FPaneWidths.restore(layout.browserWidth, layout.detailsWidth, isVisible());
    ListViewEXIFTags->setColumnWidth(0, layout.detailsColumn0);
    ListViewEXIFTags->setColumnWidth(1, layout.detailsColumn1);
    // setChecked does not emit clicked, so the handler is called directly to show the pane.
    ToolButtonInfo->setChecked(layout.detailsVisible);
    if (layout.detailsVisible)
        ToolButtonInfoClick();
    FConsole->setKeptOpen(layout.consoleKeptOpen);
}

void TFormMain::SaveSettings()
{
    // The fields are positional and must follow WindowLayout's field order; if that struct is
    // reordered, they take the wrong values without any error.
    writeWindowLayout({thumbnailViewActive(), browserWidth(), detailsWidth(),
                       ListViewEXIFTags->columnWidth(0), ListViewEXIFTags->columnWidth(1),
                       ToolButtonInfo->isChecked(), FConsole->keptOpen()});
}

// ---------------------------------------------------------------- activation

bool TFormMain::event(QEvent* e)
{
    // Taking the status tip here and returning true keeps it out of the status bar's own message
    // area; the hint label shows it instead.
    if (e->type() == QEvent::StatusTip) {
        // The first status panel shows the hint of the control under the pointer.
        StatusPanelHint->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    // Runs FormActivate only while the first activation is still pending; the event still goes on
    // to QMainWindow.
    if (e->type() == QEvent::WindowActivate && FFirstActivation)
        dialogs::runReportingErrors([this] { FormActivate(); });
    // FMinimumSizeFit is null until FormCreate builds it, so moves and resizes during construction
    // skip the fit.
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && FMinimumSizeFit)
        FMinimumSizeFit->fitIfFrameChanged();
    return QMainWindow::event(e);
}

void TFormMain::setVisible(bool visible)
{
    // Fitted before the window appears, and again after it, once the frame may be known.
    if (visible)
        FMinimumSizeFit->fit();
    QMainWindow::setVisible(visible);
    if (visible) {
        FMinimumSizeFit->watchScreen();
        // The frame may be known only now; the window system sizes the
        // window later, from the event loop.
        FMinimumSizeFit->fit();
    }
}

void TFormMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Pending widths go to the splitters now that they have a width to divide.
    FPaneWidths.apply();
    // A window manager may never activate a window it did not focus; the
    // first activation's work must happen all the same.
    if (FFirstActivation)
        QTimer::singleShot(0, this, [this] {
            // Checked again, because a real activation may have run FormActivate between the show
            // and this zero-delay call.
            if (FFirstActivation)
                dialogs::runReportingErrors([this] { FormActivate(); });
        });
}

void TFormMain::FormActivate()
{
    // Guards against a second run from either the activation event or the deferred call.
    if (!FFirstActivation)
        return;
    FFirstActivation = false;
    TakeCommandLine();
    // An empty list waits for the timer to offer the last list; a list that is already filled may
    // start the slideshow at once.
    if (ListerModel->count() == 0)
        TimerLoadLastList.start();
    else if (HasCommandLineSwitch(q("-autostartslideshow")))
        ToolButtonPlaySlideshowClick();
}

void TFormMain::TimerLoadLastListTimer()
{
    TimerLoadLastList.stop();
    // Pending events run first, so the window is drawn before the question appears.
    QCoreApplication::processEvents();
    ListerResize();
    const QString last = GetLastImageListFileName();
    // Asked only if the list is still empty, a last-list name is known and that file exists; the
    // list may have been filled while the timer ran.
    if (ListerModel->count() == 0 && !last.isEmpty() && QFileInfo::exists(last)) {
        if (dialogs::askYesNo(nullptr, q("Do you wish to load the last image list?"))) {
            QCoreApplication::processEvents();
            LoadImageList(last);
        }
    }
    // The auto-start switch also applies to a list just loaded here.
    if (ListerModel->count() > 0 && HasCommandLineSwitch(q("-autostartslideshow")))
        ToolButtonPlaySlideshowClick();
}

void TFormMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    FormResize();
}

void TFormMain::FormResize()
{
    // IntegratedBrowser is null until FormCreate opens it, so resizes before that skip the
    // relayout.
    if (IntegratedBrowser)
        IntegratedBrowser->Relayout();
}

// ---------------------------------------------------------------- close

void TFormMain::closeEvent(QCloseEvent* e)
{
    FormClose();
    QMainWindow::closeEvent(e);
}

void TFormMain::FormClose()
{
    // Each step reports its own failure and closing goes on: an error must
    // not keep the user from leaving, nor skip the steps after it.
    if (ListerModel->count() > 0)
        dialogs::runReportingErrors(
            [this] { SaveImageList(requirePerUserFile(GetLastImageListFileName())); });
    // No more drops are taken during or after closing.
    setAcceptDrops(false);
    FAcceptingDrops = false;
    dialogs::runReportingErrors([this] { SaveSettings(); });
}

void TFormMain::FormDestroy()
{
    if (IntegratedBrowser)
        IntegratedBrowser->Close();
    // Removed early, so no application event reaches the filter while the window is torn down.
    qApp->removeEventFilter(&ApplicationEvents1);
    TimerLoadLastList.stop();
    FSlideshow->Stop();
    StopThumbnailWorkers();
    // The views may still ask for pictures while the window's children go;
    // the source reads this window, which is no longer whole by then.
    ListerModel->setDecorationSource({});
}

} // namespace app
