#pragma once

#include "qvtl/gl/FullTargetTriangle.h"

#include <memory>

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::glarn {

/// The pass that mixes the two sides of a sequence transition, each already drawn into a
/// texture of its own, texel for texel into a third texture:
///
/// - a dissolve gives from x (1 - p) + to x p;
/// - a wipe gives the to-side behind an edge that travels across the picture, from the side
///   the direction leaves (Left: from the right edge to the left one; Right: left to right;
///   Up: bottom to top; Down: top to bottom). The edge lies p x (span + softness) - softness / 2
///   texels along the way; a texel whose centre lies d texels along it takes the to-side with
///   weight 1 - smoothstep(edge - softness / 2, edge + softness / 2, d), or, without softness,
///   1 before the edge and 0 from it on.
///
/// p is the transition's progress at the frame (see `Progress`). Colours are mixed as stored
/// (premultiplied). Needs the context it was made in current.
class TransitionMix {
public:
    enum Kind : int { Dissolve = 0, Wipe = 1 };
    /// The same values as the wipe plug-in's "direction".
    enum Direction : int { Left = 0, Right = 1, Up = 2, Down = 3 };

    struct Look {
        Kind kind = Dissolve;
        float progress = 0.5f;
        Direction direction = Left;
        /// Width of the wipe's soft edge in texels of the textures.
        float softness = 0.0f;
    };

    TransitionMix();
    ~TransitionMix();
    TransitionMix(const TransitionMix&) = delete;
    TransitionMix& operator=(const TransitionMix&) = delete;

    /// Progress of a transition of `length` frames that starts at `start`, at frame `frame`:
    /// (frame - start + 0.5) / length, the middle of the frame; 0 for an empty length.
    static double Progress(long long frame, long long start, long long length);

    /// Mixes the texels (0, 0) to (width, height) of `from` and `to` into `out` (all three at
    /// least that large; a null side counts as transparent).
    void Mix(const std::shared_ptr<qvtl::gl::QvTexture>& from, const std::shared_ptr<qvtl::gl::QvTexture>& to,
             const std::shared_ptr<qvtl::gl::QvTexture>& out, int width, int height, const Look& look);

private:
    unsigned int m_program = 0;
    qvtl::gl::FullTargetTriangle m_triangle;
    unsigned int m_frameBuffer = 0;
    unsigned int m_empty = 0; // a 1 x 1 transparent texture for a missing side
};

} // namespace kesp::glarn
