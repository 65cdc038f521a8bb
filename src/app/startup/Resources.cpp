#include "Resources.h"

#include <QtGlobal>

// Resources compiled into a static library must be registered from outside
// any namespace.
static void initialiseResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace app {

void loadResources()
{
    initialiseResources();
}

} // namespace app
