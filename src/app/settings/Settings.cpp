/*
 * Holds the settings dialog, its helpers and the conversions between stored integers and colours
 * or font styles. TFormSettings builds its controls, fills them with the program's defaults,
 * scales itself and then loads the configuration file over those defaults, so a key missing from
 * the file keeps its default. OK writes every control back to the file, Cancel and Escape reload
 * the file, and done() emits values() however the dialog closes. The watermark font is edited
 * through TFontDialogWatermark, which runs an embedded font dialog with a colour button, or a hook
 * set in its place. SpinEdit is the integer box behind each number field, correcting input when
 * editing ends.
 */
#include "Settings.h"

#include "app/dialogs/Dialogs.h"
#include "app/scaling/Fonts.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/settings/Config.h"
#include "app/startup/AppPaths.h"
#include "platform/FileWriting.h"
#include "platform/ini/IniFile.h"
#include "viewer/DisplayChoice.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace app {

// ---------------------------------------------------------------- colours and styles

QColor colorFromStored(int value)
{
    // A stored colour whose top byte is 0x80 is a system colour index in its low byte; any other
    // value carries red, green and blue in its three low bytes.
    const auto bits = static_cast<quint32>(value);
    if ((bits & 0xFF000000u) == 0x80000000u) {
        // System colours by their index; the closest role of our palette.
        const QPalette palette = QApplication::palette();
        // Only the low byte selects the role; the bytes between it and the marker are ignored.
        switch (bits & 0xFFu) {
        case 5: // window background
            return palette.color(QPalette::Base);
        case 0: // scroll bar
        case 1: // desktop
        case 4: // menu
        case 10:
        case 11:
        case 12:
        case 15: // button face
        case 30: // menu bar
            return palette.color(QPalette::Button);
        case 2:  // active caption
        case 13: // highlight
        case 29: // menu highlight
            return palette.color(QPalette::Highlight);
        case 14:
            return palette.color(QPalette::HighlightedText);
        case 16:
            return palette.color(QPalette::Dark);
        case 17: // grey text
            return palette.color(QPalette::Disabled, QPalette::Text);
        case 20:
        case 22:
            return palette.color(QPalette::Light);
        case 21:
            return palette.color(QPalette::Shadow);
        case 23:
            return palette.color(QPalette::ToolTipText);
        case 24:
            return palette.color(QPalette::ToolTipBase);
        case 26:
            return palette.color(QPalette::Link);
        default: // the text colours and anything unknown
            return palette.color(QPalette::WindowText);
        }
    }
    // Example: 0x00FF8040 gives red 0x40 (64), green 0x80 (128) and blue 0xFF (255); the top byte
    // is ignored here.
    return QColor(int(bits & 0xFFu), int((bits >> 8) & 0xFFu), int((bits >> 16) & 0xFFu));
}

int storedFromColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // The inverse of the plain colour form: red in the low byte, alpha dropped, and never a system
    // colour, which is why the font dialog writes a colour only when one was picked.
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

int fontStyleBits(const QFont& font)
{
    // Bit 1 is bold, 2 italic, 4 underline and 8 strike-out; setFontStyleBits reads the same bits
    // and ignores any higher ones.
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

void setFontStyleBits(QFont& font, int bits)
{
    font.setBold((bits & 1) != 0);
    font.setItalic((bits & 2) != 0);
    font.setUnderline((bits & 4) != 0);
    font.setStrikeOut((bits & 8) != 0);
}

namespace {

// The largest size a font may be given in points; the watermark multiplies
// it by up to 10, and larger stored values are damage, not a choice.
constexpr int kMaxFontPoints = 1638;

int pointSizeOf(const QFont& font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    // Pixels are turned into points rounding to the nearest: 16 pixels give (1152 + 48) / 96 = 12
    // points, and 1 pixel still gives 1.
    if (font.pixelSize() > 0) // 96 pixels per inch, as every size here
        return std::max(1, (font.pixelSize() * 72 + 48) / 96);
    // A font with neither a point nor a pixel size falls back on the stored key's default.
    return config::WatermarkFontSize.def;
}

// ---------------------------------------------------------------- font dialog

TFontDialogWatermark::Hook& fontDialogHook()
{
    // One hook for the whole program; when set, Execute calls it instead of showing the dialog.
    static TFontDialogWatermark::Hook hook;
    return hook;
}

QIcon swatch(const QColor& color, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // The rectangle is shrunk by one pixel because drawRect with a one-pixel pen covers one more
    // pixel on the right and bottom than the rectangle.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

// The font dialog with a colour choice below it: face, style, size, the
// underline and strike-out effects, and the text colour.
bool runFontDialog(QWidget* parent, QFont& font, int& color)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Font"));
    // Sized by its layouts from the font, so a scaled font is all it needs.
    dialog.setFont(uiFont(scaledByDisplay(11)));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    // No buttons, a Qt widget rather than the platform's dialog, and plain widget flags let the
    // font dialog sit inside this one as a child instead of opening its own window.
    auto* fonts = new QFontDialog(font, &dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setSizeGripEnabled(false);
    // Escape inside the embedded part closes the whole dialog.
    QObject::connect(fonts, &QDialog::rejected, &dialog, &QDialog::reject);
    layout->addWidget(fonts);

    QColor chosen = colorFromStored(color);
    bool colorPicked = false; // a stored system colour stays one unless replaced
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* colorLabel = new QLabel(QStringLiteral("Color:"), &dialog);
    auto* colorButton = new QPushButton(&dialog);
    colorButton->setIconSize(QSize(40, 14));
    colorButton->setIcon(swatch(chosen, colorButton->iconSize()));
    colorButton->setToolTip(QStringLiteral("Choose the colour of the text."));
    colorButton->setAutoDefault(false);
    // The lambda takes the locals by reference; it can only run while exec() below is running,
    // before they go out of scope.
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        const QColor picked = QColorDialog::getColor(chosen, &dialog, QStringLiteral("Color"));
        if (picked.isValid()) {
            chosen = picked;
            colorPicked = true;
            colorButton->setIcon(swatch(chosen, colorButton->iconSize()));
        }
    });
    row->addWidget(colorLabel);
    row->addWidget(colorButton);
    row->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    row->addWidget(buttons);
    layout->addLayout(row);

    // A cancelled dialog leaves both font and color as they came in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont picked = fonts->currentFont();
    // Only the family, a point size clamped to 1 to kMaxFontPoints and the four style bits are
    // kept; a choice given in pixels, 24 say, is stored as 18 points.
    font = QFont(picked.family());
    font.setPointSize(std::clamp(pointSizeOf(picked), 1, kMaxFontPoints));
    setFontStyleBits(font, fontStyleBits(picked));
    // Without a new pick, a stored system colour code stays as it was rather than becoming its
    // current RGB.
    if (colorPicked)
        color = storedFromColor(chosen);
    return true;
}

// ---------------------------------------------------------------- spin box

// An integer box that lets the user type freely and applies its range when
// the editing ends (focus loss or Enter): a number out of range becomes the
// nearest bound, text that is no number becomes the minimum. Values set by
// the program are clamped at once.
class SpinEdit : public QSpinBox
{
public:
    SpinEdit(int minimum, int maximum, QWidget* parent) : QSpinBox(parent)
    {
        // A value put right when editing ends is said so, until an edit
        // that needs no correction.
        connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
            // fixup runs before editingFinished: after a correction m_correcting is still set, so
            // the note stays up once; the next edit that needs no correction finds it clear and
            // puts the saved tooltip back.
            if (!m_correcting && !m_hint.isNull()) {
                setToolTip(m_hint);
                m_hint = QString();
            }
            m_correcting = false;
        });
        setRange(minimum, maximum);
        // The value is set through fixup below, which this class overrides.
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        // Unscaled: scaling the window scales the fonts of its widgets.
        setFont(uiFont(11));
    }

protected:
    QValidator::State validate(QString& input, int&) const override
    {
        const QString text = input.trimmed();
        // An empty box, or a lone minus where negatives are allowed, is a number still being
        // typed.
        if (text.isEmpty() || (text == QLatin1String("-") && minimum() < 0))
            return QValidator::Intermediate;
        // Twelve characters hold every number of these ranges with room to
        // overtype; more is not a number the box can mean.
        if (text.size() > 12)
            return QValidator::Invalid;
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok);
        // A minus sign is refused outright when the range has no negatives, so it never reaches
        // the box.
        if (!ok || (number < 0 && minimum() >= 0))
            return QValidator::Invalid;
        // Out of range is Intermediate rather than Invalid so that typing can pass through it: in
        // 64 to 10000, "6" is accepted on the way to "640".
        return number >= minimum() && number <= maximum() ? QValidator::Acceptable
                                                          : QValidator::Intermediate;
    }

    void fixup(QString& input) const override
    {
        const QString typed = input.trimmed();
        input = textFromValue(valueFromText(input));
        // The trimmed text is compared with the canonical one, so "007" becoming "7" counts as a
        // correction too. fixup is const in the spin box API, while tellCorrection changes the
        // tooltip state.
        if (typed != input)
            const_cast<SpinEdit*>(this)->tellCorrection(input);
    }

    int valueFromText(const QString& text) const override
    {
        bool ok = false;
        const qlonglong number = text.trimmed().toLongLong(&ok);
        // Text that is no number becomes the minimum; an empty box reaches this through fixup.
        if (!ok)
            return minimum();
        // Clamped while still 64-bit, so a typed 99999999999 becomes the maximum before it is
        // narrowed to int.
        return int(std::clamp<qlonglong>(number, minimum(), maximum()));
    }

    QString textFromValue(int value) const override { return QString::number(value); }

private:
    void tellCorrection(const QString& value)
    {
        // The original tooltip is saved only at the first correction of a series; an empty one is
        // kept as a non-null empty string, so m_hint being non-null means a note is showing.
        if (m_hint.isNull())
            m_hint = toolTip().isNull() ? QStringLiteral("") : toolTip();
        m_correcting = true;
        const QString note = tr("Corrected to %1: this box takes values from %2 to %3.")
                                 .arg(value)
                                 .arg(minimum())
                                 .arg(maximum());
        setToolTip(note);
        // Shown at once just below the box, and only while the box is on screen.
        if (isVisible())
            QToolTip::showText(mapToGlobal(QPoint(0, height())), note, this);
    }

    QString m_hint; // the tooltip before a correction; null when none is shown
    // Set by tellCorrection during fixup and cleared by the editingFinished that follows it.
    bool m_correcting = false;
};

// ---------------------------------------------------------------- helpers of the layout

constexpr int kMargin = 8;
// Margins, spacing and the spin box width are sizes at 96 DPI, scaled with the dialog.
constexpr int kMarginVertical = 6;
constexpr int kSpacing = 5;
constexpr int kSpinWidth = 72;
// Heights of a row's controls at 96 DPI. Given explicitly, they scale with
// the dialog; left to the style, they would not grow with the text.
constexpr int kFieldHeight = 23;
constexpr int kCheckHeight = 17;

// The stored scaling for each item of ComboBoxDisplayScaling in order; 0 follows the monitor. The
// list and the combo's items must stay in the same order.
const std::array<int, 6> kScalingValues{0, 96, 120, 144, 168, 192};

// The last dialog constructed; its destructor clears it only while it still points to that dialog.
TFormSettings* theFormSettings = nullptr;

QGroupBox* groupBox(const QString& title, const char* name, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLabel* label(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(uiFont(11));
    // Labels and check boxes share one minimum height so that the rows of a column line up.
    l->setMinimumHeight(kCheckHeight);
    return l;
}

QCheckBox* checkBox(const QString& text, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setFont(uiFont(11));
    box->setMinimumHeight(kCheckHeight);
    return box;
}

QRadioButton* radioButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(uiFont(11));
    button->setMinimumHeight(kCheckHeight);
    return button;
}

QSpinBox* spinEdit(int minimum, int maximum, const char* name, QWidget* parent)
{
    auto* box = new SpinEdit(minimum, maximum, parent);
    box->setObjectName(QLatin1String(name));
    // The box's minimum size is set here, while its font comes from SpinEdit's constructor.
    box->setMinimumSize(kSpinWidth, kFieldHeight);
    return box;
}

QComboBox* comboBox(const QStringList& items, const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setFont(uiFont(11));
    box->setEditable(false);
    box->addItems(items);
    box->setMinimumHeight(kFieldHeight);
    return box;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    // The same hint goes to the tooltip and the status tip.
    widget->setStatusTip(hint);
}

QVBoxLayout* columnLayout(QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    // The layout is installed on parent; rowLayout's, by contrast, has no parent until the caller
    // adds it.
    layout->setContentsMargins(kMargin, kMarginVertical, kMargin, kMarginVertical);
    layout->setSpacing(kSpacing);
    return layout;
}

QHBoxLayout* rowLayout(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    for (QWidget* w : widgets)
        row->addWidget(w);
    // The trailing stretch keeps a row's widgets packed at its left.
    if (stretch)
        row->addStretch(1);
    return row;
}

} // namespace

// ---------------------------------------------------------------- TFontDialogWatermark

bool TFontDialogWatermark::Execute(QWidget* parent)
{
    // Works on copies, so a dialog or hook that declines leaves Font and Color as they were.
    QFont font = Font;
    int color = Color;
    const bool chosen =
        fontDialogHook() ? fontDialogHook()(font, color) : runFontDialog(parent, font, color);
    if (chosen) {
        Font = font;
        Color = color;
    }
    return chosen;
}

void TFontDialogWatermark::setHook(Hook hook)
{
    // Setting an empty function brings the built-in dialog back.
    fontDialogHook() = std::move(hook);
}

// ---------------------------------------------------------------- TFormSettings

TFormSettings::TFormSettings(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);
    // Bold for the dialog itself, which the group box titles inherit; the controls set their own
    // regular font through the helpers.
    setFont(uiFont(11, true));
    // The size at 96 DPI; FormCreate scales it with ScaleDialogForm.
    setFixedSize(522, 677);

    // The order matters: controls must exist before setValues, and the defaults must be in them
    // before LoadSettings, whose reads take the current control values as the defaults for keys
    // the file lacks.
    buildControls();
    setValues(defaultSettings());
    // Registered before FormCreate so that FormSettings() already returns this dialog while it
    // loads.
    theFormSettings = this;
    FormCreate();
}

TFormSettings::~TFormSettings()
{
    if (theFormSettings == this)
        theFormSettings = nullptr;
}

TFormSettings* FormSettings()
{
    return theFormSettings;
}

void storeDisplayChoice(int index, const QString& name)
{
    // The file is created when missing and read before writing, so the other keys survive; an
    // unreadable file is left untouched.
    const QString fileName = requirePerUserFile(GetSettingsFileName());
    platform::CreateEmptyUnicodeFile(fileName);
    platform::IniFile ini(fileName);
    if (ini.unreadable())
        return;
    // Stored as the display list's index: item 0 is automatic, so the screen at index 0 is stored
    // as 1.
    config::write(ini, config::DisplayUse, index + 1);
    config::write(ini, config::DisplayUseName, name);
    ini.save();
}

void TFormSettings::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    GroupBoxSettings = groupBox(QStringLiteral(" Settings: "), "GroupBoxSettings", this);
    outer->addWidget(GroupBoxSettings);
    auto* settings = columnLayout(GroupBoxSettings);
    settings->setSpacing(8);

    // --- slide show
    GroupBoxJPEGCompression =
        groupBox(QStringLiteral(" Slide show: "), "GroupBoxJPEGCompression", GroupBoxSettings);
    // g is reused as the parent of each group's controls in turn.
    QWidget* g = GroupBoxJPEGCompression;
    RadioButtonSlideShowAutomaticAdvance =
        radioButton(QStringLiteral("Automatic advance"), "RadioButtonSlideShowAutomaticAdvance", g);
    RadioButtonSlideshowManualAdvance = radioButton(
        QStringLiteral("Manual advance (use the navigation buttons on the main window)"),
        "RadioButtonSlideshowManualAdvance", g);
    LabelSlideshowInterval =
        label(QStringLiteral("Slide show interval:"), "LabelSlideshowInterval", g);
    // The interval in seconds runs from 2 to 60000.
    SpinEditSlideshowInterval = spinEdit(2, 60000, "SpinEditSlideshowInterval", g);
    LabelSeconds = label(QStringLiteral("seconds"), "LabelSeconds", g);
    LabelUseDisplay =
        label(QStringLiteral("Select a display to use for secondary display slide show:"),
              "LabelUseDisplay", g);
    // Holds only the automatic item until PopulateAvailableDisplays adds one per screen.
    ComboBoxDisplay = comboBox({QStringLiteral("Auto detect")}, "ComboBoxDisplay", g);
    ComboBoxDisplay->setMinimumWidth(100);
    CheckBoxSelectOnAdvance = checkBox(QStringLiteral("Select picture on advance in the list"),
                                       "CheckBoxSelectOnAdvance", g);
    CheckBoxFade = checkBox(QStringLiteral("Fade pictures on advance"), "CheckBoxFade", g);
    CheckBoxRemoteKeysInMainWindow =
        checkBox(QStringLiteral("Remote control keys work in the main window"),
                 "CheckBoxRemoteKeysInMainWindow", g);
    CheckBoxAnimationsFinish =
        checkBox(QStringLiteral("Let animated pictures finish before advancing"),
                 "CheckBoxAnimationsFinish", g);
    CheckBoxBlankPicture =
        checkBox(QStringLiteral("Blank display shows a picture:"), "CheckBoxBlankPicture", g);
    EditBlankPicture = new QLineEdit(g);
    EditBlankPicture->setObjectName(QStringLiteral("EditBlankPicture"));
    // An empty path means black, as the placeholder says.
    EditBlankPicture->setPlaceholderText(QStringLiteral("black"));
    ButtonBlankPicture = button(QStringLiteral("..."), "ButtonBlankPicture", g);
    ButtonBlankPicture->setFixedWidth(30);
    {
        auto* column = columnLayout(g);
        column->addWidget(RadioButtonSlideShowAutomaticAdvance);
        column->addWidget(RadioButtonSlideshowManualAdvance);
        column->addLayout(
            rowLayout({LabelSlideshowInterval, SpinEditSlideshowInterval, LabelSeconds}));
        column->addLayout(rowLayout({LabelUseDisplay, ComboBoxDisplay}));
        column->addWidget(CheckBoxSelectOnAdvance);
        column->addWidget(CheckBoxFade);
        column->addWidget(CheckBoxRemoteKeysInMainWindow);
        column->addWidget(CheckBoxAnimationsFinish);
        auto* blank = rowLayout({CheckBoxBlankPicture, EditBlankPicture, ButtonBlankPicture});
        // Stretch index 1 is the edit, so the path field takes the row's spare width.
        blank->setStretch(1, 1);
        column->addLayout(blank);
    }
    settings->addWidget(GroupBoxJPEGCompression);

    // --- watermarking
    GroupBoxWatermarking =
        groupBox(QStringLiteral(" Watermarking: "), "GroupBoxWatermarking", GroupBoxSettings);
    g = GroupBoxWatermarking;
    CheckBoxUseWatermarking =
        checkBox(QStringLiteral("Use watermarking"), "CheckBoxUseWatermarking", g);
    LabelFontSelect = label(QStringLiteral("Select:"), "LabelFontSelect", g);
    ButtonWatermarkFont = button(QStringLiteral("Select Font..."), "ButtonWatermarkFont", g);
    // Not auto-default, so Enter still reaches OK, the default button.
    ButtonWatermarkFont->setAutoDefault(false);
    ButtonWatermarkFont->setMinimumSize(100, 25);
    setHint(ButtonWatermarkFont,
            QStringLiteral("Select a font used for text watermarking the images."));
    CheckBoxWatermarkShadow = checkBox(QStringLiteral("Shadow"), "CheckBoxWatermarkShadow", g);
    setHint(CheckBoxWatermarkShadow, QStringLiteral("Apply shadow below the watermark text."));
    LabelXOffset = label(QStringLiteral("X Offset:"), "LabelXOffset", g);
    // Both offsets run from -1000 to 1000; the size multiplier from 1 to 10.
    SpinEditWatermarkXOffset = spinEdit(-1000, 1000, "SpinEditWatermarkXOffset", g);
    LabelMultiplier = label(QStringLiteral("Size multiplier:"), "LabelMultiplier", g);
    SpinEditFontSizeMultiplier = spinEdit(1, 10, "SpinEditFontSizeMultiplier", g);
    LabelYOffset = label(QStringLiteral("Y Offset:"), "LabelYOffset", g);
    SpinEditWatermarkYOffset = spinEdit(-1000, 1000, "SpinEditWatermarkYOffset", g);
    LabelWatermarkPosition = label(QStringLiteral("Position:"), "LabelWatermarkPosition", g);
    ComboBoxWatermarkPosition =
        comboBox({QStringLiteral("Top Left"), QStringLiteral("Top Right"),
                  QStringLiteral("Bottom Left"), QStringLiteral("Bottom Right")},
                 "ComboBoxWatermarkPosition", g);
    const QString positionHint = QStringLiteral("Specify the position where to put the watermark.");
    setHint(LabelWatermarkPosition, positionHint);
    setHint(ComboBoxWatermarkPosition, positionHint);
    LabelFileNameIDStart = label(QStringLiteral("File name ID start:"), "LabelFileNameIDStart", g);
    SpinEditTextOffsetStart = spinEdit(0, 256, "SpinEditTextOffsetStart", g);
    LabelFileNameIDLength = label(QStringLiteral("Length:"), "LabelFileNameIDLength", g);
    SpinEditTextLength = spinEdit(1, 255, "SpinEditTextLength", g);
    LabelCharacters = label(QStringLiteral("characters"), "LabelCharacters", g);
    {
        auto* column = columnLayout(g);
        column->addWidget(CheckBoxUseWatermarking);
        // Two columns of caption and control, indented below the switch.
        auto* grid = new QGridLayout;
        grid->setContentsMargins(20, 0, 0, 0);
        grid->setSpacing(kSpacing);
        const auto left = Qt::AlignLeft | Qt::AlignVCenter;
        grid->addWidget(LabelFontSelect, 0, 0);
        grid->addWidget(ButtonWatermarkFont, 0, 1, left);
        // Column 2 is an empty stretch between the two caption and control pairs, and column 6
        // takes what is left; the shadow box spans columns 3 to 5.
        grid->addWidget(CheckBoxWatermarkShadow, 0, 3, 1, 3, left);
        grid->addWidget(LabelXOffset, 1, 0);
        grid->addWidget(SpinEditWatermarkXOffset, 1, 1, left);
        grid->addWidget(LabelMultiplier, 1, 3);
        grid->addWidget(SpinEditFontSizeMultiplier, 1, 4, left);
        grid->addWidget(LabelYOffset, 2, 0);
        grid->addWidget(SpinEditWatermarkYOffset, 2, 1, left);
        grid->addWidget(LabelWatermarkPosition, 2, 3);
        grid->addWidget(ComboBoxWatermarkPosition, 2, 4, 1, 2, left);
        grid->addWidget(LabelFileNameIDStart, 3, 0);
        grid->addWidget(SpinEditTextOffsetStart, 3, 1, left);
        grid->addWidget(LabelFileNameIDLength, 3, 3);
        grid->addWidget(SpinEditTextLength, 3, 4, left);
        grid->addWidget(LabelCharacters, 3, 5, left);
        grid->setColumnStretch(2, 1);
        grid->setColumnStretch(6, 2);
        column->addLayout(grid);
    }
    settings->addWidget(GroupBoxWatermarking);

    // --- thumbnails
    GroupBoxThumbnails =
        groupBox(QStringLiteral(" Thumbnails: "), "GroupBoxThumbnails", GroupBoxSettings);
    g = GroupBoxThumbnails;
    LabelThumbnailDimensions =
        label(QStringLiteral("Thumbnail dimensions:"), "LabelThumbnailDimensions", g);
    // Both thumbnail sides run from 64 to 10000.
    SpinEditThumbnailsWidth = spinEdit(64, 10000, "SpinEditThumbnailsWidth", g);
    LabelThumbnailsBy = label(QStringLiteral("X"), "LabelThumbnailsBy", g);
    SpinEditThumbnailsHeight = spinEdit(64, 10000, "SpinEditThumbnailsHeight", g);
    LabelThumbnailsRestart = label(QStringLiteral("Applying this setting requires restart."),
                                   "LabelThumbnailsRestart", g);
    CheckBoxDesktopThumbnailCache =
        checkBox(QStringLiteral("Keep thumbnails in the desktop's thumbnail cache"),
                 "CheckBoxDesktopThumbnailCache", g);
    setHint(CheckBoxDesktopThumbnailCache,
            QStringLiteral("Thumbnails made once come back at once, and those that file managers "
                           "made are used. They are kept in the thumbnails folder of your cache "
                           "folder (~/.cache/thumbnails)."));
    {
        auto* column = columnLayout(g);
        column->addLayout(rowLayout({LabelThumbnailDimensions, SpinEditThumbnailsWidth,
                                     LabelThumbnailsBy, SpinEditThumbnailsHeight}));
        column->addWidget(LabelThumbnailsRestart);
        column->addWidget(CheckBoxDesktopThumbnailCache);
    }
    settings->addWidget(GroupBoxThumbnails);

    // --- user interface
    GroupBoxUserInterface =
        groupBox(QStringLiteral(" User interface: "), "GroupBoxUserInterface", GroupBoxSettings);
    g = GroupBoxUserInterface;
    LabelDisplayScaling = label(QStringLiteral("Scale display:"), "LabelDisplayScaling", g);
    // These items are in kScalingValues' order: item 0 is 0, item 1 is 96, item 5 is 192.
    ComboBoxDisplayScaling = comboBox(
        {QStringLiteral("As the system (Default)"), QStringLiteral("100%"), QStringLiteral("125%"),
         QStringLiteral("150%"), QStringLiteral("175%"), QStringLiteral("200%")},
        "ComboBoxDisplayScaling", g);
    setHint(ComboBoxDisplayScaling, QStringLiteral("Select display scaling factor."));
    LabelDisplayScalingRestart = label(QStringLiteral("Applying this setting requires restart."),
                                       "LabelDisplayScalingRestart", g);
    {
        auto* column = columnLayout(g);
        column->addLayout(rowLayout({LabelDisplayScaling, ComboBoxDisplayScaling}));
        column->addWidget(LabelDisplayScalingRestart);
    }
    settings->addWidget(GroupBoxUserInterface);

    // --- buttons
    settings->addStretch(1);
    // OK and Cancel sit inside the settings group box, under the last group.
    ButtonOK = button(QStringLiteral("OK"), "ButtonOK", GroupBoxSettings);
    ButtonCancel = button(QStringLiteral("Cancel"), "ButtonCancel", GroupBoxSettings);
    for (QPushButton* b : {ButtonOK, ButtonCancel})
        b->setFixedSize(75, 25);
    // Default makes Enter anywhere in the dialog press OK.
    ButtonOK->setDefault(true);
    ButtonCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kSpacing);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    settings->addLayout(buttons);

    // Handlers that throw (a file that cannot be written) report the error
    // and leave the dialog as it was.
    connect(ButtonOK, &QPushButton::clicked, this,
            [this] { dialogs::runReportingErrors([this] { ButtonOKClick(); }); });
    // Cancel reloads the file before rejecting; an error while reading is reported the same way.
    connect(ButtonCancel, &QPushButton::clicked, this,
            [this] { dialogs::runReportingErrors([this] { ButtonCancelClick(); }); });
    connect(ButtonWatermarkFont, &QPushButton::clicked, this,
            [this] { dialogs::runReportingErrors([this] { ButtonWatermarkFontClick(); }); });
    // Also when the program changes them (loading), as a click would.
    connect(CheckBoxUseWatermarking, &QCheckBox::toggled, this,
            &TFormSettings::UpdateWatermarkingControls);
    // Both advance buttons are connected, since either one's toggle changes which is ticked.
    connect(RadioButtonSlideShowAutomaticAdvance, &QRadioButton::toggled, this,
            &TFormSettings::UpdateSlideshowControls);
    // A display chosen in the list is kept by its name as well.
    connect(ComboBoxDisplay, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Item 0 is automatic and gets no name; item n names screen n - 1, so item 2 takes the
        // second screen's name. Setting the index from code also lands here.
        const QList<QScreen*> screens = QGuiApplication::screens();
        FDisplayName =
            index >= 1 && index <= screens.size() ? screens[index - 1]->name() : QString();
    });
    connect(RadioButtonSlideshowManualAdvance, &QRadioButton::toggled, this,
            &TFormSettings::UpdateSlideshowControls);
    // The path edit and its button are usable only while the check box is ticked.
    connect(CheckBoxBlankPicture, &QCheckBox::toggled, EditBlankPicture, &QWidget::setEnabled);
    connect(CheckBoxBlankPicture, &QCheckBox::toggled, ButtonBlankPicture, &QWidget::setEnabled);
    connect(ButtonBlankPicture, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Picture for a blanked display"), EditBlankPicture->text(),
            QStringLiteral(
                "Pictures (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff *.webp);;All files (*)"));
        // An empty result, as from a cancelled file dialog, leaves the path unchanged.
        if (!file.isEmpty())
            EditBlankPicture->setText(file);
    });
}

void TFormSettings::FormCreate()
{
    // A scaled dialog is centred on the screen when shown; at 100 % it goes over its owner.
    FCentreOnScreen = DisplayScaling != 96;
    // Scaling comes before the displays and stored values are filled in, so it acts on the
    // controls as built.
    ScaleDialogForm(this, DisplayScaling);
    if (QWidget* owner = parentWidget())
        setWindowIcon(owner->windowIcon());
    // The list must hold an item for each screen before LoadSettings can select a stored display.
    PopulateAvailableDisplays();
    LoadSettings();
    // Called explicitly because a toggle signal fires only when a state changes, and the loaded
    // state may equal the one the controls already had.
    UpdateSlideshowControls();
    UpdateWatermarkingControls();
}

void TFormSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows requested by the program reposition the dialog; a show from the window system,
    // such as one after minimising, leaves it where it is.
    if (event->spontaneous())
        return;
    // At 100 % over the main window; a scaled dialog may be larger than the
    // main window's place, so it goes to the middle of the screen.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!FCentreOnScreen && owner && owner->isVisible()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    } else {
        centreOnScreen(this);
    }
}

void TFormSettings::keyPressEvent(QKeyEvent* event)
{
    // Escape is the Cancel button: the stored values come back.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Reloads the stored values and rejects, so done() emits what the file holds.
        dialogs::runReportingErrors([this] { ButtonCancelClick(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormSettings::PopulateAvailableDisplays()
{
    ComboBoxDisplay->clear();
    ComboBoxDisplay->addItem(QStringLiteral("Auto detect"));
    // Item n stands for the n-th screen in the order QGuiApplication lists them.
    const int count = int(QGuiApplication::screens().size());
    for (int n = 1; n <= count; ++n)
        ComboBoxDisplay->addItem(QString::number(n));
}

void TFormSettings::LoadSettings()
{
    const platform::IniFile ini(GetSettingsFileName());

    // Each read falls back on the control's current value, which is the program default at
    // construction and the last loaded value after a Cancel.
    SpinEditSlideshowInterval->setValue(
        config::read(ini, config::SlideshowInterval, SpinEditSlideshowInterval->value()));
    // An index that names no item leaves no selection. A display stored by
    // name that is present is chosen wherever it now stands in the list.
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens())
        names << screen->name();
    const QString name = config::read(ini, config::DisplayUseName);
    // viewer::storedDisplaySetting turns the screen names, the stored index and the stored name
    // into an index of this list.
    ComboBoxDisplay->setCurrentIndex(
        viewer::storedDisplaySetting(names, config::read(ini, config::DisplayUse), name));
    // Must follow setCurrentIndex, whose change signal sets FDisplayName from the screen at that
    // index.
    if (!name.isEmpty())
        FDisplayName = name; // also while that display is away
    ComboBoxWatermarkPosition->setCurrentIndex(config::read(ini, config::WatermarkPosition));

    QFont& font = FontDialogWatermark.Font;
    font.setFamily(config::read(ini, config::WatermarkFontName));
    // A size outside 1 to kMaxFontPoints, 0 or 5000 say, is replaced by the key's default of 8.
    int points = config::read(ini, config::WatermarkFontSize);
    if (points < 1 || points > kMaxFontPoints)
        points = config::WatermarkFontSize.def;
    font.setPointSize(points);
    // The colour is kept in its stored form, so a system colour code is written back unchanged.
    FontDialogWatermark.Color = config::read(ini, config::WatermarkFontColor);
    // The font's current style bits are the default when the file has no style.
    setFontStyleBits(font, config::read(ini, config::WatermarkFontStyle, fontStyleBits(font)));

    CheckBoxWatermarkShadow->setChecked(
        config::read(ini, config::WatermarkShadow, CheckBoxWatermarkShadow->isChecked()));
    SpinEditWatermarkXOffset->setValue(
        config::read(ini, config::WatermarkXOffset, SpinEditWatermarkXOffset->value()));
    SpinEditWatermarkYOffset->setValue(
        config::read(ini, config::WatermarkYOffset, SpinEditWatermarkYOffset->value()));
    SpinEditTextOffsetStart->setValue(
        config::read(ini, config::TextOffsetStart, SpinEditTextOffsetStart->value()));
    SpinEditTextLength->setValue(
        config::read(ini, config::TextLength, SpinEditTextLength->value()));
    SpinEditFontSizeMultiplier->setValue(
        config::read(ini, config::FontSizeMultiplier, SpinEditFontSizeMultiplier->value()));
    CheckBoxUseWatermarking->setChecked(
        config::read(ini, config::UseWatermarking, CheckBoxUseWatermarking->isChecked()));
    // The two advance buttons exclude each other: one of them stays ticked,
    // and manual wins when the file ticks both.
    RadioButtonSlideShowAutomaticAdvance->setChecked(config::read(
        ini, config::AutomaticAdvance, RadioButtonSlideShowAutomaticAdvance->isChecked()));
    // Read after automatic, so when the file ticks both, ticking manual unticks automatic.
    // Unticking the ticked button of an exclusive pair has no effect, so the file cannot leave
    // both empty.
    RadioButtonSlideshowManualAdvance->setChecked(
        config::read(ini, config::ManualAdvance, RadioButtonSlideshowManualAdvance->isChecked()));
    CheckBoxSelectOnAdvance->setChecked(
        config::read(ini, config::SelectPictureOnAdvance, CheckBoxSelectOnAdvance->isChecked()));
    SpinEditThumbnailsWidth->setValue(
        config::read(ini, config::ThumbnailsWidth, SpinEditThumbnailsWidth->value()));
    SpinEditThumbnailsHeight->setValue(
        config::read(ini, config::ThumbnailsHeight, SpinEditThumbnailsHeight->value()));
    CheckBoxDesktopThumbnailCache->setChecked(config::read(
        ini, config::DesktopThumbnailCache, CheckBoxDesktopThumbnailCache->isChecked()));
    const int scaling = config::read(ini, config::Scaling);
    const auto found = std::find(kScalingValues.begin(), kScalingValues.end(), scaling);
    // A stored scaling outside the list leaves the scaling choice as it is.
    if (found != kScalingValues.end())
        ComboBoxDisplayScaling->setCurrentIndex(int(found - kScalingValues.begin()));
    CheckBoxFade->setChecked(config::read(ini, config::FadePictures, CheckBoxFade->isChecked()));
    CheckBoxRemoteKeysInMainWindow->setChecked(config::read(
        ini, config::RemoteKeysInMainWindow, CheckBoxRemoteKeysInMainWindow->isChecked()));
    CheckBoxAnimationsFinish->setChecked(
        config::read(ini, config::AnimationsFinish, CheckBoxAnimationsFinish->isChecked()));
    const QString blank = config::read(ini, config::BlankPicture);
    // The check box follows whether a path is stored, and its toggle enables or disables the edit.
    CheckBoxBlankPicture->setChecked(!blank.isEmpty());
    EditBlankPicture->setText(blank);
}

void TFormSettings::SaveSettings()
{
    const QString fileName = requirePerUserFile(GetSettingsFileName());
    // The file is created when missing and read first, so keys this dialog does not write stay in
    // it.
    platform::CreateEmptyUnicodeFile(fileName);
    platform::IniFile ini(fileName);

    config::write(ini, config::SlideshowInterval, SpinEditSlideshowInterval->value());
    // The display list's index is stored as it is: 0 automatic, n the n-th screen, the same form
    // storeDisplayChoice writes.
    config::write(ini, config::DisplayUse, ComboBoxDisplay->currentIndex());
    config::write(ini, config::WatermarkPosition, ComboBoxWatermarkPosition->currentIndex());
    const QFont& font = FontDialogWatermark.Font;
    config::write(ini, config::WatermarkFontName, font.family());
    // pointSizeOf turns a pixel-sized font into points, so a point size is always stored.
    config::write(ini, config::WatermarkFontSize, pointSizeOf(font));
    config::write(ini, config::WatermarkFontColor, FontDialogWatermark.Color);
    config::write(ini, config::WatermarkFontStyle, fontStyleBits(font));
    config::write(ini, config::WatermarkShadow, CheckBoxWatermarkShadow->isChecked());
    config::write(ini, config::WatermarkXOffset, SpinEditWatermarkXOffset->value());
    config::write(ini, config::WatermarkYOffset, SpinEditWatermarkYOffset->value());
    config::write(ini, config::TextOffsetStart, SpinEditTextOffsetStart->value());
    config::write(ini, config::TextLength, SpinEditTextLength->value());
    config::write(ini, config::FontSizeMultiplier, SpinEditFontSizeMultiplier->value());
    config::write(ini, config::UseWatermarking, CheckBoxUseWatermarking->isChecked());
    config::write(ini, config::AutomaticAdvance, RadioButtonSlideShowAutomaticAdvance->isChecked());
    config::write(ini, config::ManualAdvance, RadioButtonSlideshowManualAdvance->isChecked());
    config::write(ini, config::SelectPictureOnAdvance, CheckBoxSelectOnAdvance->isChecked());
    config::write(ini, config::ThumbnailsWidth, SpinEditThumbnailsWidth->value());
    config::write(ini, config::ThumbnailsHeight, SpinEditThumbnailsHeight->value());
    const int index = ComboBoxDisplayScaling->currentIndex();
    // No selection, index -1, is stored as 0, which follows the monitor.
    config::write(ini, config::Scaling,
                  index >= 0 && index < int(kScalingValues.size()) ? kScalingValues[index] : 0);
    config::write(ini, config::FadePictures, CheckBoxFade->isChecked());
    // The name is stored only when a display is chosen; automatic stores an empty name.
    config::write(ini, config::DisplayUseName,
                  ComboBoxDisplay->currentIndex() > 0 ? FDisplayName : QString());
    config::write(ini, config::RemoteKeysInMainWindow, CheckBoxRemoteKeysInMainWindow->isChecked());
    config::write(ini, config::DesktopThumbnailCache, CheckBoxDesktopThumbnailCache->isChecked());
    config::write(ini, config::AnimationsFinish, CheckBoxAnimationsFinish->isChecked());
    // Taken from values(), so the path is stored trimmed, and empty when the check box is off.
    config::write(ini, config::BlankPicture, values().show.blankPicture);

    // Nothing reaches the file before save.
    ini.save();
}

void TFormSettings::ButtonOKClick()
{
    SaveSettings();
    // If SaveSettings throws, runReportingErrors reports the error and accept is never reached, so
    // the dialog stays open.
    accept();
}

void TFormSettings::ButtonCancelClick()
{
    // Reloading puts the stored values back in the controls, so the settings done() emits match
    // the file again.
    LoadSettings();
    reject();
}

void TFormSettings::ButtonWatermarkFontClick()
{
    // Execute changes Font and Color only when a choice is made, and the result is not needed
    // here.
    FontDialogWatermark.Execute(this);
}

void TFormSettings::UpdateSlideshowControls()
{
    // The interval means something only for automatic advance.
    const bool automatic = RadioButtonSlideShowAutomaticAdvance->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(LabelSlideshowInterval),
          static_cast<QWidget*>(SpinEditSlideshowInterval), static_cast<QWidget*>(LabelSeconds)})
        w->setEnabled(automatic);
}

void TFormSettings::UpdateWatermarkingControls()
{
    const bool on = CheckBoxUseWatermarking->isChecked();
    // Every watermark control except the switch itself.
    const std::array<QWidget*, 16> controls{LabelFontSelect,
                                            ButtonWatermarkFont,
                                            CheckBoxWatermarkShadow,
                                            LabelXOffset,
                                            SpinEditWatermarkXOffset,
                                            LabelMultiplier,
                                            SpinEditFontSizeMultiplier,
                                            LabelYOffset,
                                            SpinEditWatermarkYOffset,
                                            LabelWatermarkPosition,
                                            ComboBoxWatermarkPosition,
                                            LabelFileNameIDStart,
                                            SpinEditTextOffsetStart,
                                            LabelFileNameIDLength,
                                            SpinEditTextLength,
                                            LabelCharacters};
    for (QWidget* w : controls)
        w->setEnabled(on);
}

ProgramSettings TFormSettings::values() const
{
    ProgramSettings s;
    viewer::SlideshowSettings& show = s.show;
    show.intervalSeconds = SpinEditSlideshowInterval->value();
    show.automaticAdvance = RadioButtonSlideShowAutomaticAdvance->isChecked();
    // The display list's index as it stands: 0 automatic, n the n-th screen, -1 with no selection.
    show.displayIndex = ComboBoxDisplay->currentIndex();
    show.displayName = ComboBoxDisplay->currentIndex() > 0 ? FDisplayName : QString();
    show.selectOnAdvance = CheckBoxSelectOnAdvance->isChecked();
    show.fade = CheckBoxFade->isChecked();
    show.useWatermarking = CheckBoxUseWatermarking->isChecked();
    show.remoteKeysInMainWindow = CheckBoxRemoteKeysInMainWindow->isChecked();
    show.animationsFinish = CheckBoxAnimationsFinish->isChecked();
    // The path counts only while its check box is ticked, and comes trimmed.
    show.blankPicture =
        CheckBoxBlankPicture->isChecked() ? EditBlankPicture->text().trimmed() : QString();
    viewer::WatermarkSettings& w = show.watermark;
    w.font = FontDialogWatermark.Font;
    // A stored system colour is resolved against the application palette at this moment.
    w.color = colorFromStored(FontDialogWatermark.Color);
    w.sizeMultiplier = SpinEditFontSizeMultiplier->value();
    w.position = ComboBoxWatermarkPosition->currentIndex();
    w.xOffset = SpinEditWatermarkXOffset->value();
    w.yOffset = SpinEditWatermarkYOffset->value();
    w.shadow = CheckBoxWatermarkShadow->isChecked();
    w.textOffsetStart = SpinEditTextOffsetStart->value();
    w.textLength = SpinEditTextLength->value();
    s.thumbnailsWidth = SpinEditThumbnailsWidth->value();
    s.thumbnailsHeight = SpinEditThumbnailsHeight->value();
    s.desktopThumbnailCache = CheckBoxDesktopThumbnailCache->isChecked();
    const int scaling = ComboBoxDisplayScaling->currentIndex();
    // Index -1, no selection, maps to 0, following the monitor.
    s.scaling = scaling >= 0 && scaling < int(kScalingValues.size()) ? kScalingValues[scaling] : 0;
    return s;
}

void TFormSettings::setValues(const ProgramSettings& s)
{
    const viewer::SlideshowSettings& show = s.show;
    SpinEditSlideshowInterval->setValue(show.intervalSeconds);
    RadioButtonSlideShowAutomaticAdvance->setChecked(show.automaticAdvance);
    // Both buttons are set in turn. When automatic is to be ticked, ticking it unticks manual and
    // the second call changes nothing; when manual is, the first call may change nothing and
    // ticking manual unticks automatic.
    RadioButtonSlideshowManualAdvance->setChecked(!show.automaticAdvance);
    ComboBoxDisplay->setCurrentIndex(show.displayIndex);
    // Set after the index, whose change signal has already replaced the name.
    FDisplayName = show.displayName;
    CheckBoxSelectOnAdvance->setChecked(show.selectOnAdvance);
    CheckBoxFade->setChecked(show.fade);
    CheckBoxUseWatermarking->setChecked(show.useWatermarking);
    CheckBoxRemoteKeysInMainWindow->setChecked(show.remoteKeysInMainWindow);
    CheckBoxAnimationsFinish->setChecked(show.animationsFinish);
    CheckBoxBlankPicture->setChecked(!show.blankPicture.isEmpty());
    // Enabled explicitly because the check box's toggle fires only when its state changes, and an
    // unchanged state would leave the edit and button as they were.
    EditBlankPicture->setEnabled(!show.blankPicture.isEmpty());
    ButtonBlankPicture->setEnabled(!show.blankPicture.isEmpty());
    // An empty path leaves whatever text the edit held; values() ignores it while the check box is
    // off.
    if (!show.blankPicture.isEmpty())
        EditBlankPicture->setText(show.blankPicture);
    const viewer::WatermarkSettings& w = show.watermark;
    FontDialogWatermark.Font = w.font;
    // A colour is stored as plain RGB here; a system colour code does not come back from a QColor.
    FontDialogWatermark.Color = storedFromColor(w.color);
    SpinEditFontSizeMultiplier->setValue(w.sizeMultiplier);
    ComboBoxWatermarkPosition->setCurrentIndex(w.position);
    SpinEditWatermarkXOffset->setValue(w.xOffset);
    SpinEditWatermarkYOffset->setValue(w.yOffset);
    CheckBoxWatermarkShadow->setChecked(w.shadow);
    SpinEditTextOffsetStart->setValue(w.textOffsetStart);
    SpinEditTextLength->setValue(w.textLength);
    SpinEditThumbnailsWidth->setValue(s.thumbnailsWidth);
    SpinEditThumbnailsHeight->setValue(s.thumbnailsHeight);
    CheckBoxDesktopThumbnailCache->setChecked(s.desktopThumbnailCache);
    // A scaling not in the list selects item 0, following the monitor.
    const auto scaling = std::find(kScalingValues.begin(), kScalingValues.end(), s.scaling);
    ComboBoxDisplayScaling->setCurrentIndex(
        scaling != kScalingValues.end() ? int(scaling - kScalingValues.begin()) : 0);
}

void TFormSettings::done(int result)
{
    // The base class closes the dialog first; settingsApplied follows for accepted and rejected
    // results alike.
    QDialog::done(result);
    // However the dialog closed (OK, Cancel, Escape, the title bar), what
    // it now holds is what the program runs on.
    Q_EMIT settingsApplied(values());
}

} // namespace app
