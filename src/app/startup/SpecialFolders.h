#pragma once

#include <QString>

namespace app {

enum class SpecialFolder
{
    LocalAppData, // the per-user data folder: $XDG_DATA_HOME, else ~/.local/share
    MyPictures,   // the user's picture folder
};

// The file-system path of a special folder without a trailing separator;
// empty when the platform names none.
QString GetSpecialFolderPath(SpecialFolder folder);

} // namespace app
