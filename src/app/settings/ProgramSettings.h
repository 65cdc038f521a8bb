#pragma once

#include "viewer/SlideshowSettings.h"

namespace app {

// The settings the program runs on, as the settings dialog edits them and
// the configuration file keeps them. The dialog edits a copy and hands it
// back when it closes; nothing reads the dialog's controls meanwhile.
struct ProgramSettings
{
    viewer::SlideshowSettings show;
    // The thumbnail size at 96 DPI and the interface scaling (0 follows the
    // display); both take effect at the next start.
    int thumbnailsWidth{};
    int thumbnailsHeight{};
    int scaling{};
    // Thumbnails are read from and kept in the desktop's thumbnail cache.
    bool desktopThumbnailCache{};

    bool operator==(const ProgramSettings& other) const = default;
};

// Every setting at the default the configuration file's keys give it.
ProgramSettings defaultSettings();

} // namespace app
