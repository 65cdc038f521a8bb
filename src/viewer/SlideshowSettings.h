#pragma once

#include "viewer/Watermark.h"

#include <QString>

namespace viewer {

// What the slideshow runs on. The program loads it from its configuration
// file, where the defaults are kept.
struct SlideshowSettings
{
    int intervalSeconds{};
    bool automaticAdvance{};
    // 0 chooses the display automatically, n is the n-th display, -1 none chosen.
    int displayIndex{};
    // The name of the chosen display; empty for the automatic choice or a
    // choice made before names were kept.
    QString displayName;
    bool selectOnAdvance{};
    bool fade{};
    bool useWatermarking{};
    WatermarkSettings watermark;
    bool remoteKeysInMainWindow{};
    // What "Blank display" shows: black when empty, else this picture, fitted.
    QString blankPicture;
    // Automatic advance waits for an animated picture to play its loop once.
    bool animationsFinish{};

    bool operator==(const SlideshowSettings& other) const = default;
};

} // namespace viewer
