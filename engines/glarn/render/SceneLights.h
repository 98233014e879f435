#pragma once

#include "engines/glarn/render/LayerCompositor.h"
#include "engines/ledra/core/LedraTypes.h"
#include "qvtl/matl/QvMatrix.h"

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class CompositionAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::glarn {

/// The lights of a shot at a frame as the lit programs take them: every visible light layer
/// spanning the frame, read `shift` ms after the frame's time and placed in the drawing world by
/// `prefix` (its shot's place there; identity for the shot drawn). A light faces along its local
/// -z, as a camera does, turned by its alignment ("towards target" or a layer). Lights with a value that is not a
/// number are left out (warned once), as are lights that give no light: a fall-off with "reach" of 0 or less, a spot of
/// no angle. Colours are in linear light with `linear`.
std::vector<LayerCompositor::Light> ShotLights(const ledra::CompositionAsset& shot, ledra::FrameNumber frame,
                                               double shift, const qvtl::matl::QvMatrix<4, 4, double>& prefix,
                                               const std::shared_ptr<ledra::Project>& project, bool linear);

/// The shot's fog (colour in linear light with `linear`); false when the shot has none, or
/// none that can be drawn (far not beyond near, a value that is not a number: warned once).
bool ShotFog(const ledra::CompositionAsset& shot, bool linear, SceneFog& fog);

/// Whether the layer is a surface in 3D space that fog covers: a "3D Plane" asset or text layer
/// or a 3D model layer.
bool IsSurfaceLayer(const ledra::AbstractLayer& layer);

/// Whether the layer takes light: "illuminated" on, and a surface layer.
bool IsLitLayer(const ledra::AbstractLayer& layer);

/// The layer's material at `time` (ms of the layer) into `lighting`: its ambient, diffuse and
/// specular shares, shininess and emissive colour (linear light with `linear`).
void LayerMaterial(const ledra::AbstractLayer& layer, double time, bool linear, LayerCompositor::Lighting& lighting);

} // namespace kesp::glarn
