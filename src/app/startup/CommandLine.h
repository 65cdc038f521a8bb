#pragma once

#include <QString>
#include <QStringList>

namespace app {

// A command-line option that does its work without a window and then ends
// the process. It is recognised as the first argument, before any
// QApplication exists, so it works with no display at all.
struct WindowlessOption
{
    const char* name; // "--version"
    const char* help; // its line in the help: "--version ... description"
    // Runs with the whole command line; returns the exit code.
    int (*run)(int argc, char** argv);
};

// Every windowless option, in the order the help lists them.
const QList<WindowlessOption>& WindowlessOptions();

// The program's command-line help.
QString HelpText();

// The windowless option that the command line asks for (its first argument),
// or null: then the program starts with its windows.
const WindowlessOption* FindWindowlessOption(int argc, char** argv);

// The switch that starts the show once the list holds pictures.
inline constexpr char kAutoStartSwitch[] = "-autostartslideshow";

// The arguments of a start with windows that look like options (a leading
// '-') but are none the program knows and name no file; the window takes
// them as names of files that are not there.
QStringList unknownOptions(const QStringList& arguments);

// Names each unknown option on standard error, one line each.
void reportUnknownOptions(const QStringList& arguments);

// The one line a start with windows prints when there is no graphical
// session to open them in.
QString noGraphicalSessionText();

} // namespace app
