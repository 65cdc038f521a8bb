/*
 * Builds the image list's toolbar one button at a time, remembering each button's kind and full
 * tooltip so that text modes and hints can be switched later. Pictures come afterwards: add gives
 * each button a transparent placeholder and an imageIndex property, and loadImages fills the image
 * store and swaps in the real icons. measureModes lays the bar out in each mode to record the
 * short and long widths. fitTo then uses those widths to pick the widest mode that fits.
 */
#include "CommandToolBar.h"

#include "app/startup/Resources.h"
#include "imaging/IconLoaderGR32FIHQ.h"

#include <QIcon>
#include <QPixmap>
#include <QToolButton>

namespace app {

namespace {

// The pictures in the resources; image index = position in this table.
constexpr const char* kToolbarIcons[] = {
    "01LIST", "02THUMBS", "03CLEAR",  "04ARROWUP",  "05ARROWDOWN", "07PLAY",
    "08STOP", "09PRINT",  "10LOCATE", "11BACKWARD", "12FORWARD",   "13SAVE",
    "14LOAD", "15DETECT", "16BLANK",  "17CLOSE",    "18INFO",
};

// Check and Plain buttons never show text; Text buttons hide it only in icon mode; Long buttons
// show it only in long mode.
bool textShown(CommandToolBar::Kind kind, TCommandButtonsDisplayMode mode)
{
    using Kind = CommandToolBar::Kind;
    using Mode = TCommandButtonsDisplayMode;
    switch (kind) {
    case Kind::Text:
        return mode != Mode::cbtIcons;
    case Kind::Long:
        return mode == Mode::cbtLong;
    case Kind::Check:
    case Kind::Plain:
        break;
    }
    return false;
}

} // namespace

QString hintWithKey(QString hint, const QKeySequence& key)
{
    if (key.isEmpty())
        return hint;
    // A single trailing full stop is dropped but an ellipsis is kept, so "Load..." with Ctrl+L
    // reads "Load... (Ctrl+L)".
    if (hint.endsWith(u'.') && !hint.endsWith(QLatin1String("...")))
        hint.chop(1);
    return hint + QLatin1String(" (") + key.toString(QKeySequence::NativeText) + u')';
}

CommandToolBar::CommandToolBar(QWidget* panel) : QToolBar(panel)
{
    setIconSize(QSize(24, 24));
    setMovable(false);
    setFloatable(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QToolButton* CommandToolBar::add(const char* name, const char* caption, const char* hint, Kind kind,
                                 int imageIndex, std::function<void()> clicked,
                                 const QKeySequence& key)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    // Tool buttons take a font of their own from the platform theme unless
    // they are given one.
    b->setFont(font());
    b->setText(QLatin1String(caption));
    b->setToolTip(hintWithKey(QLatin1String(hint), key));
    b->setStatusTip(QLatin1String(hint));
    b->setCheckable(kind == Kind::Check);
    b->setAutoRaise(true);
    b->setToolButtonStyle(textShown(kind, m_mode) ? Qt::ToolButtonTextBesideIcon
                                                  : Qt::ToolButtonIconOnly);
    // Stored on the button so that loadImages can find the button's picture once the store is
    // filled.
    b->setProperty("imageIndex", imageIndex);
    // Until the pictures are loaded, an empty one keeps each button's size.
    QPixmap blank(24, 24);
    blank.fill(Qt::transparent);
    b->setIcon(QIcon(blank));
    b->setFixedHeight(30);
    addWidget(b);
    // The tooltip with its key is kept so that showHints can restore it after clearing it.
    m_hints.insert(b, b->toolTip());
    m_kinds.insert(b, kind);
    connect(b, &QToolButton::clicked, this, std::move(clicked));
    return b;
}

void CommandToolBar::loadImages()
{
    loadResources();
    m_images.reset(iconSize());
    for (const char* name : kToolbarIcons) {
        // Each picture is kept at the size it is drawn best from and
        // resampled to the toolbar's size.
        std::optional<platform::Bitmap32> picture =
            imaging::LoadButtonIcon(QLatin1String(name), iconSize());
        if (picture)
            m_images.add(picture->toQImage());
    }
    for (QToolButton* b : findChildren<QToolButton*>()) {
        const QVariant index = b->property("imageIndex");
        if (index.isValid())
            b->setIcon(QIcon(m_images.pixmap(index.toInt())));
    }
}

int CommandToolBar::setMode(TCommandButtonsDisplayMode mode)
{
    for (auto it = m_kinds.cbegin(); it != m_kinds.cend(); ++it)
        it.key()->setToolButtonStyle(textShown(it.value(), mode) ? Qt::ToolButtonTextBesideIcon
                                                                 : Qt::ToolButtonIconOnly);
    m_mode = mode;
    adjustSize();
    // The width is read after restyling, so each mode records the width its own captions need.
    const int width = sizeHint().width();
    resize(width, sizeHint().height());
    // Only the two text modes are recorded; the icon-only width is just returned to the caller.
    if (mode == TCommandButtonsDisplayMode::cbtShort)
        m_widthShort = width;
    else if (mode == TCommandButtonsDisplayMode::cbtLong)
        m_widthLong = width;
    return width;
}

int CommandToolBar::measureModes()
{
    const int icons = setMode(TCommandButtonsDisplayMode::cbtIcons);
    setMode(TCommandButtonsDisplayMode::cbtShort);
    // The bar ends in long mode, the same as m_mode's initial value.
    setMode(TCommandButtonsDisplayMode::cbtLong);
    return icons;
}

void CommandToolBar::fitTo(int available)
{
    // Until measureModes has run, both widths are zero and the mode is left unchanged.
    if (m_widthShort <= 0)
        return;
    TCommandButtonsDisplayMode mode = TCommandButtonsDisplayMode::cbtIcons;
    // The widest mode is tried first: with a short width of 300 and a long width of 480, 400
    // pixels gives short and 250 gives icons.
    if (available >= m_widthLong)
        mode = TCommandButtonsDisplayMode::cbtLong;
    else if (available >= m_widthShort)
        mode = TCommandButtonsDisplayMode::cbtShort;
    // An unchanged mode skips the relayout.
    if (mode != m_mode)
        setMode(mode);
}

void CommandToolBar::showHints(bool show)
{
    for (auto it = m_hints.cbegin(); it != m_hints.cend(); ++it)
        it.key()->setToolTip(show ? it.value() : QString());
}

} // namespace app
