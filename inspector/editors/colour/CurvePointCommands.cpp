/*
 * Holds the undoable edits of one curve point: insert, move and remove, which can merge into a
 * single command whose `kind` is the sum of their bits. The constructors work out what will change
 * without changing it, OnRedo and OnUndo carry it out, and mergeWith takes in a later command that
 * has already been applied. A move has two forms, chosen in its constructor: a static position, or
 * key frames at the current frame. ApplyMove and RevertMove tell them apart by whether the key
 * frame maps hold anything.
 */
#include "inspector/editors/colour/CurvePointCommands.h"

#include "commands/EditingEventFilter.h"
#include "commands/PathPointCommands.h"
#include "commands/PropertyEditing.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/TimelineModel.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/KeyFrameList.h"

namespace kesp::ui::common {

namespace {

constexpr int MergeId = 6;
constexpr int FieldKeyFrameValue = 4001;

// The playhead time for the effect, or 0 when the model is not a timeline.
int FrameOf(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& effectId)
{
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    return timeline ? timeline->ObjectTimeRange(effectId).playheadTime : 0;
}

// The point's place in the path, or 0 when the path does not contain it.
std::size_t IndexIn(const ledra::MotionPath& path, const std::shared_ptr<ledra::PathPoint>& point)
{
    const std::size_t index = path.Points().IndexOf(point);
    return index == ledra::MotionPath::PointList::npos ? 0 : index;
}

} // namespace

CurvePointCmd::CurvePointCmd(const std::shared_ptr<CommonModel>& model_, int kind_, const PointPtr& point_,
                             const PathPtr& path_, std::size_t index_, bool withFilter)
    : CommonModelCmd(model_, nullptr)
    , kind(kind_)
    , point(point_)
    , path(path_)
    , index(index_)
{
    setText(tr("Edit Curve"));
    // The filter is what IsEditOpen asks. Without one, as for a removal, the edit counts as closed
    // from the start.
    if (withFilter)
        editingFilter = std::make_unique<EditingEventFilter>();
}

CurvePointCmd::~CurvePointCmd() = default;

// QUndoStack offers a command for merging only when both ids are equal and not -1. All three kinds
// share one id, so that a move can reach an insert and a removal can reach a move; mergeWith then
// decides by type.
int CurvePointCmd::id() const { return Processor() && !Processor()->MergeEnabled() ? -1 : MergeId; }

bool CurvePointCmd::IsEditOpen() const { return editingFilter && editingFilter->IsOpen(); }

void CurvePointCmd::SetOldPosition(const CurvePointMoveData::Point& position)
{
    // Does nothing on an insert that has not yet merged a move, as that has no move data.
    if (moveData)
        moveData->oldPosition = position;
}

// The path's parent is the effect. A failed lookup becomes null, and callers then go without
// switch key frames.
std::shared_ptr<ledra::EffectInstance> CurvePointCmd::Effect() const
{
    if (!model || !path)
        return nullptr;
    try {
        return model->ObjectAs<ledra::EffectInstance>(path->ParentID(), TypeNone);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The name of the property that switches the current channel, taken from the static value of
// "channels"; channel 0 stands in when there is no effect or no such property.
std::string CurvePointCmd::SwitchName() const
{
    const auto effect = Effect();
    if (!effect || !effect->Properties()->HasProperty("channels"))
        return ledra::Curves2DInstanceData::PropertyNameForChannel(0);
    return ledra::Curves2DInstanceData::PropertyNameForChannel(
        boost::get<int>(effect->Properties()->StaticValue("channels")));
}

// Old position and old key values are left as they are, so undo goes back to before the first
// step. Say step one adds key K and step two finds K at the frame: the result holds K both as
// added and with a new value, and undo simply removes it.
void CurvePointCmd::MergeMoveData(const CurvePointCmd& later)
{
    if (!moveData)
        moveData = std::make_unique<CurvePointMoveData>();
    if (!later.moveData)
        return;
    moveData->newPosition = later.moveData->newPosition;
    for (const auto& [id, key] : later.moveData->addedPointKeys)
        moveData->addedPointKeys[id] = key;
    for (const auto& [id, value] : later.moveData->newKeyValues)
        moveData->newKeyValues[id] = value;
    for (const auto& [id, key] : later.moveData->addedChannelKeys)
        moveData->addedChannelKeys[id] = key;
}

// Runs when a removal merges in. The removed point no longer needs the switch key frames its drag
// added, and with the map cleared neither redo nor undo touches them again.
void CurvePointCmd::DropChannelKeys()
{
    if (!moveData)
        return;
    if (const auto effect = Effect()) {
        const std::string name = SwitchName();
        for (const auto& [id, key] : moveData->addedChannelKeys)
            if (effect->Properties()->HasProperty(name) && effect->Properties()->KeyFrames(name).Exists(id))
                PropertyEditing::RemoveKeyFrameAndNotify(TypeVisualEffect, effect, name, key, model.get());
    }
    moveData->addedChannelKeys.clear();
}

void CurvePointCmd::ApplyMove()
{
    if (!moveData)
        return;
    // With either map filled this is the key frame form; the static position is then left alone.
    if (!moveData->newKeyValues.empty() || !moveData->addedPointKeys.empty()) {
        if (const auto effect = Effect()) {
            const std::string name = SwitchName();
            // The test by id keeps a switch key frame that is already there from being added a
            // second time.
            for (const auto& [id, key] : moveData->addedChannelKeys)
                if (!effect->Properties()->KeyFrames(name).Exists(id))
                    PropertyEditing::AddKeyFrameAndNotify(TypeVisualEffect, effect, name, key, model.get());
        }
        // Keys are added before values are set, because after a merge a new value may belong to a
        // key that this same command adds.
        for (const auto& [id, key] : moveData->addedPointKeys)
            PropertyEditing::AddKeyFrameAndNotify(TypePathPoint, point, "position", key, model.get());
        for (const auto& [id, value] : moveData->newKeyValues)
            PropertyEditing::SetKeyFrameField(TypePathPoint, point, "position", id, FieldKeyFrameValue,
                                              ledra::PropertyValue(value), model.get());
        return;
    }
    PropertyEditing::SetStaticValueAndNotify(TypePathPoint, point, "position",
                                             ledra::PropertyValue(moveData->newPosition), model.get());
}

// Puts back the values of keys that existed before, then takes out the added point keys and the
// added switch keys. The old position counts only in the static form.
void CurvePointCmd::RevertMove()
{
    if (!moveData)
        return;
    if (!moveData->newKeyValues.empty() || !moveData->addedPointKeys.empty()) {
        for (const auto& [id, value] : moveData->oldKeyValues)
            PropertyEditing::SetKeyFrameField(TypePathPoint, point, "position", id, FieldKeyFrameValue,
                                              ledra::PropertyValue(value), model.get());
        for (const auto& [id, key] : moveData->addedPointKeys)
            PropertyEditing::RemoveKeyFrameAndNotify(TypePathPoint, point, "position", key, model.get());
        if (const auto effect = Effect()) {
            const std::string name = SwitchName();
            for (const auto& [id, key] : moveData->addedChannelKeys)
                if (effect->Properties()->KeyFrames(name).Exists(id))
                    PropertyEditing::RemoveKeyFrameAndNotify(TypeVisualEffect, effect, name, key, model.get());
        }
        return;
    }
    PropertyEditing::SetStaticValueAndNotify(TypePathPoint, point, "position",
                                             ledra::PropertyValue(moveData->oldPosition), model.get());
}

// For merged kinds the steps run in the order of the gesture: 1 + 4 = 5 inserts and then moves, 4
// + 2 = 6 moves and then removes. The sum 7 falls to the default, as a point inserted and pulled
// off again leaves nothing to do.
void CurvePointCmd::OnRedo()
{
    switch (kind) {
    case Insert: PathPointList::Insert(point, path, index, model); break;
    case Remove: PathPointList::Remove(point, path, index, model); break;
    case Move: ApplyMove(); break;
    case Insert | Move:
        PathPointList::Insert(point, path, index, model);
        ApplyMove();
        break;
    case Move | Remove:
        ApplyMove();
        PathPointList::Remove(point, path, index, model);
        break;
    default: break;
    }
}

// Takes the steps of OnRedo backwards: for 6 the point is put back into the path first and then
// returned to its old place.
void CurvePointCmd::OnUndo()
{
    switch (kind) {
    case Insert: PathPointList::Remove(point, path, index, model); break;
    case Remove: PathPointList::Insert(point, path, index, model); break;
    case Move: RevertMove(); break;
    case Insert | Move:
        RevertMove();
        PathPointList::Remove(point, path, index, model);
        break;
    case Move | Remove:
        PathPointList::Insert(point, path, index, model);
        RevertMove();
        break;
    default: break;
    }
}

InsertCurvePointCmd::InsertCurvePointCmd(const std::shared_ptr<CommonModel>& model, const PointPtr& point,
                                         const PathPtr& path, std::size_t index)
    : CurvePointCmd(model, Insert, point, path, index, true)
{
}

bool InsertCurvePointCmd::mergeWith(const QUndoCommand* other)
{
    // Accepts any number of moves while the edit is open: the kind goes from 1 to 5 and stays
    // there.
    if ((kind == Insert || kind == (Insert | Move)) && IsEditOpen()) {
        if (const auto* move = dynamic_cast<const MoveCurvePointCmd*>(other)) {
            kind |= Move;
            MergeMoveData(*move);
            return true;
        }
    }
    // Reached only after a move has merged, so a removal straight after a plain insert stays a
    // command of its own. Once the kind is 7 nothing more merges.
    if (kind == (Insert | Move) && dynamic_cast<const RemoveCurvePointCmd*>(other)) {
        kind |= Remove;
        DropChannelKeys();
        return true;
    }
    return false;
}

// The point must belong to a path the model can find, because the path is used at once.
MoveCurvePointCmd::MoveCurvePointCmd(const std::shared_ptr<CommonModel>& model, const PointPtr& point, float x, float y)
    : CurvePointCmd(model, Move, point, model->ObjectAs<ledra::MotionPath>(point->ParentPathID()), 0, true)
{
    // A move alone does not use the index; it is needed once a removal merges in, to take the
    // point out and to put it back at the same place.
    index = IndexIn(*path, point);
    moveData = std::make_unique<CurvePointMoveData>();
    moveData->newPosition = CurvePointMoveData::Point{x, y};
    const auto effect = Effect();
    if (!effect)
        return;
    const int frame = FrameOf(model, path->ParentID());
    const std::string name = SwitchName();
    const ledra::PropertyManagerPtr& switches = effect->Properties();
    // Without an animated switch property the move stays in its static form, with only the new
    // position filled in.
    if (!switches->HasProperty(name) || switches->IsStatic(name))
        return;
    const ledra::KeyFrameList& keys = point->Properties()->KeyFrames("position");
    // A position key already at the frame is changed in place; its present value is kept under the
    // same id for undo.
    if (const ledra::KeyFramePtr existing = keys.Exists(frame) ? keys.At(frame) : nullptr) {
        moveData->oldKeyValues[existing->ID()] = boost::get<CurvePointMoveData::Point>(existing->Value());
        moveData->newKeyValues[existing->ID()] = moveData->newPosition;
        return;
    }
    const auto key =
        ledra::KeyFrame::Create(frame, ledra::PropertyValue(moveData->newPosition), keys.DefaultTemporalType());
    moveData->addedPointKeys[key->ID()] = key;
    const ledra::KeyFrameList& switchKeys = switches->KeyFrames(name);
    // A new position key also gets a switch key with the value true at the same frame, unless the
    // channel has one there already.
    if (!switchKeys.Exists(frame)) {
        const auto on = ledra::KeyFrame::Create(frame, ledra::PropertyValue(true), switchKeys.DefaultTemporalType());
        moveData->addedChannelKeys[on->ID()] = on;
    }
}

bool MoveCurvePointCmd::mergeWith(const QUndoCommand* other)
{
    if (kind == Move && IsEditOpen()) {
        if (const auto* move = dynamic_cast<const MoveCurvePointCmd*>(other)) {
            MergeMoveData(*move);
            return true;
        }
    }
    // Not tied to the open edit, unlike the moves above. The kind becomes 6, after which neither
    // branch applies and the command takes in nothing more.
    if (kind == Move && dynamic_cast<const RemoveCurvePointCmd*>(other)) {
        kind = Move | Remove;
        DropChannelKeys();
        return true;
    }
    return false;
}

// Made without a filter and with no mergeWith of its own: it is there to be taken in by an earlier
// insert or move, or to stand alone.
RemoveCurvePointCmd::RemoveCurvePointCmd(const std::shared_ptr<CommonModel>& model, const PointPtr& point)
    : CurvePointCmd(model, Remove, point, model->ObjectAs<ledra::MotionPath>(point->ParentPathID()), 0, false)
{
    // Undo inserts the point at this index again, so it is read while the point is still in the
    // path.
    index = IndexIn(*path, point);
    moveData = std::make_unique<CurvePointMoveData>();
}

} // namespace kesp::ui::common
