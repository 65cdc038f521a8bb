/*
 * Builds a sysfs-like tree of cpuN/topology files in a temporary directory and checks that
 * CountPhysicalCores counts distinct package and core id pairs.
 */
#include "TestSupport.h"
#include "platform/system/LogicalProcessorInformation.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(ProcessorCores, PhysicalCoresAreDistinctPackageAndCorePairs)
{
    testsupport::TempDir sys;
    const auto cpu = [&](const QString& name, const char* package, const char* core) {
        QDir().mkpath(sys.file(name + QStringLiteral("/topology")));
        sys.write(name + QStringLiteral("/topology/physical_package_id"), package);
        sys.write(name + QStringLiteral("/topology/core_id"), core);
    };
    // An empty tree gives 0.
    EXPECT_EQ(platform::CountPhysicalCores(sys.path()), 0) << "no topology";
    cpu(QStringLiteral("cpu0"), "0\n", "0\n");
    cpu(QStringLiteral("cpu1"), "0\n", "1\n");
    cpu(QStringLiteral("cpu2"), "0\n", "0\n"); // second thread of core 0
    cpu(QStringLiteral("cpu3"), "1\n", "0\n"); // same core id, other package
    cpu(QStringLiteral("cpufreq"), "5\n", "5\n");
    cpu(QStringLiteral("cpu4"), "garbage", "1\n");
    // cpu0 and cpu2 share (0,0), cpu1 is (0,1) and cpu3 is (1,0), which makes three pairs. Neither
    // cpufreq nor cpu4, whose package id is unreadable, adds a core.
    EXPECT_EQ(platform::CountPhysicalCores(sys.path()), 3);
    // Reads the live system, so the only check possible is that it reports at least one core.
    EXPECT_GE(platform::ProcessorCoreCount(), 1);
}

} // namespace
