// The sequence model's reactions to selections, moves, field and property changes, and to the
// messages of other models.

#include "common/AbstractCommand.h"
#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AbstractAssetInstance.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectHelper.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "projectio/MediaHandler.h"
#include "sequence/SequenceFactory.h"
#include "sequence/SequenceModelPrivate.h"
#include "timeline/PlaybackEngine.h"

#include <QDebug>

#include <boost/any.hpp>

#include <functional>
#include <optional>
#include <unordered_set>

namespace kesp::ui::sequence {

using namespace common;

namespace {

using SelectionHash = QHash<int, QList<qvtl::QvID>>;

/// The one clip of `kind` in a selection that holds no clip of `other`; null otherwise.
qvtl::QvID SoleClip(const SelectionHash& selection, int kind, int other)
{
    // value() gives an empty list for a kind that is absent, so absent and empty count alike. With
    // visual [A] and no audio the result is A; with visual [A, B], or visual [A] and audio [C], it
    // is null.
    const auto it = selection.constFind(kind);
    if (it == selection.constEnd() || it->size() != 1 || !selection.value(other).isEmpty())
        return qvtl::QvID::Null();
    return it->front();
}

bool Holds(const SelectionHash& selection, int kind, const qvtl::QvID& id)
{
    // constFind, unlike operator[], adds no empty list for a missing kind.
    const auto it = selection.constFind(kind);
    return it != selection.constEnd() && it->contains(id);
}

void RemoveEmptyLists(SelectionHash& selection)
{
    // erase returns the next valid iterator, so the loop advances in one of the two ways, never
    // both.
    for (auto it = selection.begin(); it != selection.end();)
        it = it->isEmpty() ? selection.erase(it) : std::next(it);
}

void ForEachRow(const std::shared_ptr<TreeItem>& row,
                const std::function<void(const std::shared_ptr<TreeItem>&)>& visit)
{
    // Depth first without recursion: a clip's rows nest a few levels, but the walk need not.
    std::vector<std::shared_ptr<TreeItem>> pending{row};
    // Children are pushed last to first, so the first child is on top of the stack. For a row A
    // with children B and C the visits run A, B, B's own rows, then C.
    while (!pending.empty()) {
        // A copy of the pointer, since pop_back destroys the element a reference would point to;
        // it also keeps the row alive during the visit.
        const std::shared_ptr<TreeItem> item = pending.back();
        pending.pop_back();
        visit(item);
        const auto& children = item->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it)
                pending.push_back(*it);
    }
}

bool IsAssetKind(int kind)
{
    // Relies on the order of the enumerators: an asset kind outside the first range needs a test
    // of its own, as the 3D animation asset has here.
    return (kind >= TypeMediaAsset && kind <= TypeModel3DAsset) || kind == TypeModel3DAnimationAsset;
}

// A range test too, so a new layer kind has to be numbered between these two.
bool IsLayerKind(int kind) { return kind >= TypeAssetLayer && kind <= TypeAnyLayer; }

/// The live instances of the asset that are clips of the sequence `sequenceId`, visual ones
/// only when `visualOnly`; expired instances are skipped.
std::vector<const ledra::AbstractSequenceObject*> ClipsShowing(const ledra::AbstractAsset& asset,
                                                               const qvtl::QvID& sequenceId, bool visualOnly)
{
    std::vector<const ledra::AbstractSequenceObject*> clips;
    asset.Instances().ForEach([&](const std::shared_ptr<ledra::AbstractAssetInstance>& instance) {
        const auto clipInstance = std::dynamic_pointer_cast<ledra::SequenceAssetInstance>(instance);
        // The cast gives null for instances that are not clips of a sequence, and the comparison
        // drops clips of other sequences.
        if (!clipInstance || clipInstance->ParentTimelineID() != sequenceId)
            return;
        if (visualOnly && clipInstance->InstanceKind() != 0)
            return;
        // The pointers do not own the clips. Callers use them at once or look up the shared
        // pointer in the cache.
        clips.push_back(&clipInstance->Clip());
    });
    return clips;
}

} // namespace

// Rewrites the message in place, in stages: take the stored selection as a base, merge it in when
// Ctrl or a kept multiple selection asks for it, add linked clips, then write the result back. The
// linked clips come last so that they follow from the merged result.
void SequenceModel::AdjustSelection(SelectionChangedMsg& message)
{
    const bool toggle = (message.command & ToggleSelection) != 0;
    // A toggle works against the base stored earlier, so that base must not be overwritten with
    // the current selection here.
    if (!toggle)
        StoreSelection(Selection());
    SelectionHash result = message.selection;
    // Transitions do not take part in toggling. With them gone, a toggle with Ctrl held takes the
    // merge branch below.
    if (toggle)
        result.remove(TypeTransition);

    const bool ctrl = (message.modifiers & Qt::ControlModifier) != 0;
    // A Ctrl selection that contains a transition is not merged. For clips the transitions are
    // taken out of the base as well, and the trimmed base is stored, so the merge cannot bring one
    // back.
    if (ctrl && !result.contains(TypeTransition)) {
        SelectionHash previous = StoredSelection();
        previous.remove(TypeTransition);
        StoreSelection(previous);
        if (!toggle) {
            DataUtilities::MergeSelection(result, previous, DataUtilities::MergeAdd);
        } else {
            const QList<qvtl::QvID> removed =
                DataUtilities::MergeSelection(result, previous, DataUtilities::MergeToggle);
            // The partner of a clip that was toggled off has to go too. With a video clip V and an
            // audio clip A linked to each other, toggling V off leaves A selected, and addLinked
            // would follow A's link and select V again.
            for (const qvtl::QvID& id : removed) {
                const auto it = d->sequenceObjects.find(id);
                if (it == d->sequenceObjects.end() || it->second->LinkedObjectID().IsNull())
                    continue;
                const auto linked = d->sequenceObjects.find(it->second->LinkedObjectID());
                if (linked == d->sequenceObjects.end())
                    continue;
                const int kind =
                    linked->second->Type() == ledra::AbstractSequenceObject::Visual ? TypeVisualClip : TypeAudioClip;
                // Tested first because operator[] would insert an empty list for a missing kind.
                if (result.contains(kind))
                    result[kind].removeAll(linked->first);
            }
            // removeAll can leave a kind with an empty list, which would make the result differ
            // from a selection that lacks the kind altogether.
            RemoveEmptyLists(result);
        }
    } else if ((message.command & KeepMultipleSelection) != 0 && (message.command & SingleSelection) == 0) {
        // A click on a clip that is already part of a multiple selection keeps the selection.
        const SelectionHash& previous = StoredSelection();
        // At most one of the two is set, and only when the message selects a single clip with none
        // of the other kind.
        const qvtl::QvID visual = SoleClip(result, TypeVisualClip, TypeAudioClip);
        const qvtl::QvID audio = SoleClip(result, TypeAudioClip, TypeVisualClip);
        if ((!visual.IsNull() && Holds(previous, TypeVisualClip, visual))
            || (!audio.IsNull() && Holds(previous, TypeAudioClip, audio)))
            DataUtilities::MergeSelection(result, previous, DataUtilities::MergeAdd);
    }

    // Linked clips come along, unless their track is locked. A link naming a clip that is not
    // cached is skipped.
    const auto addLinked = [this, &result](int kind, int otherKind) {
        // Taken by value: appending to result[otherKind] below can insert a new key and rearrange
        // the hash while this list is being walked.
        const QList<qvtl::QvID> ids = result.value(kind);
        // The identifiers of the other kind, gathered at the first linked clip: one look-up
        // each, not a walk of the list per clip.
        std::optional<std::unordered_set<qvtl::QvID>> others;
        for (const qvtl::QvID& id : ids) {
            // Unlinked clips, most of them, are passed over with one look-up.
            const auto clip = d->sequenceObjects.find(id);
            if (clip == d->sequenceObjects.end() || clip->second->LinkedObjectID().IsNull())
                continue;
            // A clip without a registered row does not bring its partner along.
            if (!Rows().FindByID(id))
                continue;
            const auto linked = d->sequenceObjects.find(clip->second->LinkedObjectID());
            if (linked == d->sequenceObjects.end())
                continue;
            const auto track = d->tracks.find(linked->second->ParentTrackID());
            // A track that is not cached is treated like a locked one. It is the partner's track
            // that counts, not that of the clip itself.
            if (track == d->tracks.end() || track->second->IsLocked())
                continue;
            if (!others) {
                const QList<qvtl::QvID> present = result.value(otherKind);
                others.emplace(present.begin(), present.end());
            }
            // insert tests and records in one step, so two clips linked to the same partner add it
            // once.
            if (others->insert(linked->first).second)
                result[otherKind].append(linked->first);
        }
    };
    addLinked(TypeVisualClip, TypeAudioClip);
    // This pass also walks the audio clips that the first one added. For V and A linked to each
    // other, the first pass adds A; the second follows A back to V, finds it present and adds
    // nothing.
    addLinked(TypeAudioClip, TypeVisualClip);

    if (result != message.selection)
        message.selection = result;
    // A toggled result is not stored, so the next toggle is merged with the same base and not with
    // its own outcome.
    if (!toggle)
        StoreSelection(result);
}

// Carries a row from its present group to the group of the same kind under the new parent. The
// group is matched by kind because each object has group rows of its own.
void SequenceModel::MoveRow(const MoveMsg& move)
{
    if (move.field != 3502 && move.field != 3802)
        return;
    const std::shared_ptr<TreeItem> row = Rows().FindByID(move.id);
    const std::shared_ptr<TreeItem> newParent = Rows().FindByID(move.newParentID);
    const std::shared_ptr<TreeItem> group = row ? row->Parent() : nullptr;
    // A row that is not in the tree, or a new parent without a row, leaves nothing to move.
    if (!group || !newParent)
        return;
    // When the new parent has no group of that kind, the row stays where it is.
    if (const auto destination = TreeItem::FindByDataType(newParent, group->Kind()))
        PropertyTreeModel().MoveItem(row, destination, static_cast<int>(move.newIndex));
}

void SequenceModel::FieldChanged(const FieldChangeMsg& change)
{
    switch (change.field) {
    case 1204:
    case 1205:
    case 1209:
        // A running playback goes on with the new rate, length and sample rate; the decoded
        // frames of the old rate go.
        if (const auto document = Document()) {
            if (const auto playback = document->PlaybackEngine())
                playback->Refresh();
            // The other two fields of this case refresh the playback but leave the media caches
            // filled.
            if (change.field == 1204)
                if (const auto& media = document->MediaHandler())
                    media->ClearCaches();
        }
        break;
    case FieldTrackLocked: {
        const auto track = Held<ledra::AbstractSequenceTrack>(change.object);
        if (!track)
            break;
        const bool enabled = !track->IsLocked();
        // Null while no shared pointer owns the model. The rows are enabled or disabled either
        // way.
        const auto self = std::static_pointer_cast<CommonModel>(weak_from_this().lock());
        // Walks a copy of the track's list, so that a listener reacting to SetEnabled can change
        // the track without upsetting the loop.
        for (const auto& clip : std::vector<ledra::SequenceObjectPtr>(track->Objects().Items())) {
            const std::shared_ptr<TreeItem> row = clip ? Rows().FindByID(clip->ID()) : nullptr;
            if (!row)
                continue;
            // The clip's whole subtree takes the state, groups and property rows included, not
            // just its top row.
            ForEachRow(row, [&](const std::shared_ptr<TreeItem>& item) { item->SetEnabled(enabled, self); });
        }
        break;
    }
    case 2625:
    case 2814: {
        // Other kinds post these numbers too: only a change that carries an asset concerns its clips.
        const auto* held = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(&change.object);
        const auto asset = held ? *held : nullptr;
        if (!asset)
            break;
        // The shared pointers are gathered before any row changes, so the clips stay alive while
        // UpdateProxyRowState announces its changes.
        std::vector<ledra::SequenceObjectPtr> clips;
        for (const auto* clip : ClipsShowing(*asset, ID(), true)) {
            const auto it = d->sequenceObjects.find(clip->ID());
            if (it != d->sequenceObjects.end())
                clips.push_back(it->second);
        }
        for (const auto& clip : clips)
            d->UpdateProxyRowState(clip);
        break;
    }
    case 11000: LinkScopeEffects(); break;
    default: break;
    }
}

void SequenceModel::PropertyChanged(const PropertyChangeMsg& change)
{
    // Effects hear of the changes that an undo or a redo makes behind their back, and a template
    // clip's shot takes up its published properties' values again.
    const auto document = Document();
    const AbstractCommand* command = document ? document->CommandProcessor().CurrentCommand() : nullptr;
    // Past this point the document is known to exist, since the command came from it; the use of
    // `document` further down depends on that.
    if (!command)
        return;
    // 1 stands for an undo and 2 for a redo. A command that is being carried out for the first
    // time leaves 0 and is ignored.
    int mode = 0;
    if (command->CommandState() == AbstractCommand::StateUndoing)
        mode = 1;
    else if (command->CommandState() == AbstractCommand::StateRedoing)
        mode = 2;
    if (mode == 0)
        return;
    // A message that carries an effect ends here even if the pointer is null; it is not tried as a
    // clip.
    if (const auto* effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&change.object)) {
        if (*effect)
            (*effect)->PropertyChanged(change.property, mode);
        return;
    }
    const auto* clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&change.object);
    if (!clip || !*clip || !(*clip)->Properties())
        return;
    const auto project = document->Project();
    // Clips of a reserved kind keep their template handling to themselves.
    const auto shot =
        project && (*clip)->ReservedKind() == 0 ? SequenceFactory::TemplateShot(**clip, project->Assets()) : nullptr;
    // Only names that the template publishes are passed on; changes to the clip's other properties
    // do not reach the shot.
    if (shot && shot->Template().IsTemplatePropertyName(change.property))
        shot->Template().NotifyPropertyChanged(change.property, *(*clip)->Properties(), *shot);
}

// Sorts another model's message into one of three outcomes: this model takes it in through Notify,
// it merely asks for a new picture, or it ignores the message. Rendering is requested once, after
// the switch.
void SequenceModel::OnBroadcastMessage(const Message& message)
{
    // The message keeps its origin, so that it is not broadcast a second time.
    const auto takeIn = [this, &message] { Notify(const_cast<Message&>(message)); };
    bool render = false;
    try {
        switch (message.Type()) {
        case MsgFieldChange: {
            const auto& change = static_cast<const FieldChangeMsg&>(message);
            if (change.field == 11000) {
                takeIn();
            } else if (change.type == TypeVisualClip || change.type == TypeAudioClip) {
                // Field 2254 is taken in only for a clip of this very sequence; other fields of
                // clips are passed on without that test.
                if (change.field != 2254
                    || Held<ledra::AbstractSequenceObject>(change.object)->ParentSequenceID() == ID())
                    takeIn();
            } else if (change.type == TypeTransition) {
                takeIn();
            } else if (IsAssetKind(change.type)) {
                const auto asset = Held<ledra::AbstractAsset>(change.object);
                // Clips of this sequence that use the asset have rows to update, so the change is
                // taken in. Otherwise the asset may still be on the timeline in another way, which
                // matters for the picture alone and only for fields that affect it.
                if (asset && !ClipsShowing(*asset, ID(), false).empty())
                    takeIn();
                else if (asset && DataUtilities::IsRenderRelevantField(change.field))
                    render = ledra::ProjectHelper::HasInstanceOnTimeline(asset, Sequence(), d->Assets());
            } else if (change.type == TypeModel3DMaterial) {
                if (DataUtilities::IsRenderRelevantField(change.field))
                    render = ShowsMaterial(Held<ledra::Model3DMaterial>(change.object));
            } else if (IsLayerKind(change.type)) {
                const auto layer = Held<ledra::AbstractLayer>(change.object);
                // A layer is not itself on the timeline, so its parent composition is looked for
                // instead.
                if (layer && DataUtilities::IsRenderRelevantField(change.field) && layer->HasParentComposition())
                    render = ledra::ProjectHelper::HasInstanceOnTimeline(layer->ParentComposition(d->Assets()),
                                                                         Sequence(), d->Assets());
            } else if (change.type == TypeMotionPath) {
                render = true;
            } else if (change.type == TypeSequence) {
                // Compares the objects, not identifiers: a change to another sequence is ignored.
                if (Held<ledra::EditorSequence>(change.object) == Sequence())
                    takeIn();
            } else if (change.type == 1100 || change.type == 2207) {
                takeIn();
            }
            break;
        }
        case MsgInsert:
        case MsgRemove: {
            // Insertions and removals share this code. The static casts are valid because the
            // message type was tested first.
            const bool insert = message.Type() == MsgInsert;
            const int kind =
                insert ? static_cast<const InsertMsg&>(message).type : static_cast<const RemoveMsg&>(message).type;
            const boost::any& object =
                insert ? static_cast<const InsertMsg&>(message).object : static_cast<const RemoveMsg&>(message).object;
            switch (kind) {
            case TypeVideoTrack:
                // The removal of a video track is not taken in, while that of an audio track is if
                // the message carries the track.
                if (insert)
                    takeIn();
                break;
            case TypeAudioTrack:
                if (insert || !object.empty())
                    takeIn();
                break;
            case TypeVisualClip:
            case TypeAudioClip: {
                const auto clip = Held<ledra::AbstractSequenceObject>(object);
                // The selection message goes out before the removal is taken in, and also for
                // clips of other sequences, since the test for this sequence comes after it.
                if (!insert) {
                    SelectionChangedMsg only(kind, clip->ID(), qvtl::QvID::Null());
                    Notify(only);
                }
                if (clip->ParentSequenceID() == ID())
                    takeIn();
                break;
            }
            case TypeTransition: {
                const auto transition = Held<ledra::Transition>(object);
                // A transition may have a clip on one side only, so the first side that exists
                // tells whether it belongs here. One without either side is skipped.
                const auto side = transition->FromObject() ? transition->FromObject() : transition->ToObject();
                if (side && IsSequenceObjectCached(side->ID()))
                    takeIn();
                break;
            }
            case TypeScopeEffect: {
                const bool cached = d->effectInstances.count(DataUtilities::ObjectID(kind, object)) != 0;
                // An insertion is wanted when the effect is not cached, a removal when it is. The
                // other two pairs would end in the cache's "already cached" or "not cached"
                // exception, so a message that arrives twice is dropped here.
                if (insert != cached)
                    takeIn();
                break;
            }
            default: break;
            }
            break;
        }
        case MsgPropertyChange: {
            // A change that this sequence shows no row for, of a property that alters pictures.
            const auto& change = static_cast<const PropertyChangeMsg&>(message);
            // A change that does have a row here requests no render from this place. For the
            // others bit 0x2 decides: flags of 0x6 ask for a render, flags of 0x5 do not.
            if (!Rows().FindByKey(TreeItem::MakePropertyKey(change.id, change.property))) {
                const auto manager = DataUtilities::PropertyManager(change.type, change.object);
                render = manager && manager->HasProperty(change.property)
                    && (manager->RenderOptionsFlags(change.property) & 0x2) != 0;
            }
            break;
        }
        case MsgInsertKeyFrame:
        case MsgRemoveKeyFrame:
        case MsgMoveKeyFrame: {
            const auto& change = static_cast<const KeyFrameMsg&>(message);
            // Key frames are judged by the missing row alone; the property's render flags are not
            // consulted.
            render = !Rows().FindByKey(TreeItem::MakePropertyKey(change.id, change.property));
            break;
        }
        case MsgKeyFrameFieldChange: {
            const auto& change = static_cast<const KeyFrameFieldChangeMsg&>(message);
            render = !Rows().FindByKey(TreeItem::MakePropertyKey(change.id, change.property));
            break;
        }
        default: break;
        }
    } catch (const boost::bad_any_cast&) {
        // Another model's message whose object does not fit its kind: this model skips it.
        static bool warned = false;
        // The static flag limits the warning to one per run of the program, however many messages
        // fail.
        if (!warned) {
            warned = true;
            qWarning("The sequence skipped a message of another model whose object does not match its kind.");
        }
        // Leaves without rendering. The try block also covers takeIn, so a bad cast raised while
        // Notify handles the message ends here too.
        return;
    }
    // Only the current timeline asks for a picture; a sequence in the background would otherwise
    // cause renders that do not show it.
    if (render && IsRecordedTimeline())
        if (const auto document = Document())
            if (const auto& hub = document->Signals())
                emit hub->RequestRender();
}

// Goes by way of the asset that owns the material, because the timeline holds instances of assets,
// not of materials. A material without an owner counts as not shown.
bool SequenceModel::ShowsMaterial(const std::shared_ptr<ledra::Model3DMaterial>& material) const
{
    const ledra::AssetList& assets = d->Assets();
    const auto owner = ledra::ProjectHelper::MaterialOwner(material, assets);
    return owner && ledra::ProjectHelper::HasInstanceOnTimeline(owner, Sequence(), assets);
}

} // namespace kesp::ui::sequence
