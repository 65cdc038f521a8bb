// The slideshow viewer as a Wayland client, run by run_on_weston.sh on a
// compositor with two outputs of different sizes. A Wayland client cannot
// place its windows: where the viewer lands shows in the size the compositor
// gives it and in the compositor's own screenshot.

#include "AppTestSupport.h"
#include "app/mainwindow/UnitMain.h"
#include "app/settings/Settings.h"
#include "viewer/Slideshow.h"
#include "viewer/ViewForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// All outputs as the compositor drew them, from its screenshot client; a null
// image when it gives none.
QImage screenshot()
{
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(10000) || shooter.exitCode() != 0)
        return {};
    const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")});
    return shots.isEmpty() ? QImage() : QImage(folder.filePath(shots.front()));
}

// The colour at the centre of `output` in a screenshot of all outputs, as
// #rrggbb.
QString centreOf(const QImage& shot, const QScreen* output)
{
    QRect everything;
    for (const QScreen* s : QGuiApplication::screens())
        everything |= s->geometry();
    return shot.pixelColor(output->geometry().center() - everything.topLeft()).name();
}

class WaylandViewer : public ProgramTest
{
protected:
};

} // namespace

TEST_F(WaylandViewer, TheViewerGoesFullScreenOnTheChosenOutputAndMovesWhenTheChoiceDoes)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                             QStringLiteral("/platforms"));
        ASSERT_TRUE(platforms.entryList({QStringLiteral("libqwayland-*")}).isEmpty())
            << "Qt's Wayland plugin is there, but could not connect to the compositor";
        GTEST_SKIP() << "SKIP: Qt's Wayland platform plugin is not installed";
    }
    const QList<QScreen*> outputs = QGuiApplication::screens();
    ASSERT_EQ(outputs.size(), 2);
    ASSERT_NE(outputs[0]->size(), outputs[1]->size()) << "sizes tell the outputs apart";

    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.file(QStringLiteral("red.png")), "PNG"));
    main.AddFileInfo(dir.file(QStringLiteral("red.png")));
    program.settings->CheckBoxFade->setChecked(false);
    program.settings->RadioButtonSlideshowManualAdvance->setChecked(true);
    applySettings();

    // The second output, then the first while the show is on (the viewer
    // must leave the second), then back.
    for (const int chosen : {1, 0, 1}) {
        SCOPED_TRACE(outputs[chosen]->name().toStdString());
        QScreen* target = outputs[chosen];
        QScreen* other = outputs[1 - chosen];
        program.settings->ComboBoxDisplay->setCurrentIndex(chosen + 1);
        applySettings();
        main.ToolButtonPlaySlideshow->click();
        viewer::TFormViewer* viewer = main.slideshow().slideshowViewer();
        ASSERT_NE(viewer, nullptr);
        QWindow* window = viewer->windowHandle();

        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window->isExposed() && viewer->size() == target->size(); }, 10000))
            << "size " << viewer->width() << "x" << viewer->height();
        EXPECT_TRUE(viewer->isFullScreen());

        QImage shot;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                shot = screenshot();
                return !shot.isNull() && centreOf(shot, target) == QColor(Qt::red).name();
            },
            10000))
            << "no screenshot, or the picture is not on the chosen output";
        EXPECT_NE(centreOf(shot, other), QColor(Qt::red).name());
    }
}
