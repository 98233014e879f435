#include "commands/FrameDirtying.h"

#include "common/CommonModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"

namespace kesp::ui::common::FrameDirtying {

namespace {

ledra::FrameBlockList Span(const ledra::AbstractLayer& layer)
{
    ledra::FrameBlockList span;
    span.AddBlock(layer.StartFrame(), layer.EndFrame() - layer.StartFrame());
    return span;
}

/// Whether a model instance of the layer uses the asset, as its model or as an animation.
bool HoldsModelOrAnimation(const ledra::Model3DLayer& layer, const qvtl::QvID& asset)
{
    for (const auto& instance : layer.Model3DAssetInstances()) {
        if (!instance)
            continue;
        if (instance->AssetID() == asset)
            return true;
        for (const auto& animation : instance->AnimationInstances()) {
            if (animation && animation->AssetID() == asset)
                return true;
        }
    }
    return false;
}

} // namespace

void AssetChanged(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& asset)
{
    const auto project = model ? model->Project() : nullptr;
    if (!project)
        return;
    project->DirtyAssetFrames(asset);
    // 3D model layers hold their models and animations through instances of their own.
    for (const auto& each : project->Assets().All()) {
        const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(each);
        if (!shot)
            continue;
        ledra::FrameBlockList spans;
        for (const auto& layer : shot->Layers()) {
            if (layer->Type() != ledra::LayerType_Model3D)
                continue;
            if (HoldsModelOrAnimation(static_cast<const ledra::Model3DLayer&>(*layer), asset))
                spans = spans.Union(Span(*layer));
        }
        if (!spans.IsEmpty())
            project->DirtyCompositionFrames(shot->ID(), spans);
    }
}

void SequenceChanged(const std::shared_ptr<CommonModel>& model, const ledra::FrameBlockList& frames)
{
    if (const auto project = model ? model->Project() : nullptr)
        project->DirtySequenceFrames(frames);
}

void CompositionChanged(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& shot,
                        const ledra::FrameBlockList& frames)
{
    if (const auto project = model ? model->Project() : nullptr)
        project->DirtyCompositionFrames(shot, frames);
}

void LayerChanged(const std::shared_ptr<CommonModel>& model, const ledra::AbstractLayer& layer)
{
    CompositionChanged(model, layer.ParentCompositionID(), Span(layer));
}

void TextBoxChanged(const std::shared_ptr<CommonModel>& model, const ledra::TextBox* box)
{
    const auto project = model ? model->Project() : nullptr;
    if (!project || !box)
        return;
    for (const auto& each : project->Assets().All()) {
        const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(each);
        if (!shot)
            continue;
        for (const auto& layer : shot->Layers()) {
            if (layer->Type() == ledra::LayerType_Text
                && static_cast<const ledra::TextLayer&>(*layer).Text().get() == box) {
                project->DirtyCompositionFrames(shot->ID(), Span(*layer));
                return;
            }
        }
    }
}

} // namespace kesp::ui::common::FrameDirtying
