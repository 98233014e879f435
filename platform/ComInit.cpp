/*
 * Keeps a per-thread count of successful initialisations, while one atomic flag shared by all
 * threads can make them fail.
 */
#include "platform/ComInit.h"

#include <atomic>

namespace kesp::platform {
namespace {

std::atomic<bool> g_forceFailure{false};
thread_local int t_depth = 0;

} // namespace

bool ComInit::Initialize()
{
    // A refused call leaves the count alone, so it needs no matching `Uninitialize`.
    if (g_forceFailure.load())
        return false;
    ++t_depth;
    return true;
}

void ComInit::Uninitialize()
{
    if (t_depth > 0)
        --t_depth;
}

int ComInit::Depth() { return t_depth; }

void ComInit::SetForceFailure(bool fail) { g_forceFailure.store(fail); }

} // namespace kesp::platform
