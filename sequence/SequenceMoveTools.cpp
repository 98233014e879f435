// Moving and copying clips dragged inside the timeline to the places their drag preview shows.

#include "commands/ClipCommands.h"
#include "commands/ClipReferences.h"
#include "commands/RefreshReferencesStep.h"
#include "commands/ResizeObjectCmd.h"
#include "commands/SequenceObjectCommands.h"
#include "common/AssetUtilities.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineItem.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "sequence/RelinkAgent.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <QObject>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kesp::ui::sequence {

namespace {

using common::CommonModel;
using ClipPtr = SequenceTools::ClipPtr;
using TrackPtr = SequenceTools::TrackPtr;
using Selection = QHash<int, QList<qvtl::QvID>>;

bool IsAudio(const ledra::AbstractSequenceObject& clip)
{
    switch (clip.ObjectKind()) {
    case ledra::AbstractSequenceObject::Visual: return false;
    case ledra::AbstractSequenceObject::Audio: return true;
    default: throw std::invalid_argument("Unknown object type");
    }
}

/// The track of the clip's kind at a preview or committed index, created up to it when missing;
/// empty for an index that names no track at all.
TrackPtr TrackAt(const SequenceTools::ModelPtr& model, const ledra::AbstractSequenceObject& clip, std::int64_t index)
{
    if (index < 0)
        return nullptr;
    return SequenceTools::GetOrInsertTrack(model, IsAudio(clip) ? 1 : 0, static_cast<std::size_t>(index));
}

/// Selects the clips that are still in the sequence; a linked audio clip comes along with its
/// visual clip, so it is not named itself. `allPlaced` tells that none of them left the
/// sequence, so none is looked up.
void SelectPlaced(const SequenceTools::ModelPtr& model, const QList<ClipPtr>& clips, bool allPlaced = false)
{
    Selection selection;
    for (const ClipPtr& clip : clips) {
        const bool audio = IsAudio(*clip);
        if (audio && !clip->LinkedObjectID().IsNull())
            continue;
        if (!allPlaced && !model->IsSequenceObjectCached(clip->ID()))
            continue;
        selection[audio ? common::TypeAudioClip : common::TypeVisualClip].append(clip->ID());
    }
    common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
}

/// A template clip's copy shows a fresh copy of its asset, registered in the project.
std::shared_ptr<ledra::AbstractAsset> TemplateAssetCopy(const SequenceTools::ModelPtr& model, const ClipPtr& clip)
{
    const auto instance =
        clip->ContentType() == ledra::AbstractSequenceObject::Content_Asset ? clip->AssetInstance() : nullptr;
    if (!instance || !instance->IsTemplate())
        return nullptr;
    const auto& project = model->Project();
    const auto asset = instance->Asset(project->Assets());
    if (!asset)
        return nullptr;
    auto copy = asset->Copy(project->MediaBackend(), 0);
    common::AssetUtilities::RegisterAsset(model, nullptr, copy, 0, 1);
    return copy;
}

} // namespace

void SequenceTools::PrepareInsertDrop(const ModelPtr& model, int dropFrame, int span, Qt::KeyboardModifiers modifiers,
                                      const QList<ClipPtr>& excluded)
{
    if (!(modifiers & Qt::ShiftModifier))
        return;
    const int tool = model->TimelineTool();
    if (tool == SequenceCommon::TrackSelectTool || tool == SequenceCommon::TrackSelectBackTool)
        return;
    SliceAllClips(model, dropFrame, excluded);
    SequenceEditRecords unused;
    OffsetClips(model, span, dropFrame, excluded, true, true, unused);
}

void SequenceTools::MoveClips(const ModelPtr& model, const SequenceCommon::DragPlacement& placement, bool onAudioView,
                              int dropFrame, int span, Qt::KeyboardModifiers modifiers)
{
    if (placement.horizontalDirection == 0 && placement.verticalDirection == 0)
        return;
    // The clips the moves overwrite have their pickers cleared from one index of the sequence.
    const common::ClipReferences::PickIndexScope picks(model->Sequence());
    PrepareInsertDrop(model, dropFrame, span, modifiers, placement.objects);

    const bool laterFirst = placement.horizontalDirection == 1;
    const bool higherTrackFirst =
        (placement.verticalDirection == 1 && !onAudioView) || (placement.verticalDirection != 1 && onAudioView);
    const std::vector<ClipPtr> order = SequenceCommon::MoveOrder(
        *model, std::vector<ClipPtr>(placement.objects.begin(), placement.objects.end()), laterFirst, higherTrackFirst);
    std::unordered_set<const ledra::AbstractSequenceObject*> untouched;
    untouched.reserve(order.size());
    for (const ClipPtr& clip : order)
        untouched.insert(clip.get());

    RelinkAgent agent(model);
    const int maxFrame = SequenceCommon::MaxFrameCount(*model);
    int maxEnd = 0;
    bool anyRemoved = false;
    // The references to the moved clips are refreshed once for all of them on either side of
    // the moves, not by each move.
    CommonModel::Push(model, new common::RefreshReferencesStep(model, order, false, nullptr));
    // The items of the clips a few moves ahead are asked for early, their index slots first and
    // the items themselves some moves later, so that their look-ups do not wait on memory one
    // after another.
    constexpr std::size_t slotsAhead = 16;
    constexpr std::size_t itemsAhead = 8;
    for (std::size_t i = 0; i < std::min(slotsAhead, order.size()); ++i)
        model->PrefetchTimelineItem(order[i]->ID());
    for (std::size_t i = 0; i < std::min(itemsAhead, order.size()); ++i)
        model->PrefetchTimelineItemObject(order[i]->ID());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ClipPtr& clip = order[i];
        if (i + slotsAhead < order.size())
            model->PrefetchTimelineItem(order[i + slotsAhead]->ID());
        if (i + itemsAhead < order.size())
            model->PrefetchTimelineItemObject(order[i + itemsAhead]->ID());
        const std::shared_ptr<common::TimelineItem> item = model->CachedTimelineItem(clip->ID());
        const TrackPtr fromTrack = TrackAt(model, *clip, item->SecondTrackIndex());
        const TrackPtr toTrack = TrackAt(model, *clip, item->TrackIndex());
        const int start = item->StartFrame();
        if (!toTrack || !fromTrack || start >= maxFrame) {
            common::SequenceObjectCommands::Remove(model, clip);
            anyRemoved = true;
            continue;
        }
        const int end = std::min(start + item->Length(), maxFrame);
        const bool resize = start + item->SecondLength() != end;
        const bool move = fromTrack != toTrack || clip->StartFrame() != start;
        if (resize || move)
            ClearRangeExcluding(model, agent, start, end, toTrack, untouched);
        if (resize) {
            auto* command = new common::ResizeObjectCmd(model, clip, fromTrack, start, end, false);
            command->SetRefreshesReferences(false);
            CommonModel::Push(model, command);
        }
        if (fromTrack != toTrack || clip->StartFrame() != start) {
            auto* command = new common::MoveObjectCmd(model, clip, fromTrack, toTrack, start);
            command->SetRefreshesReferences(false);
            CommonModel::Push(model, command);
        }
        maxEnd = std::max(maxEnd, end);
    }
    CommonModel::Push(model, new common::RefreshReferencesStep(model, order, true, nullptr));
    RemoveDirtyTransitions(model, order);
    ExtendTimeline(model, maxEnd, false);
    // The moved clips were all in the sequence and only a move past its end takes one out.
    SelectPlaced(model, placement.objects, !anyRemoved);
    agent.LinkNewPairs();
    agent.LinkPieces();
    agent.Release();
}

void SequenceTools::DropClips(const ModelPtr& model, const QList<ClipPtr>& clips, int dropFrame, int span,
                              Qt::KeyboardModifiers modifiers)
{
    const common::ClipReferences::PickIndexScope picks(model->Sequence());
    PrepareInsertDrop(model, dropFrame, span, modifiers, {});

    RelinkAgent agent(model);
    std::unordered_map<qvtl::QvID, ClipPtr> copies;
    QList<ClipPtr> copyOrder;
    for (const ClipPtr& source : clips) {
        const auto assetCopy = TemplateAssetCopy(model, source);
        const ClipPtr copy = source->Copy(1, assetCopy);
        if (assetCopy)
            SequenceCommon::RenameTemplateProperties(*copy, source->AssetInstance()->Asset(model->Project()->Assets()),
                                                     assetCopy);
        copies[source->ID()] = copy;
        copyOrder.append(copy);
        if (!IsAudio(*source)) {
            if (!source->LinkedObjectID().IsNull()) {
                agent.NewVisualBySource()[source->ID()] = copy;
                agent.VisualIdByAudioId()[source->LinkedObjectID()] = source->ID();
            }
        } else if (const auto it = agent.VisualIdByAudioId().find(source->ID()); it != agent.VisualIdByAudioId().end())
            agent.NewAudioBySource()[it->second] = copy;
    }

    const int maxFrame = SequenceCommon::MaxFrameCount(*model);
    int maxEnd = 0;
    std::unordered_map<qvtl::QvID, ClipPtr> placed;
    for (const ClipPtr& source : SequenceCommon::SortByStartFrame(clips, 0)) {
        const ClipPtr& copy = copies.at(source->ID());
        const std::shared_ptr<common::TimelineItem> item = model->CachedTimelineItem(source->ID());
        const TrackPtr toTrack = TrackAt(model, *source, item->TrackIndex());
        const int start = item->StartFrame();
        if (!toTrack || start >= maxFrame)
            continue;
        const int end = std::min(start + item->Length(), maxFrame);
        ClearRange(model, agent, start, end, toTrack, QList<ClipPtr>());
        CommonModel::Push(model, new common::InsertObjectCmd(model, copy, toTrack, start, end));
        placed[source->ID()] = copy;
        maxEnd = std::max(maxEnd, end);
    }
    // A transition between two dropped clips joins their copies.
    InsertCopiedTransitions(model, clips, placed, false);
    ExtendTimeline(model, maxEnd, false);
    SelectPlaced(model, copyOrder);
    agent.LinkNewPairs();
    agent.LinkPieces();
    agent.Release();
}

} // namespace kesp::ui::sequence
