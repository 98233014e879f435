#pragma once

#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/zelk/EffectPlugin.h"

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {
class EffectInstance;
}

/// The effects the runtime brings itself, with their parameters (ranges in the units the
/// controls show), their trees of controls and their categories:
///
/// | effect | type | category | parameters |
/// |---|---|---|---|
/// | "Gaussian Blur" | visual | "Blur & Sharpen" | radius (px, 0-500), direction (Both, Horizontal, Vertical) |
/// | "Brightness & Contrast" | visual | "Color Correction" | brightness, contrast (-100-100) |
/// | "Hue & Saturation" | visual | "Color Correction" | hue (degrees), saturation, lightness (-100-100); "Colorize"
/// shows colorizeHue and colorizeSaturation instead of hue and saturation | | "Invert" | visual | "Channel" | channel
/// (RGB, Red, Green, Blue, Alpha); "Reset" sets the defaults as one undo step | | "Gain" | audio | "Audio" | gain (dB,
/// -48-24) | | "Curves" | visual | "Color Correction" | channels (Master, Red, Green, Blue, Alpha), one switch per
/// channel ("curvesPath_master" ... "curvesPath_alpha"); the curves are the effect's own data |
/// | "Color Wheels" | visual | "Color Correction" | per range R of "highlights", "midtones", "shadows":
/// RHue (degrees, 0-360), RWheelStrength (0-1), RStrength ("S", 0-1, default 1), RLightness ("L",
/// 0-1, default 0.5); one colour-wheels control over the twelve |
/// | "Levels" | visual | "Color Correction" | channel (RGB 1, Red 3, Green 4, Blue 5, Alpha 6; its
/// change hands the channel to the levels control as its UI state "levels"); per group G of "rgb",
/// "red", "green", "blue", "alpha": GInputBlack (0), GInputWhite (1), GGamma (1, 0.01-10),
/// GOutputBlack (0), GOutputWhite (1) |
namespace kesp::zelk::BuiltInEffects {

extern const qvtl::QvID GaussianBlurID;
extern const qvtl::QvID BrightnessContrastID;
extern const qvtl::QvID HueSaturationID;
extern const qvtl::QvID InvertID;
extern const qvtl::QvID GainID;
extern const qvtl::QvID CurvesID;
extern const qvtl::QvID ColorWheelsID;
extern const qvtl::QvID LevelsID;
extern const qvtl::QvID CrossDissolveID;
extern const qvtl::QvID WipeID;
extern const qvtl::QvID CrossfadeID;

/// The values of the wipe's "direction": the way its edge travels across the picture.
enum WipeDirection : int { WipeLeft = 0, WipeRight = 1, WipeUp = 2, WipeDown = 3 };

/// The eleven plug-ins, in the order above.
std::vector<std::shared_ptr<EffectPlugin>> Create();
/// The category of a built-in effect; empty for any other plug-in.
std::wstring Category(const qvtl::QvID& pluginId);
/// Gives a new instance of a built-in effect its behaviour through the host: the Colorize
/// switch shows and hides rows, the Reset button commits the defaults in one transaction.
/// Nothing happens for other instances or without a host.
void Attach(ledra::EffectInstance& instance, ledra::AbstractPluginManager::Callbacks* host);

} // namespace kesp::zelk::BuiltInEffects
