#include "commands/FrameDirtying.h"

#include "common/CommonModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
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

} // namespace

void AssetChanged(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& asset)
{
    const auto project = model ? model->Project() : nullptr;
    if (!project)
        return;
    project->DirtyAssetFrames(asset);
    // 3D model layers hold their models through instances of their own.
    for (const auto& each : project->Assets().All()) {
        const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(each);
        if (!shot)
            continue;
        ledra::FrameBlockList spans;
        for (const auto& layer : shot->Layers()) {
            if (layer->Type() != ledra::LayerType_Model3D)
                continue;
            for (const auto& instance : static_cast<const ledra::Model3DLayer&>(*layer).Model3DAssetInstances()) {
                if (instance && instance->AssetID() == asset) {
                    spans = spans.Union(Span(*layer));
                    break;
                }
            }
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
