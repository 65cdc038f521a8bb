/*
 * Checks the settings dialog's display choice against the three test screens, and checks its
 * scaled size and placement. storeDisplay writes the stored choice into the settings file before
 * each dialog is built, and the dialog reads it when it is constructed.
 */
#include "AppTestSupport.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/settings/Settings.h"
#include "app/startup/AppPaths.h"
#include "platform/ini/IniFile.h"

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

void storeDisplay(const QString& index)
{
    platform::IniFile ini(app::GetSettingsFileName());
    ini.writeString(QStringLiteral("Display"), QStringLiteral("Use"), index);
    ini.save();
}

} // namespace

TEST(SettingsDisplays, EveryMonitorIsOfferedAndAStoredIndexSelectsItOnlyWhileItExists)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 3);
    app::DisplayScaling = 96;
    struct Case
    {
        const char* stored;
        int index;
        const char* shown;
    };
    // Stored "0" is auto detect at row 0. "3" names the third monitor, which sits at row 3 after
    // the auto entry. "4" has no monitor, so nothing is selected and the form's values report -1
    // as well.
    for (const Case& c : {Case{"0", 0, "Auto detect"}, Case{"3", 3, "3"}, Case{"4", -1, ""}}) {
        SCOPED_TRACE(c.stored);
        FreshDataHome home;
        storeDisplay(QLatin1String(c.stored));
        app::TFormSettings form(nullptr);
        QStringList items;
        for (int i = 0; i < form.ComboBoxDisplay->count(); ++i)
            items << form.ComboBoxDisplay->itemText(i);
        EXPECT_EQ(items.join(',').toStdString(), "Auto detect,1,2,3");
        EXPECT_EQ(form.ComboBoxDisplay->currentIndex(), c.index);
        EXPECT_EQ(form.ComboBoxDisplay->currentText().toStdString(), c.shown);
        EXPECT_EQ(form.values().show.displayIndex, c.index);
    }
}

TEST(SettingsDisplays, AScaledDialogGrowsWithItsControlsAndOpensCentredOnTheScreen)
{
    FreshDataHome home;
    QCursor::setPos(100, 100);
    // The scaling in force while the dialog is built is the one it keeps: setting 96 again
    // afterwards leaves the sizes checked below at 125 %.
    app::DisplayScaling = 120;
    QWidget main;
    main.setGeometry(1000, 100, 600, 400);
    main.show();
    app::TFormSettings form(&main);
    app::DisplayScaling = 96;

    EXPECT_EQ(form.size(), QSize(653, 846)); // 522 x 677 at 125 %
    EXPECT_EQ(form.ButtonOK->size(), QSize(94, 31));
    EXPECT_EQ(form.ComboBoxDisplay->font().pixelSize(), 14);
    form.show();
    // Centred on the primary screen, not on its parent at (1000, 100).
    EXPECT_EQ(form.frameGeometry().center(), QGuiApplication::primaryScreen()->geometry().center());
}
