/*
 * Cuts layers in two at a given frame of the composition. The second part is built and adjusted
 * completely as a detached copy, then two commands go to the model: one ends the original at the
 * cut, the other inserts the copy. Slicing all layers applies the same routine to each layer in
 * turn.
 */
#include "composition/tools/CompositionTools.h"

#include "commands/InsertLayerCmd.h"
#include "commands/KeyFrameActions.h"
#include "commands/SetFieldCmd.h"
#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <vector>

namespace kesp::ui::composition::CompositionTools {

void SliceLayer(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                int frame)
{
    const auto shot = model ? model->Composition() : nullptr;
    // Both bounds are exclusive: a layer spanning 10 to 50 can be cut from 11 to 49, since a cut
    // at either end would leave one part empty.
    if (!shot || !layer || layer->IsLocked() || frame <= layer->StartFrame() || frame >= layer->EndFrame())
        return;
    std::size_t index = 0;
    while (index < shot->Layers().size() && shot->Layers().At(index) != layer)
        ++index;
    if (index == shot->Layers().size())
        return;
    const int cut = frame - layer->StartFrame();
    const ledra::LayerPtr rest = ledra::AbstractLayer::Copy(*layer, 0);
    rest->SetStartFrame(frame);
    rest->SetEndFrame(layer->EndFrame());
    if (rest->Type() == ledra::LayerType_Asset) {
        auto& asset = static_cast<ledra::AssetLayer&>(*rest);
        asset.SetInstanceStart(asset.InstanceStart() + cut);
    }
    // The copy's own key frames count from its new start.
    const int offset = -static_cast<int>(cut * ledra::AudioVideoSettings::MsPerFrame(shot->Settings().FrameRate()));
    // With a cut 20 frames in and 40 ms per frame, the offset is -800, so a key at 1000 ms moves
    // to 200 ms. Static properties and lists with absolute times keep their values.
    for (const std::string& name : rest->Properties()->PropertyNames()) {
        ledra::KeyFrameList& keys = rest->Properties()->KeyFrames(name);
        if (!rest->Properties()->IsStatic(name) && keys.AreTimesRelative())
            common::KeyFrameActions::OffsetKeyFrames(keys, offset);
    }
    const int kind = common::DataUtilities::LayerDataType(layer->Type());
    common::CommonModel::Push(
        model, new common::SetFieldCmd(model, kind, layer, common::FieldLayerEnd, frame, layer->EndFrame(), nullptr));
    common::CommonModel::Push(model, new common::InsertLayerCmd(model, rest, shot, index));
}

void SliceAllLayers(const std::shared_ptr<CompositionModel>& model, int frame)
{
    const auto shot = model ? model->Composition() : nullptr;
    if (!shot)
        return;
    // The loop runs over its own copy of the list because each slice inserts a layer, which would
    // disturb iteration over the live one. The new parts are therefore not visited.
    const std::vector<ledra::LayerPtr> layers(shot->Layers().begin(), shot->Layers().end());
    for (const ledra::LayerPtr& layer : layers)
        SliceLayer(model, layer, frame);
}

} // namespace kesp::ui::composition::CompositionTools
