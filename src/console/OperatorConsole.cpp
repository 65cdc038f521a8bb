/*
 * Builds the operator's console and the dock band that holds it. OperatorConsole lays out the live
 * picture, the "next" button and a grid of facts. It redraws from the slideshow's signals, and it
 * folds bursts of list-model signals into one refreshList on the next pass of the event loop.
 * livePictureChanged goes through takeLive to a deferred makeLive, which builds m_live from the
 * viewer's picture or from the list's thumbnail. A 250 ms timer runs only while the console is
 * shown and updates the countdown and the elapsed time. ConsoleDock adds a toolbar of the show's
 * actions and shows the band while the viewer is on screen or away, or while it is kept open.
 */
#include "OperatorConsole.h"

#include "ConsoleTexts.h"
#include "imagelist/ImageListModel.h"
#include "platform/bitmap32/Bitmap32.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/Slideshow.h"
#include "viewer/ViewForm.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace console {

namespace {

// The pictures' box at 96 DPI, 16:9 like most displays; the program's
// scaling enlarges it with the rest of the window.
constexpr QSize kPictureBox(256, 144);

// Works on a copy, so the widget's own font is untouched; the size is set in pixels, not points,
// so the console's text keeps its proportions to the fixed picture box.
QFont pixelFont(const QFont& base, int pixels, bool bold)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Plain text, so a file name with characters such as "<b>" shows as typed instead of being taken
// as rich text; the object name lets tests find the label.
QLabel* label(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

OperatorConsole::OperatorConsole(viewer::Slideshow* show, imagelist::ImageListModel* list,
                                 ThumbnailSource thumbnails, QWidget* parent)
    : QWidget(parent), m_show(show), m_list(list), m_thumbnails(std::move(thumbnails))
{
    setObjectName(QStringLiteral("OperatorConsole"));
    const QFont small = pixelFont(font(), 12, false);
    const QFont title = pixelFont(font(), 12, true);
    const QFont big = pixelFont(font(), 22, true);

    // The live box is filled black, so the bars left where a picture of another aspect ratio does
    // not fill 256 x 144 are black.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);

    auto* liveTitle = label(tr("Live"), "LabelLiveTitle", this);
    LabelLive = label(QString(), "LabelLive", this);
    LabelLive->setFixedSize(kPictureBox);
    LabelLive->setAlignment(Qt::AlignCenter);
    LabelLive->setPalette(black);
    LabelLive->setAutoFillBackground(true);
    // A child of LabelLive with the same fixed size and position, so it lies exactly over the
    // picture; the alpha of 190 darkens the picture without hiding it. It stays hidden until the
    // show is blanked.
    LabelBlanked = label(tr("Blanked"), "LabelBlanked", LabelLive);
    LabelBlanked->setFixedSize(kPictureBox);
    LabelBlanked->setAlignment(Qt::AlignCenter);
    QPalette veiled = black;
    veiled.setColor(QPalette::Window, QColor(0, 0, 0, 190));
    veiled.setColor(QPalette::WindowText, QColor(255, 90, 70));
    LabelBlanked->setPalette(veiled);
    LabelBlanked->setAutoFillBackground(true);
    LabelBlanked->setFont(big);
    LabelBlanked->hide();
    LabelLiveName = label(QString(), "LabelLiveName", this);
    // A fixed width, so a long file name is cut off instead of widening its column.
    LabelLiveName->setFixedWidth(kPictureBox.width());

    auto* nextTitle = label(tr("Next (click to advance)"), "LabelNextTitle", this);
    ButtonNext = new QToolButton(this);
    ButtonNext->setObjectName(QStringLiteral("ButtonNext"));
    // Six pixels wider and taller than the box, which leaves room for the button's frame around an
    // icon of the full box size; refreshList sets that icon size.
    ButtonNext->setFixedSize(kPictureBox + QSize(6, 6));
    ButtonNext->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ButtonNext->setToolTip(tr("Advance to this picture."));
    ButtonNext->setCursor(Qt::PointingHandCursor);
    connect(ButtonNext, &QToolButton::clicked, this,
            [this] { m_show->SlideshowAdvance(m_show->slideshowViewer()); });
    LabelNextName = label(QString(), "LabelNextName", this);
    LabelNextName->setFixedWidth(kPictureBox.width());

    LabelPosition = label(QString(), "LabelPosition", this);
    LabelCountdown = label(QString(), "LabelCountdown", this);
    LabelElapsed = label(QString(), "LabelElapsed", this);
    for (QLabel* l : {LabelPosition, LabelCountdown, LabelElapsed})
        l->setFont(big);
    for (QLabel* l : {liveTitle, nextTitle})
        l->setFont(title);
    for (QLabel* l : {LabelLiveName, LabelNextName})
        l->setFont(small);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(16);
    // Each column is a vertical layout ending in a stretch, so its widgets stay together at the
    // top of the band.
    const auto column = [layout](std::initializer_list<QWidget*> widgets) {
        auto* c = new QVBoxLayout;
        c->setSpacing(2);
        for (QWidget* w : widgets)
            c->addWidget(w);
        c->addStretch(1);
        layout->addLayout(c);
    };
    column({liveTitle, LabelLive, LabelLiveName});
    column({nextTitle, ButtonNext, LabelNextName});
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(12);
    facts->setVerticalSpacing(2);
    int row = 0;
    // Each tuple gives a caption, its value label and the caption's object name; captions go in
    // column 0 and values in column 1, one row each.
    for (const auto& [caption, value, name] :
         {std::tuple{tr("Position"), LabelPosition, "LabelPositionTitle"},
          std::tuple{tr("Next advance in"), LabelCountdown, "LabelCountdownTitle"},
          std::tuple{tr("Since the start"), LabelElapsed, "LabelElapsedTitle"}}) {
        QLabel* c = label(caption, name, this);
        c->setFont(title);
        facts->addWidget(c, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        facts->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    }
    // A stretching row after the last one keeps the three facts together at the top.
    facts->setRowStretch(row, 1);
    layout->addLayout(facts);
    layout->addStretch(1);

    connect(show, &viewer::Slideshow::livePictureChanged, this, &OperatorConsole::takeLive);
    // These four signals change the current row, or whether the viewer is up, so position, "next"
    // and clock are redone at once rather than queued.
    for (auto changed : {&viewer::Slideshow::started, &viewer::Slideshow::viewerShown,
                         &viewer::Slideshow::viewerClosed, &viewer::Slideshow::currentChanged})
        connect(show, changed, this, [this] {
            refreshList();
            refreshClock();
        });
    connect(show, &viewer::Slideshow::scheduleChanged, this, &OperatorConsole::refreshClock);
    // The signal only reports changes, so the next line sets the overlay's state at construction.
    connect(show, &viewer::Slideshow::blankedChanged, LabelBlanked, &QWidget::setVisible);
    LabelBlanked->setVisible(show->blanked());
    // The list's order and thumbnails decide "next"; a burst of changes is looked at once.
    connect(list, &QAbstractItemModel::rowsInserted, this, &OperatorConsole::queueRefresh);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &OperatorConsole::queueRefresh);
    connect(list, &QAbstractItemModel::rowsMoved, this, &OperatorConsole::queueRefresh);
    connect(list, &QAbstractItemModel::modelReset, this, &OperatorConsole::queueRefresh);
    connect(list, &QAbstractItemModel::layoutChanged, this, &OperatorConsole::queueRefresh);
    connect(list, &QAbstractItemModel::dataChanged, this, &OperatorConsole::queueRefresh);

    // Four ticks a second, so the shown second changes at most a quarter second late. The timer is
    // not started here; showEvent starts it.
    m_clock.setInterval(250);
    connect(&m_clock, &QTimer::timeout, this, &OperatorConsole::refreshClock);
    // Fills every field at once, so the console is right before the show sends its first signal.
    refreshList();
    refreshClock();
}

// The live label's contents rect, that is the fixed box less any frame. It sizes both the live
// picture and the "next" icon.
QSize OperatorConsole::pictureBox() const
{
    return LabelLive->contentsRect().size();
}

// Coalesces requests: the first call sets the flag and posts a zero-delay timer, and later calls
// return until it fires. A model reset followed by 50 dataChanged signals thus costs one
// refreshList. The flag is cleared before refreshing, so a change made during the refresh queues
// another.
void OperatorConsole::queueRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refreshList();
    });
}

void OperatorConsole::refreshList()
{
    const int count = m_list->count();
    const bool onScreen = m_show->viewerVisible();
    const int row = m_show->currentRow();
    LabelPosition->setText(positionText(row, count));
    // The live name is the part after the last '/'. With no current row (-1) the name is empty and
    // the position reads "– / count".
    LabelLiveName->setText(row >= 0 ? m_list->entry(row).data->FileName.section(u'/', -1)
                                    : QString());
    // The live picture is kept while the viewer is up or the show still has a file, and cleared
    // only when neither holds.
    if (!onScreen && m_show->currentFileName().isEmpty()) {
        m_live = QImage();
        LabelLive->setPixmap(QPixmap());
    }

    // "Next" only while the viewer is on screen; -1 disables the button and clears its icon, text
    // and name.
    m_nextRow = onScreen ? m_show->nextRow() : -1;
    ButtonNext->setEnabled(m_nextRow >= 0);
    const QSize box = pictureBox();
    // Set on every refresh, because the box follows the label's contents rect.
    ButtonNext->setIconSize(box);
    if (m_nextRow < 0) {
        ButtonNext->setIcon(QIcon());
        ButtonNext->setText(QString());
        LabelNextName->setText(QString());
        return;
    }
    const QString name = m_list->entry(m_nextRow).data->FileName.section(u'/', -1);
    LabelNextName->setText(name);
    // The thumbnail source may be empty, or may not have a thumbnail yet. With a null pixmap the
    // button switches to text only, so the file name shows in place of a blank icon. The text is
    // set in both cases.
    const QPixmap thumbnail = m_thumbnails ? m_thumbnails(m_nextRow) : QPixmap();
    ButtonNext->setIcon(thumbnail.isNull() ? QIcon() : QIcon(thumbnail));
    ButtonNext->setToolButtonStyle(thumbnail.isNull() ? Qt::ToolButtonTextOnly
                                                      : Qt::ToolButtonIconOnly);
    ButtonNext->setText(name);
}

void OperatorConsole::refreshClock()
{
    // Both clock fields show a dash unless the viewer is visible or away.
    if (!m_show->viewerVisible() && !m_show->viewerAway()) {
        LabelCountdown->setText(QStringLiteral("\u2013"));
        LabelElapsed->setText(QStringLiteral("\u2013"));
        return;
    }
    // A negative time left makes countdownText answer "paused" or "manual", depending on automatic
    // advance.
    LabelCountdown->setText(countdownText(m_show->msUntilAdvance(),
                                          m_show->settings().automaticAdvance,
                                          m_show->waitingForAnimation()));
    LabelElapsed->setText(clockText(m_show->showElapsedMs()));
}

// A null picture means the thumbnail is to stand in. Several signals before the deferred call run
// lead to one makeLive, and the last signal's flag wins.
void OperatorConsole::takeLive(const platform::Bitmap32* picture)
{
    // Made from the event loop, right after the advance has put its first
    // frame up: the console never delays an advance.
    m_liveFromViewer = picture != nullptr;
    if (m_liveQueued)
        return;
    m_liveQueued = true;
    QTimer::singleShot(0, this, &OperatorConsole::makeLive);
}

void OperatorConsole::makeLive()
{
    // Cleared first, so a new signal that arrives while this runs queues another build.
    m_liveQueued = false;
    viewer::TFormViewer* window = m_show->slideshowViewer();
    // The window is fetched again here, because it may have closed between the signal and this
    // deferred call.
    if (m_liveFromViewer && window) {
        // What the viewer fades in, or shows once the fade is over.
        platform::ImgView32* view = window->ImgView32Preview;
        const platform::Bitmap32* picture = view->layer() ? view->layer() : &view->bitmap();
        // consolePicture returns a null image for an empty bitmap or box; the label is then
        // cleared.
        m_live = consolePicture(*picture, pictureBox());
        setLive(QPixmap::fromImage(m_live));
    } else {
        // An animation without fading goes up at its next step: the list's
        // thumbnail stands in.
        const int row = m_show->currentRow();
        // Without a current row or a thumbnail source the pixmap is null, which clears both the
        // label and m_live.
        const QPixmap thumbnail = row >= 0 && m_thumbnails ? m_thumbnails(row) : QPixmap();
        m_live = thumbnail.toImage();
        setLive(thumbnail);
    }
    // The position and "next" followed the show when it took the file.
    Q_EMIT liveChanged();
}

void OperatorConsole::setLive(const QPixmap& pixmap)
{
    LabelLive->setPixmap(pixmap);
}

// The refresh shows current values at once instead of up to 250 ms later.
void OperatorConsole::showEvent(QShowEvent* event)
{
    m_clock.start();
    refreshClock();
    QWidget::showEvent(event);
}

// Stopping the timer means a hidden console does no periodic work.
void OperatorConsole::hideEvent(QHideEvent* event)
{
    m_clock.stop();
    QWidget::hideEvent(event);
}

// ---------------------------------------------------------------- the band

ConsoleDock::ConsoleDock(viewer::Slideshow* show, imagelist::ImageListModel* list,
                         OperatorConsole::ThumbnailSource thumbnails, QWidget* parent)
    : QDockWidget(parent), m_show(show)
{
    setObjectName(QStringLiteral("DockConsole"));
    setWindowTitle(tr("Operator's console"));
    // The user cannot move, float or close the band; only follow decides whether it is visible.
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setTitleBarWidget(new QWidget(this)); // a band, without a title bar
    auto* band = new QWidget(this);
    auto* layout = new QVBoxLayout(band);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_console = new OperatorConsole(show, list, std::move(thumbnails), band);

    // toggled calls setKeptOpen, which sets the same check again; an unchanged check emits
    // nothing, so this does not loop.
    ActionKeepOpen = new QAction(tr("Operator's &console"), this);
    ActionKeepOpen->setObjectName(QStringLiteral("ActionKeepOpen"));
    ActionKeepOpen->setCheckable(true);
    ActionKeepOpen->setStatusTip(
        tr("Keep the operator's console open also when no slideshow is on screen."));
    connect(ActionKeepOpen, &QAction::toggled, this, &ConsoleDock::setKeptOpen);

    // The text after the tab only labels the key in menus; no shortcut is set on the action
    // itself.
    ActionPause = new QAction(tr("&Pause / resume") + QStringLiteral("\tSpace"), this);
    ActionPause->setObjectName(QStringLiteral("ActionPause"));
    ActionPause->setIconText(tr("Pause / resume"));
    ActionPause->setStatusTip(tr("Pause automatic advance, or resume it."));
    connect(ActionPause, &QAction::triggered, show, &viewer::Slideshow::togglePause);

    ActionSwapDisplays = new QAction(tr("S&wap displays"), this);
    ActionSwapDisplays->setObjectName(QStringLiteral("ActionSwapDisplays"));
    ActionSwapDisplays->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    ActionSwapDisplays->setShortcutContext(Qt::ApplicationShortcut);
    ActionSwapDisplays->setStatusTip(
        tr("Move the slideshow to the next display that is not this window's."));
    connect(ActionSwapDisplays, &QAction::triggered, show, &viewer::Slideshow::swapDisplay);
    // The key works wherever the program has the focus, the viewer included.
    if (parent)
        parent->addAction(ActionSwapDisplays);

    ActionBlank = new QAction(tr("&Blank display") + QStringLiteral("\tB"), this);
    ActionBlank->setObjectName(QStringLiteral("ActionBlank"));
    ActionBlank->setIconText(tr("Blank display"));
    ActionBlank->setCheckable(true);
    ActionBlank->setChecked(show->blanked());
    // triggered carries the new check to setBlanked, and blankedChanged feeds it back, so the
    // check also follows blanking done by other means.
    connect(ActionBlank, &QAction::triggered, show, &viewer::Slideshow::setBlanked);
    connect(show, &viewer::Slideshow::blankedChanged, ActionBlank, &QAction::setChecked);

    ToolBarShow = new QToolBar(band);
    ToolBarShow->setObjectName(QStringLiteral("ToolBarShow"));
    ToolBarShow->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBarShow->addActions({ActionPause, ActionSwapDisplays, ActionBlank});
    layout->addWidget(ToolBarShow);
    layout->addWidget(m_console);
    setWidget(band);

    connect(show, &viewer::Slideshow::viewerShown, this, [this] { follow(true); });
    // Told while the viewer is still on its way off the screen.
    connect(show, &viewer::Slideshow::viewerClosed, this, [this] { follow(false); });
    // Sets the band's visibility and the actions' enabled state for the show as it is now.
    follow(show->viewerVisible());
}

// Each call builds a new menu around the same action objects, so its checks and enabled states
// always agree with the toolbar.
QMenu* ConsoleDock::createMenu(QWidget* parent) const
{
    auto* menu = new QMenu(tr("&Slideshow"), parent);
    menu->addAction(ActionKeepOpen);
    menu->addSeparator();
    menu->addActions({ActionPause, ActionSwapDisplays, ActionBlank});
    return menu;
}

// When code calls this with a new value, setChecked fires toggled and calls this once more with
// the same value, which changes nothing further.
void ConsoleDock::setKeptOpen(bool keep)
{
    m_keptOpen = keep;
    ActionKeepOpen->setChecked(keep);
    follow(m_show->viewerVisible());
}

// Pause and swap are enabled only while the viewer is on screen, and blanking stays enabled.
// Example: on viewerClosed, follow(false) hides the band unless it is kept open or the viewer is
// away.
void ConsoleDock::follow(bool onScreen)
{
    ActionPause->setEnabled(onScreen);
    ActionSwapDisplays->setEnabled(onScreen);
    setVisible(m_keptOpen || onScreen || m_show->viewerAway());
}

} // namespace console
