/*
 * Works out what the editing viewer shows while a clip edge, a slip or slide, a transition or a
 * drop is being dragged. The builders take the proposed positions in sequence frames, find the
 * clips on both sides and turn each into a preview frame through ViewerFrame, then add time codes
 * for the offset and the edges. They change neither project nor clips, and return null when there
 * is nothing to preview. Sending the result is a separate step at the end, which posts it as a
 * field change message.
 */
#include "common/AssetUtilities.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/EditingViewerData.h"
#include "common/FieldChangeMsg.h"
#include "common/TimelineItem.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "sequence/SequenceCommon.h"

#include <cmath>
#include <unordered_set>

namespace kesp::ui::sequence::SequenceCommon {

namespace {

constexpr int kFieldEditingViewerData = 9101;

// Maps a proposed edge to a frame of the clip's source by shifting the source range as far as the
// edge moves. For a clip starting at 100 with source start 20, side 14 and a new start of 110 give
// 30. Sides 18 and 19 serve the neighbour across the cut, whose end follows the new start or whose
// start follows the new end. Sides 20 and 21 leave the neighbour's source edge where it is.
int SourceFrame(int side, int start, int end, int in, int out, const ledra::AbstractSequenceObject& object)
{
    switch (side) {
    case 14:
    case 16: return start + in - object.StartFrame();
    case 15:
    case 17: return end + out - object.EndFrame();
    case 18: return start + out - object.EndFrame();
    case 19: return end + in - object.StartFrame();
    case 20: return out;
    case 21: return in;
    default: return 0;
    }
}

// A grade has no source, so its frames count from its own start. The end is exclusive, hence the
// -1: a grade starting at 100 with an end of 150 gives 49.
int GradeFrame(int operation, int side, int start, int end, const ledra::AbstractSequenceObject& object)
{
    const int last = end - object.StartFrame() - 1;
    const bool endSide = side == 15 || side == 17;
    switch (operation) {
    case 15:
    case 17:
    case 27: return last;
    case 26: return start - object.StartFrame();
    // A slip passes in shifted positions, but they mean nothing to a grade, so its own last or
    // first frame is used instead.
    case 22: return endSide ? object.Length() - 1 : 0;
    case 18:
    case 19:
    case 20:
    case 21:
    case 23: return endSide ? last : 0;
    default: return 0;
    }
}

ledra::TimeCode Code(int frame, double rate) { return ledra::TimeCode::FromFrame(frame, rate); }

} // namespace

// Describes one preview picture. Without an object the item stays at its defaults; with one, the
// ID is filled in before the other checks, so a clip whose asset is missing, offline or of another
// type still says which clip it is, but has no frame or time code.
common::EditingViewerFrame ViewerFrame(const ledra::Project& project, const SequenceObjectPtr& object, int operation,
                                       int side, int start, int end)
{
    common::EditingViewerFrame item;
    if (!object)
        return item;
    item.objectId = object->ID();
    // Grades are done here, before the asset lookup, and get no time code.
    if (object->ContentType() == ledra::AbstractSequenceObject::Content_Grade) {
        item.kind = 2;
        item.frame = GradeFrame(operation, side, start, end, *object);
        return item;
    }
    if (object->ContentType() != ledra::AbstractSequenceObject::Content_Asset)
        return item;
    const auto instance = object->AssetInstance();
    const auto asset = instance ? instance->Asset(project.Assets()) : nullptr;
    if (!asset || asset->IsOffline()
        || (asset->Type() != ledra::AssetType_Media && asset->Type() != ledra::AssetType_Composition))
        return item;
    item.frame = SourceFrame(side, start, end, instance->InstanceStart(), instance->InstanceEnd(), *object);
    // The time code is in the asset's own frames, while item.frame stays in sequence frames. Frame
    // 10 of a 30 fps sequence at speed 2 is source frame 40 of a 60 fps asset. The tiny addition
    // keeps a product that lands just below a whole number from being cut to the frame before.
    // Without a sequence rate the source frame is 0.
    const double assetRate = common::AssetUtilities::AssetFrameRate(asset);
    const double sequenceRate = project.Sequence() ? project.Sequence()->Settings().FrameRate() : 0.0;
    // The frame counts sequence frames at the clip's speed, as the renderer reads them: the
    // source goes by `speed` times as fast.
    const double sourceFrame =
        sequenceRate > 0.0 ? std::trunc(assetRate / sequenceRate * item.frame * object->Speed() + 1e-9) : 0.0;
    // A rate of zero or less cannot form a time code, so 30 stands in.
    item.timeCode = Code(static_cast<int>(sourceFrame), assetRate > 0.0 ? assetRate : 30.0);
    item.printTimeCode = true;
    return item;
}

// Previews the drag of one edge of a visual clip. The clip must still have its old position, since
// the offset is the distance from there to the new edge.
std::shared_ptr<common::EditingViewerData> EdgeDragViewerData(const ledra::Project& project,
                                                              const SequenceObjectPtr& clip, int operation,
                                                              int newStart, int newEnd)
{
    const auto& sequence = project.Sequence();
    if (!clip || !sequence || clip->Type() != ledra::AbstractSequenceObject::Visual)
        return nullptr;
    SequenceObjectPtr previous;
    SequenceObjectPtr next;
    if (operation >= 18 && operation <= 21)
        AdjacentObjects(*sequence, clip, previous, next);
    // Operations that move a cut need the clip beyond it. Without one they turn into the plain
    // edge drag on the same side, before the switch chooses the mode.
    if ((operation == 18 || operation == 20) && !previous)
        operation = 14;
    if ((operation == 19 || operation == 21) && !next)
        operation = 15;

    auto data = std::make_shared<common::EditingViewerData>();
    const double rate = sequence->Settings().FrameRate();
    switch (operation) {
    case 14:
    case 15:
    case 16:
    case 17:
        data->mode = 1;
        // The operation number doubles as the side here, as it does for the neighbour in the
        // two-picture cases below.
        data->previewItems = {ViewerFrame(project, clip, operation, operation, newStart, newEnd)};
        break;
    case 18:
    case 20:
        data->mode = 2;
        // Both sides of the cut, left to right. If the previous clip ends at 200 with source end
        // 120, a cut moved to 205 shows its frame 125 under operation 18; under operation 20 it
        // stays at 120.
        data->previewItems = {ViewerFrame(project, previous, operation, operation, newStart, newEnd),
                              ViewerFrame(project, clip, operation, 14, newStart, newEnd)};
        break;
    case 19:
    case 21:
        data->mode = 2;
        data->previewItems = {ViewerFrame(project, clip, operation, 15, newStart, newEnd),
                              ViewerFrame(project, next, operation, operation, newStart, newEnd)};
        break;
    // Any other operation gives an empty data object, not null, so callers have to tell the two
    // apart.
    default: return data;
    }
    const bool startEdge = operation == 14 || operation == 16 || operation == 18 || operation == 20;
    data->showOffset = true;
    data->showThird = true;
    // A start dragged from 100 to 110 gives an offset of 10 and a third time code of 110.
    data->offset = Code(startEdge ? newStart - clip->StartFrame() : newEnd - clip->EndFrame(), rate);
    data->third = Code(startEdge ? newStart : newEnd, rate);
    return data;
}

// Previews a slip (22) or a slide (23) of the selected clips. Any other operation, a missing
// sequence or a dragged clip that is not visual gives null.
std::shared_ptr<common::EditingViewerData> SlipSlideViewerData(const ledra::Project& project,
                                                               const std::vector<SequenceObjectPtr>& selected,
                                                               const SequenceObjectPtr& dragged, int operation,
                                                               int offset)
{
    const auto& sequence = project.Sequence();
    if (!dragged || !sequence || dragged->Type() != ledra::AbstractSequenceObject::Visual
        || (operation != 22 && operation != 23))
        return nullptr;
    // A slip shows source frames that an offline asset cannot give.
    if (operation == 22 && !AllAssetsOnline(project, selected))
        return nullptr;
    // The selection's outer clips on the dragged clip's track, and the clips touching them.
    SequenceObjectPtr first = dragged;
    // The search begins with the dragged clip at both ends, so a selection that is empty or lies
    // on other tracks still leaves a valid pair.
    SequenceObjectPtr last = dragged;
    for (const auto& object : selected) {
        if (!object || object->ParentTrackID() != dragged->ParentTrackID())
            continue;
        if (object->StartFrame() < first->StartFrame())
            first = object;
        if (object->EndFrame() > last->EndFrame())
            last = object;
    }
    SequenceObjectPtr previous;
    SequenceObjectPtr next;
    SequenceObjectPtr unused;
    // Each call fills both sides, but just the outward one is wanted: the clip before the first
    // and the one after the last. The spare is cleared before it is used again.
    AdjacentObjects(*sequence, first, previous, unused);
    unused.reset();
    AdjacentObjects(*sequence, last, unused, next);
    // A missing neighbour gives 0, which has no effect because ViewerFrame returns an empty item
    // for a null object.
    const auto startOf = [](const SequenceObjectPtr& object, int shift) {
        return object ? object->StartFrame() + shift : 0;
    };
    const auto endOf = [](const SequenceObjectPtr& object, int shift) {
        return object ? object->EndFrame() + shift : 0;
    };

    auto data = std::make_shared<common::EditingViewerData>();
    if (operation == 22) {
        // The untouched neighbours small, the slipped clips' new first and last frames large.
        data->mode = 3;
        // The zero in each call is the position that the given side does not read. A slip moves
        // the source against the drag: with an offset of 5, a source end of 120 shows frame 115.
        data->previewItems = {ViewerFrame(project, previous, operation, 15, 0, endOf(previous, 0)),
                              ViewerFrame(project, next, operation, 14, startOf(next, 0), 0),
                              ViewerFrame(project, last, operation, 15, 0, endOf(last, -offset)),
                              ViewerFrame(project, first, operation, 14, startOf(first, -offset), 0)};
    } else {
        // The slid clips' own first and last frames small, the neighbours' new edges large.
        data->mode = 4;
        // In a slide the neighbours make up the difference: with an offset of 5, the previous
        // clip's source end goes from 120 to 125 and the next clip's source start moves on by 5.
        // As in the slip, the small pair comes first in the list.
        data->previewItems = {ViewerFrame(project, first, operation, 14, startOf(first, 0), 0),
                              ViewerFrame(project, last, operation, 15, 0, endOf(last, 0)),
                              ViewerFrame(project, next, operation, 14, startOf(next, offset), 0),
                              ViewerFrame(project, previous, operation, 15, 0, endOf(previous, offset))};
    }
    data->showOffset = true;
    data->offset = Code(offset, sequence->Settings().FrameRate());
    return data;
}

// Previews the two clips under a video transition whose edge or body is being dragged. Audio
// transitions give null, as does a model without a project or sequence.
std::shared_ptr<common::EditingViewerData> TransitionDragViewerData(const common::CommonModel& model,
                                                                    const ledra::Transition& transition, int operation,
                                                                    int newStart, int newEnd, int edgeAtPress)
{
    const auto& project = model.Project();
    if (!project || !project->Sequence() || transition.PluginType() == ledra::Transition::AudioTransition)
        return nullptr;
    const SequenceObjectPtr from = TransitionFromObject(model, transition);
    SequenceObjectPtr to = TransitionToObject(model, transition);
    // A transition ending with its to-clip shows no frame of it after the transition.
    if (to && to->EndFrame() == newEnd)
        to.reset();
    auto data = std::make_shared<common::EditingViewerData>();
    data->mode = 2;
    // Side 14 is used for both clips because it turns any sequence frame into the source frame
    // under it. If the from clip starts at 100 with source start 20, a transition start of 180
    // shows frame 100. A null clip leaves its half empty.
    data->previewItems = {ViewerFrame(*project, from, operation, 14, newStart, 0),
                          ViewerFrame(*project, to, operation, 14, newEnd, 0)};
    const bool startEdge = operation == 14 || operation == 16;
    const int edge = startEdge ? newStart : newEnd;
    const double rate = project->Sequence()->Settings().FrameRate();
    data->showOffset = true;
    data->showThird = true;
    // The offset counts from the edge position passed in, not from the transition, which is not
    // asked for its position.
    data->offset = Code(edge - edgeAtPress, rate);
    data->third = Code(edge, rate);
    return data;
}

namespace {

/// The visual clip of the video track `index` covering `frame`; null past the last track, on an
/// empty frame, or when the clip is dragged and Control is not held.
SequenceObjectPtr DropNeighbour(const ledra::EditorSequence& sequence, qint64 index, int frame,
                                const std::unordered_set<qvtl::QvID, qvtl::QvID::Hash>& dragged, bool control)
{
    const auto& tracks = sequence.VideoTracks();
    // A negative index, one past the last track and an empty track slot all count as no neighbour,
    // so the caller can pass track numbers as they come.
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size() || !tracks[std::size_t(index)])
        return nullptr;
    SequenceObjectPtr clip = tracks[std::size_t(index)]->Objects().FindOnFrame(frame);
    if (clip && !control && dragged.count(clip->ID()))
        return nullptr;
    return clip;
}

} // namespace

// Previews the clips on either side of a drop, which may lie on two different tracks. Either
// picture may be empty, and the time codes are set even if both are.
std::shared_ptr<common::EditingViewerData> DropViewerData(const ledra::Project& project, qint64 upperTrack,
                                                          qint64 lowerTrack, int dropStart, int dropEnd,
                                                          Qt::KeyboardModifiers modifiers,
                                                          const QList<qvtl::QvID>& dragged, bool showOffset, int offset)
{
    const auto& sequence = project.Sequence();
    if (!sequence)
        return nullptr;
    std::unordered_set<qvtl::QvID, qvtl::QvID::Hash> draggedSet(dragged.begin(), dragged.end());
    const bool control = modifiers & Qt::ControlModifier;
    // The clip before is looked up one frame ahead of the drop. For a drop from 100 to 150 that is
    // frame 99, and the clip after is looked up at 150, or at 100 with Shift.
    const SequenceObjectPtr before = DropNeighbour(*sequence, upperTrack, dropStart - 1, draggedSet, control);
    const int afterFrame = (modifiers & Qt::ShiftModifier) ? dropStart : dropEnd;
    const SequenceObjectPtr after = DropNeighbour(*sequence, lowerTrack, afterFrame, draggedSet, control);
    auto data = std::make_shared<common::EditingViewerData>();
    data->mode = 2;
    // Operations 27 and 26 matter to grades alone, giving the frame before the drop and the frame
    // at the lookup position. For assets the sides 15 and 14 do the work: a clip ending at 120
    // with source end 80 shows frame 60 for a drop at 100.
    data->previewItems = {ViewerFrame(project, before, 27, 15, 0, dropStart),
                          ViewerFrame(project, after, 26, 14, afterFrame, 0)};
    const double rate = sequence->Settings().FrameRate();
    data->showFirst = true;
    data->showThird = true;
    data->first = Code(dropStart, rate);
    data->third = Code(dropEnd, rate);
    if (showOffset) {
        data->showOffset = true;
        data->offset = Code(offset, rate);
    }
    return data;
}

// Sends the preview to the model's listeners. Without a project or sequence the message still goes
// out, with a null ID.
void PostEditingViewerData(common::CommonModel& model, const common::EditingViewerData& data)
{
    common::FieldChangeMsg message;
    message.type = common::TypeEditingViewerState;
    // Addressed to the timeline the data belongs to: the editing sequence.
    const auto& project = model.Project();
    message.id = project && project->Sequence() ? project->Sequence()->ID() : qvtl::QvID::Null();
    message.object = data;
    message.field = kFieldEditingViewerData;
    message.marker = 1;
    message.broadcast = true;
    model.Notify(message);
}

// Announces a change of one field of a timeline item, under the item's own ID and with the item
// attached. The item must not be null.
void PostItemField(common::CommonModel& model, const std::shared_ptr<common::TimelineItem>& item, int field)
{
    common::FieldChangeMsg message;
    message.type = common::TypeTimelineItem;
    message.id = item->ID();
    message.object = item;
    message.field = field;
    message.marker = 1;
    message.broadcast = true;
    model.Notify(message);
}

} // namespace kesp::ui::sequence::SequenceCommon
