#pragma once

#include <QString>

namespace platform {

// The current user's key-value store in the shape of a registry root: one INI
// file (see IniFile) shared by every program of the user that keeps settings
// there. Section names are key paths ("Software\Maker\Product\..."), value
// names are kept as they stand. The file is "user-registry.ini" in the
// per-user data folder ($XDG_DATA_HOME, else ~/.local/share); empty when that
// folder is unknown.
QString userRegistryFileName();

} // namespace platform
