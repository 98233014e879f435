// A plug-in that takes its host down while it loads.
#include "engines/zelk/ofx/OfxApi.h"

#include <cstdlib>
#include <cstring>

namespace {

// Aborts the process from the load action, before any effect is described; the library itself
// opens normally, reports one plug-in and answers every other action with the default reply, so
// loading is what triggers the crash.
OfxStatus Main(const char* action, const void*, OfxPropertySetHandle, OfxPropertySetHandle)
{
    if (std::strcmp(action, kOfxActionLoad) == 0)
        std::abort();
    return kOfxStatReplyDefault;
}

void SetHost(OfxHost*) { }

OfxPlugin g_plugin = {kOfxImageEffectPluginApi, 1, "org.zdtest.Crash", 1, 0, SetHost, Main};

} // namespace

extern "C" __attribute__((visibility("default"))) int OfxGetNumberOfPlugins() { return 1; }
extern "C" __attribute__((visibility("default"))) OfxPlugin* OfxGetPlugin(int nth)
{
    return nth == 0 ? &g_plugin : nullptr;
}
