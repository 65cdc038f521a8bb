#pragma once

#include <QString>

namespace platform {

// The number of physical processor cores below a sysfs cpu folder
// (cpuN/topology/physical_package_id and core_id, counted as distinct
// pairs); 0 when no topology can be read there.
int CountPhysicalCores(const QString& cpuFolder = QStringLiteral("/sys/devices/system/cpu"));

// The number of physical cores of this machine, determined once; the
// number of logical processors when the topology cannot be read, and never
// less than 1.
int ProcessorCoreCount();

} // namespace platform
