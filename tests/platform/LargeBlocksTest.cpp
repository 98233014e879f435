#include "platform/LargeBlocks.h"

#include <QFile>
#include <QList>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using kesp::platform::LargeBlocks;

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

/// The mapping of this process that holds the address, as /proc/self/smaps tells it: its start,
/// its end and its flags ("hg" marks one offered huge pages); found false when none holds it.
struct Mapping {
    bool found = false;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string flags;
};

Mapping MappingOf(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    Mapping mapping;
    if (!smaps.open(QIODevice::ReadOnly))
        return mapping;
    bool inside = false;
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && line.at(0) != 'V') {
            bool startOk = false;
            bool endOk = false;
            const std::uintptr_t start = line.left(dash).toULongLong(&startOk, 16);
            const std::uintptr_t end = line.mid(dash + 1, space - dash - 1).toULongLong(&endOk, 16);
            if (inside)
                break;
            if (startOk && endOk && start <= at && at < end) {
                inside = true;
                mapping.found = true;
                mapping.start = start;
                mapping.end = end;
            }
        } else if (inside && line.startsWith("VmFlags:")) {
            mapping.flags = line.mid(8).trimmed().toStdString();
        }
    }
    return mapping;
}

bool HasFlag(const std::string& flags, const std::string& flag)
{
    return (" " + flags + " ").find(" " + flag + " ") != std::string::npos;
}

} // namespace

// Blocks of every size are writable from their first byte to their last; from 2 MiB on each is
// a mapping of its own, aligned to 2 MiB, offered huge pages, and gone once given back.
TEST(LargeBlocks, LargeBlocksAreAlignedMappingsOfferedHugePagesAndGoneWhenFreed)
{
    struct Case {
        std::size_t bytes;
        bool large;
    };
    const Case cases[] = {
        {1, false},
        {4096, false},
        {LargeBlocks::kLargeBlockBytes - 1, false},
        {LargeBlocks::kLargeBlockBytes, true},
        {LargeBlocks::kLargeBlockBytes + 1, true},
        {5 * kMiB + 123, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bytes " + std::to_string(c.bytes));
        auto* block = static_cast<unsigned char*>(LargeBlocks::Allocate(c.bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        std::memset(block, 0xA5, c.bytes);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[c.bytes - 1], 0xA5);
        if (c.large) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (2 * kMiB), 0u);
            const Mapping mapping = MappingOf(block);
            ASSERT_TRUE(mapping.found);
            EXPECT_EQ(mapping.start, reinterpret_cast<std::uintptr_t>(block)) << "the block starts its mapping";
            EXPECT_GE(mapping.end - mapping.start, c.bytes);
            EXPECT_EQ((mapping.end - mapping.start) % (2 * kMiB), 0u);
            // A kernel built without transparent huge pages refuses the advice; the block serves all
            // the same.
            if (QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"))) {
                EXPECT_TRUE(HasFlag(mapping.flags, "hg")) << mapping.flags;
            }
        }
        LargeBlocks::Free(block, c.bytes);
        if (c.large) {
            const Mapping after = MappingOf(block);
            EXPECT_FALSE(after.found && after.start == reinterpret_cast<std::uintptr_t>(block))
                << "the mapping is given back";
        }
    }
    LargeBlocks::Free(nullptr, LargeBlocks::kLargeBlockBytes);
    LargeBlocks::Free(nullptr, 1);
}
