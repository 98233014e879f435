/*
 * Turns panel requests into undoable edits of a composite shot. The two in/out functions work out
 * a frame range and share one helper, which sets both points inside a single transaction.
 * InsertLayer derives the layer's span from its asset and the shot length, takes an index from the
 * selection and pushes one command.
 */
#include "composition/CompositionTools.h"

#include "commands/InsertLayerCmd.h"
#include "common/CommandTransaction.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AssetLayer.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace kesp::ui::composition {

namespace {

QString Text(const char* text) { return QCoreApplication::translate("CompositionTools", text); }

void SetInOut(const std::shared_ptr<CompositionModel>& model, int in, int out, const char* text)
{
    // Groups both setter calls under one undo text, so it has to stay in scope until the out point
    // is set.
    common::CommandTransaction transaction(model, Text(text));
    model->SetInPoint(in);
    model->SetOutPoint(out);
}

int AssetLength(const ledra::AbstractAsset& asset, int shotLength)
{
    switch (asset.Type()) {
    case ledra::AssetType_Media: return static_cast<const ledra::MediaAsset&>(asset).FrameCount();
    case ledra::AssetType_Composition:
        return static_cast<int>(static_cast<const ledra::CompositionAsset&>(asset).Settings().FrameCount());
    default: return shotLength;
    }
}

} // namespace

void CompositionTools::SetInOutToContents(const std::shared_ptr<CompositionModel>& model)
{
    const auto shot = model->Composition();
    if (!shot || shot->Layers().IsEmpty())
        return;
    // The return above for an empty list keeps these seeds from reaching the model. Layers
    // spanning 10 to 50 and 30 to 90 give 10 and 90.
    int first = INT_MAX;
    int last = INT_MIN;
    for (const auto& layer : shot->Layers()) {
        first = std::min<int>(first, layer->StartFrame());
        last = std::max<int>(last, layer->EndFrame());
    }
    SetInOut(model, first, last, QT_TRANSLATE_NOOP("CompositionTools", "Set In/Out Points To Contents"));
}

void CompositionTools::SetInOutToView(const std::shared_ptr<CompositionModel>& model, int firstFrame, int lastFrame)
{
    SetInOut(model, firstFrame, lastFrame, QT_TRANSLATE_NOOP("CompositionTools", "Set In/Out Points To View"));
}

void CompositionTools::InsertLayer(const std::shared_ptr<CompositionModel>& model,
                                   const std::shared_ptr<ledra::AbstractAsset>& asset, int startFrame)
{
    const auto shot = model->Composition();
    if (!shot || !asset)
        return;
    const int shotLength = static_cast<int>(shot->Settings().FrameCount());
    int endFrame = startFrame + std::max(1, AssetLength(*asset, shotLength));
    // In a shot of 100 frames, an image at 40 would end at 140 and is cut to 100; at 120 it ends
    // at 121, since a layer keeps at least one frame. Media and nested shots are not cut.
    if ((asset->Type() == ledra::AssetType_Image || asset->Type() == ledra::AssetType_Solid) && endFrame > shotLength)
        endFrame = std::max(startFrame + 1, shotLength);
    const auto layer = ledra::AssetLayer::Create(asset->ID(), asset->Name(), startFrame, endFrame, asset->HasVideo(),
                                                 asset->HasAudio());
    // Above the top-most selected layer.
    std::size_t index = 0;
    // The scan starts at index 0, the top, and stops at the first hit: with layers 2 and 4
    // selected the index is 2, and without a selection it stays 0.
    bool found = false;
    const auto selected = model->SelectionLayers();
    for (std::size_t i = 0; i < shot->Layers().size() && !found; ++i) {
        if (selected.count(shot->Layers().At(i))) {
            index = i;
            found = true;
        }
    }
    if (index > shot->Layers().size())
        throw std::out_of_range("Index to insert layer is out of range.");
    common::CommonModel::Push(model, new common::InsertLayerCmd(model, layer, shot, index));
}

} // namespace kesp::ui::composition
