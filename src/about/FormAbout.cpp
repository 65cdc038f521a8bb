/*
 * Drives the about window: it is built lazily at the first showing, given one of two forms, filled
 * from the public settings, and its link labels become clickable and hover-highlighted through an
 * event filter. Show and ShowModal both call prepare, which makes the window once, then applyForm
 * picks the buttons and height, then fill writes texts and colours and centres the window. Link
 * colours are reset whenever the window emits closing, so a label hovered at closing is not left
 * highlighted at the next showing.
 */
#include "FormAbout.h"

#include "about/FormAboutBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace about {

TFormAbout::TFormAbout(QObject* owner) : QObject(owner)
{
    FontProgramName = QFont(QStringLiteral("Verdana"));
    FontProgramName.setStyleHint(QFont::SansSerif);
    FontProgramName.setPointSize(14);
    FontProgramName.setBold(true);
    // A default only; the hot colour can be replaced after construction, before any showing.
    FontLinksColorHot = QGuiApplication::palette().color(QPalette::Highlight);
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::Show(bool AsSplash)
{
    // Any exception from preparing or showing is swallowed here.
    try {
        prepare(AsSplash);
        FormAboutBox->show();
    } catch (...) {
        // Nothing the about box does may stop the program.
    }
}

int TFormAbout::ShowModal(bool AsSplash)
{
    try {
        prepare(AsSplash);
        return FormAboutBox->exec();
    } catch (...) {
        return 0;
    }
}

void TFormAbout::Close()
{
    if (FormAboutBox)
        FormAboutBox->close();
}

void TFormAbout::prepare(bool asSplash)
{
    // The window, its label filters and its closing connection are made once; later showings reuse
    // them, so no filter is installed twice.
    if (!FormAboutBox) {
        FormAboutBox = std::make_unique<TFormAboutBox>();
        TFormAboutBox* box = FormAboutBox.get();
        for (QLabel* label : {box->LabelHomePage, box->LabelEmail, box->LabelAdditional1,
                              box->LabelAdditional2, box->LabelAdditional3})
            label->installEventFilter(this);
        // closing comes from done, which accept and reject both reach, so link colours return to
        // normal on every close.
        connect(box, &TFormAboutBox::closing, this, &TFormAbout::restoreLineColours);
    }
    applyForm(asSplash);
    fill();
}

void TFormAbout::applyForm(bool asSplash)
{
    TFormAboutBox* box = FormAboutBox.get();
    // A splash with licence text still gets the Logo form; only a non-splash showing with text
    // gets the licence form.
    const bool licence = ChooseForm(asSplash, !LicenseText.isEmpty()) == TAboutBoxForm::WithLicense;
    // Without a licence the height is cut to 154, so of the buttons only ButtonOk2, at y 123 on
    // the logo panel, falls inside the window; a splash shows no button at all.
    box->ButtonOk->setVisible(licence || !asSplash);
    box->ButtonOk2->setVisible(!licence && !asSplash);
    box->ButtonDecline->setVisible(licence && DisplayDeclineButton);
    box->PanelBotom->setVisible(licence);
    box->setBevel(licence);
    // Width is always 404; height is 472 with the licence, 154 without.
    box->setFixedSize(design::ClientSize.width(),
                      licence ? design::ClientSize.height() : design::LogoFormClientHeight);
}

void TFormAbout::fill()
{
    TFormAboutBox* box = FormAboutBox.get();
    box->setWindowOpacity(1.0);
    box->ImageLogo->setPixmap(Logo400x150);

    if (DisplayProgramName) {
        const QString name = ProgramName.isEmpty() ? FileDescriptionText(VersionInfo) : ProgramName;
        box->LabelProgramName->setText(name);
        box->LabelProgramName->setFont(FontProgramName);
        setLineColour(box->LabelProgramName, FontProgramNameColor);
        box->LabelProgramNameShadow->setText(name);
        box->LabelProgramNameShadow->setFont(FontProgramName);
        // The black copy sits one pixel right and down, under the coloured name, as a shadow.
        setLineColour(box->LabelProgramNameShadow, Qt::black);
        box->LabelProgramName->show();
        box->LabelProgramNameShadow->show();
    } else {
        box->LabelProgramName->hide();
        box->LabelProgramNameShadow->hide();
    }

    box->LabelCopyright->setText(Copyright);
    box->LabelHomePage->setText(HomePage);
    box->LabelEmail->setText(Email);
    box->LabelAdditional1->setText(AdditionalLine1);
    box->LabelAdditional2->setText(AdditionalLine2);
    box->LabelAdditional3->setText(AdditionalLine3);
    box->MemoLicense->setPlainText(LicenseText.join(QLatin1Char('\n')));

    for (QLabel* label : {box->LabelHomePage, box->LabelEmail, box->LabelAdditional1,
                          box->LabelAdditional2, box->LabelAdditional3}) {
        // Recomputed at each showing, since the link settings may change between showings.
        if (linkOf(label).isEmpty())
            label->unsetCursor();
        else
            label->setCursor(Qt::PointingHandCursor);
    }

    box->LabelVersion->setText(VersionString);
    // LabelVersion is not among the restored labels, so its own colour is set after.
    restoreLineColours();
    setLineColour(box->LabelVersion, FontVersionColor);

    // Without a primary screen the window keeps its position.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        box->move(CentredTopLeft(primary->geometry(), box->size()));
}

QUrl TFormAbout::linkOf(const QLabel* label) const
{
    const TFormAboutBox* box = FormAboutBox.get();
    if (label == box->LabelHomePage)
        return QUrl(HomePage);
    if (label == box->LabelEmail)
        return MailToUrl(Email, VersionInfo);
    const QString* url = label == box->LabelAdditional1   ? &AdditionalURL1
                         : label == box->LabelAdditional2 ? &AdditionalURL2
                         : label == box->LabelAdditional3 ? &AdditionalURL3
                                                          : nullptr;
    return url && !url->isEmpty() ? QUrl(*url) : QUrl();
}

void TFormAbout::setLineColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void TFormAbout::restoreLineColours()
{
    TFormAboutBox* box = FormAboutBox.get();
    if (!box)
        return;
    for (QLabel* label : {box->LabelCopyright, box->LabelHomePage, box->LabelEmail,
                          box->LabelAdditional1, box->LabelAdditional2, box->LabelAdditional3})
        setLineColour(label, FontLinksColor);
    box->update();
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // Only labels of an existing window are handled; all other events pass through unchanged.
    if (!label || !FormAboutBox)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        if (!linkOf(label).isEmpty())
            setLineColour(label, FontLinksColorHot);
        break;
    case QEvent::Leave:
        if (!linkOf(label).isEmpty())
            setLineColour(label, FontLinksColor);
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const QUrl url = linkOf(label);
            if (!url.isEmpty()) {
                QDesktopServices::openUrl(url);
                // Returning true consumes the release once the link has been opened.
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace about
