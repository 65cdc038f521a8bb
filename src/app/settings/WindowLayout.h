#pragma once

#include <QSize>

namespace app {

// The arrangement of the main window kept across runs: the list's view, the
// widths of the browser and of the details pane with its two columns, and
// whether the details pane is shown.
struct WindowLayout
{
    bool thumbnailView = true;
    int browserWidth = 0;
    int detailsWidth = 0;
    int detailsColumn0 = 0;
    int detailsColumn1 = 0;
    bool detailsVisible = false;
    // The operator's console kept open also without a show.
    bool consoleKeptOpen = false;
};

// The arrangement in the configuration file; what the file lacks comes from
// `current`, except the view, whose default is the configuration's own.
WindowLayout readWindowLayout(const WindowLayout& current);

// The thumbnails' size in the configuration file, at 96 DPI; it takes effect
// when the window is made.
QSize storedThumbnailSize();

// Stores the arrangement in the configuration file, unless that file cannot
// be read and is kept as it is (the user was told at start). Throws when
// the file cannot be written.
void writeWindowLayout(const WindowLayout& layout);

} // namespace app
