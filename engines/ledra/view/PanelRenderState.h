#pragma once

#include "engines/ledra/core/KespColor.h"

namespace kesp::ledra {

/// The render state of the viewer panels. So far only the defaults a new view state starts from.
class PanelRenderState {
public:
    /// What the user's preferences give a new view: checkerboards, floor plane, motion paths,
    /// effect controls and the background colour (float channels, not linear).
    struct RenderOptionsDefaults {
        bool showCheckerboard2D = false;
        bool showCheckerboard3D = false;
        bool showFloorPlane = false;
        bool showMotionPath = false;
        bool showEffectControls = false;
        KespColor backgroundColor{0.0f, 0.0f, 0.0f, 1.0f, false};
    };
};

} // namespace kesp::ledra
