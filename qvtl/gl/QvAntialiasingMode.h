#pragma once

namespace qvtl::gl {

/// Multisample modes offered for the viewers and exports (0 is no multisampling).
enum class QvAntialiasingMode : int {
    None = 0,
    MSAA4x = 1,
    MSAA8x = 2,
    MSAA16x = 3,
    MSAA32x = 4,
    CSAA8x = 5,
    CSAA8xQ = 6,
    CSAA16x = 7,
    CSAA16xQ = 8,
    CSAA32x = 9,
};

/// The sample count of a mode (a `QvAntialiasingMode` value): 0, 4, 8, 16, 32 for modes 0 to 4;
/// 8 for 5 and 6; 16 for 7 and 8; 24 for 9 (the coverage samples of 5 to 9); 4 for any other value.
constexpr int SamplesForMode(int mode)
{
    switch (mode) {
    case 0: return 0;
    case 1: return 4;
    case 2:
    case 5:
    case 6: return 8;
    case 3:
    case 7:
    case 8: return 16;
    case 4: return 32;
    case 9: return 24;
    default: return 4;
    }
}

/// The colour samples of a coverage-sampled mode (5 to 9): 4 for modes 5 and 7, 8 for 6, 8, 9;
/// 0 for every other mode.
constexpr int CoverageColorSamples(QvAntialiasingMode mode)
{
    switch (static_cast<int>(mode)) {
    case 5:
    case 7: return 4;
    case 6:
    case 8:
    case 9: return 8;
    default: return 0;
    }
}

} // namespace qvtl::gl
