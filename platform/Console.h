#pragma once

#include <cstddef>

namespace kesp::platform {

/// The diagnostics console. Programs here always write to the standard output they were
/// started with (a terminal, a pipe or nothing), so there is nothing to attach or open.
class Console {
public:
    /// True when the standard output stream is open and the diagnostics lines can be written.
    static bool Attach();

    /// One read of standard input into `buffer`, without waiting for more than is there once
    /// something is: the bytes read, 0 at the end of input, -1 when it cannot be read.
    static std::ptrdiff_t ReadInput(char* buffer, std::size_t size);
};

} // namespace kesp::platform
