/*
 * A file browser widget shared by open, save and folder dialogs. It has a path row with back, up
 * and refresh, a places list above a folder tree, a sortable file list, and a bottom row with the
 * filter, status, an optional name box and the choose buttons. Every navigation goes through
 * openFolder, reached directly by back and through setFolder by the other controls. openFolder
 * validates the path, keeps the history, points the file model at the new folder, remembers it
 * under the dialog's settings key and refreshes the path, tree, status and buttons. Choices leave
 * through the chosen signal, which setChoosingEnabled can hold back while a caller handles one.
 */
#include "BrowserWindow.h"

#include "brovex/Brovex.h"
#include "brovex/FolderListModel.h"
#include "brovex/FolderTreeModel.h"
#include "brovex/RememberedSettings.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace brovex {

namespace {

// The role under which a place item keeps its folder path, read back on click and when checking
// for duplicates.
constexpr int kPathRole = Qt::UserRole + 1;

// `icon` as it is drawn at `size` pixels: some of the style's icons come in
// small sizes only, which a view leaves small at a larger icon size.
QIcon atSize(const QIcon& icon, int size)
{
    // pixmap() never returns more than the requested size; when the largest available image is
    // smaller in both directions it is scaled up, so a 16-pixel icon asked for at 26 becomes 26 by
    // 26.
    const QPixmap largest = icon.pixmap(size);
    if (largest.isNull() || largest.width() >= size || largest.height() >= size)
        return icon;
    return QIcon(largest.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Folder, file and drive icons from the style at the browser's icon size,
// made once.
class StyleIcons : public QAbstractFileIconProvider
{
public:
    StyleIcons(const QStyle* style, int size)
        : m_folder(atSize(style->standardIcon(QStyle::SP_DirIcon), size)),
          m_file(atSize(style->standardIcon(QStyle::SP_FileIcon), size)),
          m_drive(atSize(style->standardIcon(QStyle::SP_DriveHDIcon), size))
    {}
    QIcon icon(IconType type) const override
    {
        // Folder and Drive get their own icons; every other type gets the file icon.
        return type == Folder ? m_folder : type == Drive ? m_drive : m_file;
    }
    QIcon icon(const QFileInfo& info) const override
    {
        // The root folder shows as a drive.
        if (info.isRoot())
            return m_drive;
        return info.isDir() ? m_folder : m_file;
    }

private:
    QIcon m_folder;
    QIcon m_file;
    QIcon m_drive;
};

QString withoutTrailingSlash(const QString& path)
{
    QString p = QDir::cleanPath(path);
    // The root keeps its single slash; "/home/u/" becomes "/home/u".
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

} // namespace

BrowserWindow::BrowserWindow(const DialogSetup& setup, QWidget* parent)
    : QWidget(parent), m_setup(setup)
{
    setObjectName(QStringLiteral("BrovexBrowser"));
    // Closing does not delete the browser by itself; openNonModal turns that on afterwards for a
    // top-level window.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The browser uses the regular face of its parent's family at the
    // caller's scaling.
    QFont f = parent ? parent->font() : QApplication::font();
    f.setBold(false);
    f.setPixelSize(m_setup.scaled(13));
    setFont(f);
    // The icons must exist before buildControls, which hands them to the folder model.
    m_icons = std::make_unique<StyleIcons>(style(), m_setup.scaled(16));
    buildControls();
    const int filters = int(m_setup.filters.size());
    // A stored index out of range is clamped, so with 3 filters an index of 7 becomes 2; with no
    // filters it is 0.
    m_filterIndex = filters > 0 ? std::clamp(m_setup.filterIndex, 0, filters - 1) : 0;
    m_filter->setCurrentIndex(m_filterIndex);
    // Built after the controls because it installs itself in m_list and updateButtons needs m_add.
    makeFilesModel();
}

BrowserWindow::~BrowserWindow() = default;

void BrowserWindow::buildControls()
{
    const int iconSize = m_setup.scaled(16);
    const int rowHeight = m_setup.scaled(26);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(m_setup.scaled(4), m_setup.scaled(4), m_setup.scaled(4),
                              m_setup.scaled(4));
    outer->setSpacing(m_setup.scaled(4));

    // Navigation row.
    auto* nav = new QHBoxLayout;
    nav->setSpacing(m_setup.scaled(2));
    const auto toolButton = [&](const char* name, QStyle::StandardPixmap icon, const char* tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon, nullptr, this));
        b->setIconSize(QSize(iconSize, iconSize));
        b->setToolTip(QLatin1String(tip));
        b->setStatusTip(QLatin1String(tip));
        b->setAutoRaise(true);
        b->setFixedSize(rowHeight, rowHeight);
        b->setFocusPolicy(Qt::TabFocus);
        nav->addWidget(b);
        return b;
    };
    m_back = toolButton("BrovexBack", QStyle::SP_ArrowBack, "Back to the previous folder");
    m_up = toolButton("BrovexUp", QStyle::SP_ArrowUp, "Up to the parent folder (Backspace)");
    m_refresh = toolButton("BrovexRefresh", QStyle::SP_BrowserReload, "Read the folder again");
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("BrovexPath"));
    m_path->setFixedHeight(rowHeight);
    m_path->setStatusTip(QStringLiteral("Type a folder and press Enter to open it."));
    nav->addWidget(m_path, 1);
    outer->addLayout(nav);
    connect(m_back, &QToolButton::clicked, this, &BrowserWindow::back);
    connect(m_up, &QToolButton::clicked, this, &BrowserWindow::up);
    connect(m_refresh, &QToolButton::clicked, this, &BrowserWindow::refresh);
    connect(m_path, &QLineEdit::returnPressed, this, [this] {
        // "~" and "~/x" are expanded to the home folder, and a relative path is resolved against
        // the shown folder, so "pics" typed in /home/u opens /home/u/pics. An empty entry opens
        // nothing and shows no error.
        QString typed = m_path->text().trimmed();
        if (typed == u'~' || typed.startsWith(QLatin1String("~/")))
            typed = QDir::homePath() + typed.mid(1);
        if (!typed.isEmpty() && QDir::isRelativePath(typed))
            typed = QDir(m_folder).absoluteFilePath(typed);
        setFolder(typed);
    });

    // Places and folders | files.
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("BrovexSplitter"));
    m_split->setChildrenCollapsible(false);
    auto* left = new QSplitter(Qt::Vertical, m_split);
    left->setChildrenCollapsible(false);

    m_places = new QListWidget(left);
    m_places->setObjectName(QStringLiteral("BrovexPlaces"));
    m_places->setIconSize(QSize(iconSize, iconSize));
    m_places->setUniformItemSizes(true);
    m_places->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_places->setTextElideMode(Qt::ElideMiddle);
    m_places->setStatusTip(QStringLiteral("Places: open one with a click."));
    // Filled before the height calculation below, which counts its rows.
    buildPlaces();
    connect(m_places, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { setFolder(item->data(kPathRole).toString()); });

    m_dirs = new FolderTreeModel(this);
    m_dirs->setObjectName(QStringLiteral("BrovexFolderModel"));
    m_dirs->setListsHidden(m_setup.has(ofForceShowHidden));
    m_dirs->setIcons(m_icons->icon(QAbstractFileIconProvider::Folder),
                     m_icons->icon(QAbstractFileIconProvider::Drive));
    // A row that goes moves the tree's current row to a neighbour; that is
    // no choice of the user's and opens nothing. Connected before the view
    // is, so that the flag is up when the view moves its current row.
    connect(m_dirs, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this] { m_syncingTree = true; });
    connect(m_dirs, &QAbstractItemModel::rowsRemoved, this, [this] { m_syncingTree = false; });
    m_tree = new QTreeView(left);
    m_tree->setObjectName(QStringLiteral("BrovexFolders"));
    m_tree->setModel(m_dirs);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    // At the browser's scaling, like the rest of it; the style's own
    // indentation follows the screen's resolution instead.
    m_tree->setIndentation(m_setup.scaled(20));
    m_tree->setIconSize(QSize(iconSize, iconSize));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setStatusTip(QStringLiteral("Folders: open one with a click."));
    // Only a current row the user moves opens a folder; m_syncingTree silences moves made by code
    // and by row removal.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncingTree && current.isValid())
                    setFolder(m_dirs->filePath(current));
            });
    // The folders above the current one are read a moment after it is
    // chosen and their rows put in order; once they are in, the current
    // folder is shown again.
    connect(m_dirs, &FolderTreeModel::folderRead, this, [this](const QString& read) {
        // Scrolls when the folder read is the current one, one of its ancestors, or the root. The
        // root needs its own test because "/" plus "/" never prefixes a path. With /home/u/pics
        // shown, reading /home matches.
        if (!m_folder.isEmpty() &&
            (m_folder == read || m_folder.startsWith(read + u'/') || read == QLatin1String("/")))
            m_treeScroll->start();
    });
    m_treeScroll = new QTimer(this);
    m_treeScroll->setSingleShot(true);
    // A second start while the timer is pending restarts it, so a burst of reads gives one scroll.
    m_treeScroll->setInterval(50);
    connect(m_treeScroll, &QTimer::timeout, this, [this] {
        m_tree->scrollTo(m_dirs->indexOf(m_folder), QAbstractItemView::PositionAtCenter);
    });
    left->addWidget(m_places);
    left->addWidget(m_tree);
    left->setStretchFactor(0, 0);
    left->setStretchFactor(1, 1);
    // The places take the room their rows need, the folders the rest.
    const int placesHeight = m_places->count() * m_places->sizeHintForRow(0) +
                             2 * m_places->frameWidth() + m_setup.scaled(4);
    // At least one row always stays visible.
    m_places->setMinimumHeight(m_places->sizeHintForRow(0) + 2 * m_places->frameWidth());
    // The large second size leaves the tree whatever height the places do not need.
    left->setSizes({placesHeight, m_setup.scaled(1000)});

    m_list = new QTreeView(m_split);
    m_list->setObjectName(QStringLiteral("BrovexFiles"));
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSortingEnabled(true);
    m_list->header()->setSortIndicator(ColumnName, Qt::AscendingOrder);
    m_list->setIconSize(QSize(iconSize, iconSize));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several files can be picked only with ofAllowMultiSelect.
    m_list->setSelectionMode(m_setup.has(ofAllowMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                             : QAbstractItemView::SingleSelection);
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setStatusTip(QStringLiteral(
        "Double-click or Enter adds a picture; select several and press the add button; "
        "click a column's title to sort by it."));
    // The filter handles Backspace and Enter in eventFilter.
    m_list->installEventFilter(this);
    connect(m_list, &QTreeView::doubleClicked, this, &BrowserWindow::fileActivated);
    m_split->addWidget(left);
    m_split->addWidget(m_list);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({m_setup.scaled(230), m_setup.scaled(600)});
    outer->addWidget(m_split, 1);

    // Names the list leaves out, shown only when there are some.
    m_leftOut = new QLabel(this);
    m_leftOut->setObjectName(QStringLiteral("BrovexLeftOut"));
    m_leftOut->setTextFormat(Qt::PlainText);
    m_leftOut->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_leftOut->setMinimumWidth(1);
    // An ignored horizontal size policy keeps a long list of names from widening the window.
    m_leftOut->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_leftOut->hide();
    outer->addWidget(m_leftOut);

    // Filter, status and the two buttons: one row, or the buttons on a row of
    // their own below when the panel is too narrow for one.
    m_bottom = new QBoxLayout(QBoxLayout::LeftToRight);
    m_bottom->setSpacing(m_setup.scaled(6));
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(m_setup.scaled(6));
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(m_setup.scaled(6));
    m_buttons->addStretch(1);
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("BrovexFilter"));
    m_filter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_filter->setFixedHeight(rowHeight);
    for (const Filter& f : m_setup.filters) {
        m_filter->addItem(f.description);
        m_filter->setItemData(m_filter->count() - 1, f.patterns.join(QStringLiteral("; ")),
                              Qt::ToolTipRole);
    }
    // Hidden when there are no filters or ofExNoFilter is set.
    m_filter->setVisible(!m_setup.filters.empty() && !(m_setup.optionsEx & ofExNoFilter));
    // Connected to activated, which fires only on the user's choice, so the setCurrentIndex calls
    // in the constructor and setFilterIndex do not trigger it.
    connect(m_filter, &QComboBox::activated, this, &BrowserWindow::setFilterIndex);
    bottom->addWidget(m_filter);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("BrovexStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setMinimumWidth(1);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bottom->addWidget(m_status, 1);
    // m_name stays null in other dialog types; savePath is reached only for save dialogs, and
    // updateButtons checks the pointer.
    if (m_setup.type == DialogSave) {
        m_name = new QLineEdit(m_setup.fileName, this);
        m_name->setObjectName(QStringLiteral("BrovexFileName"));
        m_name->setFixedHeight(rowHeight);
        m_name->setPlaceholderText(QStringLiteral("File name"));
        // Placed before the status label and stretched twice as much.
        bottom->insertWidget(bottom->indexOf(m_status), m_name, 2);
        connect(m_name, &QLineEdit::textChanged, this, &BrowserWindow::updateButtons);
        connect(m_name, &QLineEdit::returnPressed, this, &BrowserWindow::chooseSelection);
    }
    const auto pushButton = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setFixedHeight(rowHeight);
        b->setMinimumWidth(m_setup.scaled(88));
        // Keeps Enter in the path and name boxes from being turned into a click on a button inside
        // the modal dialog.
        b->setAutoDefault(false);
        m_buttons->addWidget(b);
        return b;
    };
    m_add = pushButton("BrovexAdd", m_setup.openButtonCaption);
    m_add->setStatusTip(QStringLiteral("Add the selected files."));
    m_addAll = pushButton("BrovexAddAll", m_setup.openAllButtonCaption);
    m_addAll->setStatusTip(QStringLiteral("Add every file of the list."));
    // Add-all appears only in open dialogs with multi-select, and chooseAll checks the same
    // option.
    m_addAll->setVisible(m_setup.type == DialogOpen && m_setup.has(ofAllowMultiSelect));
    connect(m_add, &QPushButton::clicked, this, &BrowserWindow::chooseSelection);
    connect(m_addAll, &QPushButton::clicked, this, &BrowserWindow::chooseAll);
    m_bottom->addLayout(bottom, 1);
    m_bottom->addLayout(m_buttons);
    outer->addLayout(m_bottom);
}

void BrowserWindow::fitToWidth()
{
    // Does nothing until the splitter and the bottom layout exist.
    if (!m_split || !m_bottom)
        return;
    // Folders beside the files need room for both; below it they are stacked.
    const bool narrow = width() < m_setup.scaled(460);
    const Qt::Orientation orientation = narrow ? Qt::Vertical : Qt::Horizontal;
    if (m_split->orientation() != orientation) {
        m_split->setOrientation(orientation);
        // On a change of direction the new length is split in half, so 401 becomes 200 and 201;
        // side by side, the folders get 230 scaled pixels and the files the rest.
        const int length = narrow ? m_split->height() : m_split->width();
        m_split->setSizes(narrow ? QList<int>{length / 2, length - length / 2}
                                 : QList<int>{m_setup.scaled(230), length - m_setup.scaled(230)});
    }
    // The filter, a save dialog's name box and a short status beside the
    // buttons, or the buttons below them.
    const QMargins margins = layout()->contentsMargins();
    // One row needs the filter and status minimum, spacing, the buttons' preferred width, 60
    // scaled pixels for the status and the margins. With 150, 6, 182, 60 and 8 that is 406, so a
    // 400-pixel-wide browser moves the buttons below.
    const int oneRow = m_bottom->itemAt(0)->minimumSize().width() + m_bottom->spacing() +
                       m_buttons->sizeHint().width() + m_setup.scaled(60) + margins.left() +
                       margins.right();
    m_bottom->setDirection(width() < oneRow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void BrowserWindow::buildPlaces()
{
    const auto add = [this](QStyle::StandardPixmap icon, const QString& caption,
                            const QString& path) {
        // Missing folders and paths already listed are skipped, so a location equal to an earlier
        // place appears only once, under the earlier caption.
        if (path.isEmpty() || !QFileInfo(path).isDir())
            return;
        for (int i = 0; i < m_places->count(); ++i)
            if (m_places->item(i)->data(kPathRole).toString() == path)
                return;
        auto* item = new QListWidgetItem(
            atSize(style()->standardIcon(icon, nullptr, this), m_setup.scaled(16)), caption,
            m_places);
        item->setData(kPathRole, path);
        item->setToolTip(path);
    };
    const auto location = [](QStandardPaths::StandardLocation l) {
        return withoutTrailingSlash(QStandardPaths::writableLocation(l));
    };
    add(QStyle::SP_DirHomeIcon, QStringLiteral("Home"), withoutTrailingSlash(QDir::homePath()));
    add(QStyle::SP_DirIcon, QStringLiteral("Pictures"), location(QStandardPaths::PicturesLocation));
    add(QStyle::SP_DesktopIcon, QStringLiteral("Desktop"),
        location(QStandardPaths::DesktopLocation));
    add(QStyle::SP_DriveHDIcon, QStringLiteral("File system"), QStringLiteral("/"));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Only mounts under /media/, /mnt/ or /run/media/ count as removable places.
        const bool removable = root.startsWith(QLatin1String("/media/")) ||
                               root.startsWith(QLatin1String("/mnt/")) ||
                               root.startsWith(QLatin1String("/run/media/"));
        if (!removable || !volume.isValid() || !volume.isReady())
            continue;
        QString name = volume.displayName();
        // Falls back to the last component of the mount path.
        if (name.isEmpty() || name == root)
            name = QFileInfo(root).fileName();
        add(QStyle::SP_DriveHDIcon, name, root);
    }
}

void BrowserWindow::makeFilesModel()
{
    m_files = new FolderListModel(this);
    m_files->setObjectName(QStringLiteral("BrovexFileModel"));
    // A folder dialog lists folders only.
    m_files->setListsFiles(m_setup.type != DialogFolder);
    m_files->setListsHidden(m_setup.has(ofForceShowHidden));
    m_files->setIcons(m_icons->icon(QAbstractFileIconProvider::Folder),
                      m_icons->icon(QAbstractFileIconProvider::File));
    // The filters are in place before the view gets the model.
    applyNameFilters();
    m_list->setModel(m_files);
    QHeaderView* header = m_list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    header->setSectionResizeMode(ColumnSize, QHeaderView::Interactive);
    header->setSectionResizeMode(ColumnDate, QHeaderView::Interactive);
    m_list->setColumnWidth(ColumnSize, m_setup.scaled(90));
    m_list->setColumnWidth(ColumnDate, m_setup.scaled(150));
    // A new listing shows "Listing..." at once and refreshes the buttons.
    connect(m_files, &FolderListModel::listingStarted, this, [this] {
        updateStatus();
        updateButtons();
    });
    connect(m_files, &FolderListModel::listingFinished, this, [this] {
        updateStatus();
        updateButtons();
        const QStringList leftOut = m_files->undecodableNames();
        m_leftOut->setText(undecodableNotice(leftOut, 5));
        // Every name on a line of its own, up to a screenful.
        constexpr int kTipNames = 40;
        // The tooltip names at most 40 entries: with 45 it shows 40 lines and "(and 5 more)".
        QString tip = leftOut.mid(0, kTipNames).join(u'\n');
        if (leftOut.size() > kTipNames)
            tip += QStringLiteral("\n(and %1 more)").arg(leftOut.size() - kTipNames);
        m_leftOut->setToolTip(tip);
        m_leftOut->setVisible(!leftOut.isEmpty());
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BrowserWindow::updateButtons);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Emits the path of the current file, or an empty string for a folder or no row;
                // makeWindow forwards only non-empty paths.
                Q_EMIT currentFileChanged(current.isValid() && !isFolder(current) ? pathOf(current)
                                                                                  : QString());
            });
    updateButtons();
}

void BrowserWindow::applyNameFilters()
{
    QStringList patterns;
    // An index out of range leaves the pattern list empty.
    if (m_filterIndex >= 0 && m_filterIndex < int(m_setup.filters.size()))
        patterns = m_setup.filters[size_t(m_filterIndex)].patterns;
    m_files->setNameFilters(patterns);
}

void BrowserWindow::setFilterIndex(int index)
{
    // Out-of-range and unchanged indices are ignored; otherwise the combo box, the file filters
    // and the remembered index all follow.
    if (index < 0 || index >= int(m_setup.filters.size()) || index == m_filterIndex)
        return;
    m_filterIndex = index;
    m_filter->setCurrentIndex(index);
    applyNameFilters();
    rememberFilterIndex(m_setup.settingsKey, index);
}

bool BrowserWindow::setFolder(const QString& path)
{
    return openFolder(path, true);
}

bool BrowserWindow::openFolder(const QString& path, bool remember)
{
    if (path.isEmpty())
        return false;
    // A relative path is taken against the process's current folder.
    const QString clean = withoutTrailingSlash(QDir(path).absolutePath());
    const QFileInfo info(clean);
    // Checks run in order: missing, then not a folder, then lacking read or execute permission; a
    // path to a regular file gives NotFolder.
    const ListingError error = !info.exists()  ? ListingError::Missing
                               : !info.isDir() ? ListingError::NotFolder
                               : !info.isReadable() || !info.isExecutable()
                                   ? ListingError::Unreadable
                                   : ListingError::None;
    // On an error the shown folder, the history and the listing stay as they were.
    if (error != ListingError::None) {
        showProblem(listingErrorText(error, clean));
        return false;
    }
    // Clearing the problem lets updateStatus show the listing again.
    m_problem.clear();
    // Reopening the shown folder neither relists it nor adds history, but the path, tree, status
    // and buttons still refresh.
    if (clean != m_folder) {
        // back passes remember as false, so going back never pushes onto the history.
        if (remember && !m_folder.isEmpty())
            m_history.append(m_folder);
        m_folder = clean;
        m_files->setFolder(clean);
        m_list->scrollToTop();
        rememberFolder(m_setup.settingsKey, clean);
    }
    m_path->setText(clean);
    showFolderInTree();
    m_back->setEnabled(!m_history.isEmpty());
    // Up is disabled only at the root.
    m_up->setEnabled(clean != QLatin1String("/"));
    updateStatus();
    updateButtons();
    return true;
}

void BrowserWindow::showFolderInTree()
{
    const QModelIndex index = m_dirs->indexOf(m_folder);
    // A folder the tree has not read yet has no row; folderRead later scrolls to it.
    if (!index.isValid())
        return;
    // Raised so that the tree's currentChanged handler does not call setFolder again.
    m_syncingTree = true;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_syncingTree = false;
}

void BrowserWindow::back()
{
    // Pops entries until one opens, dropping folders that have gone since.
    while (!m_history.isEmpty()) {
        const QString previous = m_history.takeLast();
        if (openFolder(previous, false))
            return;
    }
    m_back->setEnabled(false);
}

void BrowserWindow::up()
{
    if (m_folder.isEmpty() || m_folder == QLatin1String("/"))
        return;
    // The nearest parent that still exists.
    QString parent = m_folder;
    // Climbs to the nearest existing parent: with /a/b gone, /a/b/c goes to /a; the loop always
    // ends at the root.
    do {
        parent = withoutTrailingSlash(QFileInfo(parent).path());
    } while (parent != QLatin1String("/") && !QFileInfo(parent).isDir());
    setFolder(parent);
}

void BrowserWindow::refresh()
{
    m_files->relist();
    // When the shown folder has vanished, the browser moves to its nearest existing parent.
    if (!m_folder.isEmpty() && !QFileInfo(m_folder).isDir())
        up();
}

QString BrowserWindow::pathOf(const QModelIndex& index) const
{
    // Column 0 holds the path even when a size or date cell was clicked.
    return m_files->filePath(index.siblingAtColumn(0));
}

bool BrowserWindow::isFolder(const QModelIndex& index) const
{
    return m_files->isDir(index.siblingAtColumn(0));
}

QStringList BrowserWindow::listedFiles() const
{
    QStringList names;
    const int rows = m_files->rowCount();
    // Folders are skipped, so the file count is enough room.
    names.reserve(m_files->fileCount());
    for (int r = 0; r < rows; ++r) {
        const QModelIndex i = m_files->index(r, 0);
        if (!m_files->isDir(i))
            names.append(m_files->filePath(i));
    }
    return names;
}

QStringList BrowserWindow::selectedFiles() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // selectedRows follows the order of selection, so the rows are sorted to give names in list
    // order.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList names;
    for (const QModelIndex& i : rows)
        if (!isFolder(i))
            names.append(pathOf(i));
    return names;
}

QString BrowserWindow::statusText() const
{
    return m_status->text();
}

void BrowserWindow::setChoosingEnabled(bool enabled)
{
    m_choosingEnabled = enabled;
    updateButtons();
}

void BrowserWindow::chooseSelection()
{
    // Blocked while deliver hands a choice to the hook.
    if (!m_choosingEnabled)
        return;
    QStringList names;
    switch (m_setup.type) {
    case DialogFolder: {
        // The selected folder, else the one shown.
        const QModelIndexList rows = m_list->selectionModel()->selectedRows();
        // Only the first selected row is considered; a selected file falls back to the shown
        // folder.
        names << (!rows.isEmpty() && isFolder(rows.first()) ? pathOf(rows.first()) : m_folder);
        break;
    }
    case DialogSave:
        names << savePath();
        break;
    default:
        names = selectedFiles();
        break;
    }
    // An empty save path, from a cancelled overwrite or a folder name, means nothing is emitted.
    names.removeAll(QString());
    if (!names.isEmpty())
        Q_EMIT chosen(names);
}

QString BrowserWindow::savePath()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty() || m_folder.isEmpty())
        return {};
    QString path = QDir(m_folder).absoluteFilePath(name);
    // The default extension is added only when the name has no suffix: "photo" with "jpg" becomes
    // photo.jpg, while "photo.png" is kept.
    if (!m_setup.defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + m_setup.defaultExt;
    // Naming an existing folder opens it and clears the box instead of choosing.
    if (QFileInfo(path).isDir()) {
        setFolder(path);
        m_name->clear();
        return {};
    }
    // Asks only with ofOverwritePrompt; any answer but Yes cancels the choice.
    if (QFileInfo::exists(path) && m_setup.has(ofOverwritePrompt) &&
        QMessageBox::question(
            this, m_setup.title,
            QStringLiteral("\"%1\" already exists. Replace it?").arg(QFileInfo(path).fileName())) !=
            QMessageBox::Yes)
        return {};
    return path;
}

void BrowserWindow::chooseAll()
{
    const QStringList names = listedFiles();
    if (m_choosingEnabled && !names.isEmpty() && m_setup.has(ofAllowMultiSelect))
        Q_EMIT chosen(names);
}

void BrowserWindow::fileActivated(const QModelIndex& index)
{

    if (!index.isValid())
        return;
    // A folder is opened; a file is chosen on its own, even when multi-select is on.
    if (isFolder(index)) {
        setFolder(pathOf(index));
        return;
    }
    if (m_choosingEnabled)
        Q_EMIT chosen({pathOf(index)});
}

void BrowserWindow::updateButtons()
{
    bool anyFile = false;
    const QItemSelection selection = m_list->selectionModel()->selection();
    // Stops at the first selected row that is not a folder.
    for (const QItemSelectionRange& range : selection) {
        for (int r = range.top(); r <= range.bottom() && !anyFile; ++r)
            anyFile = !isFolder(m_files->index(r, 0, range.parent()));
        if (anyFile)
            break;
    }
    // A folder dialog can choose whenever a folder is shown, a save dialog whenever the name is
    // not blank.
    if (m_setup.type == DialogFolder)
        anyFile = !m_folder.isEmpty();
    else if (m_setup.type == DialogSave)
        anyFile = m_name && !m_name->text().trimmed().isEmpty();
    m_add->setEnabled(m_choosingEnabled && anyFile);
    m_addAll->setEnabled(m_choosingEnabled && m_files->fileCount() > 0);
}

void BrowserWindow::updateStatus()
{
    // A problem from openFolder stays shown until the next successful open clears it.
    if (!m_problem.isEmpty()) {
        m_status->setText(m_problem);
        return;
    }
    const QString error = m_files->errorText();
    // The text turns red only for a finished listing that failed.
    m_status->setStyleSheet(
        error.isEmpty() || m_files->isListing() ? QString() : QStringLiteral("color: #b00000;"));
    m_status->setToolTip(error);
    if (m_files->isListing()) {
        m_status->setText(QStringLiteral("Listing..."));
        return;
    }
    if (!error.isEmpty()) {
        m_status->setText(error);
        return;
    }
    const int files = m_files->fileCount();
    const int folders = m_files->folderCount();
    // For example "3 files, 1 folder".
    m_status->setText(
        QStringLiteral("%1 %2, %3 %4")
            .arg(files)
            .arg(files == 1 ? QStringLiteral("file") : QStringLiteral("files"))
            .arg(folders)
            .arg(folders == 1 ? QStringLiteral("folder") : QStringLiteral("folders")));
}

void BrowserWindow::showProblem(const QString& text)
{
    m_problem = text;
    m_status->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_status->setText(text);
    m_status->setToolTip(text);
    // Puts the shown folder back in the path box in place of the rejected entry.
    m_path->setText(m_folder);
}

bool BrowserWindow::event(QEvent* e)
{
    // The host sends this as a custom event type; the browser refits to its parent's contents rect
    // and consumes the event.
    if (int(e->type()) == int(MsgRelayout)) {
        if (QWidget* parent = parentWidget())
            setGeometry(parent->contentsRect());
        return true;
    }
    // Restacks the panels on every resize before the usual handling.
    if (e->type() == QEvent::Resize)
        fitToWidth();
    return QWidget::event(e);
}

void BrowserWindow::closeEvent(QCloseEvent* e)
{
    if (!m_folder.isEmpty())
        rememberFolder(m_setup.settingsKey, m_folder);
    e->accept();
    Q_EMIT closed();
}

bool BrowserWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_list && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Backspace anywhere in the list goes up and is consumed.
        if (key->key() == Qt::Key_Backspace) {
            up();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndex current = m_list->currentIndex();
            // Enter opens a current folder; otherwise it chooses the selection as the add button
            // would.
            if (current.isValid() && isFolder(current))
                setFolder(pathOf(current));
            else
                chooseSelection();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace brovex
