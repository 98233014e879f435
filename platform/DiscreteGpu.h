#pragma once

#include <cstdint>

/// Asks graphics drivers that look for them to run the program on the discrete GPU of a
/// two-GPU machine. Place once per program, at namespace scope of one source file.
#define ZD_REQUEST_DISCRETE_GPU()                                                                                      \
    extern "C" {                                                                                                       \
    __attribute__((visibility("default"), used)) std::uint32_t NvOptimusEnablement = 0x00000001;                       \
    __attribute__((visibility("default"), used)) int AmdPowerXpressRequestHighPerformance = 1;                         \
    }
