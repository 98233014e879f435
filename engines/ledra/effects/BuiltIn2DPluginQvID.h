#pragma once

#include "qvtl/QvID.h"

namespace kesp::ledra {

/// The plug-in identifiers of the built-in effects: those whose instances carry data of their
/// own, and those the renderer and the mixer run themselves.
struct BuiltIn2DPluginQvID {
    /// The Curves effect: five curves (see `Curves2DInstanceData`).
    static const qvtl::QvID Curves2DPluginID;
    static const qvtl::QvID GaussianBlurPluginID;
    static const qvtl::QvID BrightnessContrastPluginID;
    static const qvtl::QvID HueSaturationPluginID;
    static const qvtl::QvID InvertPluginID;
    /// Colour wheels for the shadows, midtones and highlights.
    static const qvtl::QvID ColorWheelsPluginID;
    /// Input and output levels of the RGB, red, green, blue and alpha channels.
    static const qvtl::QvID LevelsPluginID;
    /// An audio effect.
    static const qvtl::QvID GainPluginID;
    /// The transitions the renderer draws itself: a dissolve and a wipe of the two clips.
    static const qvtl::QvID CrossDissolvePluginID;
    static const qvtl::QvID WipePluginID;
    /// The audio transition the mixer runs itself: a linear crossfade of the two clips.
    static const qvtl::QvID CrossfadePluginID;
};

} // namespace kesp::ledra
