/*
 * Keeps one process-wide lock, built on first use, and a flag that stays true until
 * CheckSingleInstance fails to take that lock.
 */
#include "app/SingleInstance.h"

#include "platform/SingleInstanceLock.h"

namespace kesp::ui::common {
namespace {

bool g_firstInstance = true;

} // namespace

platform::SingleInstanceLock& SingleInstanceSegment()
{
    static platform::SingleInstanceLock segment;
    return segment;
}

void CheckSingleInstance()
{
    if (!SingleInstanceSegment().TryAcquire())
        g_firstInstance = false;
}

bool IsFirstInstance() { return g_firstInstance; }

} // namespace kesp::ui::common
