#pragma once

// One reader of outside input as a fuzz target: `LLVMFuzzerTestOneInput` hands it a byte string,
// which it must read or refuse without a crash, a hang, a leak or unbounded memory. Each target
// is built two ways: as a replay program that runs the files given to it (its seed corpus runs as
// a test in both suites), and, by scripts/fuzz.sh, with clang's libFuzzer for fuzzing by hand.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
