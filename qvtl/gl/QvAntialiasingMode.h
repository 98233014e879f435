#pragma once

namespace qvtl::gl {

/// Multisample modes offered for the viewers and exports.
enum class QvAntialiasingMode : int {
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

} // namespace qvtl::gl
