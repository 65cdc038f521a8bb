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

} // namespace app
