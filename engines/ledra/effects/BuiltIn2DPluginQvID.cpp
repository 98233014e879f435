/*
 * Defines the fixed identifiers by which the engine recognises its own effects and transitions.
 */
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"

namespace kesp::ledra {

// Compared with an effect's plug-in identifier to decide whether it carries curve data.
// EffectInstance writes plug-in identifiers into saved projects, so changing a value here would
// leave effects saved earlier unrecognised; a new entry needs a value that no other entry uses.
const qvtl::QvID BuiltIn2DPluginQvID::Curves2DPluginID("b7a3d2c4-58e1-4f0a-9c6d-2e4f71a0c935");
const qvtl::QvID BuiltIn2DPluginQvID::GaussianBlurPluginID("6f1d2c84-3b7a-4e59-9a10-5c2e8d4b7f01");
const qvtl::QvID BuiltIn2DPluginQvID::BrightnessContrastPluginID("6f1d2c84-3b7a-4e59-9a10-5c2e8d4b7f02");
const qvtl::QvID BuiltIn2DPluginQvID::HueSaturationPluginID("6f1d2c84-3b7a-4e59-9a10-5c2e8d4b7f03");
const qvtl::QvID BuiltIn2DPluginQvID::InvertPluginID("6f1d2c84-3b7a-4e59-9a10-5c2e8d4b7f04");
const qvtl::QvID BuiltIn2DPluginQvID::ColorWheelsPluginID("6f1d2c84-3b7a-4e59-9a10-5c2e8d4b7f06");
const qvtl::QvID BuiltIn2DPluginQvID::LevelsPluginID("6f1d2c84-3b7a-4e59-9a10-5c2e8d4b7f07");
const qvtl::QvID BuiltIn2DPluginQvID::GainPluginID("6f1d2c84-3b7a-4e59-9a10-5c2e8d4b7f05");
const qvtl::QvID BuiltIn2DPluginQvID::CrossDissolvePluginID("6f1d2c84-3b7a-4e59-9a10-5c2e8d4b7f08");
const qvtl::QvID BuiltIn2DPluginQvID::WipePluginID("6f1d2c84-3b7a-4e59-9a10-5c2e8d4b7f09");
const qvtl::QvID BuiltIn2DPluginQvID::CrossfadePluginID("6f1d2c84-3b7a-4e59-9a10-5c2e8d4b7f0a");

} // namespace kesp::ledra
