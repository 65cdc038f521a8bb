/*
 * Defines the options that run without a window and the help text that lists them, finds the
 * option a command line asks for, and spots arguments that look like options but are neither known
 * nor files. The help is built from the same list that FindWindowlessOption searches, so each
 * entry appears in both. Output goes to standard output in the local 8-bit encoding, and a run
 * function's return value becomes the exit code.
 */
#include "CommandLine.h"

#include "app/Version.h"
#include "details/DetailsCommandLine.h"

#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace app {

namespace {

// Returns 0 only when the flush succeeds and standard output has no error flag; a closed pipe or a
// full disk gives 1.
int print(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// The unused parameters match the run signature of WindowlessOption.
int printVersion(int, char**)
{
    return print(QStringLiteral("Vistrello ") + QLatin1String(vistrello::kFileVersion) + u'\n');
}

int printHelp(int, char**)
{
    return print(HelpText());
}

} // namespace

const QList<WindowlessOption>& WindowlessOptions()
{
    // Built once on first call; the pointers FindWindowlessOption returns point into this list and
    // stay valid for the rest of the process.
    static const QList<WindowlessOption> options = {
        {details::kDetailsOption, details::kDetailsOptionHelp, &details::runDetailsCommand},
        {"--help", "--help             show this help and exit", &printHelp},
        {"--version", "--version          show the program's name and version and exit",
         &printVersion},
    };
    return options;
}

QString HelpText()
{
    QString text =
        QStringLiteral("Usage: vistrello [-autostartslideshow] [PICTURE | LIST.txt]...\n"
                       "       vistrello OPTION\n"
                       "\n"
                       "Shows pictures full-screen on a second display as a slideshow.\n"
                       "\n"
                       "Arguments, taken into the image list in their order:\n"
                       "  PICTURE              a picture file; missing files are skipped\n"
                       "  LIST.txt             an image list file (\".txt\" in any letter case):\n"
                       "                       one picture path per line\n"
                       "  -autostartslideshow  start the slideshow once the list holds pictures\n"
                       "While the program runs, a second start hands these arguments over to\n"
                       "it and ends.\n"
                       "\n"
                       "Options that open no window (the first argument):\n");
    // Each option's help line is appended in list order, after the fixed text.
    for (const WindowlessOption& option : WindowlessOptions())
        text += QStringLiteral("  ") + QLatin1String(option.help) + u'\n';
    return text;
}

const WindowlessOption* FindWindowlessOption(int argc, char** argv)
{
    // Fewer than two means nothing follows the program name.
    if (argc < 2)
        return nullptr;
    for (const WindowlessOption& option : WindowlessOptions())
        if (std::strcmp(argv[1], option.name) == 0)
            return &option;
    return nullptr;
}

QStringList unknownOptions(const QStringList& arguments)
{
    QStringList unknown;
    for (const QString& argument : arguments)
        if (argument.startsWith(u'-') && argument != QLatin1String(kAutoStartSwitch) &&
            !QFileInfo(argument).isFile())
            unknown << argument;
    return unknown;
}

void reportUnknownOptions(const QStringList& arguments)
{
    for (const QString& option : unknownOptions(arguments)) {
        const QByteArray line = QStringLiteral("vistrello: unknown option \"%1\" (not a file "
                                               "either; \"vistrello --help\" lists the options)\n")
                                    .arg(option)
                                    .toLocal8Bit();
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    }
}

QString noGraphicalSessionText()
{
    // No trailing newline; holdMessage adds it before writing the line to standard error.
    return QStringLiteral("vistrello: no graphical session to open the window in (no display "
                          "could be opened); \"vistrello --help\" lists what works without one");
}

} // namespace app
