/*
 * Runs the per-user folder's start-up checks and remembers whether the configuration file must be
 * left alone for the rest of the run; writeWindowLayout reads that flag before each save.
 */
#include "PerUserFiles.h"

#include "app/dialogs/Dialogs.h"
#include "app/startup/AppPaths.h"
#include "platform/FileWriting.h"
#include "platform/ini/IniFile.h"

namespace app {

namespace {

// Set only by checkPerUserFilesAtStart, which clears it first on each run.
bool g_configurationFileKept = false;

// A save takes milliseconds: a temporary file this old belongs to no save
// that is still running.
constexpr std::chrono::seconds kStaleAfter{60};

} // namespace

void checkPerUserFilesAtStart()
{
    g_configurationFileKept = false;
    const QString folder = perUserFolder();
    // This throws when the folder is empty, so nothing below runs without a folder.
    requirePerUserFile(folder);
    platform::removeStaleTemporaryFiles(folder, perUserFileNames(), kStaleAfter);

    const QString fileName = GetSettingsFileName();
    const platform::IniFile ini(fileName);
    if (!ini.unreadable()) {
        platform::CreateEmptyUnicodeFile(fileName);
        return;
    }
    // Set before the dialog, so the flag holds even while the error is still shown.
    g_configurationFileKept = true;
    dialogs::showError(
        QStringLiteral("The configuration file \"%1\" cannot be read. %2\n\nVistrello starts with "
                       "its default settings and leaves the file as it is: settings changed "
                       "now will not be saved.")
            .arg(fileName, ini.problem()));
}

bool configurationFileKept()
{
    return g_configurationFileKept;
}

} // namespace app
