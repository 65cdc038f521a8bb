/*
 * Builds the about window's widgets at fixed pixel positions taken from the design constants. A
 * grey logo panel holds the logo, the name over its shadow, the version, rights, links, extra
 * lines and ButtonOk2; below it sit the read-only licence text and the Decline and OK buttons.
 * Every button ends the dialog through accept or reject, both of which reach done, which emits
 * closing first. setBevel switches a two-tone frame that paintEvent draws.
 */
#include "FormAboutBox.h"

#include "about/FormAboutDefs.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace about {

namespace {

QFont linesFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// Plain text so that setting text holding markup is shown as typed; the translucent background
// lets the logo show behind the label.
QLabel* line(QWidget* parent, const char* name, const QRect& geometry, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    label->setFont(linesFont());
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* button(QWidget* parent, const QString& caption, const QString& hint, const char* name,
                    const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setGeometry(geometry);
    // autoDefault off, so a button does not become the dialog's default just by gaining focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFormAboutBox::TFormAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    using namespace design;
    setObjectName(QStringLiteral("FormAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    // Starts at the full 404x472; TFormAbout narrows the height for the logo form.
    setFixedSize(ClientSize);

    PanelAbout = new QWidget(this);
    PanelAbout->setObjectName(QStringLiteral("PanelAbout"));
    PanelAbout->setGeometry(design::PanelAbout);
    PanelAbout->setAutoFillBackground(true);
    QPalette grey = PanelAbout->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    PanelAbout->setPalette(grey);

    ImageLogo = new QLabel(PanelAbout);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    // The logo is stretched to fill the whole 402x152 panel.
    ImageLogo->setGeometry(0, 0, design::PanelAbout.width(), design::PanelAbout.height());
    ImageLogo->setScaledContents(true);

    const int w = design::PanelAbout.width();
    // Made before the name so it lies beneath it; offset (1,1) gives the rectangle (9, 65, 385,
    // 24).
    LabelProgramNameShadow = line(PanelAbout, "LabelProgramNameShadow",
                                  design::LabelProgramName.translated(ShadowOffset),
                                  Qt::AlignHCenter | Qt::AlignVCenter);
    this->LabelProgramName = line(PanelAbout, "LabelProgramName", design::LabelProgramName,
                                  Qt::AlignHCenter | Qt::AlignVCenter);
    // A 200-pixel label ending at x 389: (189, 84, 200, 14).
    LabelVersion =
        line(PanelAbout, "LabelVersion", QRect(LabelVersionRight - 200, LabelVersionTop, 200, 14),
             Qt::AlignRight | Qt::AlignTop);
    LabelVersion->setText(QStringLiteral("version"));
    // 396 - 6 = 390 pixels, from x 6 to the right edge at 396.
    const int linesWidth = LinesRight - AdditionalLeft;
    LabelCopyright =
        line(PanelAbout, "LabelCopyright", QRect(AdditionalLeft, LabelCopyrightTop, linesWidth, 13),
             Qt::AlignRight | Qt::AlignTop);
    LabelHomePage =
        line(PanelAbout, "LabelHomePage", QRect(AdditionalLeft, LabelHomePageTop, linesWidth, 13),
             Qt::AlignRight | Qt::AlignTop);
    // 28 pixels high with word wrap, so a long address can take two lines.
    LabelEmail =
        line(PanelAbout, "LabelEmail", QRect(AdditionalLeft, LabelEmailTop, linesWidth, 28),
             Qt::AlignRight | Qt::AlignTop);
    LabelEmail->setWordWrap(true);
    QLabel** additional[3] = {&LabelAdditional1, &LabelAdditional2, &LabelAdditional3};
    const char* names[3] = {"LabelAdditional1", "LabelAdditional2", "LabelAdditional3"};
    // Each line is 402 - 2*6 = 390 wide, at y 106, 120 and 134.
    for (int i = 0; i < 3; ++i)
        *additional[i] = line(PanelAbout, names[i],
                              QRect(AdditionalLeft, AdditionalTops[i], w - 2 * AdditionalLeft, 14),
                              Qt::AlignLeft | Qt::AlignTop);
    ButtonOk2 = button(PanelAbout, QStringLiteral("OK"), QStringLiteral("Accept"), "ButtonOk2",
                       design::ButtonOk2);

    PanelBotom = new QWidget(this);
    PanelBotom->setObjectName(QStringLiteral("PanelBotom"));
    PanelBotom->setGeometry(design::PanelBotom);
    MemoLicense = new QPlainTextEdit(PanelBotom);
    MemoLicense->setObjectName(QStringLiteral("MemoLicense"));
    MemoLicense->setGeometry(0, 0, design::PanelBotom.width(), design::PanelBotom.height());
    MemoLicense->setReadOnly(true);
    MemoLicense->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Parented to the dialog, not the licence panel, at y 442, below that panel's end at 154 + 284
    // = 438.
    ButtonDecline = button(this, QStringLiteral("Decline"), QStringLiteral("Decline license"),
                           "ButtonDecline", design::ButtonDecline);
    ButtonOk =
        button(this, QStringLiteral("OK"), QStringLiteral("Accept"), "ButtonOk", design::ButtonOk);

    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonOk2, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonDecline, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormAboutBox::setBevel(bool raised)
{
    FBevel = raised;
    update();
}

void TFormAboutBox::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!FBevel)
        return;
    QPainter p(this);
    // Shrunk by one so the right and bottom lines land inside the window: 404 wide gives x 0 to
    // 403.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // Light top and left edges and dark bottom and right edges give a raised look.
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void TFormAboutBox::done(int result)
{
    // Emitted before QDialog::done, so handlers run while the window is still open.
    Q_EMIT closing();
    QDialog::done(result);
}

} // namespace about
