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
namespace kesp::zelk::BuiltInEffects {

extern const qvtl::QvID GaussianBlurID;
extern const qvtl::QvID BrightnessContrastID;
extern const qvtl::QvID HueSaturationID;
extern const qvtl::QvID InvertID;
extern const qvtl::QvID GainID;
extern const qvtl::QvID CurvesID;

/// The six plug-ins, in the order above.
std::vector<std::shared_ptr<EffectPlugin>> Create();
/// The category of a built-in effect; empty for any other plug-in.
std::wstring Category(const qvtl::QvID& pluginId);
/// Gives a new instance of a built-in effect its behaviour through the host: the Colorize
/// switch shows and hides rows, the Reset button commits the defaults in one transaction.
/// Nothing happens for other instances or without a host.
void Attach(ledra::EffectInstance& instance, ledra::AbstractPluginManager::Callbacks* host);

} // namespace kesp::zelk::BuiltInEffects
