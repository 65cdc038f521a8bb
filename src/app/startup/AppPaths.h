#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The per-user folder, ending in "/Morvane/Vistrello/", created with its
// parents on every call; empty when it cannot be made.
QString perUserFolder();

// Why the per-user folder cannot be made, naming the folder and the system's
// reason; empty when it can.
QString perUserFolderProblem();

// `fileName` (a per-user path) itself; when it is empty, because the folder
// cannot be made, throws std::runtime_error with perUserFolderProblem().
QString requirePerUserFile(const QString& fileName);

// The file names of the per-user folder: the configuration file and the
// last image list.
QStringList perUserFileNames();

// The configuration file: the per-user folder and the executable's file name
// with its extension replaced by ".ini" ("vistrello" gives "vistrello.ini").
// Empty when the folder cannot be made.
QString GetSettingsFileName();

// "Last image list.txt" in the per-user folder; empty when the folder cannot
// be made.
QString GetLastImageListFileName();

// The command-line arguments without the program path.
QStringList commandLineArguments();
// Replaces the arguments that commandLineArguments() reports (tests).
void setCommandLineArguments(const QStringList& arguments);

// True when one of the arguments equals `name` exactly, letter case included.
bool HasCommandLineSwitch(const QString& name);

} // namespace app
