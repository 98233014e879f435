#pragma once

#include <cstdint>
#include <functional>

namespace kesp::platform {

/// The machine's total physical memory.
class PhysicalMemory {
public:
    /// Megabytes of physical memory; 0 when the system does not tell.
    static std::uint64_t TotalMB();
    /// Test hook: what `TotalMB` answers; empty restores the real query.
    static void SetHook(std::function<std::uint64_t()> hook);
};

} // namespace kesp::platform
