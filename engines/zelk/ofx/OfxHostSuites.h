#pragma once

#include "engines/zelk/ofx/OfxPropertySet.h"

#include <functional>
#include <string>

namespace kesp::zelk::ofx {

/// The host as plug-ins see it: its property set and the suites it hands out. Served, each in
/// version 1: property, parameter, image effect, memory, multithread, message, interact. Any other suite or
/// version is refused (fetchSuite returns null). One host serves all plug-ins of a process.
class OfxHostSuites {
public:
    /// The host record handed to `OfxSetHost` and each plug-in's `setHost`. `applicationName`
    /// becomes the host's label.
    static OfxHost* Host(const std::string& applicationName);
    /// Where plug-ins' messages go (the runtime's log); any thread.
    static void SetMessageSink(std::function<void(const std::string&)> sink);
    /// The suite named, or null (what `fetchSuite` answers).
    static const void* FetchSuite(const char* name, int version);
};

} // namespace kesp::zelk::ofx
