#pragma once

#include "about/FormAboutDefs.h"

class QObject;

namespace about {

class TFormAbout;

// The about box of this program: its name, rights, addresses, the credits of
// the libraries it uses and its logo (from the program's resources), owned by
// `owner`.
TFormAbout* CreateProgramAbout(QObject* owner, const TVersionInfo& versionInfo);

} // namespace about
