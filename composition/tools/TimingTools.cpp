#include "composition/tools/CompositionTools.h"

#include "commands/InsertLayerCmd.h"
#include "commands/KeyFrameActions.h"
#include "commands/PathKeyFrames.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/KeyFrameTimeShifter.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kesp::ui::composition::CompositionTools {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CompositionTools", text); }

/// The rate the frames of an asset count in; the shot's own for anything else.
double AssetRate(const ledra::AbstractAsset& asset, double shotRate)
{
    if (asset.Type() == ledra::AssetType_Media)
        return static_cast<const ledra::MediaAsset&>(asset).FrameRate();
    if (asset.Type() == ledra::AssetType_Composition)
        return static_cast<const ledra::CompositionAsset&>(asset).Settings().FrameRate();
    return shotRate;
}

/// The asset layer's asset when it runs in time (a clip or a composite shot); null otherwise.
std::shared_ptr<ledra::AbstractAsset> TimedAsset(const CompositionModel& model, const ledra::AssetLayer& layer)
{
    const std::shared_ptr<ledra::Project> project = model.Project();
    if (!project)
        return nullptr;
    std::shared_ptr<ledra::AbstractAsset> asset = project->Assets().All().GetByID(layer.AssetID());
    if (asset && (asset->Type() == ledra::AssetType_Media || asset->Type() == ledra::AssetType_Composition))
        return asset;
    return nullptr;
}

/// Moves the key frames of a layer that is in no shot yet, and of every object below it, `offset`
/// milliseconds, as a timed move of the layer moves them: a list whose times are relative to the
/// layer moves (a key on a frame lands on a frame), and the points of a mask's path follow the
/// path's own key frames.
void ShiftKeyFramesOfCopy(const std::shared_ptr<ledra::AbstractLayer>& copy, int offset, double rate)
{
    if (offset == 0)
        return;
    const double msPerFrame = ledra::AudioVideoSettings::MsPerFrame(rate);
    boost::any held(copy);
    common::DataUtilities::ForEachChild(
        common::DataUtilities::LayerDataType(copy->Type()), held,
        [&](common::DataType kind, boost::any& object, const std::shared_ptr<ledra::PropertyManager>& properties) {
            if (!properties)
                return;
            std::vector<std::string> names;
            properties->ForEachProperty(
                [&](std::string_view name, int, const ledra::PropertyValue&, const ledra::KeyFrameList& keyFrames) {
                    if (!keyFrames.IsEmpty())
                        names.emplace_back(name);
                });
            for (const std::string& name : names) {
                if (properties->IsStatic(name))
                    continue;
                ledra::KeyFrameList& keys = properties->KeyFrames(name);
                if (!keys.AreTimesRelative())
                    continue;
                const std::shared_ptr<ledra::MotionPath> path = common::PathOfProperty(kind, object, name);
                // Keys are taken from the end they move away from, so that a point's key frame
                // looked up at a path key's old time is never one already moved there.
                std::vector<qvtl::QvID> ids = keys.Identifiers();
                if (offset > 0)
                    std::reverse(ids.begin(), ids.end());
                for (const qvtl::QvID& id : ids) {
                    const int start = keys.GetByID(id)->Time();
                    const int time = common::KeyFrameTimeShifter::ShiftedTime(start, offset, rate, msPerFrame);
                    keys.Move(id, time);
                    if (!path)
                        continue;
                    // The points' key frames at the path's key frame go with it.
                    for (const auto& point : path->Points()) {
                        if (!point)
                            continue;
                        for (const char* pointProperty : common::kPathPointProperties) {
                            ledra::KeyFrameList& pointKeys = point->Properties()->KeyFrames(pointProperty);
                            if (const ledra::KeyFramePtr key = pointKeys.At(start))
                                pointKeys.Move(key->ID(), time);
                        }
                    }
                }
            }
        });
}

/// Slices `layer` at `frame`; `hint` is where the layer is expected in its shot (it is searched
/// for when it is not there).
std::shared_ptr<ledra::AbstractLayer> SliceLayerAt(const std::shared_ptr<CompositionModel>& model,
                                                   const std::shared_ptr<ledra::AbstractLayer>& layer, int frame,
                                                   std::size_t hint);

} // namespace

std::shared_ptr<ledra::AbstractLayer> SliceLayer(const std::shared_ptr<CompositionModel>& model,
                                                 const std::shared_ptr<ledra::AbstractLayer>& layer, int frame)
{
    return SliceLayerAt(model, layer, frame, 0);
}

namespace {

std::shared_ptr<ledra::AbstractLayer> SliceLayerAt(const std::shared_ptr<CompositionModel>& model,
                                                   const std::shared_ptr<ledra::AbstractLayer>& layer, int frame,
                                                   std::size_t hint)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model ? model->Composition() : nullptr;
    if (!composition || !layer)
        return nullptr;
    const int start = layer->StartFrame();
    const int end = layer->EndFrame();
    if (!(start < frame && frame < end))
        return nullptr;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, Tr("Slice Layer"));
    const int kind = common::DataUtilities::LayerDataType(layer->Type());
    common::CommonModel::Push(self,
                              new common::SetFieldCmd(self, kind, boost::any(layer), common::FieldLayerEnd,
                                                      boost::any(frame), boost::any(), nullptr));

    const std::shared_ptr<ledra::AbstractLayer> copy = ledra::AbstractLayer::Copy(*layer, 0);
    if (copy->Type() == ledra::LayerType_Asset) {
        auto& assetLayer = static_cast<ledra::AssetLayer&>(*copy);
        if (const auto asset = TimedAsset(*model, assetLayer)) {
            // The asset frame shown at the cut, so that the copy goes on where the first half
            // stops at any speed and rate (at speed 1 and equal rates, the first half's last
            // asset frame + 1).
            const double shotRate = composition->Settings().FrameRate();
            const double shown = assetLayer.AssetFrameAt(frame, AssetRate(*asset, shotRate), shotRate);
            assetLayer.SetAssetStartFrame(static_cast<ledra::FrameNumber>(std::floor(shown + 1e-6)));
        }
    }
    copy->SetEndFrame(end);
    copy->SetStartFrame(frame);

    // The copy's key frames count from its own start, now `frame - start` later: they are moved
    // before the copy joins the shot, so its rows and bars are made with them in place and the
    // step records no move of its own (undoing the insert takes the whole copy away).
    ShiftKeyFramesOfCopy(
        copy,
        static_cast<int>((start - frame) * ledra::AudioVideoSettings::MsPerFrame(composition->Settings().FrameRate())),
        composition->Settings().FrameRate());

    const auto& layers = composition->Layers();
    std::size_t index = hint < layers.Count() && layers.At(hint) == layer ? hint : layers.Count();
    for (std::size_t i = 0; index == layers.Count() && i < layers.Count(); ++i) {
        if (layers.At(i) == layer)
            index = i;
    }
    if (index == layers.Count())
        throw std::logic_error("Index invalid");
    common::CommonModel::Push(self, new common::InsertLayerCmd(self, copy, composition, index + 1));
    return copy;
}

} // namespace

void SliceAllLayers(const std::shared_ptr<CompositionModel>& model, int frame)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model ? model->Composition() : nullptr;
    if (!composition)
        return;
    const common::CommandTransaction step(model, Tr("Slice All Layers"));
    // The row-expansion preference is read once for all the new rows.
    const CompositionModel::ExpansionChoiceHold expansion(*model);
    // The list grows as layers are cut; each second half lands right below its layer and starts
    // at `frame`, so visiting it next cuts nothing.
    for (std::size_t i = 0; i < composition->Layers().Count(); ++i)
        SliceLayerAt(model, composition->Layers().At(i), frame, i);
}

std::vector<std::shared_ptr<ledra::AbstractLayer>> SliceLayers(
    const std::shared_ptr<CompositionModel>& model, const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers,
    int frame)
{
    std::vector<std::shared_ptr<ledra::AbstractLayer>> halves;
    halves.reserve(layers.size());
    const common::CommandTransaction step(model, Tr("Slice Layer(s)"));
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers)
        halves.push_back(SliceLayer(model, layer, frame));
    return halves;
}

void EditSpeedDuration(const std::shared_ptr<CompositionModel>& model,
                       const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers, double speed, int duration,
                       bool setSpeed, bool setDuration)
{
    if (!model)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, Tr("Edit Speed/Duration"));
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        if (!layer)
            continue;
        const boost::any object(layer);
        if (layer->Type() == ledra::LayerType_Asset && setSpeed && std::isfinite(speed) && speed > 0.0) {
            const auto& assetLayer = static_cast<const ledra::AssetLayer&>(*layer);
            const double old = assetLayer.Speed();
            if (speed != old) {
                common::CommonModel::Push(self,
                                          new common::SetPropertyCmd(self, common::TypeAssetLayer, object, "speed",
                                                                     Tr("Speed"), ledra::PropertyValue(speed), nullptr,
                                                                     false));
                const double ratio = old / speed;
                const int assetStart = assetLayer.AssetStartFrame();
                if (assetStart > 0)
                    common::CommonModel::Push(
                        self,
                        new common::SetFieldCmd(self, common::TypeAssetLayer, object, common::FieldAssetLayerStart,
                                                boost::any(static_cast<int>(std::round(assetStart * ratio))),
                                                boost::any(assetStart), nullptr));
                boost::any each(layer);
                common::DataUtilities::ForEachChild(common::TypeAssetLayer, each,
                                                    common::KeyFrameActions::ScaleRelativeKeyFrameTimes(self, ratio));
            }
        }
        if (setDuration && layer->StartFrame() + duration != layer->EndFrame())
            common::CommonModel::Push(
                self,
                new common::SetFieldCmd(self, common::DataUtilities::LayerDataType(layer->Type()), object,
                                        common::FieldLayerEnd, boost::any(layer->StartFrame() + duration),
                                        boost::any(static_cast<int>(layer->EndFrame())), nullptr));
    }
}

} // namespace kesp::ui::composition::CompositionTools
