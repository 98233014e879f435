// The composition model's handling of field, property, move and selection changes: labels,
// enabled and shown states and the order of rows follow the project without rebuilding a row;
// the active camera, the playback and the caches are refreshed when a change can alter them; a
// selection is combined with the previous one under Ctrl, toggle and click-on-selection rules.

#include "common/AbstractCommand.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModelPrivate.h"
#include "composition/RowStates.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "projectio/MediaHandler.h"
#include "timeline/PlaybackEngine.h"

#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <string>

namespace kesp::ui::composition {

using namespace common;

namespace {

/// `SetEnabled` or `SetVisible` on the row and on every row below it.
template <typename Apply>
void ApplyToSubtree(const std::shared_ptr<TreeItem>& row, const Apply& apply)
{
    // Callers pass the result of FindByID straight in, so a missing row is simply nothing to do.
    if (!row)
        return;
    // The row itself comes first and the rows below it after, down to the leaves.
    apply(row);
    // The loop runs over a copy of the child list. The copy also holds the rows by shared pointer,
    // so the walk stays valid even if applying the state changes the children of this row.
    for (const auto& child : std::vector<std::shared_ptr<TreeItem>>(row->Children()))
        ApplyToSubtree(child, apply);
}

/// The lists whose moves carry rows along.
bool IsRowList(int field)
{
    // A move of a field not listed here is ignored by MoveRow as a whole: no row moves, the camera
    // is not marked and nothing is selected. Field 3010 is the one whose rows lie directly under
    // the root of the tree.
    switch (field) {
    case 3010:
    case 3502:
    case 3802:
    case 4103:
    case 4202:
    case 4303:
    case 4410:
    case 9400:
    case 9700: return true;
    default: return false;
    }
}

using SelectionMap = QHash<int, QList<qvtl::QvID>>;

/// Every identifier of `inner` is listed under the same kind in `outer`.
bool Contains(const SelectionMap& outer, const SelectionMap& inner)
{
    // An empty `inner` is contained in anything. With `outer` {K: [1, 2]}, {K: [2]} is contained,
    // while {K: [2], L: [5]} is not, because `outer` has no kind L. A kind missing from `outer`
    // fails even if its list in `inner` is empty.
    for (auto it = inner.cbegin(); it != inner.cend(); ++it) {
        const auto found = outer.constFind(it.key());
        if (found == outer.cend())
            return false;
        for (const qvtl::QvID& id : it.value())
            if (!found.value().contains(id))
                return false;
    }
    return true;
}

/// Kind by kind over the kinds of `previous`: the union keeps `next`'s list and appends what
/// only `previous` has; the symmetric difference keeps what only `next` has, then what only
/// `previous` has. Kinds only `next` has stay; a kind left empty is removed.
SelectionMap Combine(const SelectionMap& next, const SelectionMap& previous, bool symmetric)
{
    // For one kind with `next` [b, c] and `previous` [a, b], the union gives [b, c, a] and the
    // symmetric difference gives [c, a]. The identifiers of `next` come first in both.
    SelectionMap combined = next;
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        // A kind that `next` lacks yields an empty list here, so the whole list of `previous` is
        // taken over in both modes.
        const QList<qvtl::QvID> mine = next.value(it.key());
        QList<qvtl::QvID> result;
        if (symmetric) {
            for (const qvtl::QvID& id : mine)
                if (!it.value().contains(id))
                    result.append(id);
        } else {
            result = mine;
        }
        for (const qvtl::QvID& id : it.value())
            if (!mine.contains(id))
                result.append(id);
        // If both sides hold just [a], the symmetric difference is empty and the kind goes.
        // CombineSelection counts kinds with size(), so a kind with an empty list would distort
        // that count.
        if (result.isEmpty())
            combined.remove(it.key());
        else
            combined.insert(it.key(), result);
    }
    return combined;
}

} // namespace

// Runs from BeforeNotify, so rows have their new label and state before the observers hear of the
// change. The project object already carries the new value at that point: the labels are read from
// the object, not from the message. The field number decides which type the message's object is
// read as.
void CompositionModel::FieldChangedBefore(const FieldChangeMsg& change)
{
    Private& p = *d;
    // An object without a row is skipped, so a rename never depends on the row being there.
    const auto relabel = [this](const qvtl::QvID& id, const std::wstring& name) {
        if (const std::shared_ptr<TreeItem> row = Rows().FindByID(id))
            row->SetName(QString::fromStdWString(name), nullptr);
    };
    switch (change.field) {
    case 2601:
    case 2604:
    case 2606:
        // A running playback goes on with the new duration, rate and sample rate; the decoded
        // frames of the old rate go.
        if (const auto document = Document()) {
            if (const auto playback = document->PlaybackEngine())
                playback->Refresh();
            // Only 2604 drops the decoded frames; the other two fields leave the media caches as
            // they are.
            if (change.field == 2604)
                if (const auto& media = document->MediaHandler())
                    media->ClearCaches();
        }
        break;
    // The camera is only marked as outdated here, which keeps a change of the playhead cheap.
    case FieldPlayhead:
    case 3001:
    case 3004:
    case 3005:
    case 3006: p.activeCameraDirty = true; break;
    case 2625:
    case 2814: {
        const auto asset = Held<ledra::AbstractAsset>(change.object);
        if (!asset)
            break;
        // The layers are gathered first and updated after the walk, so that no row is touched
        // while the asset's instance list is being iterated.
        std::vector<std::shared_ptr<ledra::AbstractLayer>> layers;
        asset->Instances().ForEach([&](const std::shared_ptr<ledra::AbstractAssetInstance>& instance) {
            // An asset can have instances in other timelines too. Only those of kind 2 in this one
            // count, and their ID is also the key of the layer cache. An instance that is not
            // cached is left out.
            if (!instance || instance->InstanceKind() != 2 || instance->ParentTimelineID() != ID())
                return;
            const auto cached = p.layerCache.find(instance->ID());
            if (cached != p.layerCache.end())
                layers.push_back(cached->second);
        });
        for (const auto& layer : layers)
            UpdateLayerItems(layer, Rows(), p.Assets(), p.LockedModel());
        break;
    }
    case 3000: {
        const auto layer = Held<ledra::AbstractLayer>(change.object);
        relabel(layer->ID(), layer->Name());
        break;
    }
    case 3003: {
        const auto layer = Held<ledra::AbstractLayer>(change.object);
        // A locked layer has its row and all rows below it disabled. InsertChildren sends this
        // same field for a layer that arrives locked, once the rows of its children exist.
        const bool enabled = !layer->IsLocked();
        const std::shared_ptr<CommonModel> self = p.LockedModel();
        ApplyToSubtree(Rows().FindByID(layer->ID()),
                       [&](const std::shared_ptr<TreeItem>& row) { row->SetEnabled(enabled, self); });
        break;
    }
    case 3007:
    case 3011:
    case 3204:
    case 3301: UpdateLayerItems(Held<ledra::AbstractLayer>(change.object), Rows(), p.Assets(), p.LockedModel()); break;
    case 3500: {
        const auto mask = Held<ledra::Mask>(change.object);
        relabel(mask->ID(), mask->Name());
        break;
    }
    case 3800: {
        const auto effect = Held<ledra::EffectInstance>(change.object);
        relabel(effect->ID(), effect->Name());
        break;
    }
    case 4100:
        // Root and mobile emitters share field 4100, so the held type decides. The pointer form of
        // any_cast gives null on another type instead of throwing, which makes it usable as a
        // test.
        if (const auto* mobile = boost::any_cast<std::shared_ptr<pyxa::FreeEmitterSystem>>(&change.object)) {
            relabel((*mobile)->ID(), (*mobile)->Name());
        } else {
            const auto emitter = Held<pyxa::RootEmitterSystem>(change.object);
            relabel(emitter->ID(), emitter->Name());
        }
        break;
    case 4200: {
        const auto deflector = Held<pyxa::Deflector>(change.object);
        relabel(deflector->ID(), deflector->Name());
        break;
    }
    case 4300: {
        const auto force = Held<pyxa::Force>(change.object);
        relabel(force->ID(), force->Name());
        break;
    }
    case 4400: {
        const auto system = Held<pyxa::ParticleSystem>(change.object);
        relabel(system->ID(), system->Name());
        break;
    }
    case 7000: {
        const auto tracker = Held<ledra::Tracker>(change.object);
        relabel(tracker->ID(), tracker->Name());
        break;
    }
    case 9401: {
        const auto instance = Held<ledra::Model3DAssetInstance>(change.object);
        relabel(instance->ID(), instance->Name());
        break;
    }
    case 9701: {
        const auto animation = Held<ledra::Model3DAnimationAssetInstance>(change.object);
        relabel(animation->ID(), animation->Name());
        break;
    }
    case 9751: {
        const auto materialOverride = Held<ledra::Model3DMaterialOverride>(change.object);
        relabel(materialOverride->ID(), materialOverride->Name());
        break;
    }
    case 11000:
        // The message's object is not read: all scope effects of the project are linked anew, and
        // only by the viewer timeline. Without a document or a project there is nothing to link.
        if (IsViewerTimeline()) {
            const auto document = Document();
            const auto& project = document ? document->Project() : nullptr;
            if (project)
                for (const auto& effect : project->ScopeDazezov())
                    if (effect)
                        p.LinkPluginServices(*effect);
        }
        break;
    default: break;
    }
}

// Runs from AfterNotify, once the observers have seen the change. It covers the fields whose
// effect reaches another object (a tracker's second point) or needs a lookup through the
// composition (a material override).
void CompositionModel::FieldChangedAfter(const FieldChangeMsg& change)
{
    Private& p = *d;
    if (change.field == 7001) {
        const auto tracker = Held<ledra::Tracker>(change.object);
        const ledra::TrackingPointPtr& point = tracker->SecondaryTrackingPoint();
        if (!point)
            return;
        // The second point shows only while the tracker works with two points. The value is used
        // three times below: for the point, for the message and for the rows.
        const bool visible = tracker->Type() == ledra::Tracker::DoublePoints;
        // The point is changed before the message goes out, so that an observer reading it finds
        // the new value. Field 8000 has no case in either field handler here, so this nested
        // Notify does not start a further round.
        point->SetVisible(visible);
        FieldChangeMsg shown;
        shown.type = TypeTrackingPoint;
        shown.id = point->ID();
        shown.object = point;
        shown.field = 8000;
        shown.marker = 1;
        Notify(shown);
        const std::shared_ptr<CommonModel> self = p.LockedModel();
        ApplyToSubtree(Rows().FindByID(point->ID()),
                       [&](const std::shared_ptr<TreeItem>& row) { row->SetVisible(visible, self); });
        return;
    }
    if (change.field == 9516 || change.field == 9521) {
        if (!p.composition)
            return;
        // The override is searched by the message's ID through the layers of the composition; the
        // message's object is not used.
        const auto materialOverride = FindMaterialOverride(change.id, p.composition->Layers());
        if (!materialOverride)
            return;
        // The asset stays null if the override names none, or if the ID leads to an asset of
        // another class. The rows are updated all the same, so UpdateMaterialOverrideItems has to
        // cope with a null asset.
        std::shared_ptr<ledra::Model3DAsset> asset;
        if (!materialOverride->Model3DAssetID().IsNull())
            asset =
                std::dynamic_pointer_cast<ledra::Model3DAsset>(p.Assets().GetByID(materialOverride->Model3DAssetID()));
        UpdateMaterialOverrideItems(asset, materialOverride, Rows(), p.LockedModel());
    }
}

// Two independent steps: the switch refreshes the rows whose state depends on the changed
// property, then an effect's plug-in is told. The cases therefore end in break and not in return,
// which would skip the second step.
void CompositionModel::PropertyChangedAfter(const PropertyChangeMsg& change)
{
    Private& p = *d;
    const std::string& key = change.property;
    const auto isOneOf = [&key](std::initializer_list<const char*> keys) {
        // The key is a std::string, so this compares the text and not the pointers.
        return std::any_of(keys.begin(), keys.end(), [&key](const char* each) { return key == each; });
    };
    switch (change.type) {
    case TypeAssetLayer:
        if (key == "receiveAmbientOcclusion")
            UpdateLayerItems(Held<ledra::AbstractLayer>(change.object), Rows(), p.Assets(), p.LockedModel());
        break;
    case TypeLightLayer:
        if (key == "falloff")
            UpdateLayerItems(Held<ledra::AbstractLayer>(change.object), Rows(), p.Assets(), p.LockedModel());
        break;
    case TypeTextLayer:
    case TypeModel3DLayer:
        if (isOneOf({"environmentMapType", "receiveAmbientOcclusion"}))
            UpdateLayerItems(Held<ledra::AbstractLayer>(change.object), Rows(), p.Assets(), p.LockedModel());
        break;
    case TypeEmitterShape:
        if (isOneOf({"boundary", "grid"}))
            UpdateEmitterShapeItems(Held<pyxa::EmitterShape>(change.object), Rows(), p.LockedModel());
        break;
    case TypeParticleTexture:
        if (isOneOf({"source", "layerID"}))
            UpdateParticleTextureItems(Held<pyxa::ParticleTexture>(change.object), p, Rows(), p.LockedModel());
        break;
    case TypeModel3DAnimationInstance:
        if (key == "customPlayback")
            UpdateAnimationInstanceItems(Held<ledra::Model3DAnimationAssetInstance>(change.object), Rows(),
                                         p.LockedModel());
        break;
    case TypeModel3DMaterialOverride:
        // Changing where a map comes from can alter which rows of the override apply. Other
        // properties of an override leave the rows alone.
        if (isOneOf({"diffuseMapSource", "specularMapSource", "normalMapSource", "bumpMapSource", "emissiveMapSource",
                     "occlusionMapSource", "metallicMapSource", "roughnessMapSource", "sgSpecularMapSource",
                     "sgGlossinessMapSource"})) {
            const auto materialOverride = Held<ledra::Model3DMaterialOverride>(change.object);
            std::shared_ptr<ledra::Model3DAsset> asset;
            if (!materialOverride->Model3DAssetID().IsNull())
                asset = std::dynamic_pointer_cast<ledra::Model3DAsset>(
                    p.Assets().GetByID(materialOverride->Model3DAssetID()));
            UpdateMaterialOverrideItems(asset, materialOverride, Rows(), p.LockedModel());
        }
        break;
    default: break;
    }

    // An effect's plug-in hears of changes that an undo or a redo makes behind its back.
    const auto* effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&change.object);
    // The effect is recognised by the type the message holds and not by the message's kind, so all
    // effect kinds take this path.
    if (!effect || !*effect)
        return;
    const auto document = Document();
    const AbstractCommand* command = document ? document->CommandProcessor().CurrentCommand() : nullptr;
    // Without a current command the change is neither an undo nor a redo.
    if (!command)
        return;
    // The plug-in gets 1 for an undo and 2 for a redo. In any other command state it is not called
    // from here.
    if (command->CommandState() == AbstractCommand::StateUndoing)
        (*effect)->PropertyChanged(key, 1);
    else if (command->CommandState() == AbstractCommand::StateRedoing)
        (*effect)->PropertyChanged(key, 2);
}

// Called from BeforeNotify, so the row is in its new place before the observers hear of the move.
// It finds the group that takes the row, moves it there, and then selects the top-level row at
// once or at the end of the step.
void CompositionModel::MoveRow(const MoveMsg& move)
{
    if (!IsRowList(move.field))
        return;
    const std::shared_ptr<TreeItem> row = Rows().FindByID(move.id);
    const std::shared_ptr<TreeItem> newParent = Rows().FindByID(move.newParentID);
    if (row) {
        std::shared_ptr<TreeItem> destination;
        // Rows of list 3010 go straight under the root and need no parent row. Other rows sit in a
        // group below their owner, so the target is the group of the same kind below the new
        // owner. A row in a group of kind G under A, moved to B, goes to B's group of kind G.
        if (move.field == 3010) {
            destination = PropertyTreeModel().RootItem();
        } else if (newParent) {
            const std::shared_ptr<TreeItem> group = row->Parent();
            if (group) {
                destination = TreeItem::FindByDataType(newParent, group->Kind());
                // A 3D effect without such a group: the group of its layer.
                if (!destination && newParent->Kind() == TypeEffect3D)
                    if (const auto layerRow = newParent->Parent())
                        destination = TreeItem::FindByDataType(layerRow, group->Kind());
            }
        }
        // If no group is found the row stays where it is, but the camera and the selection are
        // still dealt with below.
        if (destination)
            PropertyTreeModel().MoveItem(row, destination, static_cast<int>(move.newIndex));
    }
    // The order of the camera layers counts for the active camera, whether or not the row was
    // found.
    if (move.type == TypeCameraLayer)
        d->activeCameraDirty = true;
    if (d->actions && row) {
        const std::shared_ptr<TreeItem> top = TreeItem::TopLevelItem(row);
        const auto document = Document();
        // Within a step only the row of the last move is selected, once the step is done: a step
        // of many moves lays the tree and the bars out once, not once per move.
        if (document && !d->movedTopRowEnd)
            d->movedTopRowEnd = std::make_unique<common::StepEndCall>(
                [this] {
                    // Taking the entry out resets it, so the next step does not select this row
                    // again. The row is looked up once more because a later command of the same
                    // step may have removed it.
                    const auto [kind, id] = std::exchange(d->movedTopRow, {0, qvtl::QvID::Null()});
                    if (!id.IsNull() && Rows().FindByID(id))
                        SelectMovedTopRow(kind, id);
                },
                nullptr);
        // The document is tested first, since without one the step-end call may not exist yet. If
        // it cannot be armed, nothing would call back later, so the row is selected right away.
        if (!document || !d->movedTopRowEnd->ArmFor(document->CommandProcessor())) {
            SelectMovedTopRow(top->Kind(), top->ID());
            return;
        }
        // Later moves overwrite this entry: after moves of A, B and C in one step only C is
        // selected.
        d->movedTopRow = {top->Kind(), top->ID()};
    }
}

// The step-end call may stay armed; it finds a null ID and selects nothing.
void CompositionModel::ForgoMovedRowSelection() { d->movedTopRow = {0, qvtl::QvID::Null()}; }

// The selection goes out through Notify and so passes CombineSelection like any other one.
void CompositionModel::SelectMovedTopRow(int kind, const qvtl::QvID& id)
{
    SelectionMap selection;
    selection.insert(kind, {id});
    SelectionChangedMsg select(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
    Notify(select);
}

// Rewrites the message in place. Called from BeforeNotify ahead of the base class, since whoever
// reads the message later takes its selection as final.
void CompositionModel::CombineSelection(SelectionChangedMsg& message)
{
    // These are the values of Qt's QItemSelectionModel flags.
    constexpr int Clear = 0x1;
    constexpr int Select = 0x2;
    constexpr int Deselect = 0x4;
    constexpr int Toggle = 0x8;
    constexpr int Current = 0x10;
    const int flags = message.command;
    // Without Select the previous selection is the one the last message established.
    const SelectionMap& previous = (flags & Select) ? StoredSelection() : CommonModel::Selection();
    SelectionMap next = message.selection;
    if (message.modifiers & Qt::ControlModifier) {
        // Ctrl takes precedence over the rules below. With [a, b] selected, Ctrl on b without
        // Toggle leaves [a]; with Toggle the union gives [b, a].
        next = Combine(next, previous, !(flags & Toggle));
    } else if ((flags & Current) && Contains(previous, next)) {
        // What is named is already selected, so the previous selection stays whole, with the named
        // identifiers moved to the front. An empty selection counts as contained and keeps the
        // previous one too.
        next = Combine(next, previous, false);
    } else if (!(flags & Deselect) && (flags & Clear) && next.size() == 1 && next.cbegin().key() != TypeMask
               && next.cbegin().value().size() == 1
               && previous.value(next.cbegin().key()).contains(next.cbegin().value().first())) {
        // A plain click on one object of a multiple selection keeps the others: with [a, b]
        // selected, a click on b gives [b, a]. Masks are exempt, so there the click leaves only b.
        // If no rule applies, the new selection replaces the old one.
        next = Combine(next, previous, false);
    }
    message.selection = next;
    // A message with Select is not stored, so a run of them is combined with the same base. With
    // [a] stored, Ctrl and [b] gives [b, a]; a following [b, c] gives [b, c, a] and not a
    // combination with the interim result.
    if (!(flags & Select))
        StoreSelection(next);
}

} // namespace kesp::ui::composition
