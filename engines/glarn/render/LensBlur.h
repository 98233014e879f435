#pragma once

#include <array>
#include <memory>

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::glarn {

/// Blurs a flat 3D layer's picture as a lens does what is out of focus: each texel spreads over
/// a disc of diameter c = scale x |1 / focus - 1 / d| pixels, d the eye depth of the layer's
/// plane at that texel, gathered over 64 taps of the largest disc. Needs the context it was
/// made in current.
class LensBlur {
public:
    LensBlur() = default;
    ~LensBlur();
    LensBlur(const LensBlur&) = delete;
    LensBlur& operator=(const LensBlur&) = delete;

    /// The layer's plane in eye space (n . p = offset) and the camera's projection terms
    /// (clip x = p00 x + p02 z, clip y = p11 y + p12 z).
    struct Plane {
        std::array<float, 3> normal{0, 0, 1};
        float offset = 0.0f;
        std::array<float, 4> projection{1, 1, 0, 0}; ///< p00, p11, p02, p12
    };

    /// Draws `source`'s first `viewport` texels blurred into `target` (replacing them);
    /// `largest` is the largest diameter over the layer, in texels.
    void Apply(const qvtl::gl::QvTexture& source, const qvtl::gl::QvTexture& target, const std::array<int, 2>& viewport,
               const Plane& plane, float scale, float focus, float largest);

private:
    unsigned int m_program = 0;
    unsigned int m_frameBuffer = 0;
    unsigned int m_vertexArray = 0;
};

} // namespace kesp::glarn
