/*
 * Builds the settings the program starts from when nothing is stored, copying each configuration
 * key's default into the matching field of the slide show, watermark, thumbnail and scaling
 * settings, so that these values and the keys' defaults cannot drift apart.
 */
#include "ProgramSettings.h"

#include "app/settings/Config.h"
#include "app/settings/Settings.h"

namespace app {

ProgramSettings defaultSettings()
{
    ProgramSettings s;
    viewer::SlideshowSettings& show = s.show;
    show.intervalSeconds = config::SlideshowInterval.def;
    // Automatic advance holds only if the automatic key defaults to on and the manual key to off,
    // since loading lets manual win when both are on; with true and false it is on.
    show.automaticAdvance = config::AutomaticAdvance.def && !config::ManualAdvance.def;
    show.displayIndex = config::DisplayUse.def;
    show.displayName = QString::fromUtf8(config::DisplayUseName.def);
    show.selectOnAdvance = config::SelectPictureOnAdvance.def;
    show.fade = config::FadePictures.def;
    show.useWatermarking = config::UseWatermarking.def;
    show.remoteKeysInMainWindow = config::RemoteKeysInMainWindow.def;
    show.blankPicture = QString::fromUtf8(config::BlankPicture.def);
    show.animationsFinish = config::AnimationsFinish.def;
    viewer::WatermarkSettings& w = show.watermark;
    w.font = QFont(QString::fromUtf8(config::WatermarkFontName.def));
    w.font.setPointSize(config::WatermarkFontSize.def);
    // The watermark font is built as a stored one is loaded: family first, then point size, then
    // the style bits.
    setFontStyleBits(w.font, config::WatermarkFontStyle.def);
    w.color = colorFromStored(config::WatermarkFontColor.def);
    w.sizeMultiplier = config::FontSizeMultiplier.def;
    w.position = config::WatermarkPosition.def;
    w.xOffset = config::WatermarkXOffset.def;
    w.yOffset = config::WatermarkYOffset.def;
    w.shadow = config::WatermarkShadow.def;
    w.textOffsetStart = config::TextOffsetStart.def;
    w.textLength = config::TextLength.def;
    s.thumbnailsWidth = config::ThumbnailsWidth.def;
    s.thumbnailsHeight = config::ThumbnailsHeight.def;
    s.scaling = config::Scaling.def;
    s.desktopThumbnailCache = config::DesktopThumbnailCache.def;
    return s;
}

} // namespace app
