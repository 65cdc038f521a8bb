/*
 * Builds the per-user file paths under the local application-data folder and supplies the
 * command-line arguments. A list set through setCommandLineArguments replaces the real arguments.
 * Both file-name getters go through perUserFolder, which creates the folder on every call, and
 * they return an empty name when that fails.
 */
#include "AppPaths.h"

#include "app/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace app {

namespace {

std::optional<QStringList>& argumentsOverride()
{
    // Empty until setCommandLineArguments is called. Once set, it stays in force for the rest of
    // the process, even if it is set to an empty list.
    static std::optional<QStringList> arguments;
    return arguments;
}

QString executableIniName()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.isEmpty())
        name = QStringLiteral("vistrello");
    // dot > 0 keeps a name that starts with its only dot whole: ".app" becomes ".app.ini", while
    // "app.exe" becomes "app.ini".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return name + QStringLiteral(".ini");
}

} // namespace

QString perUserFolder()
{
    const QString base = GetSpecialFolderPath(SpecialFolder::LocalAppData);
    if (base.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(base) + QStringLiteral("/Morvane/Vistrello/");
    // The isDir check is a second test that the path really is a folder after mkpath.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

QString GetSettingsFileName()
{
    const QString folder = perUserFolder();
    return folder.isEmpty() ? QString() : folder + executableIniName();
}

QString GetLastImageListFileName()
{
    const QString folder = perUserFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("Last image list.txt");
}

QStringList commandLineArguments()
{
    if (argumentsOverride())
        return *argumentsOverride();
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program path, which Qt reports as the first argument.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return arguments;
}

void setCommandLineArguments(const QStringList& arguments)
{
    argumentsOverride() = arguments;
}

bool HasCommandLineSwitch(const QString& name)
{
    return commandLineArguments().contains(name, Qt::CaseSensitive);
}

} // namespace app
