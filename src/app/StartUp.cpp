#include "StartUp.h"

#include "app/AppPaths.h"
#include "app/Config.h"
#include "app/DPIFunctions.h"
#include "app/Fonts.h"
#include "app/ProgressWindow.h"
#include "app/ScaleFunctions.h"
#include "app/Settings.h"
#include "app/StartUpPicture.h"
#include "app/UnitMain.h"
#include "app/Version.h"
#include "app/VistrelloApplication.h"
#include "browser/BrovexDll.h"
#include "platform/ini/IniFile.h"
#include "platform/system/FileSizeSignal.h"
#include "platform/system/TerminationSignals.h"
#include "viewer/PicturePipeline.h"

#include <QGuiApplication>
#include <QScreen>
#include <memory>

namespace app {

void chooseDisplayScaling()
{
    const platform::IniFile ini(GetSettingsFileName());
    DisplayScaling = config::read(ini, config::Scaling);
    if (DisplayScaling <= 0) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        DisplayScaling = GetMonitorDPI(screens.isEmpty() ? nullptr : screens.first());
    }
}

int runProgram(int argc, char** argv)
{
    // A file size limit makes saves fail with an error that is shown, instead
    // of killing the process before the list and the layout are saved.
    platform::ignoreFileSizeSignal();

    // 1. The program scales itself; Qt must not scale on top of it.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    // 2. The application object.
    VistrelloApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrello"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(vistrello::kFileVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("vistrello"));

    // The picture a show that starts by itself opens with is prepared while
    // the rest starts and the windows are built; the slideshow takes it over
    // from the prefetcher.
    auto prefetcher = std::make_unique<viewer::PicturePrefetcher>(&viewer::preparePicture);
    if (const std::optional<viewer::PreparedKey> first = startUpPictureKey())
        prefetcher->prepareFirst(*first);

    registerApplicationFonts();

    // 3. Interface scaling (the main window fits it to the monitor and sets
    // the style to match).
    chooseDisplayScaling();

    // Run-time libraries are bound before any window exists.
    browser::LoadBrovexLibrary();

    // 4-5. The three long-lived windows.
    auto formMain = std::make_unique<TFormMain>();
    formMain->setPicturePrefetcher(std::move(prefetcher));
    auto formProgress = std::make_unique<TFormProgress>(formMain.get());
    formMain->setProgressWindow(formProgress.get());
    // The settings dialog lives from here to the end: its controls are the
    // running program's settings.
    auto formSettings = std::make_unique<TFormSettings>(formMain.get());

    // A session ending or Ctrl+C closes the window as "Exit" does, so that
    // the list and the layout are saved.
    platform::onTerminationSignal(formMain.get(), [main = formMain.get()] { main->close(); });

    // 6. Run until the main window is closed.
    formMain->showMaximized();
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application,
                     &QCoreApplication::quit);
    const int result = VistrelloApplication::exec();
    formSettings.reset();
    formProgress.reset();
    formMain.reset();
    // The browser's window is gone with the main window.
    browser::UnloadBrovexLibrary();
    return result;
}

} // namespace app
