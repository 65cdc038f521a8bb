/*
 * Tests the settings dialog: how it reads the settings ini file into its controls and values(),
 * writes them back on OK, and what Cancel, Escape and closing by the title bar do. It also covers
 * how out-of-range stored or typed values are clamped or mapped, which controls each mode enables
 * or greys, the font dialog hook, a failed write, and where the dialog opens. The helpers store
 * and stored write and read the ini file directly, outside the dialog, so each test checks the
 * dialog against the file on disk. Each test starts from a fresh data home with no settings file,
 * and the looping tests make a new one per case.
 */
#include "app/settings/Settings.h"

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/startup/AppPaths.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace apptest;

namespace {

// One key of the ini file, given as its section, its key and its stored text.
struct Entry
{
    const char* section;
    const char* key;
    QString text;
};

// Sets each entry's key in the settings file and saves once.
void store(const std::vector<Entry>& entries)
{
    const QString name = app::GetSettingsFileName();
    platform::IniFile ini(name);
    for (const Entry& e : entries)
        ini.writeString(QLatin1String(e.section), QLatin1String(e.key), e.text);
    ini.save();
}

// The stored text of a key; "<none>" when absent.
std::string stored(const char* section, const char* key)
{
    // A new IniFile on each call reads the file as it is on disk, not as the dialog holds it.
    const platform::IniFile ini(app::GetSettingsFileName());
    return ini.value(QLatin1String(section), QLatin1String(key))
        .value_or(QStringLiteral("<none>"))
        .toStdString();
}

// The items of a drop-down list, joined by commas.
std::string items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list.join(',').toStdString();
}

// These are the sixteen widgets that follow CheckBoxUseWatermarking. The test that uses them
// checks the count, so a new control has to be added here too.
std::vector<QWidget*> watermarkControls(const app::TFormSettings& f)
{
    return {f.LabelFontSelect,
            f.ButtonWatermarkFont,
            f.CheckBoxWatermarkShadow,
            f.LabelXOffset,
            f.SpinEditWatermarkXOffset,
            f.LabelMultiplier,
            f.SpinEditFontSizeMultiplier,
            f.LabelYOffset,
            f.SpinEditWatermarkYOffset,
            f.LabelWatermarkPosition,
            f.ComboBoxWatermarkPosition,
            f.LabelFileNameIDStart,
            f.SpinEditTextOffsetStart,
            f.LabelFileNameIDLength,
            f.SpinEditTextLength,
            f.LabelCharacters};
}

class Settings : public ::testing::Test
{
protected:
    // Each test starts with scaling at 96, so the tests can show that saving a scaling choice does
    // not change it.
    void SetUp() override { app::DisplayScaling = 96; }
    // Clearing the hook keeps one test's scripted font dialog from answering in another test.
    void TearDown() override { app::TFontDialogWatermark::setHook({}); }

    FreshDataHome home;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(Settings, FirstRunShowsTheInitialValuesAndCreatesNoFile)
{
    app::TFormSettings form(nullptr);
    // The form just built is what FormSettings() returns.
    EXPECT_EQ(app::FormSettings(), &form);
    EXPECT_FALSE(QFile::exists(app::GetSettingsFileName())) << "loading never creates the file";

    EXPECT_EQ(items(form.ComboBoxDisplay), "Auto detect,1");
    const viewer::SlideshowSettings live = form.values().show;
    EXPECT_EQ(live.intervalSeconds, 10);
    EXPECT_TRUE(live.automaticAdvance);
    EXPECT_EQ(live.displayIndex, 0);
    EXPECT_TRUE(live.selectOnAdvance);
    EXPECT_TRUE(live.fade);
    EXPECT_FALSE(live.useWatermarking);
    EXPECT_EQ(live.watermark.font.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(live.watermark.font.pointSize(), 8);
    EXPECT_FALSE(live.watermark.font.bold());
    EXPECT_EQ(live.watermark.color, QColor(Qt::white));
    EXPECT_EQ(live.watermark.sizeMultiplier, 3);
    EXPECT_EQ(live.watermark.position, 3);
    EXPECT_EQ(live.watermark.xOffset, 0);
    EXPECT_EQ(live.watermark.yOffset, 0);
    EXPECT_TRUE(live.watermark.shadow);
    EXPECT_EQ(live.watermark.textOffsetStart, 5);
    EXPECT_EQ(live.watermark.textLength, 4);
    EXPECT_EQ(form.SpinEditThumbnailsWidth->value(), 160);
    EXPECT_EQ(form.SpinEditThumbnailsHeight->value(), 120);
    EXPECT_EQ(form.ComboBoxDisplayScaling->currentIndex(), 0);
    EXPECT_TRUE(form.CheckBoxDesktopThumbnailCache->isChecked());
    // This is the dialog's size at 96 pixels per inch.
    EXPECT_EQ(form.size(), QSize(522, 677));
}

TEST_F(Settings, EveryStoredKeyIsShownLiveAndWrittenBackByOK)
{
    // Every key of the dialog away from its default, plus a key of another window.
    store({{"Settings", "SlideshowInterval", "0x1E"},
           {"Display", "Use", "1"},
           {"Settings", "ComboBoxWatermarkPosition", "0"},
           {"Settings", "WatermarkFontName", "Verdana"},
           {"Settings", "WatermarkFontSize", "12"},
           {"Settings", "WatermarkFontColor", "$563412"},
           {"Settings", "WatermarkFontStyle", "15"},
           {"Settings", "RadioButtonWatermarkShadow", "0"},
           {"Settings", "SpinEditWatermarkXOffset", "-250"},
           {"Settings", "SpinEditWatermarkYOffset", "7"},
           {"Settings", "SpinEditTextOffsetStart", "1"},
           {"Settings", "SpinEditTextLength", "255"},
           {"Settings", "SpinEditFontSizeMuliplier", "10"},
           {"Settings", "CheckBoxUseWatermarking", "1"},
           {"Settings", "RadioButtonSlideShowAutomaticAdvance", "0"},
           {"Settings", "RadioButtonSlideshowManualAdvance", "1"},
           {"Settings", "SelectPictureOnAdvance", "0"},
           {"Settings", "Thumbnails width", "200"},
           {"Settings", "Thumbnails height", "150"},
           {"Display", "Scaling", "168"},
           {"Settings", "Fade pictures on advance", "0"},
           {"Settings", "Desktop thumbnail cache", "0"},
           {"Window", "EXIF details width", "400"}});

    app::TFormSettings form(nullptr);
    const viewer::SlideshowSettings live = form.values().show;
    EXPECT_EQ(live.intervalSeconds, 30);
    EXPECT_FALSE(live.automaticAdvance);
    EXPECT_TRUE(form.RadioButtonSlideshowManualAdvance->isChecked());
    EXPECT_EQ(live.displayIndex, 1);
    EXPECT_FALSE(live.selectOnAdvance);
    EXPECT_FALSE(live.fade);
    EXPECT_TRUE(live.useWatermarking);
    EXPECT_EQ(live.watermark.font.family(), QStringLiteral("Verdana"));
    EXPECT_EQ(live.watermark.font.pointSize(), 12);
    EXPECT_TRUE(live.watermark.font.bold());
    EXPECT_TRUE(live.watermark.font.italic());
    EXPECT_TRUE(live.watermark.font.underline());
    EXPECT_TRUE(live.watermark.font.strikeOut());
    // In 0x00BBGGRR, 0x563412 has blue 0x56, green 0x34 and red 0x12.
    EXPECT_EQ(live.watermark.color, QColor(0x12, 0x34, 0x56)) << "stored as 0x00BBGGRR";
    EXPECT_EQ(live.watermark.sizeMultiplier, 10);
    EXPECT_EQ(live.watermark.position, 0);
    EXPECT_EQ(live.watermark.xOffset, -250);
    EXPECT_EQ(live.watermark.yOffset, 7);
    EXPECT_FALSE(live.watermark.shadow);
    EXPECT_EQ(live.watermark.textOffsetStart, 1);
    EXPECT_EQ(live.watermark.textLength, 255);
    EXPECT_EQ(form.SpinEditThumbnailsWidth->value(), 200);
    EXPECT_EQ(form.SpinEditThumbnailsHeight->value(), 150);
    // 168 pixels per inch / 96 = 1.75, shown as 175%.
    EXPECT_EQ(form.ComboBoxDisplayScaling->currentText(), QStringLiteral("175%"));
    EXPECT_FALSE(form.values().desktopThumbnailCache);
    // The controls' enabled state follows what was loaded.
    EXPECT_TRUE(form.SpinEditWatermarkXOffset->isEnabled());
    // The interval box is greyed because manual advance was loaded.
    EXPECT_FALSE(form.SpinEditSlideshowInterval->isEnabled());

    form.ButtonOK->click();
    // dialogs.errors collects error messages, so an empty list means OK saved without complaint.
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    // Hex forms come back in decimal: 0x1E as 30 and $563412 as 5649426. The key of the other
    // window is kept unchanged.
    const std::vector<Entry> written{{"Settings", "SlideshowInterval", "30"},
                                     {"Display", "Use", "1"},
                                     {"Settings", "ComboBoxWatermarkPosition", "0"},
                                     {"Settings", "WatermarkFontName", "Verdana"},
                                     {"Settings", "WatermarkFontSize", "12"},
                                     {"Settings", "WatermarkFontColor", "5649426"},
                                     {"Settings", "WatermarkFontStyle", "15"},
                                     {"Settings", "RadioButtonWatermarkShadow", "0"},
                                     {"Settings", "SpinEditWatermarkXOffset", "-250"},
                                     {"Settings", "SpinEditWatermarkYOffset", "7"},
                                     {"Settings", "SpinEditTextOffsetStart", "1"},
                                     {"Settings", "SpinEditTextLength", "255"},
                                     {"Settings", "SpinEditFontSizeMuliplier", "10"},
                                     {"Settings", "CheckBoxUseWatermarking", "1"},
                                     {"Settings", "RadioButtonSlideShowAutomaticAdvance", "0"},
                                     {"Settings", "RadioButtonSlideshowManualAdvance", "1"},
                                     {"Settings", "SelectPictureOnAdvance", "0"},
                                     {"Settings", "Thumbnails width", "200"},
                                     {"Settings", "Thumbnails height", "150"},
                                     {"Display", "Scaling", "168"},
                                     {"Settings", "Fade pictures on advance", "0"},
                                     {"Settings", "Desktop thumbnail cache", "0"},
                                     {"Window", "EXIF details width", "400"}};
    for (const Entry& e : written) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(stored(e.section, e.key), e.text.toStdString());
    }
}

TEST_F(Settings, StoredValuesOutsideTheControlsAreMappedOntoThem)
{
    struct Case
    {
        Entry entry;
        QString writtenBack;
    };
    // Each stored value is clamped to its control's range (70000→60000, 1→2, -4→0, 5000→1000,
    // 5→64). Unusable values go to a fallback: text becomes the shown 10, a bad font size becomes
    // 8, a corner outside the list becomes -1, and an unlisted scaling becomes 0.
    const std::vector<Case> cases{
        {{"Settings", "SlideshowInterval", "70000"}, "60000"},
        {{"Settings", "SlideshowInterval", "1"}, "2"},
        {{"Settings", "SlideshowInterval", "soon"}, "10"}, // not a number: the shown value
        {{"Settings", "SpinEditFontSizeMuliplier", "0"}, "1"},
        {{"Settings", "SpinEditTextOffsetStart", "-4"}, "0"},
        {{"Settings", "SpinEditWatermarkXOffset", "5000"}, "1000"},
        {{"Settings", "Thumbnails width", "5"}, "64"},
        {{"Settings", "ComboBoxWatermarkPosition", "4"}, "-1"},             // no corner chosen
        {{"Settings", "WatermarkFontSize", "0"}, "8"},                      // no usable size
        {{"Settings", "WatermarkFontSize", "100000"}, "8"},                 // nor a huge one
        {{"Settings", "WatermarkFontColor", "-2147483640"}, "-2147483640"}, // a system colour
        {{"Display", "Scaling", "100"}, "0"}, // unlisted: the choice stays "As the system"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1=%2").arg(c.entry.key, c.entry.text).toStdString());
        // A fresh data home per case means each case's file holds only its own key.
        FreshDataHome fresh;
        store({c.entry});
        app::TFormSettings form(nullptr);
        // SaveSettings writes what the controls now hold, without clicking OK.
        form.SaveSettings();
        EXPECT_EQ(stored(c.entry.section, c.entry.key), c.writtenBack.toStdString());
    }
}

TEST_F(Settings, ScalingChoicesAreStoredAsPixelsPerInchAndReadBack)
{
    // Pixels per inch = percent × 96 / 100, so 125% gives 120 and 175% gives 168. 0 stands for the
    // system's own scaling.
    const std::vector<std::pair<QString, int>> choices{{"As the system (Default)", 0},
                                                       {"100%", 96},
                                                       {"125%", 120},
                                                       {"150%", 144},
                                                       {"175%", 168},
                                                       {"200%", 192}};
    for (const auto& [caption, pixelsPerInch] : choices) {
        SCOPED_TRACE(caption.toStdString());
        FreshDataHome fresh;
        {
            // This form is destroyed at the end of the block, so the next one can only get its
            // choice from the file.
            app::TFormSettings form(nullptr);
            form.show();
            form.ComboBoxDisplayScaling->setCurrentText(caption);
            ASSERT_EQ(form.ComboBoxDisplayScaling->currentText(), caption);
            form.ButtonOK->click();
            EXPECT_FALSE(form.isVisible()) << "OK closes the dialog";
            EXPECT_EQ(stored("Display", "Scaling"), std::to_string(pixelsPerInch));
            // The fixture's 96 stays unchanged, because the saved scaling is read only at start.
            EXPECT_EQ(app::DisplayScaling, 96) << "the interface changes at the next start";
        }
        // A new form reads the stored pixels per inch back into the same caption.
        app::TFormSettings next(nullptr);
        EXPECT_EQ(next.ComboBoxDisplayScaling->currentText(), caption);
    }
}

TEST_F(Settings, ManualAdvanceGreysTheIntervalControls)
{
    app::TFormSettings form(nullptr);
    const std::vector<QWidget*> interval{form.LabelSlideshowInterval,
                                         form.SpinEditSlideshowInterval, form.LabelSeconds};
    for (QWidget* w : interval)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    // Manual advance greys the label, the interval box and the seconds label, because no timer is
    // used.
    form.RadioButtonSlideshowManualAdvance->click();
    for (QWidget* w : interval)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(form.ComboBoxDisplay->isEnabled()) << "only the interval depends on the mode";
    EXPECT_FALSE(form.values().show.automaticAdvance);

    form.RadioButtonSlideShowAutomaticAdvance->click();
    for (QWidget* w : interval)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(Settings, UseWatermarkingEnablesAndGreysAllSixteenWatermarkControls)
{
    app::TFormSettings form(nullptr);
    ASSERT_EQ(watermarkControls(form).size(), 16u);
    // Watermarking is off by default, so all sixteen controls start greyed.
    for (QWidget* w : watermarkControls(form))
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString() << " at start";

    form.CheckBoxUseWatermarking->click();
    for (QWidget* w : watermarkControls(form))
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    form.CheckBoxUseWatermarking->click();
    for (QWidget* w : watermarkControls(form))
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The checkbox that switches the watermark controls is never greyed itself.
    EXPECT_TRUE(form.CheckBoxUseWatermarking->isEnabled());
}

TEST_F(Settings, ClosingByTheTitleBarKeepsEditsLiveWithoutStoringThem)
{
    // Stores 15 first, so the test can show that the edit to 20 never reaches the file.
    store({{"Settings", "SlideshowInterval", "15"}});
    {
        app::TFormSettings form(nullptr);
        form.show();
        form.SpinEditSlideshowInterval->setValue(20);
        form.close();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.values().show.intervalSeconds, 20) << "in effect at once";
        EXPECT_EQ(stored("Settings", "SlideshowInterval"), "15");
    }
    // A new form stands for the next start, which reads only the file.
    app::TFormSettings nextStart(nullptr);
    EXPECT_EQ(nextStart.values().show.intervalSeconds, 15);
}

TEST_F(Settings, CancelRereadsTheFileAndKeepsWhatWasNeverStored)
{
    // First run: nothing stored.
    app::TFormSettings form(nullptr);
    // Nothing is stored yet, so Cancel has no stored values to restore.
    form.show();
    form.SpinEditSlideshowInterval->setValue(20);
    form.ComboBoxWatermarkPosition->setCurrentIndex(0);
    form.ComboBoxDisplay->setCurrentIndex(1);
    form.ComboBoxDisplayScaling->setCurrentIndex(2);
    form.ButtonCancel->click();
    EXPECT_FALSE(form.isVisible());
    // Cancel on a first run creates no settings file.
    EXPECT_FALSE(QFile::exists(app::GetSettingsFileName()));
    EXPECT_EQ(form.values().show.intervalSeconds, 20) << "its default is the shown value";
    // Keys read with a fixed default go back to it.
    EXPECT_EQ(form.values().show.watermark.position, 3);
    EXPECT_EQ(form.values().show.displayIndex, 0);
    EXPECT_EQ(form.ComboBoxDisplayScaling->currentIndex(), 0);

    // With the value stored, Cancel brings the stored value back; Escape is Cancel.
    store({{"Settings", "SlideshowInterval", "45"}});
    form.show();
    form.SpinEditSlideshowInterval->setValue(20);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.values().show.intervalSeconds, 45);
}

TEST_F(Settings, SpinBoxesApplyTheirRangeWhenEditingEnds)
{
    app::TFormSettings form(nullptr);
    form.show();
    // The window has to be active for setFocus to give a box focus and for focus to leave it.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Watermarking is switched on so that the X offset box is enabled and takes typing.
    form.CheckBoxUseWatermarking->setChecked(true);

    struct Case
    {
        QSpinBox* box;
        const char* typed;
        int expected;
    };
    // Typing below the minimum, above the maximum, nothing, or a lone sign all snap to the range:
    // "" gives 2, "-" gives -1000, and "12" gives 64.
    const std::vector<Case> cases{
        {form.SpinEditSlideshowInterval, "1", 2},
        {form.SpinEditSlideshowInterval, "70000", 60000},
        {form.SpinEditSlideshowInterval, "25", 25},
        {form.SpinEditSlideshowInterval, "", 2}, // no number reads as the minimum
        {form.SpinEditWatermarkXOffset, "-5000", -1000},
        {form.SpinEditWatermarkXOffset, "-", -1000},
        {form.SpinEditThumbnailsWidth, "12", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 <- '%2'")
                         .arg(c.box->objectName(), QLatin1String(c.typed))
                         .toStdString());
        c.box->setFocus();
        ASSERT_TRUE(c.box->hasFocus());
        // Selecting all and pressing Delete empties the box, so the typed text replaces the old
        // value completely.
        c.box->selectAll();
        QTest::keyClick(c.box, Qt::Key_Delete);
        QTest::keyClicks(c.box, QLatin1String(c.typed));
        form.ButtonCancel->setFocus(); // leaving the box
        EXPECT_EQ(c.box->value(), c.expected);
        EXPECT_EQ(c.box->text(), QString::number(c.expected));
        // A corrected value is said so, not saved in silence.
        const bool corrected = QString::number(c.expected) != QLatin1String(c.typed);
        EXPECT_EQ(c.box->toolTip().startsWith(QStringLiteral("Corrected to %1").arg(c.expected)),
                  corrected);
    }

    // Values set by the program are clamped at once.
    form.SpinEditTextLength->setValue(0);
    // 0 is raised to the minimum of 1, and 300 is lowered to the maximum of 256.
    EXPECT_EQ(form.SpinEditTextLength->value(), 1);
    form.SpinEditTextOffsetStart->setValue(300);
    EXPECT_EQ(form.SpinEditTextOffsetStart->value(), 256);
}

TEST_F(Settings, AStoredDisplayThatNamesNoMonitorLeavesNoSelection)
{
    // Display index 2 has no matching entry in the drop-down list.
    store({{"Display", "Use", "2"}});
    app::TFormSettings form(nullptr);
    EXPECT_EQ(form.ComboBoxDisplay->currentIndex(), -1);
    EXPECT_EQ(form.values().show.displayIndex, -1);
    form.SaveSettings();
    // The empty choice is stored as -1, not as the 2 that was read.
    EXPECT_EQ(stored("Display", "Use"), "-1");
}

TEST_F(Settings, OKOnAFirstRunCreatesTheFileAndWritesEveryKeyInOrder)
{
    app::TFormSettings form(nullptr);
    form.show();
    form.ButtonOK->click();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();

    const QByteArray bytes = testsupport::readAll(app::GetSettingsFileName());
    // The file begins with the two bytes FF FE, and the rest is read as UTF-16 text: (size − 2) /
    // 2 code units starting at byte 2.
    ASSERT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QStringList keys;
    // Splits the text into lines without empty ones. Section headers are kept whole, and only the
    // part before '=' is kept for keys.
    for (const QString& line :
         text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        keys << (line.startsWith('[') ? line : line.section('=', 0, 0));
    // The expected order also includes keys that this dialog shows no control for. They are
    // written too, in this fixed order.
    const QStringList expected{"[Settings]",
                               "SlideshowInterval",
                               "ComboBoxWatermarkPosition",
                               "WatermarkFontName",
                               "WatermarkFontSize",
                               "WatermarkFontColor",
                               "WatermarkFontStyle",
                               "RadioButtonWatermarkShadow",
                               "SpinEditWatermarkXOffset",
                               "SpinEditWatermarkYOffset",
                               "SpinEditTextOffsetStart",
                               "SpinEditTextLength",
                               "SpinEditFontSizeMuliplier",
                               "CheckBoxUseWatermarking",
                               "RadioButtonSlideShowAutomaticAdvance",
                               "RadioButtonSlideshowManualAdvance",
                               "SelectPictureOnAdvance",
                               "Thumbnails width",
                               "Thumbnails height",
                               "Fade pictures on advance",
                               "Remote control keys in main window",
                               "Desktop thumbnail cache",
                               "Let animated pictures finish",
                               "Blank display picture",
                               "[Display]",
                               "Use",
                               "Scaling",
                               "Use name"};
    EXPECT_EQ(keys.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_EQ(stored("Settings", "WatermarkFontName"), "Tahoma");
    // 16777215 is 0xFFFFFF, the default white.
    EXPECT_EQ(stored("Settings", "WatermarkFontColor"), "16777215");
}

TEST_F(Settings, AFontChosenInTheFontDialogIsLiveAtOnceAndSavedByOK)
{
    app::TFormSettings form(nullptr);
    form.CheckBoxUseWatermarking->click();

    // Cancel in the font dialog changes nothing.
    app::TFontDialogWatermark::setHook([](QFont& font, int& color) {
        font = QFont(QStringLiteral("Courier"));
        color = 0;
        return false;
    });
    form.ButtonWatermarkFont->click();
    EXPECT_EQ(form.values().show.watermark.font.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(form.values().show.watermark.color, QColor(Qt::white));

    QFont seen;
    app::TFontDialogWatermark::setHook([&seen](QFont& font, int& color) {
        seen = font;
        font = QFont(QStringLiteral("Verdana"), 14);
        font.setBold(true);
        font.setUnderline(true);
        // Colours use the 0x00BBGGRR order, so red is stored as 255.
        color = 0x0000FF; // red
        return true;
    });
    form.ButtonWatermarkFont->click();
    EXPECT_EQ(seen.family(), QStringLiteral("Tahoma")) << "the dialog starts from the held font";
    EXPECT_EQ(seen.pointSize(), 8);
    const viewer::SlideshowSettings live = form.values().show;
    EXPECT_EQ(live.watermark.font.family(), QStringLiteral("Verdana"));
    EXPECT_EQ(live.watermark.font.pointSize(), 14);
    EXPECT_EQ(live.watermark.color, QColor(Qt::red));
    // The chosen font is live at once but not yet saved.
    EXPECT_FALSE(QFile::exists(app::GetSettingsFileName())) << "live, not yet saved";

    form.ButtonOK->click();
    EXPECT_EQ(stored("Settings", "WatermarkFontName"), "Verdana");
    EXPECT_EQ(stored("Settings", "WatermarkFontSize"), "14");
    EXPECT_EQ(stored("Settings", "WatermarkFontColor"), "255");
    // bold 1 + underline 4 = 5.
    EXPECT_EQ(stored("Settings", "WatermarkFontStyle"), "5"); // bold, underline
}

TEST_F(Settings, OKThatCannotWriteReportsTheErrorAndKeepsTheDialogAndTheOldFile)
{
    store({{"Settings", "SlideshowInterval", "15"}});
    const QByteArray before = testsupport::readAll(app::GetSettingsFileName());
    app::TFormSettings form(nullptr);
    form.show();
    form.SpinEditSlideshowInterval->setValue(20);
    {
        // The file size limit makes the write fail while this block runs. The limit ends with the
        // block.
        testsupport::ScopedFileSizeLimit diskFull(200);
        form.ButtonOK->click();
    }
    EXPECT_EQ(dialogs.errors.size(), 1);
    // After a failed save, the dialog stays open with its edits.
    EXPECT_TRUE(form.isVisible()) << "a failed save is not a success";
    // The old file is left byte for byte as it was.
    EXPECT_EQ(testsupport::readAll(app::GetSettingsFileName()), before);
    EXPECT_EQ(form.values().show.intervalSeconds, 20);
}

TEST_F(Settings, At100PercentTheDialogOpensCentredOnTheMainWindow)
{
    QWidget main;
    // The main window gets an icon so the test can see that the dialog takes it.
    main.setWindowIcon(QIcon(QPixmap(16, 16)));
    main.setGeometry(100, 80, 1000, 800);
    main.show();
    app::TFormSettings form(&main);
    EXPECT_FALSE(form.windowIcon().isNull()) << "the main window's icon";
    form.show();
    EXPECT_EQ(form.frameGeometry().center(), main.frameGeometry().center());
    form.hide();
    // Moving the main window before showing the dialog again checks that it is centred anew at
    // every showing.
    main.move(400, 200);
    form.show();
    EXPECT_EQ(form.frameGeometry().center(), main.frameGeometry().center()) << "at every showing";
}
