// Slicing clips and clearing a frame range of a track.

#include "commands/ClipCommands.h"
#include "commands/MoveKeyFrameCmd.h"
#include "commands/ResizeObjectCmd.h"
#include "commands/SequenceObjectCommands.h"
#include "commands/SetFieldCmd.h"
#include "commands/TransitionCommands.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/KeyFrameTimeShifter.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "sequence/RelinkAgent.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <boost/any.hpp>

#include <cmath>

namespace kesp::ui::sequence {

namespace {

using common::CommonModel;
using ClipPtr = SequenceTools::ClipPtr;
using TransitionPtr = SequenceTools::TransitionPtr;

// Empty for a clip whose content is no asset, so callers must test the result before using it.
std::shared_ptr<ledra::SequenceAssetInstance> InstanceOf(const ClipPtr& clip)
{
    return clip->ContentType() == ledra::AbstractSequenceObject::Content_Asset ? clip->AssetInstance() : nullptr;
}

/// Whether the clip's instance start moves with a cut: media and composite shots play through
/// their source, stills do not.
bool PlaysThroughSource(const std::shared_ptr<ledra::SequenceAssetInstance>& instance)
{
    return instance
        && (instance->GetAssetType() == ledra::AssetType_Media
            || instance->GetAssetType() == ledra::AssetType_Composition);
}

// Treats whatever is not visual as audio; the result tells a field command which kind of object it
// edits.
int ClipKind(const ClipPtr& clip)
{
    return clip->Type() == ledra::AbstractSequenceObject::Visual ? common::TypeVisualClip : common::TypeAudioClip;
}

/// The cached clip of an identifier; empty for a null one.
ClipPtr Cached(const SequenceTools::ModelPtr& model, const qvtl::QvID& id)
{
    return id.IsNull() ? nullptr : model->SequenceObject(id);
}

/// A cut of `frames` into the transition on the clip's cut edge (between from and to, the far
/// side empty for a fade): a fade loses the frames cut and goes when none is left; a shared
/// transition always goes.
void CutIntoTransition(const SequenceTools::ModelPtr& model, const TransitionPtr& transition, const ClipPtr& from,
                       const ClipPtr& to, bool shared, int frames)
{
    // For a fade of 10 frames, a cut of 4 leaves 6, while a cut of 10 or more removes it. The test
    // also ensures that the length set below is at least 1.
    if (shared || frames >= transition->Length()) {
        CommonModel::Push(model, new common::RemoveTransitionCmd(model, transition, from, to));
        return;
    }
    CommonModel::Push(model,
                      new common::SetFieldCmd(model, common::TypeTransition, boost::any(transition),
                                              common::FieldTransitionLength,
                                              static_cast<int>(transition->Length()) - frames, boost::any(), nullptr));
}

/// An independent copy of the clip for its right-hand piece; a template clip's copy shows a new
/// copy of its asset, brought into the project's bin.
ClipPtr PieceOf(const SequenceTools::ModelPtr& model, const ClipPtr& clip)
{
    // Both stay empty unless the clip shows a template whose asset is found. The copy then
    // receives an empty asset.
    std::shared_ptr<ledra::AbstractAsset> asset;
    std::shared_ptr<ledra::AbstractAsset> assetCopy;
    const auto instance = InstanceOf(clip);
    if (instance && instance->IsTemplate()) {
        const auto& project = model->Project();
        if ((asset = instance->Asset(project->Assets()))) {
            assetCopy = asset->Copy(project->MediaBackend(), 0);
            // The new asset is registered before the clip copy that shows it is made.
            common::AssetUtilities::RegisterAsset(model, nullptr, assetCopy, 0, 0);
        }
    }
    ClipPtr piece = clip->Copy(0, assetCopy);
    // The copy's template properties are renamed from the old asset to the new one, so the piece
    // can be edited apart from the original.
    SequenceCommon::RenameTemplateProperties(*piece, asset, assetCopy);
    return piece;
}

/// Places the piece at start .. end of the track, with `instanceStart` for a clip that plays
/// through its source, and hands it the outgoing transition taken from the clip.
void PlacePiece(const SequenceTools::ModelPtr& model, const ClipPtr& piece, const SequenceTools::TrackPtr& track,
                int start, int end, int instanceStart, const TransitionPtr& outgoing, const ClipPtr& next)
{
    // Set directly rather than through a command: the piece is not on the track yet, and undoing
    // the insertion takes it away as a whole.
    if (const auto instance = InstanceOf(piece); PlaysThroughSource(instance))
        instance->SetInstanceStart(instanceStart);
    CommonModel::Push(model, new common::InsertObjectCmd(model, piece, track, start, end));
    // Comes after the insertion, since the transition needs the piece in place as its new left
    // side. The outgoing transition is empty when the clip had none.
    SequenceTools::ReinsertTransition(model, outgoing, next, piece);
}

} // namespace

// Cuts one clip in two: the clip keeps its identity and becomes the left part, and a copy becomes
// the right. It neither opens a transaction nor touches the linked clip; the callers do both.
ClipPtr SequenceTools::SplitClip(const ModelPtr& model, const ClipPtr& clip, int frame)
{
    const int start = clip->StartFrame();
    const int end = clip->EndFrame();
    // A cut on either edge would leave a piece without frames. A clip at 10 .. 50 can be cut at 11
    // to 49; for other frames the result is empty and nothing has been pushed.
    if (!(start < frame && frame < end))
        return nullptr;
    const ClipPtr piece = PieceOf(model, clip);
    const TrackPtr track = model->CachedTrack(clip->ParentTrackID());
    const TransitionPtr outgoing = clip->OutgoingTransition();
    const ClipPtr next = outgoing ? Cached(model, outgoing->ToObjectID()) : nullptr;
    // The transition sits on the edge that is about to move, so it is taken off before the resize
    // and put on the piece afterwards.
    if (outgoing)
        CommonModel::Push(model, new common::RemoveTransitionCmd(model, outgoing, clip, next));
    CommonModel::Push(model, new common::ResizeObjectCmd(model, clip, track, start, frame, false));
    const auto instance = InstanceOf(clip);
    // The instance end is read after the resize and is inclusive. A clip at 10 .. 50 playing
    // source frames 0 to 39 and cut at 30 now ends on source frame 19, so the piece begins at 20.
    PlacePiece(model, piece, track, frame, end, instance ? instance->InstanceEnd() + 1 : 0, outgoing, next);
    // The piece's keyframes keep their places on the timeline: its start is later by the cut.
    const double rate = model->Sequence()->Settings().FrameRate();
    // Negative, because key times count from the clip's start. With a start of 10, a cut at 35 and
    // 25 frames per second, the keys move by -25 * 40 = -1000 ms.
    const int offset = static_cast<int>(std::trunc((start - frame) * ledra::AudioVideoSettings::MsPerFrame(rate)));
    // The shifter gets only the piece's identifier, so this has to follow the insertion.
    common::PushKeyFrameMoves(
        model,
        model->TimeShifter().ShiftObjectKeyFrames(piece->ID(), offset, common::KeyFrameTimeShifter::Mode::Commit));
    return piece;
}

// Slices a clip and, where possible, its linked partner at the same frame. The result is the
// clip's own right-hand piece, or empty when the frame is not inside the clip.
ClipPtr SequenceTools::SliceClip(const ModelPtr& model, const ClipPtr& clip, int frame)
{
    const common::CommandTransaction transaction(model, tr("Slice Clip"));
    const ClipPtr piece = SplitClip(model, clip, frame);
    if (!piece || clip->LinkedObjectID().IsNull())
        return piece;
    const ClipPtr linked = model->SequenceObject(clip->LinkedObjectID());
    // A partner on a locked track stays whole, and no new link is recorded.
    if (model->CachedTrack(linked->ParentTrackID())->IsLocked())
        return piece;
    const ClipPtr linkedPiece = SplitClip(model, linked, frame);
    // Declared after the transaction, so it is destroyed first, while the step is still open. The
    // same order holds in SliceAllClips.
    RelinkAgent agent(model);
    agent.NewVisualBySource()[clip->ID()] = piece;
    // The key is the clip that the partner links to. When the two clips link to each other, both
    // pieces are filed under the same identifier and can be paired.
    agent.NewAudioBySource()[linked->LinkedObjectID()] = linkedPiece;
    return piece;
}

std::vector<ClipPtr> SequenceTools::SliceSelectedClips(const ModelPtr& model, const std::vector<ClipPtr>& clips,
                                                       int frame)
{
    const common::CommandTransaction transaction(model, tr("Slice Clip(s)"));
    std::vector<ClipPtr> pieces;
    // A clip and its partner may both be in the list. Slicing the first also cuts the second,
    // which then ends at the frame, so its own turn yields no piece and it is not cut twice.
    for (const ClipPtr& clip : clips)
        if (const ClipPtr piece = SliceClip(model, clip, frame))
            pieces.push_back(piece);
    return pieces;
}

void SequenceTools::SliceAllClips(const ModelPtr& model, int frame, const QList<ClipPtr>& excluded)
{
    const common::CommandTransaction transaction(model, tr("Slice All Clips"));
    RelinkAgent agent(model);
    for (const TrackPtr& track : SequenceCommon::AllTracks(*model->Sequence()).items) {
        if (track->IsLocked())
            continue;
        const ClipPtr clip = track->Objects().FindOnFrame(frame);
        if (!clip || excluded.contains(clip))
            continue;
        // Uses SplitClip rather than SliceClip because the partner is met on its own track; the
        // agent gathers the pieces from all tracks to join them.
        const ClipPtr piece = SplitClip(model, clip, frame);
        if (clip->Type() == ledra::AbstractSequenceObject::Visual)
            agent.NewVisualBySource()[clip->ID()] = piece;
        else
            agent.NewAudioBySource()[clip->LinkedObjectID()] = piece;
    }
}

// Frees the frames first .. last, with last exclusive, from one clip by removing, shortening or
// splitting it. Only a range strictly inside the clip yields a new piece; the other cases return
// empty. The caller groups the edits into a step.
ClipPtr SequenceTools::OverwriteClip(const ModelPtr& model, int first, int last, const ClipPtr& clip)
{
    const int start = clip->StartFrame();
    const int end = clip->EndFrame();
    // Touching is not overlapping: a clip at 10 .. 20 is left alone by the range 20 .. 30.
    if (start >= last || end <= first)
        return nullptr;
    const TrackPtr track = model->CachedTrack(clip->ParentTrackID());
    if (end <= last) {
        if (start >= first) {
            common::SequenceObjectCommands::Remove(model, clip);
            return nullptr;
        }
        // The tail goes; a fade-out loses the frames cut, a shared transition goes.
        if (const TransitionPtr outgoing = clip->OutgoingTransition()) {
            const ClipPtr next = Cached(model, outgoing->ToObjectID());
            // A clip on the far side makes the transition shared. For a clip at 0 .. 100 and a
            // range starting at 90, 10 frames are cut, so a fade-out of 15 keeps 5.
            CutIntoTransition(model, outgoing, clip, next, next != nullptr, end - first);
        }
        CommonModel::Push(model, new common::ResizeObjectCmd(model, clip, track, start, first, false));
        return nullptr;
    }
    if (start < first) {
        // The range lies strictly inside: the clip keeps its head, a new piece its tail.
        const auto instance = InstanceOf(clip);
        // Read before the resize below, which moves the instance end to the head's last frame.
        const int instanceEnd = instance ? instance->InstanceEnd() : 0;
        const TransitionPtr outgoing = clip->OutgoingTransition();
        const ClipPtr next = outgoing ? Cached(model, outgoing->ToObjectID()) : nullptr;
        if (outgoing)
            CommonModel::Push(model, new common::RemoveTransitionCmd(model, outgoing, clip, next));
        CommonModel::Push(model, new common::ResizeObjectCmd(model, clip, track, start, first, false));
        const ClipPtr piece = PieceOf(model, clip);
        // Steps back from the old source end by the length of the tail. For a clip at 0 .. 100
        // with source end 99 and the range 40 .. 60, the piece starts at 99 + (60 - 100) + 1 = 60.
        PlacePiece(model, piece, track, last, end, instanceEnd + (last - end) + 1, outgoing, next);
        return piece;
    }
    // The head goes; a fade-in loses the frames cut, a shared transition goes.
    if (const TransitionPtr incoming = clip->IncomingTransition()) {
        const ClipPtr previous = Cached(model, incoming->FromObjectID());
        CutIntoTransition(model, incoming, previous, clip, previous != nullptr, last - start);
    }
    CommonModel::Push(model, new common::ResizeObjectCmd(model, clip, track, last, end, false));
    // The source start has to follow the cut, or the picture would slip against the timeline. A
    // clip starting at 20 with source start 100, overwritten up to 35, continues at 115.
    if (const auto instance = InstanceOf(clip); PlaysThroughSource(instance))
        CommonModel::Push(model,
                          new common::SetFieldCmd(model, ClipKind(clip), boost::any(clip),
                                                  common::FieldClipInstanceStart,
                                                  instance->InstanceStart() + (last - start), boost::any(), nullptr));
    return nullptr;
}

// Clears the range on one track clip by clip. The agent belongs to the caller, so pieces from
// several tracks can be gathered before they are linked. It also receives the clips that left no
// new piece.
void SequenceTools::ClearRange(const ModelPtr& model, RelinkAgent& agent, int first, int last, const TrackPtr& track,
                               const QList<ClipPtr>& excluded)
{
    for (const ClipPtr& clip : track->Objects().FindInRange(first, last)) {
        if (excluded.contains(clip))
            continue;
        agent.RecordPiece(clip, OverwriteClip(model, first, last, clip));
    }
}

// Same clearing with the excluded clips in a hash set, so testing a clip does not scan a list. The
// raw pointers are only compared, never followed.
void SequenceTools::ClearRangeExcluding(const ModelPtr& model, RelinkAgent& agent, int first, int last,
                                        const TrackPtr& track,
                                        const std::unordered_set<const ledra::AbstractSequenceObject*>& excluded)
{
    for (const ClipPtr& clip : track->Objects().FindInRange(first, last)) {
        if (excluded.count(clip.get()) != 0)
            continue;
        agent.RecordPiece(clip, OverwriteClip(model, first, last, clip));
    }
}

} // namespace kesp::ui::sequence
