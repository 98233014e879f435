/*
 * Carries out a drag on all selected layers at once: trimming, moving or rate stretching.
 * BeginEdit records each layer's frames and its distance from the grabbed layer, UpdateEdit writes
 * preview values straight into the layers, and FinishEdit pushes commands with the recorded values
 * as the old ones. CancelEdit drops the record without pushing anything. LayerEditLimits is
 * separate from that state and is asked beforehand how far a selection may travel. The manager is
 * idle while its mode is LayerEditNone.
 */
#include "composition/layertimeline/LayerManager.h"

#include "commands/KeyFrameActions.h"
#include "commands/MoveKeyFrameCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/KeyFrameTimeShifter.h"
#include "common/rows/TimelineSelection.h"
#include "composition/CompositionModel.h"
#include "composition/CompositionModelPrivate.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace kesp::ui::composition {

namespace {

using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;

/// The asset layer's asset when it is a media clip or a composite shot (the layers whose in
/// frame follows a trimmed start); null otherwise.
std::shared_ptr<ledra::AbstractAsset> TimedAsset(const CompositionModel& model, const ledra::AbstractLayer& layer)
{
    // This check also makes it valid for callers to cast the layer to AssetLayer once they get a
    // non-null asset.
    if (layer.Type() != ledra::LayerType_Asset)
        return nullptr;
    const auto asset = model.Internal().Assets().GetByID(static_cast<const ledra::AssetLayer&>(layer).AssetID());
    if (!asset || (asset->Type() != ledra::AssetType_Media && asset->Type() != ledra::AssetType_Composition))
        return nullptr;
    return asset;
}

// If a frame lasts 41.67 ms, 1 frame gives 41 and -1 gives -41, so shifts there and back are equal
// in size.
int ShiftOfFrames(const CompositionModel& model, int frames)
{
    // Cut toward zero to whole milliseconds.
    return static_cast<int>(frames * ledra::AudioVideoSettings::MsPerFrame(model.Settings().FrameRate()));
}

// Preview steps set the layer directly and not through a command, so they send the change message
// themselves.
void Announce(CompositionModel& model, const LayerPtr& layer, int field)
{
    common::FieldChangeMsg message;
    message.type = common::DataUtilities::LayerDataType(layer->Type());
    message.id = layer->ID();
    message.object = layer;
    message.field = field;
    model.Notify(message);
}

// The old value is handed in because the layer already holds the new one from the preview; reading
// it here would leave nothing to undo to.
void PushField(const std::shared_ptr<CompositionModel>& model, const LayerPtr& layer, int field, int newValue,
               int oldValue)
{
    common::CommonModel::Push(model,
                              new common::SetFieldCmd(model, common::DataUtilities::LayerDataType(layer->Type()), layer,
                                                      field, newValue, oldValue, nullptr));
}

/// A rate stretch by `factor` (new length over old length): an asset layer plays at its speed
/// over the factor; any other layer retimes its relative key frames by the factor.
void Stretch(const std::shared_ptr<CompositionModel>& model, const LayerPtr& layer, double factor)
{
    // Halving the length from 100 to 50 frames is a factor of 0.5, so a speed of 1.0 becomes 2.0
    // and the same content fits into the shorter bar.
    if (layer->Type() == ledra::LayerType_Asset && layer->Properties()->HasProperty("speed")) {
        // The pointer form of boost::get yields null when the value is not a double; the speed
        // then counts as 1.0.
        const double* speed = boost::get<double>(&layer->Properties()->StaticValue("speed"));
        CompositionTools::EditSpeedDuration(model, {layer}, (speed ? *speed : 1.0) / factor, 0, true, false);
        return;
    }
    // For the other layers a factor of 0.5 takes a relative key-frame time of 400 to 200.
    boost::any object = layer;
    common::DataUtilities::ForEachChild(common::DataUtilities::LayerDataType(layer->Type()), object,
                                        common::KeyFrameActions::ScaleRelativeKeyFrameTimes(model, factor));
}

} // namespace

// What a layer looked like when the drag began. It is not updated during the drag, since both the
// preview and the old values of the commands are derived from it.
struct LayerData {
    int startFrame = 0;
    int endFrame = 0;
    // Distance from the grabbed layer, measured at the edge being dragged; 0 for the grabbed layer
    // itself.
    int offset = 0;
    // In frame at the beginning of the drag; stays 0 for layers without a timed asset.
    int assetStartFrame = 0;
};

struct LayerManager::Private {
    std::weak_ptr<CompositionModel> model;
    // Held strongly, like the list below, so the layers live at least as long as the edit.
    LayerPtr grabbed;
    QList<LayerPtr> layers;
    std::unordered_map<qvtl::QvID, LayerData> cache;
    int mode = LayerEditNone;

    void Reset()
    {
        grabbed.reset();
        layers.clear();
        cache.clear();
        mode = LayerEditNone;
    }
    std::shared_ptr<CompositionModel> Locked() const { return std::shared_ptr<CompositionModel>(model); }
    // Throws for a layer that BeginEdit did not record.
    const LayerData& Data(const LayerPtr& layer) const { return cache.at(layer->ID()); }
};

LayerManager::LayerManager()
    : QObject(nullptr)
    , d(std::make_unique<Private>())
{
}

LayerManager::~LayerManager() = default;

std::shared_ptr<CompositionModel> LayerManager::Model() const { return d->model.lock(); }

void LayerManager::SetModel(const std::weak_ptr<CompositionModel>& model) { d->model = model; }

int LayerManager::EditMode() const { return d->mode; }

void LayerManager::BeginEdit(const LayerPtr& grabbedLayer, int editMode)
{
    // A new drag discards whatever an earlier one left behind.
    d->Reset();
    d->grabbed = grabbedLayer;
    d->mode = editMode;
    const auto model = d->Locked();
    // Takes the selected layers and leaves out selected items of other kinds.
    const QList<qvtl::QvID> ids =
        common::TimelineSelection::ItemsOfTypes(model->Selection(), {1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507});
    for (const qvtl::QvID& id : ids) {
        // A layer listed twice is recorded once.
        if (d->cache.count(id))
            continue;
        const LayerPtr layer = boost::any_cast<LayerPtr>(model->Object(id, 1000));
        LayerData data;
        data.startFrame = layer->StartFrame();
        data.endFrame = layer->EndFrame();
        switch (editMode) {
        case LayerEditResizeStart:
        case LayerEditMove:
        // With the grabbed layer at 10 and this one at 25 the offset is 15; dragging the first to
        // 12 takes this one to 27.
        case LayerEditRateStretchStart: data.offset = layer->StartFrame() - grabbedLayer->StartFrame(); break;
        case LayerEditResizeEnd:
        case LayerEditRateStretchEnd: data.offset = layer->EndFrame() - grabbedLayer->EndFrame(); break;
        default: break;
        }
        if (TimedAsset(*model, *layer))
            data.assetStartFrame = static_cast<const ledra::AssetLayer&>(*layer).InstanceStart();
        d->layers.push_back(layer);
        d->cache.emplace(id, data);
    }
}

void LayerManager::UpdateEdit(int grabbedStart, int grabbedEnd)
{
    if (d->mode == LayerEditNone)
        return;
    const auto model = d->Locked();
    for (const LayerPtr& layer : d->layers) {
        const LayerData& data = d->Data(layer);
        switch (d->mode) {
        case LayerEditResizeStart:
        case LayerEditRateStretchStart: {
            // The target comes from the grabbed frame and the recorded offset, not from the last
            // step, so repeated steps do not add up.
            const int newStart = grabbedStart + data.offset;
            // Read before SetStartFrame, because the in frame below moves by the difference.
            const int oldStart = layer->StartFrame();
            if (newStart == oldStart)
                break;
            const bool stretch = d->mode == LayerEditRateStretchStart;
            // The shift is the total since the drag began and runs against the start: 10 trimmed
            // to 14 shifts by -4 frames. A rate stretch leaves key frames alone until FinishEdit
            // scales them.
            if (!stretch)
                model->TimeShifter().ShiftObjectKeyFrames(layer->ID(),
                                                          ShiftOfFrames(*model, data.startFrame - newStart),
                                                          common::KeyFrameTimeShifter::Mode::Preview);
            layer->SetStartFrame(newStart);
            Announce(*model, layer, common::FieldLayerStart);
            if (!stretch && TimedAsset(*model, *layer)) {
                auto& asset = static_cast<ledra::AssetLayer&>(*layer);
                // Here only this step's travel is added, as the in frame already contains the
                // earlier ones. A start going from 10 to 14 takes an in frame of 6 to 10, and
                // dragging back returns it to 6.
                asset.SetInstanceStart(asset.InstanceStart() + newStart - oldStart);
                Announce(*model, layer, common::FieldAssetLayerStart);
            }
            break;
        }
        case LayerEditResizeEnd:
        case LayerEditRateStretchEnd:
            layer->SetEndFrame(grabbedEnd + data.offset);
            Announce(*model, layer, common::FieldLayerEnd);
            break;
        case LayerEditMove:
            // MoveLayer takes a distance, so the current start is subtracted from the target.
            layer->MoveLayer(grabbedStart + data.offset - layer->StartFrame());
            Announce(*model, layer, common::FieldLayerStart);
            Announce(*model, layer, common::FieldLayerEnd);
            break;
        default: break;
        }
    }
}

void LayerManager::FinishEdit()
{
    // Local copies, so the list is still there for the signal at the end whatever happens to the
    // stored edit meanwhile.
    const LayerPtr grabbed = d->grabbed;
    const QList<LayerPtr> layers = d->layers;
    const int mode = d->mode;
    // Back to idle on every way out, also when a command throws.
    struct Idle {
        Private* d;
        ~Idle() { d->Reset(); }
    } idle{d.get()};
    if (grabbed && mode != LayerEditNone) {
        const auto model = d->Locked();
        // The grabbed layer must have been part of the selection in BeginEdit, otherwise the
        // lookup throws.
        const LayerData& g = d->Data(grabbed);
        const int s = grabbed->StartFrame();
        const int e = grabbed->EndFrame();
        switch (mode) {
        case LayerEditMove: {
            common::CommandTransaction transaction(model, QCoreApplication::translate("QObject", "Move Layer(s)"));
            for (const LayerPtr& layer : layers) {
                const LayerData& data = d->Data(layer);
                const int newStart = s + data.offset;
                // Rebuilt from the grabbed layer's recorded start. With that layer moved from 10
                // to 18, an offset of 15 and a length of 50, the start goes from 25 to 33 and the
                // end from 75 to 83.
                const int oldStart = g.startFrame + data.offset;
                PushField(model, layer, common::FieldLayerStart, newStart, oldStart);
                PushField(model, layer, common::FieldLayerEnd, newStart + layer->Length(), oldStart + layer->Length());
            }
            break;
        }
        case LayerEditResizeStart:
        case LayerEditRateStretchStart: {
            const bool stretch = mode == LayerEditRateStretchStart;
            common::CommandTransaction transaction(
                model,
                QCoreApplication::translate("QObject",
                                            stretch ? "Rate Stretch Layer Start(s)" : "Resize Layer Start(s)"));
            for (const LayerPtr& layer : layers) {
                const LayerData& data = d->Data(layer);
                const int newStart = s + data.offset;
                const int oldStart = g.startFrame + data.offset;
                PushField(model, layer, common::FieldLayerStart, newStart, oldStart);
                if (stretch) {
                    // A double, so that the division keeps its fraction. With the end at 100, a
                    // start dragged from 20 to 60 gives 40 / 80 = 0.5.
                    const double end = layer->EndFrame();
                    Stretch(model, layer, (end - newStart) / (end - oldStart));
                    continue;
                }
                // The preview has already moved the in frame, so the present value is the new one
                // and the recorded value the old one.
                if (TimedAsset(*model, *layer))
                    PushField(model, layer, common::FieldAssetLayerStart,
                              static_cast<const ledra::AssetLayer&>(*layer).InstanceStart(), data.assetStartFrame);
                // The same total shift as in the preview, now in Commit mode; the resulting moves
                // are pushed inside this transaction, so they belong to the trim.
                common::PushKeyFrameMoves(
                    model,
                    model->TimeShifter().ShiftObjectKeyFrames(layer->ID(), ShiftOfFrames(*model, oldStart - newStart),
                                                              common::KeyFrameTimeShifter::Mode::Commit));
            }
            break;
        }
        case LayerEditResizeEnd:
        case LayerEditRateStretchEnd: {
            const bool stretch = mode == LayerEditRateStretchEnd;
            common::CommandTransaction transaction(
                model,
                QCoreApplication::translate("QObject", stretch ? "Rate Stretch Layer End(s)" : "Resize Layer End(s)"));
            for (const LayerPtr& layer : layers) {
                const LayerData& data = d->Data(layer);
                const int newEnd = e + data.offset;
                const int oldEnd = g.endFrame + data.offset;
                // Trimming the end needs nothing more, as neither the in frame nor the key frames
                // depend on it here.
                PushField(model, layer, common::FieldLayerEnd, newEnd, oldEnd);
                if (stretch) {
                    // The start is fixed: from 20, an end dragged from 100 to 140 gives 120 / 80 =
                    // 1.5, which slows a speed of 1.5 to 1.0.
                    const double start = layer->StartFrame();
                    Stretch(model, layer, (newEnd - start) / (oldEnd - start));
                }
            }
            break;
        }
        default: break;
        }
    }
    // Sent before the reset, so a directly connected slot still sees the edit mode. Without an
    // edit the set is empty, and a throwing command skips the signal.
    emit FinishedEditing(std::set<LayerPtr>(layers.begin(), layers.end()));
}

void LayerManager::CancelEdit()
{
    // The layers keep the frames they have now, which suits a drag that ended where it began.
    d->Reset();
    if (const auto model = d->model.lock())
        model->TimeShifter().ForgetStartTimes();
}

LayerEditRange LayerEditLimits(const CompositionModel& model, const QList<LayerPtr>& layers, int editMode)
{
    if (layers.isEmpty())
        return {};
    const int n = model.Settings().FrameCount();
    // The largest int stands for no bound so far; every layer can only narrow it, so the tightest
    // one decides for the selection.
    int earlier = std::numeric_limits<int>::max();
    int later = std::numeric_limits<int>::max();
    for (const LayerPtr& layer : layers) {
        const int s = layer->StartFrame();
        const int e = layer->EndFrame();
        switch (editMode) {
        case LayerEditResizeStart:
        case LayerEditRateStretchStart:
            // With frames 10..60 in a shot of 200, the start may go 10 earlier, to frame 0, or 49
            // later, which leaves one frame.
            earlier = std::min(earlier, std::max(s, 0));
            later = std::min(later, std::min(n, e) - s - 1);
            break;
        case LayerEditResizeEnd:
        case LayerEditRateStretchEnd:
            // The end likewise stops one frame after the start, or after frame 0 if the layer
            // begins before the shot, and at the shot's end.
            earlier = std::min(earlier, e - std::max(s, 0) - 1);
            later = std::min(later, std::max(n - e, 0));
            break;
        case LayerEditMove:
            // A move may push the layer partly out of the shot as long as one frame remains
            // inside: 10..60 in 200 frames can go 59 earlier or 189 later.
            earlier = std::min(earlier, e - 1);
            later = std::min(later, n - s - 1);
            break;
        default: break;
        }
        // Moves and rate stretches do not uncover more content, so only trims are held to the
        // asset's length.
        if (editMode != LayerEditResizeStart && editMode != LayerEditResizeEnd)
            continue;
        const auto asset = TimedAsset(model, *layer);
        if (!asset)
            continue;
        const auto& assetLayer = static_cast<const ledra::AssetLayer&>(*layer);
        const int in = assetLayer.InstanceStart();
        // For an offline asset the length is not consulted; just the in frame is kept from falling
        // below 0.
        if (asset->IsOffline()) {
            if (editMode == LayerEditResizeStart)
                earlier = std::min(earlier, in);
            continue;
        }
        // The media's length at the shot's rate, from its first frame.
        const int left = assetLayer.MaxLength(model.Internal().Assets(), model.Settings().FrameRate(), false);
        // Widened before adding, so that a very large remaining length cannot overflow an int.
        const long long length = static_cast<long long>(in) + left;
        // One layer with no content left stops the trim for the whole selection.
        if (in >= length)
            return {};
        if (editMode == LayerEditResizeStart) {
            // The start can uncover no more than was trimmed off: at start 10 with in frame 6 it
            // may go 6 earlier.
            earlier = std::min(earlier, std::min(std::max(s, 0), in));
        } else {
            // The last content frame in use. With in frame 5, 50 frames played and 80 in the
            // asset, out is 54 and 25 more can be uncovered. A bar already running past its
            // content would give a negative number, which becomes 0.
            const long long out = in + static_cast<long long>(layer->Length()) - 1;
            later = std::min<long long>(
                later, std::max<long long>(std::min<long long>(std::max(n - e, 0), length - (out + 1)), 0));
        }
    }
    // An edit mode that set no bound allows no travel.
    return {earlier == std::numeric_limits<int>::max() ? 0 : earlier,
            later == std::numeric_limits<int>::max() ? 0 : later};
}

} // namespace kesp::ui::composition
