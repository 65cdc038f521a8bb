/*
 * Predicts the key of the first picture that a slideshow started from the command line will ask
 * for, so that it can be prepared before the viewer exists. The overload with parameters does the
 * work from the arguments, the display rectangles with their names, and the cursor position. The
 * overload without parameters gathers those from the running program. A key comes back only when
 * the autostart switch is given, the first named file is a plain picture, watermarking is off and
 * a display can be chosen.
 */
#include "StartUpPicture.h"

#include "app/settings/Config.h"
#include "app/startup/AppPaths.h"
#include "imagelist/ImageListFile.h"
#include "platform/ini/IniFile.h"
#include "viewer/DisplayChoice.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace app {

std::optional<viewer::PreparedKey> startUpPictureKey(const QStringList& arguments,
                                                     const QList<QRect>& displays,
                                                     const QStringList& displayNames, QPoint cursor)
{
    // The switch must match exactly, including its case.
    if (!arguments.contains(QStringLiteral("-autostartslideshow"), Qt::CaseSensitive))
        return std::nullopt;
    // The list's first entry: the first argument that names a file (the
    // others are noted as undecodable names and added nowhere).
    QString first;
    for (const QString& argument : arguments)
        if (const QFileInfo info(argument); info.isFile()) {
            first = info.absoluteFilePath();
            break;
        }
    // An image list file or a GIF as the first entry gives no key, and neither does a command line
    // that names no existing file.
    if (first.isEmpty() || imagelist::isImageListFileName(first) ||
        first.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive))
        return std::nullopt;

    const platform::IniFile ini(GetSettingsFileName());
    if (config::read(ini, config::UseWatermarking))
        return std::nullopt;
    // The stored choice is looked up among the current display names, so displays and displayNames
    // must list the screens in the same order.
    const int setting =
        viewer::storedDisplaySetting(displayNames, config::read(ini, config::DisplayUse),
                                     config::read(ini, config::DisplayUseName));
    const int display = viewer::chooseViewerDisplay(displays, cursor, setting);
    // A negative index means no display is chosen, so there is nothing to fit the picture to.
    if (display < 0)
        return std::nullopt;
    // The key holds the absolute path and the size of the chosen display's rectangle.
    return viewer::PreparedKey::of(first, displays[display].size(), nullptr);
}

std::optional<viewer::PreparedKey> startUpPictureKey()
{
    QList<QRect> displays;
    QStringList names;
    // Geometries and names are appended together, so index i refers to the same screen in both
    // lists.
    for (const QScreen* screen : QGuiApplication::screens()) {
        displays << screen->geometry();
        names << screen->name();
    }
    return startUpPictureKey(commandLineArguments(), displays, names, QCursor::pos());
}

} // namespace app
