/*
 * Maps each SpecialFolder to Qt's writable standard location for it.
 */
#include "SpecialFolders.h"

#include <QStandardPaths>

namespace app {

QString GetSpecialFolderPath(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::LocalAppData:
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case SpecialFolder::MyPictures:
        return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    }
    // Reached only for a value outside the enum, which gives an empty path.
    return {};
}

} // namespace app
