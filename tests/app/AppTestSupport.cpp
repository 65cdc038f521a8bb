/*
 * Test helpers for the app tests. ScriptedDialogs sends the program's dialog hooks to its own
 * fields, and FreshDataHome points XDG_DATA_HOME at a temporary folder. Program builds the main,
 * progress and settings windows and connects them. Each helper undoes its change when destroyed.
 */
#include "AppTestSupport.h"

#include "app/dialogs/ProgressWindow.h"
#include "app/mainwindow/UnitMain.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/settings/Settings.h"
#include "app/startup/AppPaths.h"

#include <QDir>
#include <QTemporaryDir>

namespace apptest {

ScriptedDialogs::ScriptedDialogs()
{
    // The hooks capture this, so the object must outlive every dialog call made while it exists;
    // the destructor clears them again.
    app::dialogs::setDialogHooks({
        [this](const QString& text) {
            questions << text;
            return answer;
        },
        [this](const QString& text) { errors << text; },
        [this] { return openFile; },
        [this] { return saveFile; },
        [this](const QString& text) { messages << text; },
        [this] { return folder; },
    });
}

ScriptedDialogs::~ScriptedDialogs()
{
    app::dialogs::setDialogHooks({});
}

struct FreshDataHome::Impl
{
    QTemporaryDir dir;
    QByteArray previous;
};

FreshDataHome::FreshDataHome() : d(std::make_unique<Impl>())
{
    // Kept so the destructor can put the earlier value back when the test ends.
    d->previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", d->dir.path().toUtf8());
}

FreshDataHome::~FreshDataHome()
{
    qputenv("XDG_DATA_HOME", d->previous);
}

QString FreshDataHome::path() const
{
    return d->dir.path();
}

QString FreshDataHome::perUserFile(const QString& name) const
{
    return d->dir.path() + QStringLiteral("/Morvane/Vistrello/") + name;
}

Program::Program()
{
    app::DisplayScaling = 96;
    app::setCommandLineArguments({});
    main = std::make_unique<app::TFormMain>();
    progress = std::make_unique<app::TFormProgress>(main.get());
    main->setProgressWindow(progress.get());
    settings = std::make_unique<app::TFormSettings>(main.get());
    main->takeSettingsFrom(*settings);
}

// The windows built on main are released before it, in reverse order of creation, and the command
// line is emptied for the next test.
Program::~Program()
{
    settings.reset();
    progress.reset();
    main.reset();
    app::setCommandLineArguments({});
}

} // namespace apptest
