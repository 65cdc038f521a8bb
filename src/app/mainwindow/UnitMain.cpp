#include "UnitMain.h"

#include "about/FormAbout.h"
#include "about/ProgramAbout.h"
#include "app/startup/AppPaths.h"
#include "app/settings/Config.h"
#include "app/dialogs/Dialogs.h"
#include "app/scaling/Fonts.h"
#include "app/startup/PerUserFiles.h"
#include "app/dialogs/ProgressWindow.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/Version.h"
#include "thumbnails/ListThumbnails.h"
#include "browser/IntegratedBrowser.h"
#include "console/OperatorConsole.h"
#include "details/DetailsListModel.h"
#include "details/DetailsPane.h"
#include "details/MediaInfoDll.h"
#include "imagelist/ImageListModel.h"
#include "imaging/FreeImageLoader.h"
#include "platform/FileWriting.h"
#include "platform/MulDiv.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/CompactToolBarStyle.h"
#include "platform/widgets/ScaleBy.h"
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
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace app {

namespace {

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

// "Play slideshow." with F5 reads "Play slideshow (F5)".
QString hintWithKey(QString hint, const QKeySequence& key)
{
    if (key.isEmpty())
        return hint;
    if (hint.endsWith(u'.') && !hint.endsWith(QLatin1String("...")))
        hint.chop(1);
    return hint + QLatin1String(" (") + key.toString(QKeySequence::NativeText) + u')';
}

} // namespace

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    FormCreate();
}

TFormMain::~TFormMain()
{
    FormDestroy();
}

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

    ListerModel = new imagelist::ImageListModel(this);
    ListerSelection = new QItemSelectionModel(ListerModel, this);
    FListCommands = new imagelist::ListCommands(ListerModel, ListerSelection, this);
    FIntake = std::make_unique<imagelist::ListIntake>(
        *ListerModel,
        imagelist::IntakeHooks{[this](TFileData& record) {
                                   record.IconIndex = SmallIcons.iconIndex(record.FileName);
                                   record.ThumbnailIndex = CreateThumbnail(record.FileName);
                               },
                               [this] { return thumbnailViewActive(); }, dialogs::showError});
    Thumbnails = new ListThumbnails(
        ListerModel, [this] { return FCurrentListingID; }, [this] { return thumbnailViewActive(); },
        this);
    DetailsModel = new details::DetailsListModel(this);

    auto* central = new QWidget(this);
    auto* centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(4, 4, 4, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(q("Splitter1"));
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

    Lister = new QStackedWidget(SplitterEXIF);
    Lister->setObjectName(q("Lister"));
    Lister->setMinimumWidth(100);

    ListerReport = new QTreeView(Lister);
    ListerReport->setObjectName(q("ListerReport"));
    ListerReport->setFont(uiFont(13, false));
    ListerReport->setModel(ListerModel);
    ListerReport->setSelectionModel(ListerSelection);
    ListerReport->setRootIsDecorated(false);
    ListerReport->setUniformRowHeights(true);
    ListerReport->setItemsExpandable(false);
    ListerReport->setAllColumnsShowFocus(true);
    ListerReport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListerReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListerReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListerReport->setIconSize(QSize(16, 16));
    ListerReport->header()->setFont(uiFont(13, false));
    ListerReport->header()->setSectionsClickable(true);
    ListerReport->header()->setSectionsMovable(false);
    ListerReport->header()->setStretchLastSection(false);
    ListerReport->header()->setSortIndicatorShown(false);
    const int widths[] = {600, 100, 180, 180};
    for (int c = 0; c < 4; ++c)
        ListerReport->setColumnWidth(c, widths[c]);
    Lister->addWidget(ListerReport);

    ListerThumbnails = new QListView(Lister);
    ListerThumbnails->setObjectName(q("ListerThumbnails"));
    ListerThumbnails->setFont(uiFont(13, false));
    ListerThumbnails->setModel(ListerModel);
    ListerThumbnails->setSelectionModel(ListerSelection);
    ListerThumbnails->setViewMode(QListView::IconMode);
    ListerThumbnails->setMovement(QListView::Static);
    ListerThumbnails->setResizeMode(QListView::Adjust);
    ListerThumbnails->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListerThumbnails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListerThumbnails->setUniformItemSizes(true);
    ListerThumbnails->setWordWrap(false);
    ListerThumbnails->setTextElideMode(Qt::ElideMiddle);
    ListerThumbnails->setSpacing(6);
    ListerThumbnails->setLayoutMode(QListView::Batched);
    ListerThumbnails->setBatchSize(500);
    Lister->addWidget(ListerThumbnails);

    ListViewEXIFTags = new QTreeView(SplitterEXIF);
    ListViewEXIFTags->setObjectName(q("ListViewEXIFTags"));
    ListViewEXIFTags->setFont(uiFont(11, false));
    ListViewEXIFTags->setModel(DetailsModel);
    ListViewEXIFTags->header()->setFont(uiFont(11, false));
    ListViewEXIFTags->setMinimumWidth(200);
    ListViewEXIFTags->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewEXIFTags->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewEXIFTags->setUniformRowHeights(true);
    ListViewEXIFTags->setRootIsDecorated(false);
    ListViewEXIFTags->setColumnWidth(0, 180);
    ListViewEXIFTags->header()->setStretchLastSection(true);
    ListViewEXIFTags->hide();
    EXIFPane = new details::DetailsPane(
        ListViewEXIFTags, DetailsModel,
        {[this](const QString& proposed) { return dialogs::askSaveDetailsFile(this, proposed); },
         dialogs::runReportingErrors},
        this);
    SplitterEXIF->setStretchFactor(0, 1);
    SplitterEXIF->setStretchFactor(1, 0);

    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({870, 1280 - 870});

    statusBar()->setObjectName(q("StatusBar"));
    statusBar()->setFont(uiFont(12, false));
    statusBar()->setSizeGripEnabled(false);
    StatusPanelHint = new QLabel(statusBar());
    StatusPanelHint->setObjectName(q("StatusPanelHint"));
    StatusPanelHint->setTextFormat(Qt::PlainText);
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
        if (auto* view = qobject_cast<QAbstractItemView*>(Lister->currentWidget()))
            view->selectAll();
    });
    ActionDeleteEntries = new QAction(q("&Delete"), this);
    ActionDeleteEntries->setShortcut(kDeleteKey);
    connect(ActionDeleteEntries, &QAction::triggered, this,
            guarded(&TFormMain::DeleteSelectedEntries));
    for (QAction* a : {ActionSelectAll, ActionDeleteEntries}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Lister->addAction(a);
    }

    PopupMenuLister = new QMenu(this);
    PopupMenuLister->addAction(q("View Picture"), this, guarded(&TFormMain::Show1Click));
    PopupMenuLister->addAction(ActionPlaySlideshow);
    PopupMenuLister->addSeparator();
    PopupMenuLister->addAction(ActionSelectAll);
    PopupMenuLister->addAction(ActionDeleteEntries);
    PopupMenuLister->addSeparator();
    PopupMenuLister->addAction(q("Randomize Image List"), this, &TFormMain::ImageListRandomize);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListerReport),
                                    static_cast<QAbstractItemView*>(ListerThumbnails)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& p) {
            PopupMenuLister->popup(view->viewport()->mapToGlobal(p));
        });
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this, guarded(&TFormMain::ListerDblClick));
    }

    connect(ListerReport->header(), &QHeaderView::sectionClicked, this,
            &TFormMain::ListerColumnClick);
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
        addAction(a);
        return a;
    };
    ActionPlaySlideshow =
        command("&Play slideshow", kPlayKey, guarded(&TFormMain::ToolButtonPlaySlideshowClick));
    ActionCloseViewer =
        command("&Close viewer", kCloseViewerKey, guarded(&TFormMain::ToolButtonCloseViewerClick));

    ToolBarFileIcons = new QToolBar(PanelCommandButtons);
    ToolBarFileIcons->setObjectName(q("ToolBarFileIcons"));
    ToolBarFileIcons->setFont(uiFont(11, false));
    ToolBarFileIcons->setIconSize(QSize(24, 24));
    ToolBarFileIcons->setMovable(false);
    ToolBarFileIcons->setFloatable(false);
    ToolBarFileIcons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ToolBarFileIcons->move(4, 1);

    enum class Kind
    {
        Check,
        Text,
        Plain
    };
    const auto button = [this](const char* name, const char* caption, const char* hint, Kind kind,
                               int imageIndex, const QKeySequence& key = {}) {
        auto* b = new QToolButton(ToolBarFileIcons);
        b->setObjectName(q(name));
        // Tool buttons take a font of their own from the platform theme
        // unless they are given one.
        b->setFont(ToolBarFileIcons->font());
        b->setText(q(caption));
        b->setToolTip(hintWithKey(q(hint), key));
        b->setStatusTip(q(hint));
        b->setCheckable(kind == Kind::Check);
        b->setAutoRaise(true);
        b->setToolButtonStyle(kind == Kind::Text ? Qt::ToolButtonTextBesideIcon
                                                 : Qt::ToolButtonIconOnly);
        b->setProperty("imageIndex", imageIndex);
        // Until the pictures are loaded, an empty one keeps each button's size.
        QPixmap blank(24, 24);
        blank.fill(Qt::transparent);
        b->setIcon(QIcon(blank));
        b->setFixedHeight(30);
        ToolBarFileIcons->addWidget(b);
        FButtonHints.insert(b, b->toolTip());
        return b;
    };
    ToolButtonReport = button("ToolButtonReport", "", "List view mode.", Kind::Check, 0);
    ToolButtonThumbnails =
        button("ToolButtonThumbnails", "", "Thumbnail view mode.", Kind::Check, 1);
    ToolBarFileIcons->addSeparator();
    ToolButtonListClear =
        button("ToolButtonListClear", "Clear list", "Clear the image list.", Kind::Text, 2);
    ToolBarFileIcons->addSeparator();
    ToolButtonListMoveUp = button("ToolButtonListMoveUp", "Move up",
                                  "Move selected images up in the list.", Kind::Plain, 3);
    ToolButtonListMoveDown = button("ToolButtonListMoveDown", "Move down",
                                    "Move selected images down in the list.", Kind::Plain, 4);
    ToolBarFileIcons->addSeparator();
    ToolButtonPlaySlideshow = button("ToolButtonPlaySlideshow", "Play slideshow", "Play slideshow.",
                                     Kind::Text, 5, kPlayKey);
    ToolButtonStopSlideshow =
        button("ToolButtonStopSlideshow", "Stop slideshow",
               "Stop slideshow (pauses on currently displayed image).", Kind::Plain, 6);
    ToolButtonSlideshowPrevious = button("ToolButtonSlideshowPrevious", "Slideshow previous",
                                         "Slideshow previous image.", Kind::Plain, 9);
    ToolButtonSlideshowNext = button("ToolButtonSlideshowNext", "Slideshow next",
                                     "Slideshow next image.", Kind::Plain, 10);
    ToolButtonSlideshowPrevious->setEnabled(false);
    ToolButtonSlideshowNext->setEnabled(false);
    ToolButtonLocateCurrentImage =
        button("ToolButtonLocateCurrentImage", "Locate current picture",
               "Locate (select) currently displayed image on the list when playing slideshow.",
               Kind::Text, 8);
    ToolButtonBlank =
        button("ToolButtonBlank", "Blank display",
               "Show an empty black picture on secondary display (hide view).", Kind::Check, 14);
    ToolButtonCloseViewer = button("ToolButtonCloseViewer", "Close viewer", "Close viewer window.",
                                   Kind::Text, 15, kCloseViewerKey);
    ToolBarFileIcons->addSeparator();
    ToolButtonInfo =
        button("ToolButtonInfo", "Display details and EXIF information", "", Kind::Text, 16);
    ToolButtonInfo->setCheckable(true);
    ToolBarFileIcons->addSeparator();
    ToolButtonLoadImageList = button("ToolButtonLoadImageList", "Load image list",
                                     "Load image list from file...", Kind::Text, 12, kLoadListKey);
    ToolButtonSaveImageList = button("ToolButtonSaveImageList", "Save image list",
                                     "Save image list to file...", Kind::Text, 11, kSaveListKey);
    // Three buttons show their hint only in the status bar at first.
    for (QToolButton* b : {ToolButtonLocateCurrentImage, ToolButtonBlank, ToolButtonCloseViewer})
        b->setToolTip(QString());

    const auto on = [this](QToolButton* b, auto slot) {
        connect(b, &QToolButton::clicked, this, slot);
    };
    on(ToolButtonReport, guarded(&TFormMain::ToolButtonReportClick));
    on(ToolButtonThumbnails, guarded(&TFormMain::ToolButtonThumbnailsClick));
    on(ToolButtonListClear, guarded(&TFormMain::ToolButtonListClearClick));
    on(ToolButtonListMoveUp, guarded(&TFormMain::ToolButtonListMoveUpClick));
    on(ToolButtonListMoveDown, guarded(&TFormMain::ToolButtonListMoveDownClick));
    on(ToolButtonPlaySlideshow, guarded(&TFormMain::ToolButtonPlaySlideshowClick));
    on(ToolButtonStopSlideshow, guarded(&TFormMain::ToolButtonStopSlideshowClick));
    on(ToolButtonSlideshowPrevious, guarded(&TFormMain::ToolButtonSlideshowPreviousClick));
    on(ToolButtonSlideshowNext, guarded(&TFormMain::ToolButtonSlideshowNextClick));
    on(ToolButtonLocateCurrentImage, guarded(&TFormMain::ToolButtonLocateCurrentImageClick));
    on(ToolButtonBlank, guarded(&TFormMain::ToolButtonBlankClick));
    on(ToolButtonCloseViewer, guarded(&TFormMain::ToolButtonCloseViewerClick));
    on(ToolButtonInfo, guarded(&TFormMain::ToolButtonInfoClick));
    on(ToolButtonLoadImageList, guarded(&TFormMain::ToolButtonLoadImageListClick));
    on(ToolButtonSaveImageList, guarded(&TFormMain::ToolButtonSaveImageListClick));

    platform::useCompactStyle(ToolBarFileIcons, 96);

    PanelCommandButtons->installEventFilter(this);
}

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
    QAction* exit = file->addAction(q("E&xit"), this, &QWidget::close);
    exit->setShortcut(kQuitKey); // the platform's Quit is not Ctrl+Q everywhere
    QMenu* options = menuBar()->addMenu(q("&Options"));
    options->addAction(q("&Settings..."), this, guarded(&TFormMain::Settings1Click));
    QMenu* help = menuBar()->addMenu(q("&Help"));
    help->addAction(q("&Privacy Policy..."), this, guarded(&TFormMain::PrivacyPolicy1Click));
    help->addSeparator();
    help->addAction(q("&About..."), this, &TFormMain::About1Click);
}

void TFormMain::FormCreate()
{
    buildControls();

    // 1. Scale the window to the interface scaling, fitted to the monitor.
    if (DisplayScaling != 96) {
        DisplayScaling = FitScalingToMonitor(this, DisplayScaling);
        platform::scaleWidgetTree(this, DisplayScaling, 96);
    }
    // At 96 as well: a display of more DPI must not grow the style's sizes.
    useScaledStyle(DisplayScaling);
    platform::useCompactStyle(ToolBarFileIcons, DisplayScaling);
    // 2. Toolbar images.
    ToolBarFileIcons->setIconSize(QSize(scaledByDisplay(24), scaledByDisplay(24)));
    // 3. Thumbnail size, scaled.
    {
        const platform::IniFile ini(GetSettingsFileName());
        const int w =
            platform::MulDiv(config::read(ini, config::ThumbnailsWidth), DisplayScaling, 96);
        const int h =
            platform::MulDiv(config::read(ini, config::ThumbnailsHeight), DisplayScaling, 96);
        Thumbnails->SetThumbnailSize(QSize(w, h));
        ListerThumbnails->setIconSize(Thumbnails->thumbnailSize());
    }
    // 4. Toolbar text modes.
    MeasureToolBarTextModes();
    FDesignMinimumSize = minimumSize();
    FDesignBrowserMinimum = PanelBrovexContainer->minimumWidth();
    FDesignListerMinimum = PanelListerContainer->minimumWidth();
    FitMinimumSizeToScreen();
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

    qApp->installEventFilter(&ApplicationEvents1);

    DetailsModel->showNoFileSelected();
}

void TFormMain::LoadSmallImages()
{
    const int size = scaledByDisplay(16);
    SmallIcons.reset(size);
    ListerReport->setIconSize(QSize(size, size));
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
    FormAbout1->ShowModal(false);
}
void TFormMain::BuildThumbnailPlaceholder()
{
    Thumbnails->BuildPlaceholders(scaledByDisplay(8));
}
void TFormMain::OpenIntegratedBrowser()
{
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
    const platform::IniFile ini(GetSettingsFileName());
    setViewMode(config::read(ini, config::ListerViewModeThumbs));

    FPendingBrowserWidth = config::read(ini, config::BrowserWidth, scaledByDisplay(870));
    FPendingDetailsWidth = config::read(ini, config::DetailsWidth, scaledByDisplay(350));
    if (isVisible())
        applyPendingPaneWidths();
    ListViewEXIFTags->setColumnWidth(
        0, config::read(ini, config::DetailsColumn0Width,
                        scaledByDisplay(details::DetailsPane::kAttributeColumnWidth)));
    ListViewEXIFTags->setColumnWidth(
        1, config::read(ini, config::DetailsColumn1Width, ListViewEXIFTags->columnWidth(1)));

    ToolButtonInfo->setChecked(
        config::read(ini, config::DetailsVisible, ToolButtonInfo->isChecked()));
    if (ToolButtonInfo->isChecked())
        ToolButtonInfoClick();
    FConsole->setKeptOpen(config::read(ini, config::ConsoleKeptOpen));
}

void TFormMain::SaveSettings()
{
    const QString fileName = requirePerUserFile(GetSettingsFileName());
    platform::CreateEmptyUnicodeFile(fileName);
    platform::IniFile ini(fileName);
    if (ini.unreadable() && configurationFileKept())
        return; // the user was told at start
    config::write(ini, config::ListerViewModeThumbs, thumbnailViewActive());
    config::write(ini, config::BrowserWidth, browserWidth());
    config::write(ini, config::DetailsWidth, detailsWidth());
    config::write(ini, config::DetailsColumn0Width, ListViewEXIFTags->columnWidth(0));
    config::write(ini, config::DetailsColumn1Width, ListViewEXIFTags->columnWidth(1));
    config::write(ini, config::DetailsVisible, ToolButtonInfo->isChecked());
    config::write(ini, config::ConsoleKeptOpen, FConsole->keptOpen());
    ini.save();
}

// ---------------------------------------------------------------- activation

bool TFormMain::event(QEvent* e)
{
    if (e->type() == QEvent::StatusTip) {
        // The first status panel shows the hint of the control under the pointer.
        StatusPanelHint->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    if (e->type() == QEvent::WindowActivate && FFirstActivation)
        dialogs::runReportingErrors([this] { FormActivate(); });
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && windowHandle() &&
        windowHandle()->frameMargins() != FFittedFrame)
        FitMinimumSizeToScreen();
    return QMainWindow::event(e);
}

void TFormMain::setVisible(bool visible)
{
    if (visible)
        FitMinimumSizeToScreen();
    QMainWindow::setVisible(visible);
    if (visible) {
        watchScreen();
        // The frame may be known only now; the window system sizes the
        // window later, from the event loop.
        FitMinimumSizeToScreen();
    }
}

void TFormMain::watchScreen()
{
    QWindow* window = windowHandle();
    if (!window)
        return;
    if (!FScreenWatch)
        FScreenWatch = connect(window, &QWindow::screenChanged, this, [this] {
            watchScreen();
            FitMinimumSizeToScreen();
        });
    disconnect(FScreenAreaWatch);
    if (QScreen* display = window->screen())
        FScreenAreaWatch = connect(display, &QScreen::availableGeometryChanged, this,
                                   &TFormMain::FitMinimumSizeToScreen);
}

void TFormMain::FitMinimumSizeToScreen()
{
    const QScreen* display = screen();
    if (!display || FDesignMinimumSize.isEmpty())
        return;
    FFittedFrame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize room = display->availableGeometry().size().shrunkBy(FFittedFrame);
    setMinimumSize(FDesignMinimumSize.boundedTo(room));

    // The two panels side by side, with the splitter's handle and the
    // margins around them, must not ask for more than that either. The
    // browser gives way first: the image list keeps room for its toolbar.
    const QMargins margins = centralWidget()->layout()->contentsMargins();
    const int around = margins.left() + margins.right() + Splitter1->handleWidth();
    int excess = FDesignBrowserMinimum + FDesignListerMinimum + around - minimumWidth();
    const int least = scaledByDisplay(100);
    const auto giveWay = [&excess, least](int design) {
        const int width = std::max(std::min(design, least), design - std::max(0, excess));
        excess -= design - width;
        return width;
    };
    PanelBrovexContainer->setMinimumWidth(giveWay(FDesignBrowserMinimum));
    PanelListerContainer->setMinimumWidth(giveWay(FDesignListerMinimum));
}

int TFormMain::browserWidth() const
{
    return FPendingBrowserWidth >= 0 ? FPendingBrowserWidth : Splitter1->sizes().value(0);
}

int TFormMain::detailsWidth() const
{
    if (FPendingDetailsWidth >= 0)
        return FPendingDetailsWidth;
    return !ListViewEXIFTags->isHidden() ? SplitterEXIF->sizes().value(1)
                                         : ListViewEXIFTags->width();
}

void TFormMain::applyPendingPaneWidths()
{
    if (FPendingBrowserWidth >= 0) {
        const QList<int> sizes = Splitter1->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        Splitter1->setSizes({FPendingBrowserWidth, std::max(1, total - FPendingBrowserWidth)});
        FPendingBrowserWidth = -1;
    }
    if (FPendingDetailsWidth >= 0) {
        ListViewEXIFTags->resize(FPendingDetailsWidth, ListViewEXIFTags->height());
        if (!ListViewEXIFTags->isHidden()) {
            const QList<int> sizes = SplitterEXIF->sizes();
            const int total = sizes.value(0) + sizes.value(1);
            SplitterEXIF->setSizes(
                {std::max(1, total - FPendingDetailsWidth), FPendingDetailsWidth});
            FPendingDetailsWidth = -1;
        }
    }
}

void TFormMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    applyPendingPaneWidths();
    // A window manager may never activate a window it did not focus; the
    // first activation's work must happen all the same.
    if (FFirstActivation)
        QTimer::singleShot(0, this, [this] {
            if (FFirstActivation)
                dialogs::runReportingErrors([this] { FormActivate(); });
        });
}

void TFormMain::FormActivate()
{
    if (!FFirstActivation)
        return;
    FFirstActivation = false;
    TakeCommandLine();
    if (ListerModel->count() == 0)
        TimerLoadLastList.start();
    else if (HasCommandLineSwitch(q("-autostartslideshow")))
        ToolButtonPlaySlideshowClick();
}

void TFormMain::TimerLoadLastListTimer()
{
    TimerLoadLastList.stop();
    QCoreApplication::processEvents();
    ListerResize();
    const QString last = GetLastImageListFileName();
    if (ListerModel->count() == 0 && !last.isEmpty() && QFileInfo::exists(last)) {
        if (dialogs::askYesNo(nullptr, q("Do you wish to load the last image list?"))) {
            QCoreApplication::processEvents();
            LoadImageList(last);
        }
    }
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
    setAcceptDrops(false);
    FAcceptingDrops = false;
    dialogs::runReportingErrors([this] { SaveSettings(); });
}

void TFormMain::FormDestroy()
{
    if (IntegratedBrowser)
        IntegratedBrowser->Close();
    qApp->removeEventFilter(&ApplicationEvents1);
    TimerLoadLastList.stop();
    FSlideshow->Stop();
    StopThumbnailWorkers();
    // The views may still ask for pictures while the window's children go;
    // the source reads this window, which is no longer whole by then.
    ListerModel->setDecorationSource({});
}

} // namespace app
