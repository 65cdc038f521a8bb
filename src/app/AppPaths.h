#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The per-user folder, ending in "/Morvane/Vistrello/", created with its
// parents on every call; empty when it cannot be made.
QString perUserFolder();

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
