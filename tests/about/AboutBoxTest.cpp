/*
 * Tests the about box through TFormAbout: the size, buttons and licence panel of each form, one
 * window serving both the splash and the modal about form, the program name with its shadow, the
 * links with their hover colour and the addresses they open, the mail link's subject and body, and
 * where the splash sits. Modal showings are checked from a zero-delay timer that fires inside the
 * dialog's own event loop, and the recorder keeps link clicks from reaching the desktop.
 */
#include "about/FormAbout.h"
#include "about/FormAboutBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

using about::TFormAbout;
using about::TFormAboutBox;

namespace {

// Takes the addresses the about box asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Sends https and mailto addresses to open() for as long as the recorder lives, so clicks are
    // captured here; the destructor removes both handlers.
    UrlRecorder()
    {
        for (const char* scheme : {"https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        for (const char* scheme : {"https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    // Called by QDesktopServices through the slot name given in the constructor, so it has to stay
    // a slot.
    void open(const QUrl& url) { opened << url; }
};

// Gives every line of the box a value it can be recognised by. Only the second additional line
// gets an address, so of the three additional lines only that one is a link, and links light up
// yellow.
void configure(TFormAbout& about)
{
    about.ProgramName = QStringLiteral("Vistrello");
    about.Copyright = QStringLiteral("Rights line");
    about.HomePage = QStringLiteral("https://home.example/");
    about.Email = QStringLiteral("someone@home.example");
    about.AdditionalLine1 = QStringLiteral("plain further line");
    about.AdditionalLine2 = QStringLiteral("linked further line");
    about.AdditionalURL2 = QStringLiteral("https://library.example/");
    about.AdditionalLine3 = QStringLiteral("another plain line");
    about.FontLinksColorHot = Qt::yellow;
    about.VersionInfo = {QStringLiteral("Vistrello"), QStringLiteral("1.0.0.0")};
}

// Labels draw their text in the palette's WindowText colour, so this reads the colour that the
// hover tests expect to change.
QColor textColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// Runs `inside` once the modal window is up, then returns the modal result.
int showModalAnd(TFormAbout& about, bool asSplash,
                 const std::function<void(TFormAboutBox*)>& inside)
{
    // ShowModal blocks until the box closes, so the check is queued on a timer that fires inside
    // the modal event loop and finds the box as the active modal widget.
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TFormAboutBox*>(QApplication::activeModalWidget());
        EXPECT_NE(box, nullptr) << "the about box is not modal";
        if (box && QTest::qWaitForWindowExposed(box))
            inside(box);
        ran = true;
        // Closes the box if the check left it open, so ShowModal returns and the test cannot hang.
        if (box && box->isVisible())
            box->done(0);
    });
    const int result = about.ShowModal(asSplash);
    // ran stays false if ShowModal returned before its event loop handled the timer.
    EXPECT_TRUE(ran);
    return result;
}

} // namespace

TEST(AboutBox, FormsChooseSizeButtonsAndLicencePanel)
{
    struct Case
    {
        const char* name;
        bool asSplash;
        bool licence;
        bool displayDecline;
        int height;
        bool ok2, ok, decline, licencePanel, bevel;
    };
    // Every form is 404 wide: 154 high without a licence and 472 with one. The splash shows no
    // button. The about form without a licence shows the small OK2, and with a licence it shows
    // the large OK, the licence panel, the bevel and, if asked for, Decline.
    const Case cases[] = {
        {"splash", true, false, true, 154, false, false, false, false, false},
        {"splash with licence", true, true, true, 154, false, false, false, false, false},
        {"about", false, false, true, 154, true, true, false, false, false},
        {"about with licence", false, true, true, 472, false, true, true, true, true},
        {"about with licence, no decline", false, true, false, 472, false, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormAbout about;
        configure(about);
        if (c.licence)
            about.LicenseText = QStringList{QStringLiteral("line one"), QStringLiteral("line two")};
        about.DisplayDeclineButton = c.displayDecline;
        // isVisibleTo(box) asks about each widget's own state, so the answer does not depend on
        // whether the box itself is still shown.
        const auto check = [&](TFormAboutBox* box) {
            EXPECT_EQ(box->size(), QSize(404, c.height));
            EXPECT_EQ(box->ButtonOk2->isVisibleTo(box), c.ok2);
            EXPECT_EQ(box->ButtonOk->isVisibleTo(box), c.ok);
            EXPECT_EQ(box->ButtonDecline->isVisibleTo(box), c.decline);
            EXPECT_EQ(box->PanelBotom->isVisibleTo(box), c.licencePanel);
            EXPECT_EQ(box->bevel(), c.bevel);
            // Only buttons inside the client area can be pressed.
            const QRect client = box->rect();
            for (QPushButton* b : {box->ButtonOk2, box->ButtonOk, box->ButtonDecline}) {
                if (b->isVisibleTo(box)) {
                    const QRect r(b->mapTo(box, QPoint(0, 0)), b->size());
                    // Without a licence the large OK stays visible but lies outside the 154-pixel
                    // client area, where it cannot be clicked; every other visible button must lie
                    // wholly inside.
                    if (b == box->ButtonOk && !c.licence)
                        EXPECT_FALSE(client.intersects(r)) << "the large OK is out of sight";
                    else
                        EXPECT_TRUE(client.contains(r));
                }
            }
            if (c.licence) {
                EXPECT_EQ(box->MemoLicense->toPlainText(), QStringLiteral("line one\nline two"));
            }
        };
        // The splash is shown modeless with Show(true) and closed directly; the other forms go
        // through ShowModal.
        if (c.asSplash) {
            about.Show(true);
            ASSERT_NE(about.window(), nullptr);
            EXPECT_TRUE(about.window()->isVisible());
            check(about.window());
            about.Close();
            EXPECT_FALSE(about.window()->isVisible());
        } else {
            showModalAnd(about, false, check);
        }
    }
}

TEST(AboutBox, OneWindowServesTheSplashAndTheAboutForm)
{
    TFormAbout about;
    configure(about);
    EXPECT_EQ(about.window(), nullptr) << "no window before the first showing";
    about.Close(); // nothing to close yet
    about.Show(true);
    TFormAboutBox* splash = about.window();
    about.Close();
    // The modal about form must reuse the splash's window and show OK2 there; clicking OK2 accepts
    // the dialog.
    int okResult = showModalAnd(about, false, [&](TFormAboutBox* box) {
        EXPECT_EQ(box, splash);
        EXPECT_TRUE(box->ButtonOk2->isVisible());
        QTest::mouseClick(box->ButtonOk2, Qt::LeftButton);
    });
    EXPECT_EQ(okResult, QDialog::Accepted);
    EXPECT_FALSE(splash->isVisible());
    EXPECT_FALSE(splash->ButtonOk2->isVisible()) << "the splash hides the OK button again";
    // Showing the splash again must leave OK2 hidden, so nothing from the about form carries over.
    about.Show(true);
    EXPECT_FALSE(about.window()->ButtonOk2->isVisible());
}

TEST(AboutBox, ProgramNameHasItsShadowOnePixelRightAndDown)
{
    struct Case
    {
        const char* name;
        QString programName;
        about::TVersionInfo info;
        QString shown;
    };
    // Without ProgramName the description from the version information is shown in its place; with
    // neither, both labels are empty.
    const Case cases[] = {
        {"own name",
         QStringLiteral("Vistrello"),
         {QStringLiteral("Described"), {}},
         QStringLiteral("Vistrello")},
        {"description in its place",
         {},
         {QStringLiteral("Described"), QStringLiteral("1.0")},
         QStringLiteral("Described")},
        {"no version information", {}, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormAbout about;
        configure(about);
        about.ProgramName = c.programName;
        about.VersionInfo = c.info;
        // A fixed pixel size and colour make the expected font and colour independent of the
        // machine's defaults.
        about.FontProgramName.setPixelSize(19);
        about.FontProgramNameColor = Qt::white;
        about.Show(true);
        const TFormAboutBox* box = about.window();
        EXPECT_EQ(box->LabelProgramName->text(), c.shown);
        EXPECT_EQ(box->LabelProgramNameShadow->text(), c.shown);
        EXPECT_EQ(box->LabelProgramNameShadow->geometry(),
                  box->LabelProgramName->geometry().translated(1, 1));
        // The name's rectangle is fixed in the 404-wide box: 8 in from the left, 64 down, 385 wide
        // and 24 high.
        EXPECT_EQ(box->LabelProgramName->geometry(), QRect(8, 64, 385, 24));
        EXPECT_EQ(box->LabelProgramNameShadow->font(), box->LabelProgramName->font());
        EXPECT_EQ(box->LabelProgramName->font().pixelSize(), 19);
        EXPECT_EQ(textColour(box->LabelProgramName), QColor(Qt::white));
        EXPECT_EQ(textColour(box->LabelProgramNameShadow), QColor(Qt::black));
        // The shadow lies under the name.
        const QObjectList& children = box->PanelAbout->children();
        // QWidget keeps children() in stacking order, lowest first, so the shadow's smaller index
        // means it is painted beneath the name.
        EXPECT_LT(children.indexOf(box->LabelProgramNameShadow),
                  children.indexOf(box->LabelProgramName));
        about.Close();
    }

    TFormAbout hidden;
    configure(hidden);
    hidden.DisplayProgramName = false;
    hidden.Show(true);
    EXPECT_FALSE(hidden.window()->LabelProgramName->isVisible());
    EXPECT_FALSE(hidden.window()->LabelProgramNameShadow->isVisible());
}

TEST(AboutBox, LinksOpenTheirAddressesAndTheMailCarriesDescriptionAndVersion)
{
    // Created first so its handlers catch every click, and removed only after the modal loop has
    // ended.
    UrlRecorder recorder;
    TFormAbout about;
    configure(about);
    showModalAnd(about, false, [&](TFormAboutBox* box) {
        EXPECT_EQ(box->LabelCopyright->text(), QStringLiteral("Rights line"));
        EXPECT_EQ(box->LabelHomePage->text(), QStringLiteral("https://home.example/"));
        EXPECT_EQ(box->LabelEmail->text(), QStringLiteral("someone@home.example"));
        // Clicks all five lines; only the home page, the e-mail and the second additional line
        // have addresses, so three are recorded, in the order clicked.
        for (QLabel* l : {box->LabelHomePage, box->LabelEmail, box->LabelAdditional1,
                          box->LabelAdditional2, box->LabelAdditional3})
            QTest::mouseClick(l, Qt::LeftButton);
    });
    ASSERT_EQ(recorder.opened.size(), 3) << "the lines without an address open nothing";
    EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://home.example/")));
    const QUrl mail = recorder.opened[1];
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("someone@home.example"));
    // The subject is the description and the version joined by one space; the body item is present
    // but empty.
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Vistrello 1.0.0.0"));
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("body")));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body")), QString());
    EXPECT_EQ(recorder.opened[2], QUrl(QStringLiteral("https://library.example/")));
}

TEST(AboutBox, MailSubjectWithoutVersionInformationOrWithDelimiters)
{
    // MailToUrl must keep '&' and '#' inside the subject instead of letting them split the query
    // or start a fragment. With no version information the subject is the empty description
    // followed by " Unknown version".
    const struct
    {
        about::TVersionInfo info;
        QString subject;
    } cases[] = {
        {{}, QStringLiteral(" Unknown version")},
        {{QStringLiteral("Pictures & more #1"), QStringLiteral("2.0")},
         QStringLiteral("Pictures & more #1 2.0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        const QUrl url = about::MailToUrl(QStringLiteral("a@b.example"), c.info);
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), c.subject);
        EXPECT_TRUE(query.hasQueryItem(QStringLiteral("body")));
        EXPECT_EQ(url.fragment(), QString());
    }
}

TEST(AboutBox, LinksLightUpUnderTheMouseAndClosingRestoresTheirColour)
{
    TFormAbout about;
    configure(about);
    // Links and plain lines both rest in the same light grey.
    const QColor normal(192, 192, 192);
    showModalAnd(about, false, [&](TFormAboutBox* box) {
        struct Line
        {
            QLabel* label;
            bool link;
        };
        const Line lines[] = {{box->LabelHomePage, true},     {box->LabelEmail, true},
                              {box->LabelAdditional1, false}, {box->LabelAdditional2, true},
                              {box->LabelAdditional3, false}, {box->LabelCopyright, false}};
        for (const Line& line : lines) {
            SCOPED_TRACE(line.label->objectName().toStdString());
            EXPECT_EQ(textColour(line.label), normal);
            EXPECT_EQ(line.label->cursor().shape(),
                      line.link ? Qt::PointingHandCursor : Qt::ArrowCursor);
            QTest::mouseMove(line.label);
            EXPECT_EQ(textColour(line.label), line.link ? QColor(Qt::yellow) : normal);
        }
        // Moving from a link onto the program name, which is not a link, must give the link its
        // normal colour back.
        QTest::mouseMove(box->LabelAdditional2);
        QTest::mouseMove(box->LabelProgramName);
        EXPECT_EQ(textColour(box->LabelAdditional2), normal) << "the colour returns on leaving";
        QTest::mouseMove(box->LabelEmail);
        ASSERT_EQ(textColour(box->LabelEmail), QColor(Qt::yellow));
        // Closing with OK2 while a link is lit must still put its normal colour back.
        QTest::mouseClick(box->ButtonOk2, Qt::LeftButton);
        EXPECT_EQ(textColour(box->LabelEmail), normal);
    });
}

TEST(AboutBox, CentredOnThePrimaryDisplayAtFullOpacity)
{
    TFormAbout about;
    configure(about);
    about.Show(true);
    // Centred by integer division over the display's size: on a 1920 by 1080 display the 404 by
    // 154 splash sits at (758, 463).
    const QRect display = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(about.window()->pos(),
              QPoint((display.width() - 404) / 2, (display.height() - 154) / 2));
    EXPECT_EQ(about.window()->windowOpacity(), 1.0);
    EXPECT_TRUE(about.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(about.window()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

#include "AboutBoxTest.moc"
