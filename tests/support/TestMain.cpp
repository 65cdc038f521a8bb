// Entry point of every test executable.
//
// Tests run headless on Qt's offscreen platform. VISTRELLO_TEST_SCREENS, when
// set, describes the simulated displays as the offscreen platform's JSON, e.g.
//   {"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]}
// XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and HOME point into a
// temporary folder for the whole run.

#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 3;
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("HOME", home.path().toUtf8());

    const QByteArray screens = qgetenv("VISTRELLO_TEST_SCREENS");
    if (!screens.isEmpty()) {
        const QString file = home.filePath(QStringLiteral("screens.json"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(screens) != screens.size())
            return 3;
        out.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toUtf8());
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
