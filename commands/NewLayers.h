#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class AudioVideoSettings;
class CameraLayer;
class Model3DAsset;
class Model3DAssetInstance;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// New camera and 3D model layers with the editor's defaults, the same wherever they are made.
namespace NewLayers {

/// A camera "New Camera" over the whole shot of `settings`: lens preset 2 fitted to the shot's
/// width and pixel aspect (its zoom and focus distance), aperture `aperture` and depth-of-field
/// blur `blurDoF` (callers pass 17.72 and 100.0). It stands its zoom in front of the frame, so the
/// shot's 2D layers show as they did without it.
std::shared_ptr<ledra::CameraLayer> NewCamera(const ledra::AudioVideoSettings& settings, float aperture, float blurDoF);

/// A 3D model layer named after `asset`, as wide as the shot's width times its pixel aspect (to
/// the nearest pixel, halves away from zero) and as high as the shot, over the whole shot; it
/// holds `instance`, or a new instance of `asset` when that is null.
std::shared_ptr<ledra::AbstractLayer> NewModel3DLayer(const std::shared_ptr<ledra::Model3DAsset>& asset,
                                                      const ledra::AudioVideoSettings& settings,
                                                      std::shared_ptr<ledra::Model3DAssetInstance> instance);

} // namespace NewLayers

} // namespace kesp::ui::common
