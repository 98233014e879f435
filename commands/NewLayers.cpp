/*
 * Builds camera and 3D model layers that fit a shot's size and run over its whole length, and
 * returns them without putting them into a composition.
 */
#include "commands/NewLayers.h"

#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QCoreApplication>

#include <cmath>

namespace kesp::ui::common::NewLayers {

std::shared_ptr<ledra::CameraLayer> NewCamera(const ledra::AudioVideoSettings& settings, float aperture, float blurDoF)
{
    // The zoom also serves as focus distance and as the camera's z position below. At a zoom of
    // 1800 the camera stands at z 1800 and focuses 1800 away, which is depth 0.
    const float zoom =
        ledra::CameraLayer::CalculateLensZoom(ledra::CameraLayer::HorizontalFieldOfView(ledra::CameraLayer::Lens_35mm),
                                              settings.Width(), settings.PixelAspectRatioValue());
    auto camera = ledra::CameraLayer::Create(QCoreApplication::translate("LayerFactory", "New Camera").toStdWString(),
                                             aperture, zoom, zoom, blurDoF);
    camera->SetEndFrame(settings.FrameCount());
    // The camera stands its zoom in front of the frame's plane (towards the viewer, +z), looking
    // along -z, where one unit there covers one pixel: layers at depth 0 stay in view as they were.
    camera->Properties()->SetStaticValue("position",
                                         ledra::PropertyValue(qvtl::matl::QvPoint<3, float>{0.0f, 0.0f, zoom}));
    return camera;
}

std::shared_ptr<ledra::AbstractLayer> NewModel3DLayer(const std::shared_ptr<ledra::Model3DAsset>& asset,
                                                      const ledra::AudioVideoSettings& settings,
                                                      std::shared_ptr<ledra::Model3DAssetInstance> instance)
{
    // Rounded by hand because the cast alone would cut off the fraction: 1001 pixels at an aspect
    // of 1.5 give 1501.5, and floor(1502.0) makes that 1502, not 1501.
    const double wide = double(settings.Width()) * settings.PixelAspectRatioValue();
    const int width = static_cast<int>(wide >= 0.0 ? std::floor(wide + 0.5) : std::ceil(wide - 0.5));
    auto layer = ledra::Model3DLayer::Create(asset->Name(), width, settings.Height(), 0, settings.FrameCount());
    if (!instance)
        instance = ledra::Model3DAssetInstance::Create(*asset);
    // An instance passed in goes through this too, so the parent IDs it came with are overwritten
    // by those of the new layer.
    instance->SetParentCompositionID(layer->ParentCompositionID());
    instance->SetParentLayerID(layer->ID());
    layer->Model3DAssetInstances().PushBack(instance);
    return layer;
}

} // namespace kesp::ui::common::NewLayers
