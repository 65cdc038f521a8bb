/*
 * Builds the registry INI path under Qt's writable generic data location; empty when that location
 * is unknown.
 */
#include "UserRegistry.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString userRegistryFileName()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir::cleanPath(base) + QStringLiteral("/user-registry.ini");
}

} // namespace platform
