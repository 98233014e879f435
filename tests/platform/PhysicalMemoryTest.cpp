#include "platform/PhysicalMemory.h"

#include <QFile>
#include <gtest/gtest.h>

using kesp::platform::PhysicalMemory;

TEST(PhysicalMemory, TotalAgreesWithTheKernelsAccountAndTheHookReplacesIt)
{
    // /proc/meminfo's first line: "MemTotal:  <kB> kB".
    QFile meminfo("/proc/meminfo");
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    const QList<QByteArray> first = meminfo.readLine().simplified().split(' ');
    ASSERT_GE(first.size(), 2);
    const std::uint64_t kernelMB = first[1].toULongLong() / 1024;
    // Both round down from pages; the kernel's total leaves out a little that firmware holds.
    EXPECT_NEAR(double(PhysicalMemory::TotalMB()), double(kernelMB), double(kernelMB) * 0.01 + 2);
    PhysicalMemory::SetHook([] { return std::uint64_t(2048); });
    EXPECT_EQ(PhysicalMemory::TotalMB(), 2048u);
    PhysicalMemory::SetHook({});
    EXPECT_NE(PhysicalMemory::TotalMB(), 2048u);
}
