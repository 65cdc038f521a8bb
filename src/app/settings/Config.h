#pragma once

#include "platform/ini/IniFile.h"

#include <QString>

// The keys of the configuration file with their types and defaults. Pixel
// values are device pixels of the scaling in use, stored as they are. Keys
// whose default depends on the window's current state carry their value at
// 96 DPI here; the window passes the current value as the default.
namespace config {

struct IntKey
{
    const char* section;
    const char* key;
    int def;
};

struct BoolKey
{
    const char* section;
    const char* key;
    bool def;
};

struct StringKey
{
    const char* section;
    const char* key;
    const char* def;
};

// Interface scaling in pixels per inch: 0 follows the monitor; else 96, 120,
// 144, 168 or 192. Read at start only.
inline constexpr IntKey Scaling{"Display", "Scaling", 0};
// Display of the viewer: 0 chooses automatically, n is the n-th monitor.
inline constexpr IntKey DisplayUse{"Display", "Use", 0};
// The name of the display chosen by "Use" when it was stored, so that the
// choice follows that display when the displays come in another order; empty
// for the automatic choice.
inline constexpr StringKey DisplayUseName{"Display", "Use name", ""};

inline constexpr BoolKey ListerViewModeThumbs{"Settings", "ListerViewModeThumbs", true};
inline constexpr IntKey BrowserWidth{"Settings", "Browser width", 870};
inline constexpr IntKey ThumbnailsWidth{"Settings", "Thumbnails width", 160};
inline constexpr IntKey ThumbnailsHeight{"Settings", "Thumbnails height", 120};
// Thumbnails are read from and kept in the desktop's shared thumbnail cache.
inline constexpr BoolKey DesktopThumbnailCache{"Settings", "Desktop thumbnail cache", true};
inline constexpr IntKey SlideshowInterval{"Settings", "SlideshowInterval", 10};
inline constexpr IntKey WatermarkPosition{"Settings", "ComboBoxWatermarkPosition", 3};
inline constexpr StringKey WatermarkFontName{"Settings", "WatermarkFontName", "Tahoma"};
inline constexpr IntKey WatermarkFontSize{"Settings", "WatermarkFontSize", 8};
inline constexpr IntKey WatermarkFontColor{"Settings", "WatermarkFontColor", 16777215};
inline constexpr IntKey WatermarkFontStyle{"Settings", "WatermarkFontStyle", 0};
inline constexpr BoolKey WatermarkShadow{"Settings", "RadioButtonWatermarkShadow", true};
inline constexpr IntKey WatermarkXOffset{"Settings", "SpinEditWatermarkXOffset", 0};
inline constexpr IntKey WatermarkYOffset{"Settings", "SpinEditWatermarkYOffset", 0};
inline constexpr IntKey TextOffsetStart{"Settings", "SpinEditTextOffsetStart", 5};
inline constexpr IntKey TextLength{"Settings", "SpinEditTextLength", 4};
// The key is spelled so in every stored file.
inline constexpr IntKey FontSizeMultiplier{"Settings", "SpinEditFontSizeMuliplier", 3};
inline constexpr BoolKey UseWatermarking{"Settings", "CheckBoxUseWatermarking", false};
inline constexpr BoolKey AutomaticAdvance{"Settings", "RadioButtonSlideShowAutomaticAdvance", true};
inline constexpr BoolKey ManualAdvance{"Settings", "RadioButtonSlideshowManualAdvance", false};
inline constexpr BoolKey SelectPictureOnAdvance{"Settings", "SelectPictureOnAdvance", true};
inline constexpr BoolKey FadePictures{"Settings", "Fade pictures on advance", true};
inline constexpr BoolKey RemoteKeysInMainWindow{"Settings", "Remote control keys in main window",
                                                false};
// What "Blank display" shows: black when empty, else this picture file.
inline constexpr StringKey BlankPicture{"Settings", "Blank display picture", ""};
inline constexpr BoolKey AnimationsFinish{"Settings", "Let animated pictures finish", false};

inline constexpr IntKey DetailsWidth{"Window", "EXIF details width", 350};
inline constexpr IntKey DetailsColumn0Width{"Window", "EXIF details column 0 width", 180};
// Fills the rest of the pane; its default is always the current width.
inline constexpr IntKey DetailsColumn1Width{"Window", "EXIF details column 1 width", 0};
inline constexpr BoolKey DetailsVisible{"Window", "EXIF details visible", false};
// The operator's console kept open also without a show.
inline constexpr BoolKey ConsoleKeptOpen{"Window", "Operator console kept open", false};

int read(const platform::IniFile& ini, IntKey key);
int read(const platform::IniFile& ini, IntKey key, int currentDefault);
bool read(const platform::IniFile& ini, BoolKey key);
bool read(const platform::IniFile& ini, BoolKey key, bool currentDefault);
QString read(const platform::IniFile& ini, StringKey key);

void write(platform::IniFile& ini, IntKey key, int value);
void write(platform::IniFile& ini, BoolKey key, bool value);
void write(platform::IniFile& ini, StringKey key, const QString& value);

} // namespace config
