#pragma once

namespace kesp::platform {

/// The diagnostics console. Programs here always write to the standard output they were
/// started with (a terminal, a pipe or nothing), so there is nothing to attach or open.
class Console {
public:
    /// True when the standard output stream is open and the diagnostics lines can be written.
    static bool Attach();
};

} // namespace kesp::platform
