#include "composition/dragdrop/LayerFactory.h"

#include "common/AssetInsertUtilities.h"
#include "common/MimeFormat.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextToken.h"
#include "text/TextTools.h"

#include <QCoreApplication>
#include <QMimeData>

#include <cmath>

namespace kesp::ui::composition::LayerFactory {

std::shared_ptr<ledra::CameraLayer> NewCamera(const ledra::AudioVideoSettings& settings, float aperture, float blurDoF)
{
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

std::shared_ptr<ledra::AssetLayer> NewAssetLayer(const std::shared_ptr<ledra::Project>& project,
                                                 const std::shared_ptr<ledra::AbstractAsset>& asset,
                                                 const std::shared_ptr<ledra::CompositionAsset>& target,
                                                 bool fromTrimmer)
{
    if (!project || !asset || !target)
        return nullptr;
    QList<std::shared_ptr<common::MediaDropItem>> items;
    if (!common::AssetInsertUtilities::BuildMediaDropItems(fromTrimmer, target, target->Settings().FrameRate(),
                                                           *project, {asset}, items))
        return nullptr;
    const common::MediaDropItem& item = *items.front();
    auto layer =
        ledra::AssetLayer::Create(asset->ID(), asset->Name(), 0, item.length, asset->HasVideo(), asset->HasAudio());
    layer->SetAssetStartFrame(item.startOffset);
    return layer;
}

std::shared_ptr<ledra::AbstractLayer> NewModel3DLayer(const std::shared_ptr<ledra::Model3DAsset>& asset,
                                                      const ledra::AudioVideoSettings& settings,
                                                      std::shared_ptr<ledra::Model3DAssetInstance> instance)
{
    const double wide = double(settings.Width()) * settings.PixelAspectRatioValue();
    const int width = static_cast<int>(wide >= 0.0 ? std::floor(wide + 0.5) : std::ceil(wide - 0.5));
    auto layer = ledra::Model3DLayer::Create(asset->Name(), width, settings.Height(), 0, settings.FrameCount());
    if (!instance)
        instance = ledra::Model3DAssetInstance::Create(*asset);
    instance->SetParentCompositionID(layer->ParentCompositionID());
    instance->SetParentLayerID(layer->ID());
    layer->Model3DAssetInstances().PushBack(instance);
    return layer;
}

std::shared_ptr<ledra::TextLayer> NewText(const ledra::AudioVideoSettings& settings, int justification, int width,
                                          int height, int textMode)
{
    auto layer = ledra::TextLayer::Create(QCoreApplication::translate("LayerFactory", "New Text").toStdWString(),
                                          float(width), float(height), 0, settings.FrameCount());
    layer->Text()->SetMode(textMode);
    // An empty text is one paragraph token in the box's own format, so the caret and the first
    // character typed have a size before any format is chosen.
    layer->Text()->SetText(std::wstring(), nullptr);
    layer->Text()->Tokens().Head()->SetJustification(justification);
    return layer;
}

bool CanCreateFromMimeData(const std::shared_ptr<CompositionModel>& model, const QMimeData* data)
{
    if (!model || !data || data->formats().isEmpty())
        return false;
    if (CompositionTools::EditedTextLayer(model))
        return data->hasText() || data->hasFormat(common::TextTools::TokensMimeType());
    namespace MF = common::MimeFormat;
    if (data->hasFormat(MF::CompositionLayer()))
        return true;
    bool anySelected = false;
    const auto& selection = model->Selection();
    for (auto kind = selection.cbegin(); kind != selection.cend() && !anySelected; ++kind)
        anySelected = !kind.value().isEmpty();
    if (!anySelected)
        return false;
    for (const QString& format :
         {MF::Mask(), MF::VisualEffectInstance(), MF::AudioEffectInstance(), MF::GeometryInstance(),
          MF::BehaviorInstance(), MF::Tracker(), MF::ModelInstance(), MF::ModelAnimationInstance(), MF::Force(),
          MF::Deflector(), MF::RootEmitterSystem(), MF::FreeEmitterSystem(), MF::ParticleSystem(), MF::MaskMotionPath(),
          MF::CurveMotionPath(), MF::PropertyManager()}) {
        if (data->hasFormat(format))
            return true;
    }
    return false;
}

} // namespace kesp::ui::composition::LayerFactory
