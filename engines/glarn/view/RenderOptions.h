#pragma once

#include <array>

namespace kesp::glarn {

/// What a render call is asked to produce besides the timeline and the frame.
struct RenderOptions {
    /// 1 full, 2 half, 3 third, 4 quarter size.
    int downsample = 2;
    /// 1000 RGBA8, 1001 RGBA16F, 1002 RGBA32F.
    int bitDepth = 1000;
    /// Straight (not premultiplied) red, green, blue and alpha the canvas starts from.
    std::array<float, 4> backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    // The quality profile's switches. `lights` lights 3D layers and models; `shadows` lets lights
    // cast shadows; `depthOfField` blurs what the active camera has out of focus.
    bool motionBlur = true;
    bool depthOfField = true;
    bool shadows = true;
    bool reflections = true;
    bool twoDEffects = true;
    bool lights = true;
};

} // namespace kesp::glarn
