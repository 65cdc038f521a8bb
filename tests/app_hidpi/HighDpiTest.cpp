/*
 * Checks how the display scaling sizes the main window, its lists, the progress dialog and the
 * style; that scaling is a global value read when forms are built. chooseDisplayScaling picks the
 * value from stored settings and from the monitor under the pointer, so tests place the pointer
 * first. A main window built with a scaling too large for that monitor lowers it. Each test sets
 * the scaling back to 96, and where it moved the pointer, puts it back at (100, 100), because
 * later tests read both.
 */
#include "AppTestSupport.h"
#include "app/dialogs/ProgressWindow.h"
#include "app/mainwindow/CommandToolBar.h"
#include "app/mainwindow/UnitMain.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/settings/Config.h"
#include "app/startup/AppPaths.h"
#include "app/startup/StartUp.h"
#include "platform/MulDiv.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace apptest;

TEST(HighDpi, FollowingTheMonitorScalesTheWindowAndItsSizes)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    QCursor::setPos(100, 100);
    app::chooseDisplayScaling();
    ASSERT_EQ(app::DisplayScaling, 144);

    auto main = std::make_unique<app::TFormMain>();
    EXPECT_EQ(app::DisplayScaling, 144) << "1280 x 700 at 150 % fits 2880 x 1620";
    // Each size is its 96-DPI value times 1.5: 160 x 120 thumbnails become 240 x 180, and the 1280
    // x 700 minimum becomes 1920 x 1050.
    EXPECT_EQ(main->thumbnailSize(), QSize(240, 180));
    EXPECT_EQ(main->ToolBarFileIcons->iconSize(), QSize(36, 36));
    EXPECT_EQ(main->minimumSize(), QSize(1920, 1050));
    EXPECT_EQ(main->font().pixelSize(), 20); // 13 px at 150 %, rounded half away
    EXPECT_EQ(main->ListViewEXIFTags->minimumWidth(), 300);
    EXPECT_EQ(main->ListViewEXIFTags->columnWidth(0), 270); // "Attribute name", 180 at 100 %

    // The progress dialog takes the same scaling and opens centred on the primary screen, not on
    // the main window.
    app::TFormProgress progress(main.get());
    EXPECT_EQ(progress.size(), QSize(494, 179));
    EXPECT_EQ(progress.LabelProgressCurrent->geometry(), QRect(36, 83, 422, 30));
    EXPECT_EQ(progress.frameGeometry().center(),
              QGuiApplication::primaryScreen()->geometry().center());
    app::DisplayScaling = 96;
}

TEST(HighDpi, ListColumnsScaleAndShowTheirWholeTextAtEveryScaling)
{
    testsupport::TempDir dir;
    QCursor::setPos(100, 100);
    for (const int scaling : {96, 144}) {
        SCOPED_TRACE(scaling);
        FreshDataHome home;
        ScriptedDialogs dialogs;
        app::DisplayScaling = scaling;
        app::TFormMain main;
        main.ToolButtonReport->click();
        main.AddFileInfo(dir.writeSized(QStringLiteral("IMG_2041.JPG"), 123456789));
        // Column widths at 96 DPI, scaled by integer division; at 144 they become 900, 150, 270
        // and 270.
        const int widths[] = {600, 100, 180, 180};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(main.ListerReport->columnWidth(c), widths[c] * scaling / 96);
            const QModelIndex cell = main.ListerReport->model()->index(0, c);
            // Row 0's cell, holding the file name or the nine-digit size, and the column's caption
            // must each fit within the column's width.
            EXPECT_LE(main.ListerReport->sizeHintForIndex(cell).width(),
                      main.ListerReport->columnWidth(c))
                << "the text of column " << c << " is cut off";
            EXPECT_LE(main.ListerReport->header()->sectionSizeHint(c),
                      main.ListerReport->columnWidth(c))
                << "the caption of column " << c << " is cut off";
        }
        EXPECT_EQ(main.ListViewEXIFTags->columnWidth(0), 180 * scaling / 96);
    }
    app::DisplayScaling = 96;
}

TEST(HighDpi, AStoredDetailsColumnWidthIsTakenAsItStands)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    platform::IniFile ini(app::GetSettingsFileName());
    // A stored width is not multiplied by the scaling: 205 stays 205 at 144, where the default of
    // 180 would become 270.
    config::write(ini, config::DetailsColumn0Width, 205);
    ini.save();
    QCursor::setPos(100, 100);
    app::DisplayScaling = 144;
    app::TFormMain main;
    EXPECT_EQ(main.ListViewEXIFTags->columnWidth(0), 205) << "stored in device pixels";
    app::DisplayScaling = 96;
}

TEST(HighDpi, AStoredScalingOf96MeansNoScalingAnywhere)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    platform::IniFile ini(app::GetSettingsFileName());
    config::write(ini, config::Scaling, 96);
    ini.save();
    // A stored 96 is kept as the scaling rather than replaced by one chosen for the monitor.
    app::chooseDisplayScaling();
    ASSERT_EQ(app::DisplayScaling, 96);
    app::TFormMain main;
    EXPECT_EQ(main.thumbnailSize(), QSize(160, 120));
    EXPECT_EQ(main.minimumSize(), QSize(1280, 700));
}

TEST(HighDpi, AScalingTooLargeForTheMonitorUnderThePointerIsLowered)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    QCursor::setPos(3000, 100); // on the 1920 x 1080 display
    app::DisplayScaling = 192;
    app::TFormMain main;
    // 1280 x 700 at 200 % is too large: min(1920 / 1280, 1032 / 700) * 96 = 141.
    EXPECT_EQ(app::DisplayScaling, 141);
    // 160 x 120 at 141/96 gives 160 * 141 / 96 = 235 and 120 * 141 / 96 = 176.25, which is kept as
    // 176.
    EXPECT_EQ(main.thumbnailSize(), QSize(235, 176));
    // The style's fixed sizes (check boxes, scroll bars, the toolbar's
    // buttons) follow the same 141 % of their size at 96 DPI, on this display
    // of 144 DPI too, and so does the toolbar, which has a style of its own.
    const auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr) << "the style scales its fixed sizes";
    // A 1 x 1 image at 3780 dots per metre, about 96 DPI, gives font metrics as they would be at
    // 96 DPI, so the base style answers with its unscaled design sizes.
    QImage at96(1, 1, QImage::Format_RGB32);
    at96.setDotsPerMeterX(3780);
    at96.setDotsPerMeterY(3780);
    QStyleOption designOption;
    designOption.fontMetrics = QFontMetrics(QApplication::font(), &at96);
    QToolButton* play = main.ToolButtonPlaySlideshow;
    for (const auto metric :
         {QStyle::PM_IndicatorWidth, QStyle::PM_ExclusiveIndicatorWidth, QStyle::PM_ScrollBarExtent,
          QStyle::PM_ButtonMargin, QStyle::PM_MenuButtonIndicator}) {
        SCOPED_TRACE(metric);
        // design is the base style's size; both the proxy style and the play button's own toolbar
        // style must return it times 141/96, computed through MulDiv.
        const int design = style->baseStyle()->pixelMetric(metric, &designOption);
        EXPECT_EQ(style->pixelMetric(metric), platform::MulDiv(design, 141, 96));
        EXPECT_EQ(play->style()->pixelMetric(metric, nullptr, play),
                  platform::MulDiv(design, 141, 96));
    }
    app::DisplayScaling = 96;
    QCursor::setPos(100, 100);
}
