/*
 * Moves the main window's arrangement between the WindowLayout struct and the per-user
 * configuration file. Reading takes each width and the details pane's visibility from the file,
 * falling back on the caller's current values. Writing first makes sure the per-user path exists,
 * then writes every field and saves once. A write is skipped when the start-up check marked the
 * file unreadable and kept.
 */
#include "WindowLayout.h"

#include "app/settings/Config.h"
#include "app/startup/AppPaths.h"
#include "app/startup/PerUserFiles.h"
#include "platform/FileWriting.h"
#include "platform/ini/IniFile.h"

namespace app {

WindowLayout readWindowLayout(const WindowLayout& current)
{
    const platform::IniFile ini(GetSettingsFileName());
    WindowLayout layout;
    // The console flag, like the view, takes no fallback from `current`, so a file that lacks it
    // gives the configuration's own default.
    layout.thumbnailView = config::read(ini, config::ListerViewModeThumbs);
    layout.browserWidth = config::read(ini, config::BrowserWidth, current.browserWidth);
    layout.detailsWidth = config::read(ini, config::DetailsWidth, current.detailsWidth);
    layout.detailsColumn0 = config::read(ini, config::DetailsColumn0Width, current.detailsColumn0);
    layout.detailsColumn1 = config::read(ini, config::DetailsColumn1Width, current.detailsColumn1);
    layout.detailsVisible = config::read(ini, config::DetailsVisible, current.detailsVisible);
    layout.consoleKeptOpen = config::read(ini, config::ConsoleKeptOpen);
    return layout;
}

QSize storedThumbnailSize()
{
    const platform::IniFile ini(GetSettingsFileName());
    return {config::read(ini, config::ThumbnailsWidth),
            config::read(ini, config::ThumbnailsHeight)};
}

void writeWindowLayout(const WindowLayout& layout)
{
    // An empty path here means the folder cannot be made, and this throws with the reason instead
    // of writing nowhere.
    const QString fileName = requirePerUserFile(GetSettingsFileName());
    platform::CreateEmptyUnicodeFile(fileName);
    platform::IniFile ini(fileName);
    // Both conditions are needed: a file that turns unreadable after start, and was not marked
    // kept, still gets written; a kept file is never touched.
    if (ini.unreadable() && configurationFileKept())
        return;
    config::write(ini, config::ListerViewModeThumbs, layout.thumbnailView);
    config::write(ini, config::BrowserWidth, layout.browserWidth);
    config::write(ini, config::DetailsWidth, layout.detailsWidth);
    config::write(ini, config::DetailsColumn0Width, layout.detailsColumn0);
    config::write(ini, config::DetailsColumn1Width, layout.detailsColumn1);
    config::write(ini, config::DetailsVisible, layout.detailsVisible);
    config::write(ini, config::ConsoleKeptOpen, layout.consoleKeptOpen);
    // One save after all seven keys, so the file is written once per call.
    ini.save();
}

} // namespace app
