#include "StartUp.h"

#include "app/Version.h"
#include "app/dialogs/ProgressWindow.h"
#include "app/mainwindow/UnitMain.h"
#include "app/scaling/DPIFunctions.h"
#include "app/scaling/Fonts.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/settings/Config.h"
#include "app/settings/Settings.h"
#include "app/startup/AppPaths.h"
#include "app/startup/CommandLine.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/StartUpPicture.h"
#include "app/startup/VistrelloApplication.h"
#include "browser/BrovexDll.h"
#include "imaging/DecoderHelpers.h"
#include "platform/ini/IniFile.h"
#include "platform/system/FileSizeSignal.h"
#include "platform/system/LogicalProcessorInformation.h"
#include "platform/system/TerminationSignals.h"
#include "viewer/PicturePipeline.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace app {

namespace {

// Without a display Qt's platform plugin fails with a fatal message and the
// process aborts. While the application object is made, Qt's messages wait
// here: a fatal one ends the process with one line of the program's own and
// status 1; otherwise they are printed as they would have been.
QStringList gHeldMessages;
QtMessageHandler gPreviousHandler = nullptr;
// The command line being made into the application: Qt takes its own
// options out of it in place.
int* gArgc = nullptr;
char** gArgv = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        QStringList arguments;
        for (int i = 1; gArgv && i < *gArgc; ++i)
            arguments << QString::fromLocal8Bit(gArgv[i]);
        reportUnknownOptions(arguments);
        const QByteArray line = noGraphicalSessionText().toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    gHeldMessages << qFormatLogMessage(type, context, message);
}

std::unique_ptr<VistrelloApplication> makeApplication(int& argc, char** argv)
{
    gArgc = &argc;
    gArgv = argv;
    gPreviousHandler = qInstallMessageHandler(&holdMessage);
    auto application = std::make_unique<VistrelloApplication>(argc, argv);
    qInstallMessageHandler(gPreviousHandler);
    for (const QString& message : std::exchange(gHeldMessages, {})) {
        const QByteArray line = message.toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    }
    return application;
}

} // namespace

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
    const std::unique_ptr<VistrelloApplication> application = makeApplication(argc, argv);
    reportUnknownOptions(commandLineArguments());
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrello"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(vistrello::kFileVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("vistrello"));

    // A program already running in this session takes this start's command
    // line; without a session bus, or when it does not answer, this start
    // runs as a program of its own.
    const std::unique_ptr<RunningInstance> instance =
        RunningInstance::claim(QDBusConnection::sessionBus());
    if (!instance &&
        handOverToRunningInstance(QDBusConnection::sessionBus(), commandLineArguments()))
        return 0;

    // Third-party decoders and the media information run in helper
    // processes, as many as there are thumbnail workers.
    imaging::startOwnDecoderHelpers(platform::ProcessorCoreCount());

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
    // The settings dialog lives from here to the end; it loads the settings
    // the program runs on and hands back each edited copy.
    auto formSettings = std::make_unique<TFormSettings>(formMain.get());
    formMain->takeSettingsFrom(*formSettings);
    if (instance)
        instance->setReceiver([main = formMain.get()](const QStringList& arguments) {
            main->TakeHandedOverCommandLine(arguments);
        });

    // A session ending or Ctrl+C closes the window as "Exit" does, so that
    // the list and the layout are saved.
    platform::onTerminationSignal(formMain.get(), [main = formMain.get()] { main->close(); });

    // 6. Run until the main window is closed.
    formMain->showMaximized();
    QObject::connect(application.get(), &QGuiApplication::lastWindowClosed, application.get(),
                     &QCoreApplication::quit);
    const int result = VistrelloApplication::exec();
    // The threads that wait on a helper give up at once, so that ending the
    // windows' workers never waits on a stuck file.
    imaging::stopDecoderHelpers();
    formSettings.reset();
    formProgress.reset();
    formMain.reset();
    // The browser's window is gone with the main window.
    browser::UnloadBrovexLibrary();
    return result;
}

} // namespace app
