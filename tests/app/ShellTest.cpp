/*
 * Tests the main window's shell through real Qt widgets: how the command toolbar trades captions
 * for icons as its row narrows, toolbar pictures and hints, the texts of all windows, menu keys,
 * the privacy policy page, the status bar layout, and arrow keys in the list and in controls. Each
 * test creates FreshDataHome first, then ScriptedDialogs, then the window or Program, so dialogs
 * raised while building are already collected in the lists the tests inspect. Tests that change
 * the global app::DisplayScaling set it back to 96 before returning.
 */
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/dialogs/ProgressWindow.h"
#include "app/mainwindow/CommandToolBar.h"
#include "app/mainwindow/UnitMain.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/settings/Settings.h"
#include "imagelist/ImageListModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace apptest;
using Mode = app::TCommandButtonsDisplayMode;

namespace {

// A button counts as showing its caption only in the text-beside-icon style; any other style,
// text-only included, counts as not showing it.
bool showsText(const QToolButton* b)
{
    return b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
}

// Changes only the width of the command button row, keeping its height; the resize event that
// follows is what makes the toolbar pick its mode.
void setRowWidth(app::TFormMain& main, int width)
{
    main.PanelCommandButtons->resize(width, main.PanelCommandButtons->height());
}

} // namespace

TEST(Shell, ToolbarTextModeFollowsTheRowWidthWithItsMargin)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    // Runs the whole sequence once at 100 % and once at 125 %; the window is built after
    // DisplayScaling is set so its layout uses that value.
    for (int scaling : {96, 120}) {
        SCOPED_TRACE(scaling);
        app::DisplayScaling = scaling;
        app::TFormMain main;
        main.show(); // hidden widgets get their resize events only when shown
        ASSERT_EQ(app::DisplayScaling, scaling);
        // Margin and left offset scale with DisplayScaling: 8 * 120 / 96 = 10 and 4 * 120 / 96 =
        // 5.
        const int margin = scaling == 96 ? 8 : 10;
        const int left = main.ToolBarFileIcons->x();
        EXPECT_EQ(left, scaling == 96 ? 4 : 5);
        ASSERT_GT(main.ToolBarFileIcons->textWidthShort(), 0);
        ASSERT_GT(main.ToolBarFileIcons->textWidthLong(), main.ToolBarFileIcons->textWidthShort());

        // A mode just fits when the row is as wide as the toolbar's caption width plus its left
        // offset plus the margin; one pixel less must drop to the next narrower mode.
        const int longEdge = main.ToolBarFileIcons->textWidthLong() + left + margin;
        const int shortEdge = main.ToolBarFileIcons->textWidthShort() + left + margin;
        setRowWidth(main, longEdge);
        EXPECT_EQ(main.ToolBarFileIcons->mode(), Mode::cbtLong);
        EXPECT_TRUE(showsText(main.ToolButtonInfo));
        EXPECT_TRUE(showsText(main.ToolButtonPlaySlideshow));

        setRowWidth(main, longEdge - 1);
        EXPECT_EQ(main.ToolBarFileIcons->mode(), Mode::cbtShort);
        EXPECT_FALSE(showsText(main.ToolButtonInfo)) << "the longest caption goes first";
        EXPECT_TRUE(showsText(main.ToolButtonPlaySlideshow));

        // Below the short edge no tool button keeps a caption.
        setRowWidth(main, shortEdge - 1);
        EXPECT_EQ(main.ToolBarFileIcons->mode(), Mode::cbtIcons);
        for (QToolButton* b : main.ToolBarFileIcons->findChildren<QToolButton*>())
            EXPECT_FALSE(showsText(b)) << b->objectName().toStdString();

        // Widening again brings each mode back, so the choice depends only on the current width
        // and not on the mode it came from.
        setRowWidth(main, shortEdge);
        EXPECT_EQ(main.ToolBarFileIcons->mode(), Mode::cbtShort);
        setRowWidth(main, longEdge + 100);
        EXPECT_EQ(main.ToolBarFileIcons->mode(), Mode::cbtLong);
        // These buttons never take a caption, even in long mode.
        EXPECT_FALSE(showsText(main.ToolButtonListMoveUp)) << "plain buttons stay plain";
        EXPECT_FALSE(showsText(main.ToolButtonReport));
    }
    // DisplayScaling is global, so later tests would otherwise inherit 120.
    app::DisplayScaling = 96;
}

TEST(Shell, IconsAndHints)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Program program;
    app::TFormMain& main = *program.main;

    EXPECT_FALSE(main.windowIcon().isNull());
    // The image list must hold exactly 17 pictures, each 24 by 24 with at least one pixel that is
    // not fully transparent.
    ASSERT_EQ(main.ToolBarFileIcons->images().count(), 17);
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        const QImage image = main.ToolBarFileIcons->images().pixmap(i).toImage();
        EXPECT_EQ(image.size(), QSize(24, 24));
        // Both loops stop at the first drawn pixel.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << "every picture is found and decoded";
    }
    // In a freshly made window the slideshow next and previous buttons start disabled.
    EXPECT_FALSE(main.ToolButtonSlideshowNext->isEnabled());
    EXPECT_FALSE(main.ToolButtonSlideshowPrevious->isEnabled());

    EXPECT_EQ(main.ToolButtonPlaySlideshow->toolTip(), QStringLiteral("Play slideshow (F5)"));
    // The Blank button begins with an empty tooltip; its text appears only once showHints(true) is
    // called.
    EXPECT_TRUE(main.ToolButtonBlank->toolTip().isEmpty())
        << "shown in the status bar only at first";
    // showHints(false) must empty every tool button's tooltip, and showHints(true) must fill them
    // again, Blank included.
    main.ToolBarFileIcons->showHints(false);
    for (QToolButton* b : main.ToolBarFileIcons->findChildren<QToolButton*>())
        EXPECT_TRUE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    main.ToolBarFileIcons->showHints(true);
    EXPECT_EQ(main.ToolButtonPlaySlideshow->toolTip(), QStringLiteral("Play slideshow (F5)"));
    EXPECT_EQ(main.ToolButtonBlank->toolTip(),
              QStringLiteral("Show an empty black picture on secondary display (hide view)."));
}

TEST(Shell, NoCaptionHintOrItemSpeaksOfAnotherOperatingSystem)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Program program;
    QStringList texts;
    // Scans the main, progress and settings windows, each window itself and all its descendant
    // widgets.
    for (QWidget* window : std::initializer_list<QWidget*>{
             program.main.get(), program.progress.get(), program.settings.get()}) {
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets << window;
        for (QWidget* w : widgets) {
            texts << w->windowTitle() << w->toolTip() << w->statusTip();
            // Reading properties by name covers labels, buttons, group boxes and line edits
            // without casts; a widget without the property gives an invalid QVariant and so an
            // empty string.
            for (const char* property : {"text", "title", "placeholderText"})
                texts << w->property(property).toString();
            if (auto* combo = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < combo->count(); ++i)
                    texts << combo->itemText(i);
            for (QAction* a : w->actions())
                texts << a->text() << a->toolTip() << a->statusTip();
        }
    }
    // Matched case-insensitively; "Explorer" and "Control Panel" have no word boundaries and so
    // also match inside longer words.
    const QRegularExpression foreign(
        QStringLiteral("\\bWindows\\b|\\.exe\\b|\\bregistry\\b|Explorer|Control Panel"),
        QRegularExpression::CaseInsensitiveOption);
    texts.removeDuplicates();
    // More than 50 distinct texts must remain after duplicates are dropped, so the check cannot
    // pass by finding almost nothing.
    ASSERT_GT(texts.size(), 50);
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(foreign)) << text.toStdString();
}

namespace {

// Returns the upper-cased character after the first '&', or a null QChar when there is no '&' or
// it ends the text; "&&" is not treated specially, so "A&&B" gives '&'.
QChar mnemonic(const QString& text)
{
    const qsizetype at = text.indexOf(u'&');
    return at >= 0 && at + 1 < text.size() ? text[at + 1].toUpper() : QChar();
}

// Stands in for the desktop's handler of file addresses.
class UrlOpener : public QObject
{
    Q_OBJECT
public:
    // Every URL passed to open, in call order.
    QList<QUrl> opened;
public Q_SLOTS:
    // A slot, since QDesktopServices calls the handler by its name.
    void open(const QUrl& url) { opened << url; }
};

// The main window shown and active, as the keyboard reaches it.
void activate(app::TFormMain& main)
{
    // Key clicks reach the window's widgets only once it is shown and active; the wait fails the
    // test if activation never happens.
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
}

} // namespace

TEST(Shell, EveryMenuAndItemHasItsOwnKeyAndAltOpensTheMenu)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Program program;
    app::TFormMain& main = *program.main;
    activate(main);
    QSet<QChar> titles;
    QStringList menus;
    for (QAction* title : main.menuBar()->actions()) {
        SCOPED_TRACE(title->text().toStdString());
        // Titles are kept without '&' to check the menu order at the end.
        menus << title->text().remove(u'&');
        // Keys must differ among menu titles, while item keys need only differ within their own
        // menu; separators have no text and are skipped.
        const QChar key = mnemonic(title->text());
        ASSERT_FALSE(key.isNull()) << "the menu has no key";
        EXPECT_FALSE(titles.contains(key)) << "another menu has the same key";
        titles << key;
        QSet<QChar> items;
        for (QAction* item : title->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QChar itemKey = mnemonic(item->text());
            EXPECT_FALSE(itemKey.isNull()) << item->text().toStdString() << " has no key";
            EXPECT_FALSE(items.contains(itemKey)) << item->text().toStdString();
            items << itemKey;
        }
        // Alt plus the title's key, sent to the main window, must make that title's menu the
        // active popup.
        QTest::keyClick(&main, Qt::Key(key.unicode()), Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), title->menu()) << "Alt+key opens the menu";
        // Escape closes the popup, and a second Escape to the menu bar leaves menu mode so the
        // next title starts from an idle bar.
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        QTest::keyClick(main.menuBar(), Qt::Key_Escape);
    }
    // The menus must appear in exactly this order.
    EXPECT_EQ(menus, (QStringList{"File", "Options", "Slideshow", "Help"}));
}

TEST(Shell, PrivacyPolicyNamesTheWrittenFileWhenNothingCanOpenIt)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Program program;
    app::TFormMain& main = *program.main;
    activate(main);
    const QString page = home.perUserFile(QStringLiteral("Privacy policy.html"));
    // By keyboard, as a user reaches it: Help, then its first item.
    const auto choosePrivacyPolicy = [&main] {
        activate(main);
        QTest::keyClick(&main, Qt::Key_H, Qt::AltModifier);
        QWidget* help = QApplication::activePopupWidget();
        ASSERT_NE(help, nullptr);
        QTest::keyClick(help, Qt::Key_P);
        QCoreApplication::processEvents();
    };

    // Qt's headless platform opens nothing, as a system without a browser.
    choosePrivacyPolicy();
    // With nothing to open it, the page is still written and exactly one message names its path in
    // double quotes, with no error.
    ASSERT_TRUE(QFileInfo::exists(page));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains(u'"' + page + u'"'))
        << dialogs.messages.first().toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty());

    UrlOpener opener;
    // While registered, file URLs go to opener.open; unset right after so later tests see the
    // platform's default again.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    choosePrivacyPolicy();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(page)});
    // The message count stays at the one from the first choice.
    EXPECT_EQ(dialogs.messages.size(), 1) << "no message when the page opens";
}

TEST(Shell, StatusBarShowsHintsBesideTheFixedSecondPanel)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Program program;
    app::TFormMain& main = *program.main;
    main.show();
    // Sends the button's status tip event directly, as hovering would, and the hint panel must
    // show its text.
    QStatusTipEvent tip(main.ToolButtonListClear->statusTip());
    QCoreApplication::sendEvent(main.ToolButtonListClear, &tip);
    EXPECT_EQ(main.StatusPanelHint->text(), QStringLiteral("Clear the image list."));

    // At each width the right panel stays 600 pixels, starts at most 12 pixels after the hint
    // panel and ends within 12 pixels of the status bar's right edge.
    for (int width : {1280, 1500, 1900}) {
        SCOPED_TRACE(width);
        main.resize(width, 800);
        QCoreApplication::processEvents();
        EXPECT_EQ(main.StatusPanelRight->width(), 600);
        // geometry().right() is the last pixel inside, so adding 1 gives the first pixel after the
        // hint panel.
        const int gap = main.StatusPanelRight->x() - (main.StatusPanelHint->geometry().right() + 1);
        EXPECT_GE(gap, 0);
        EXPECT_LE(gap, 12);
        EXPECT_LE(main.StatusPanelRight->geometry().right(), main.statusBar()->width());
        EXPECT_GE(main.StatusPanelRight->geometry().right(), main.statusBar()->width() - 12);
    }
}

TEST(Shell, ArrowKeysInTheListMoveTheSelectionAndNeverTheFocus)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    testsupport::TempDir dir;
    Program program;
    app::TFormMain& main = *program.main;
    // Three files with the content "x" are added to the list.
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
        main.AddFileInfo(dir.write(QString::fromLatin1(n), "x"));
    // The Report button switches the list to ListerReport, the view the keys go to.
    main.ToolButtonReport->click();
    main.show();
    QApplication::setActiveWindow(&main);
    main.ListerReport->setFocus();
    // Row 0 becomes both the current index and the only selected row.
    main.listSelection()->setCurrentIndex(main.listModel()->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    ASSERT_EQ(QApplication::focusWidget(), main.ListerReport);

    // Down stops at the last row (2) and Up at the first (0); Right and Left change neither row
    // nor selection, and focus never leaves the list.
    const struct
    {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Right, 2},
                 {Qt::Key_Up, 1},   {Qt::Key_Up, 0},   {Qt::Key_Up, 0},   {Qt::Key_Left, 0}};
    for (const auto& step : steps) {
        QTest::keyClick(main.ListerReport, step.key);
        EXPECT_EQ(main.listSelection()->currentIndex().row(), step.row);
        EXPECT_EQ(main.selectedRows(), std::vector<int>{step.row});
        EXPECT_EQ(QApplication::focusWidget(), main.ListerReport);
    }

    app::TFormSettings& settings = *program.settings;
    // Starts the spin box at 10 so a taken Up key shows as 11.
    settings.SpinEditSlideshowInterval->setValue(10);
    // The tree view uses every arrow key itself. Buttons and check boxes would
    // pass the focus on with one; the spin box uses Up and Down itself.
    struct Case
    {
        QWidget* control;
        Qt::Key key;
    };
    // Each control gets one arrow key, and the focus must stay on it afterwards.
    const Case cases[] = {
        {settings.SpinEditSlideshowInterval, Qt::Key_Up},
        {main.ToolButtonListClear, Qt::Key_Right},
        {main.ToolButtonListClear, Qt::Key_Down},
        {main.ToolButtonPlaySlideshow, Qt::Key_Left},
        {settings.CheckBoxFade, Qt::Key_Down},
        {settings.RadioButtonSlideShowAutomaticAdvance, Qt::Key_Down},
        {settings.ButtonOK, Qt::Key_Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString() + " " + std::to_string(c.key));
        // A control's own window must be shown and active for the key to reach it; it is hidden
        // again so the next case's window can take activation.
        QWidget* window = c.control->window();
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        c.control->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.control);
        QTest::keyClick(c.control, c.key);
        EXPECT_EQ(QApplication::focusWidget(), c.control);
        window->hide();
    }
    // Down on the automatic-advance radio button must neither move focus nor check the other
    // choice.
    EXPECT_TRUE(settings.RadioButtonSlideShowAutomaticAdvance->isChecked())
        << "the other choice was not picked by the arrow";
    EXPECT_EQ(settings.SpinEditSlideshowInterval->value(), 11) << "the spin box took its key";
}

#include "ShellTest.moc"
