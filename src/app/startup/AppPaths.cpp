/*
 * Works out the per-user folder and the names of the files kept in it, explains why that folder
 * cannot be made, and holds the command-line arguments the rest of the program reads. The folder
 * comes from the platform's data location, and perUserFolder creates it on every call. The
 * settings and last-list paths are empty whenever that fails, and requirePerUserFile turns that
 * into an exception carrying perUserFolderProblem's text. The arguments come from QCoreApplication
 * unless an override has been set.
 */
#include "AppPaths.h"

#include "app/startup/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace app {

namespace {

// A function-local static, so it exists before first use; an empty optional means no override.
std::optional<QStringList>& argumentsOverride()
{
    static std::optional<QStringList> arguments;
    return arguments;
}

QString executableIniName()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Used when Qt reports no executable path.
    if (name.isEmpty())
        name = QStringLiteral("vistrello");
    // Only the last dot counts, and a leading dot is kept: "vistrello.bin" gives "vistrello.ini",
    // while ".hidden" has its dot at 0 and gives ".hidden.ini".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return name + QStringLiteral(".ini");
}

const QString kLastImageListName = QStringLiteral("Last image list.txt");

QString perUserFolderPath()
{
    const QString base = GetSpecialFolderPath(SpecialFolder::LocalAppData);
    // Returning empty keeps the suffix from turning into a path at the file-system root.
    if (base.isEmpty())
        return {};
    // cleanPath drops any trailing separator, so exactly one slash joins the base and the suffix.
    return QDir::cleanPath(base) + QStringLiteral("/Morvane/Vistrello/");
}

} // namespace

QString perUserFolder()
{
    const QString folder = perUserFolderPath();
    if (folder.isEmpty())
        return {};
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

QString perUserFolderProblem()
{
    const QString folder = perUserFolderPath();
    if (folder.isEmpty())
        return QStringLiteral("The folder for per-user files is not known: neither XDG_DATA_HOME "
                              "nor HOME names one.");
    // Each level in turn, so that the one that fails is named with its reason.
    QString path;
    // The absolute path is rebuilt one level at a time from the root: "/home/u/x/" is tried as
    // "/home", then "/home/u", then "/home/u/x".
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0777) == 0)
            continue;
        // Read at once, before stat can overwrite errno.
        const int error = errno;
        struct stat st = {};
        // EEXIST passes only when the existing entry is a directory; a file in the way is reported
        // with ENOTDIR's text.
        if (error == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        return QStringLiteral("Cannot create the folder \"%1\" (at \"%2\"): %3.")
            .arg(folder, path,
                 QString::fromLocal8Bit(std::strerror(error == EEXIST ? ENOTDIR : error)));
    }
    // Empty: every level exists as a folder or was just made.
    return {};
}

QString requirePerUserFile(const QString& fileName)
{
    if (!fileName.isEmpty())
        return fileName;
    QString problem = perUserFolderProblem();
    // The second attempt may succeed, so a general message is thrown when it finds nothing to
    // report.
    if (problem.isEmpty())
        problem = QStringLiteral("The folder for per-user files cannot be created.");
    throw std::runtime_error(problem.toStdString());
}

QStringList perUserFileNames()
{
    // The names the stale-temporary sweep at start matches against.
    return {executableIniName(), kLastImageListName};
}

QString GetSettingsFileName()
{
    const QString folder = perUserFolder();
    return folder.isEmpty() ? QString() : folder + executableIniName();
}

QString GetLastImageListFileName()
{
    const QString folder = perUserFolder();
    return folder.isEmpty() ? QString() : folder + kLastImageListName;
}

QStringList commandLineArguments()
{
    // An override wins even when it holds an empty list.
    if (argumentsOverride())
        return *argumentsOverride();
    QStringList arguments = QCoreApplication::arguments();
    // The first entry is the program path.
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
    // Exact comparison: "-AutoStartSlideshow" does not match "-autostartslideshow".
    return commandLineArguments().contains(name, Qt::CaseSensitive);
}

} // namespace app
