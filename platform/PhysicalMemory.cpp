#include "platform/PhysicalMemory.h"

#include <mutex>
#include <unistd.h>

namespace kesp::platform {
namespace {

std::mutex g_mutex;
std::function<std::uint64_t()> g_hook;

} // namespace

std::uint64_t PhysicalMemory::TotalMB()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_hook)
            return g_hook();
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return std::uint64_t(pages) * std::uint64_t(pageSize) / (1024 * 1024);
}

void PhysicalMemory::SetHook(std::function<std::uint64_t()> hook)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_hook = std::move(hook);
}

} // namespace kesp::platform
