#pragma once

#include "qvtl/gl/FullTargetTriangle.h"

#include <array>
#include <memory>

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::glarn {

/// Blurs a 3D layer's picture as a lens does what is out of focus: each texel spreads over a disc
/// of diameter c = scale x |1 / focus - 1 / d| pixels, d the eye depth at that texel (of a flat
/// layer's plane, or read from a depth buffer drawn with the picture), gathered over 64 taps of
/// the largest disc. Needs the context it was made in current.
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

    /// The window depth of a picture's depth buffer turned into eye depth: the camera's
    /// projection rows of z and w (clip z = p22 z + p23, clip w = p32 z + p33).
    struct DepthTerms {
        std::array<float, 4> projection{1, 0, 0, 1}; ///< p22, p23, p32, p33
    };

    /// As above, each texel's depth read from `depth` (a depth texture of `source`'s size);
    /// texels at the cleared depth hold nothing.
    void Apply(const qvtl::gl::QvTexture& source, unsigned int depth, const qvtl::gl::QvTexture& target,
               const std::array<int, 2>& viewport, const DepthTerms& terms, float scale, float focus, float largest);

private:
    void Gather(const qvtl::gl::QvTexture& source, unsigned int depth, const qvtl::gl::QvTexture& target,
                const std::array<int, 2>& viewport, int mode, const Plane& plane, const DepthTerms& terms, float scale,
                float focus, float largest);

    std::array<unsigned int, 3> m_programs{}; ///< by mode
    unsigned int m_program = 0; ///< the one in use
    unsigned int m_frameBuffer = 0;
    qvtl::gl::FullTargetTriangle m_triangle;
};

} // namespace kesp::glarn
