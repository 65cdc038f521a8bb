/*
 * Counts physical cores by reading each cpuN folder's topology files below a sysfs cpu folder and
 * collecting distinct package and core pairs. ProcessorCoreCount works this out once and falls
 * back to the logical processor count.
 */
#include "LogicalProcessorInformation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace platform {

namespace {

// A whole number alone on the first line of a small sysfs file.
std::optional<long> readNumber(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    // trimmed() drops the line break; text that is not a whole number leaves ok false, so the file
    // counts as unreadable.
    const long value = file.readLine(64).trimmed().toLong(&ok);
    return ok ? std::optional<long>(value) : std::nullopt;
}

} // namespace

int CountPhysicalCores(const QString& cpuFolder)
{
    // The anchored pattern keeps only "cpu" followed by digits, so other folders beside the cpuN
    // ones are skipped.
    static const QRegularExpression cpuName(QStringLiteral("^cpu[0-9]+$"));
    // Logical processors of one core share both ids, so the set counts them once: cpu0 and cpu4
    // both at (0, 0) add a single core.
    std::set<std::pair<long, long>> cores;
    const QDir dir(cpuFolder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!cpuName.match(name).hasMatch())
            continue;
        const QString topology = dir.filePath(name) + QStringLiteral("/topology/");
        const std::optional<long> package =
            readNumber(topology + QStringLiteral("physical_package_id"));
        const std::optional<long> core = readNumber(topology + QStringLiteral("core_id"));
        // A cpu whose package or core id cannot be read adds nothing.
        if (package && core)
            cores.emplace(*package, *core);
    }
    return int(cores.size());
}

int ProcessorCoreCount()
{
    // A function-local static is initialised once, even with several threads calling; later calls
    // return the stored value.
    static const int count = [] {
        const int physical = CountPhysicalCores();
        if (physical > 0)
            return physical;
        // hardware_concurrency() returns 0 when it cannot tell, hence the floor of 1.
        return std::max(1, int(std::thread::hardware_concurrency()));
    }();
    return count;
}

} // namespace platform
