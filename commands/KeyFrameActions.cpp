/*
 * Turns the timeline's selected property rows and key frames into undoable commands, and finds the
 * key frames the playhead can step to. The editing actions open one transaction, resolve a row or
 * key frame to its property manager and live key frame list, push commands through the model and
 * skip what does not resolve. Key frame times are milliseconds counted from the start of the
 * owning object, while the playhead moves in frames of the timeline, so navigation converts
 * between the two. The helpers at the end work on times and lists directly, without looking at the
 * selection.
 */
#include "commands/KeyFrameActions.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/MergeKeyFrameMovesCmd.h"
#include "commands/PropertyRowTarget.h"
#include "commands/RemoveAllKeyFramesCmd.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/NearlyEqual.h"
#include "common/TimelineModel.h"
#include "common/TimelineTime.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectSettings.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace kesp::ui::common {

namespace {

using SpatialPoint = KeyFrameActions::SpatialPoint;
using TemporalPoint = ledra::KeyFrame::TemporalControlPoint;

// Key frame fields written through SetFieldCmd.
constexpr int kIncoming = 4002;
// These numbers go to SetFieldCmd unchanged, so they have to agree with the key frame fields it
// knows.
constexpr int kOutgoing = 4003;
constexpr int kTemporalType = 4004;
constexpr int kTemporalLocked = 4005;
constexpr int kSpatialType = 4006;
constexpr int kSpatialLocked = 4007;
constexpr int kSpatialIncoming = 4008;
constexpr int kSpatialOutgoing = 4009;

/// A resolved property with its manager; absent when the model's caches no longer hold it.
struct Target {
    PropertyRowTarget row;
    std::shared_ptr<ledra::PropertyManager> manager;

    // Refers to the manager's own list, not a copy, so commands pushed later show through it. A
    // Target that comes from ResolveRow has a manager that is not null and holds the key, which is
    // what makes this call valid.
    ledra::KeyFrameList& List() const { return manager->KeyFrames(row.key); }
};

// Gives nothing when the row does not resolve, has no manager, or names a property the manager
// does not hold. Callers must test the result before touching the list.
std::optional<Target> ResolveRow(const TimelineModel& model, const qvtl::QvID& rowId)
{
    Target target;
    if (!PropertyRowTarget::Resolve(model, model.Rows().FindByID(rowId), target.row))
        return std::nullopt;
    target.manager = target.row.Manager();
    if (!target.manager || !target.manager->HasProperty(target.row.key))
        return std::nullopt;
    return target;
}

// Goes from the key frame to the tree row that lists it and resolves that row, so a key frame
// without a row entry gives nothing.
std::optional<Target> ResolveKeyFrame(const TimelineModel& model, const ledra::KeyFramePtr& keyFrame)
{
    const std::shared_ptr<TreeItem> row = model.FindKeyFrameEntry(keyFrame);
    if (!row)
        return std::nullopt;
    return ResolveRow(model, row->ID());
}

// The playhead in the time of the object that owns the property, directly comparable with
// KeyFrame::Time(). Two rows of different objects can therefore get different times for one
// playhead position.
int CurrentTime(const TimelineModel& model, const Target& target)
{
    return model.ObjectTimeRange(target.row.objectId).playheadTime;
}

bool UseLinearColor(const TimelineModel& model)
{
    const std::shared_ptr<ledra::Project>& project = model.Project();
    return project && project->Settings().UseLinearColor();
}

// The value travels in a boost::any, so the compiler does not catch a type that does not fit the
// field; callers have to pair them correctly.
void PushField(const std::shared_ptr<TimelineModel>& model, const ledra::KeyFramePtr& keyFrame, int field,
               const boost::any& value)
{
    CommonModel::Push(model, new SetFieldCmd(model, TypeKeyFrame, keyFrame, field, value, boost::any(), nullptr));
}

bool NearlyEqualPoint(const TemporalPoint& a, const TemporalPoint& b)
{
    return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y);
}

bool NearlyEqualPoint(const SpatialPoint& a, const SpatialPoint& b)
{
    return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y) && NearlyEqual(a.z, b.z);
}

// A 2D point gets z = 0. A value that is neither a 2D nor a 3D float point becomes the origin
// instead of failing.
SpatialPoint ToSpatial(const ledra::PropertyValue& value)
{
    if (const auto* point = boost::get<qvtl::matl::QvPoint<2, float>>(&value))
        return SpatialPoint{point->x, point->y, 0.0f};
    if (const auto* point = boost::get<qvtl::matl::QvPoint<3, float>>(&value))
        return SpatialPoint{point->x, point->y, point->z};
    return SpatialPoint{};
}

SpatialPoint Add(const SpatialPoint& a, const SpatialPoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SpatialPoint Sub(const SpatialPoint& a, const SpatialPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
SpatialPoint Scale(const SpatialPoint& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Length(const SpatialPoint& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Returns the incoming and outgoing handles as offsets from `cur`. They lie on one line, parallel
// to the one joining the midpoints of the two segments, and their lengths are in the ratio of the
// segment lengths. For (0,0), (4,0), (4,12): a = 4, b = 12, r = 0.25, midpoints (2,0) and (4,6), v
// = (2.5,1.5), so the handles are (-0.5,-1.5) and (1.5,4.5), a ratio of 1 to 3.
std::pair<SpatialPoint, SpatialPoint> DefaultSpatial(const SpatialPoint& prev, const SpatialPoint& cur,
                                                     const SpatialPoint& next)
{
    const bool prevIsCur = NearlyEqualPoint(prev, cur);
    const bool curIsNext = NearlyEqualPoint(cur, next);
    if (prevIsCur && curIsNext)
        return {SpatialPoint{}, SpatialPoint{}};
    // With no distinct previous point the incoming handle is zero and the outgoing one reaches
    // halfway to the next: (4,0) to (10,0) gives (3,0). The case below is its mirror image.
    if (prevIsCur)
        return {SpatialPoint{}, Sub(Scale(Add(cur, next), 0.5f), cur)};
    if (curIsNext)
        return {Sub(Scale(Add(prev, cur), 0.5f), cur), SpatialPoint{}};
    const float a = Length(Sub(cur, prev));
    const float b = Length(Sub(next, cur));
    // Keeps the division defined when both distances are tiny; r is then just a, which is close to
    // zero.
    const float sum = std::fabs(a + b) <= 1e-5f ? 1.0f : a + b;
    const float r = a / sum;
    const SpatialPoint m1 = Scale(Add(prev, cur), 0.5f);
    const SpatialPoint m2 = Scale(Add(cur, next), 0.5f);
    const SpatialPoint v = Add(m1, Scale(Sub(m2, m1), r));
    return {Sub(m1, v), Sub(m2, v)};
}

/// Adds each row once, in selection order.
void NoteRow(QList<qvtl::QvID>& rows, const qvtl::QvID& id)
{
    if (!rows.contains(id))
        rows.append(id);
}

// A type with no ids gets no entry in the result, so an empty map means that no property row was
// selected.
KeyFrameActions::Selection MakeResult(const QList<qvtl::QvID>& rows, const QList<qvtl::QvID>& inserted)
{
    KeyFrameActions::Selection result;
    if (!rows.isEmpty())
        result.insert(TypePropertyRow, rows);
    if (!inserted.isEmpty())
        result.insert(TypeKeyFrame, inserted);
    return result;
}

/// In one transaction, writes `locked` to `lockedField` of every selected key frame that
/// `changes` accepts; `mirror` then matches the handles of each key frame that becomes locked.
template <class Changes, class Mirror>
void PushControlPointsLocked(const std::shared_ptr<TimelineModel>& model, const QString& text, int lockedField,
                             bool locked, Changes changes, Mirror mirror)
{
    CommandTransaction transaction(model, text);
    for (const ledra::KeyFramePtr& keyFrame : TimelineSelection::KeyFrames(*model)) {
        // Key frames already in the wanted state, or of a type that has no lockable handles, add
        // no command to the transaction.
        if (!changes(*keyFrame))
            continue;
        PushField(model, keyFrame, lockedField, locked);
        // Unlocking leaves both handles where they are; locking may move the outgoing one to match
        // the incoming one.
        if (locked)
            mirror(keyFrame);
    }
}

/// The frame the playhead may go to: at most the frame count, 0 below 1.
int ClampPlayhead(int frame, int frameCount)
{
    frame = std::min(frame, frameCount);
    return frame < 1 ? 0 : frame;
}

} // namespace

// Rows are decided one by one. If row A has a key frame at the playhead and row B has none, A
// loses its key frame and B gains one within the same transaction. The result lists the selected
// rows, including skipped ones, plus the new key frames.
KeyFrameActions::Selection KeyFrameActions::ToggleKeyFrames(const std::shared_ptr<TimelineModel>& model)
{
    CommandTransaction transaction(model, tr("Toggle Keyframe(s) On/Off"));
    QList<qvtl::QvID> rows;
    QList<qvtl::QvID> inserted;
    for (const qvtl::QvID& rowId : TimelineSelection::ItemsOfType(model->Selection(), TypePropertyRow)) {
        NoteRow(rows, rowId);
        const std::optional<Target> target = ResolveRow(*model, rowId);
        if (!target || !target->manager->CanAnimate(target->row.key))
            continue;
        const int time = CurrentTime(*model, *target);
        const ledra::KeyFrameList& list = target->List();
        if (list.Exists(time)) {
            CommonModel::Push(model,
                              new RemoveKeyFrameCmd(model, target->row.kind, target->row.object, target->row.key,
                                                    list.At(time), nullptr, true));
            continue;
        }
        // The new key frame takes the value the property already has at this time, so adding it
        // does not change the value under the playhead.
        const ledra::KeyFramePtr keyFrame =
            ledra::KeyFrame::Create(time, target->manager->ValueAtTime(target->row.key, UseLinearColor(*model), time),
                                    list.DefaultTemporalType());
        CommonModel::Push(model,
                          new InsertKeyFrameCmd(model, target->row.kind, target->row.object, target->row.key, keyFrame,
                                                nullptr, true));
        inserted.append(keyFrame->ID());
    }
    return MakeResult(rows, inserted);
}

// Acts on rows whose state differs from `on`: a static property gets its first key frame, an
// animated one loses its whole list. Rows already in the wanted state push nothing but still
// appear in the result.
KeyFrameActions::Selection KeyFrameActions::ToggleAnimation(const std::shared_ptr<TimelineModel>& model, bool on)
{
    CommandTransaction transaction(model, tr("Toggle Property Animation"));
    QList<qvtl::QvID> rows;
    QList<qvtl::QvID> inserted;
    for (const qvtl::QvID& rowId : TimelineSelection::ItemsOfType(model->Selection(), TypePropertyRow)) {
        NoteRow(rows, rowId);
        const std::optional<Target> target = ResolveRow(*model, rowId);
        if (!target || !target->manager->CanAnimate(target->row.key))
            continue;
        const std::string& key = target->row.key;
        const int time = CurrentTime(*model, *target);
        const bool isStatic = target->manager->IsStatic(key);
        if (on && isStatic) {
            // Starting from the static value means the property keeps its value when it becomes
            // animated.
            const ledra::KeyFramePtr keyFrame =
                ledra::KeyFrame::Create(time, target->manager->StaticValue(key), target->List().DefaultTemporalType());
            CommonModel::Push(
                model,
                new InsertKeyFrameCmd(model, target->row.kind, target->row.object, key, keyFrame, nullptr, true));
            inserted.append(keyFrame->ID());
        } else if (!on && !isStatic) {
            // The property turns static again, and the value it has at the playhead is the one to
            // keep.
            auto* command = new RemoveAllKeyFramesCmd(model, nullptr);
            RemoveAllKeyFramesCmd::Build(command, target->row.kind, target->row.object, key,
                                         RemoveAllKeyFramesCmd::ValueAtTime, time);
            CommonModel::Push(model, command);
        }
    }
    return MakeResult(rows, inserted);
}

// Also resets the handles to the defaults for the type. This happens even when the key frame
// already has that type, so applying the same type again undoes manual handle changes.
void KeyFrameActions::SetTemporalType(const std::shared_ptr<TimelineModel>& model,
                                      ledra::KeyFrame::KeyFrameTemporalType type)
{
    CommandTransaction transaction(model, tr("Set Keyframe Temporal Type"));
    for (const ledra::KeyFramePtr& keyFrame : TimelineSelection::KeyFrames(*model)) {
        const std::optional<Target> target = ResolveKeyFrame(*model, keyFrame);
        if (!target || !target->List().CanTemporallyInterpolate())
            continue;
        if (keyFrame->TemporalType() != type)
            PushField(model, keyFrame, kTemporalType, type);
        // Reads the type back from the key frame and not from the argument, so the type command
        // pushed above must have taken effect before the defaults are worked out.
        const auto defaults = ledra::KeyFrameHelper::CalculateDefaultTemporalControlPoints(
            keyFrame->Time(), keyFrame->TemporalType(), target->List());
        // The two handles are compared separately and with a tolerance, so a handle already at its
        // default adds no command.
        if (!NearlyEqualPoint(keyFrame->TemporalIncomingControlPoint(), defaults.first)) {
            PushField(model, keyFrame, kIncoming, defaults.first);
            keyFrame->SetTemporalIncomingInfluence(
                ledra::KeyFrame::DefaultTemporalIncomingInfluence(keyFrame->TemporalType()));
        }
        if (!NearlyEqualPoint(keyFrame->TemporalOutgoingControlPoint(), defaults.second)) {
            PushField(model, keyFrame, kOutgoing, defaults.second);
            keyFrame->SetTemporalOutgoingInfluence(
                ledra::KeyFrame::DefaultTemporalOutgoingInfluence(keyFrame->TemporalType()));
        }
    }
}

// Accepts manual Bezier key frames only. Locking keeps the incoming handle and recalculates the
// outgoing one from it.
void KeyFrameActions::SetTemporalControlPointsLocked(const std::shared_ptr<TimelineModel>& model, bool locked)
{
    PushControlPointsLocked(
        model, tr("Set Keyframe Temporal Control Points Locked"), kTemporalLocked, locked,
        [locked](const ledra::KeyFrame& keyFrame) {
            return keyFrame.TemporalType() == ledra::KeyFrame::TemporalManualBezier
                && keyFrame.AreTemporalControlPointsLocked() != locked;
        },
        [&model](const ledra::KeyFramePtr& keyFrame) {
            const std::optional<Target> target = ResolveKeyFrame(*model, keyFrame);
            // The lock flag has been pushed by now; a key frame that does not resolve simply keeps
            // its handles.
            if (!target)
                return;
            ledra::KeyFramePtr previous, next;
            target->List().AdjacentKeyFrames(keyFrame->Time(), previous, next);
            // The calculation needs the time to the next key frame. The last one in the list has
            // no next, so it passes 0; key frames at 400 and 1000 give the first a delta of 600.
            const int delta = next ? next->Time() - keyFrame->Time() : 0;
            const TemporalPoint mirrored = ledra::KeyFrameHelper::CalculateLockedTemporalControlPoint(
                delta, keyFrame->TemporalIncomingControlPoint(), keyFrame->TemporalOutgoingControlPoint());
            if (!NearlyEqualPoint(mirrored, keyFrame->TemporalOutgoingControlPoint()))
                PushField(model, keyFrame, kOutgoing, mirrored);
        });
}

// Changes the type together with the lock flag and handles that depend on it, in that order,
// within one transaction. Properties that are not spatial are skipped.
void KeyFrameActions::SetSpatialType(const std::shared_ptr<TimelineModel>& model,
                                     ledra::KeyFrame::KeyFrameSpatialType type)
{
    using ledra::KeyFrame;
    CommandTransaction transaction(model, tr("Set Keyframe Spatial Type"));
    for (const ledra::KeyFramePtr& keyFrame : TimelineSelection::KeyFrames(*model)) {
        const std::optional<Target> target = ResolveKeyFrame(*model, keyFrame);
        if (!target || !target->manager->IsSpatial(target->row.key))
            continue;
        const ledra::KeyFrameList& list = target->List();
        const auto dataType = list.SpatialDataType();
        const bool pointData =
            dataType == ledra::KeyFrameList::SpatialData_2D || dataType == ledra::KeyFrameList::SpatialData_3D;
        // Manual Bezier handles are worked out from 2D or 3D points, so other spatial data cannot
        // take this type, though it can still take the others.
        if (type == KeyFrame::SpatialManualBezier && !pointData)
            continue;
        const KeyFrame::KeyFrameSpatialType old = keyFrame->SpatialType();
        // Unlike the temporal version, an unchanged type is left alone entirely, so handles set by
        // hand survive choosing the same type again.
        if (old == type)
            continue;
        PushField(model, keyFrame, kSpatialType, type);
        // Locked handles belong to manual Bezier only, the same condition
        // SetSpatialControlPointsLocked tests, so the flag is cleared when the key frame gets
        // another type.
        if (keyFrame->AreSpatialControlPointsLocked() && type != KeyFrame::SpatialManualBezier)
            PushField(model, keyFrame, kSpatialLocked, false);
        // A linear key frame has zero handles. The branch below relies on this when it builds new
        // ones for a key frame that was linear.
        if (type == KeyFrame::SpatialLinear) {
            PushField(model, keyFrame, kSpatialIncoming, SpatialPoint{});
            PushField(model, keyFrame, kSpatialOutgoing, SpatialPoint{});
        } else if (old == KeyFrame::SpatialLinear && type == KeyFrame::SpatialManualBezier && list.Count() > 1) {
            // Default handles are built only when coming from linear; from another type the
            // existing handles are kept. A lone key frame has no neighbours to derive a direction
            // from, so its handles stay as they are.
            ledra::KeyFramePtr previous, next;
            list.AdjacentKeyFrames(keyFrame->Time(), previous, next);
            const SpatialPoint current = ToSpatial(keyFrame->Value());
            // The current point stands in for a missing neighbour. DefaultSpatial sees the two as
            // equal and gives a zero handle on that side.
            const SpatialPoint before = previous ? ToSpatial(previous->Value()) : current;
            const SpatialPoint after = next ? ToSpatial(next->Value()) : current;
            const auto handles = dataType == ledra::KeyFrameList::SpatialData_2D
                ? DefaultSpatialControlPoints2D(before, current, after)
                : DefaultSpatialControlPoints3D(before, current, after);
            PushField(model, keyFrame, kSpatialIncoming, handles.first);
            PushField(model, keyFrame, kSpatialOutgoing, handles.second);
        }
    }
}

void KeyFrameActions::SetSpatialControlPointsLocked(const std::shared_ptr<TimelineModel>& model, bool locked)
{
    PushControlPointsLocked(
        model, tr("Set Keyframe Spatial Control Points Locked"), kSpatialLocked, locked,
        [locked](const ledra::KeyFrame& keyFrame) {
            return keyFrame.SpatialType() == ledra::KeyFrame::SpatialManualBezier
                && keyFrame.AreSpatialControlPointsLocked() != locked;
        },
        [&model](const ledra::KeyFramePtr& keyFrame) {
            // The spatial mirror depends on the two handles alone, with no time to a neighbour, so
            // the property need not be resolved here as it is for the temporal one.
            const SpatialPoint mirrored = ledra::KeyFrameHelper::CalculateLockedSpatialControlPoint(
                keyFrame->SpatialIncomingControlPoint(), keyFrame->SpatialOutgoingControlPoint());
            if (!NearlyEqualPoint(mirrored, keyFrame->SpatialOutgoingControlPoint()))
                PushField(model, keyFrame, kSpatialOutgoing, mirrored);
        });
}

void KeyFrameActions::RemoveKeyFrames(const std::shared_ptr<TimelineModel>& model)
{
    const std::set<ledra::KeyFramePtr> selected = TimelineSelection::KeyFrames(*model);
    // Tested before the transaction is opened, so nothing is started when the selection holds no
    // key frames.
    if (TimelineSelection::ItemsOfType(model->Selection(), TypeKeyFrame).isEmpty())
        return;
    CommandTransaction transaction(model, tr("Remove Keyframe(s)"));
    // The distinct property rows that own the selected key frames, in the order first met.
    std::vector<qvtl::QvID> rowIds;
    for (const ledra::KeyFramePtr& keyFrame : selected) {
        const std::shared_ptr<TreeItem> row = model->FindKeyFrameEntry(keyFrame);
        if (row && std::find(rowIds.begin(), rowIds.end(), row->ID()) == rowIds.end())
            rowIds.push_back(row->ID());
    }
    // Works property by property, because whether a list is emptied completely decides which
    // command is used.
    for (const qvtl::QvID& rowId : rowIds) {
        const std::optional<Target> target = ResolveRow(*model, rowId);
        if (!target)
            continue;
        const ledra::KeyFrameList& list = target->List();
        // Sorts this property's share of the selection by time, so removals go from earliest to
        // latest. It holds its own pointers, so the loop below is not disturbed when the removals
        // change the list. It is a multimap so that equal times would not drop a key frame, which
        // would spoil the count below.
        std::multimap<int, ledra::KeyFramePtr> byTime;
        for (const ledra::KeyFramePtr& keyFrame : selected) {
            if (list.Exists(keyFrame->ID()))
                byTime.emplace(keyFrame->Time(), list.GetByID(keyFrame->ID()));
        }
        if (byTime.empty())
            continue;
        // When the selection covers the whole list, a single command clears it and keeps the value
        // at the playhead. With 3 key frames, selecting 3 gives one RemoveAllKeyFramesCmd,
        // selecting 2 gives two RemoveKeyFrameCmd.
        if (static_cast<int>(byTime.size()) == list.Count()) {
            auto* command = new RemoveAllKeyFramesCmd(model, nullptr);
            RemoveAllKeyFramesCmd::Build(command, target->row.kind, target->row.object, target->row.key,
                                         RemoveAllKeyFramesCmd::ValueAtTime, CurrentTime(*model, *target));
            CommonModel::Push(model, command);
            continue;
        }
        for (const auto& entry : byTime)
            CommonModel::Push(model,
                              new RemoveKeyFrameCmd(model, target->row.kind, target->row.object, target->row.key,
                                                    entry.second, nullptr, true));
    }
}

// Pairs the selected key frames with their manager and property key. Null and unresolved ones are
// left out, so the result can be shorter than the selection.
std::vector<KeyFrameActions::SelectedKeyFrame> KeyFrameActions::SelectedKeyFrames(const TimelineModel& model)
{
    std::vector<SelectedKeyFrame> keyFrames;
    for (const ledra::KeyFramePtr& keyFrame : TimelineSelection::KeyFrames(model)) {
        if (!keyFrame)
            continue;
        try {
            if (const std::optional<Target> target = ResolveKeyFrame(model, keyFrame))
                keyFrames.push_back(SelectedKeyFrame{keyFrame, target->manager, target->row.key});
        } catch (const std::exception&) {
            // An owner the model no longer holds has no key frames to offer.
        }
    }
    return keyFrames;
}

// Looks for the closest on-frame key frame among the selected animated rows and moves the playhead
// there. When it returns false, neither `selection` nor the playhead has been changed.
bool KeyFrameActions::GoToAdjacentKeyFrame(const std::shared_ptr<TimelineModel>& model, bool next, Selection& selection)
{
    const QList<qvtl::QvID> rows = TimelineSelection::ItemsOfType(model->Selection(), TypePropertyRow);
    if (rows.isEmpty())
        return false;
    const ledra::AudioVideoSettings settings = model->Settings();
    const double rate = settings.FrameRate();
    const int playhead = model->PlayheadFrame();
    std::multimap<int, std::pair<int, qvtl::QvID>> byDistance;
    for (const qvtl::QvID& rowId : rows) {
        const std::optional<Target> target = ResolveRow(*model, rowId);
        if (!target || target->manager->IsStatic(target->row.key))
            continue;
        const TimelineModel::ObjectTimes times = model->ObjectTimeRange(target->row.objectId);
        const ledra::KeyFramePtr candidate = next ? NextOnFrameKeyFrame(target->List(), times.playheadTime, rate)
                                                  : PreviousOnFrameKeyFrame(target->List(), times.playheadTime, rate);
        if (!candidate)
            continue;
        // Rows may belong to objects with different starts, so candidates are compared as timeline
        // frames and not by their own times. At 25 frames a second, a key frame at 400 ms in an
        // object starting at frame 50 is on frame 60.
        const int frame = timeline::FrameNearestTime(candidate->Time(), times.startFrame, rate);
        // The distance is counted in the direction of travel, which makes the first entry of the
        // sorted map the nearest for both directions.
        byDistance.emplace(next ? frame - playhead : playhead - frame, std::make_pair(frame, candidate->ID()));
    }
    if (byDistance.empty())
        return false;
    // The rows replace what the caller's selection held for that type, while the key frame ids
    // below are appended to what is there.
    selection[TypePropertyRow] = rows;
    const int nearest = byDistance.begin()->first;
    QList<qvtl::QvID>& keyFrames = selection[TypeKeyFrame];
    // Takes in every candidate tied for nearest. With the playhead at 10 and candidates on frames
    // 14, 12 and 12, the distances are 4, 2 and 2, and both key frames on 12 are selected.
    for (auto it = byDistance.begin(); it != byDistance.end() && it->first == nearest; ++it)
        keyFrames.append(it->second.second);
    // Tied entries lie on the same frame, being equally far from one playhead in one direction, so
    // the first entry's frame serves for them all.
    const int frame = ClampPlayhead(byDistance.begin()->second.first, settings.FrameCount());
    TimelineModel::ReentrancyGuard guard(model);
    model->SetPlayheadFrame(frame, false);
    return true;
}

// Tells which of toggle, previous and next are possible for the selected rows taken together: one
// row that allows an action is enough. The loop stops once all three are found.
KeyFrameActions::Navigation KeyFrameActions::NavigationOf(const TimelineModel& model)
{
    Navigation found;
    const double rate = model.Settings().FrameRate();
    for (const qvtl::QvID& rowId : TimelineSelection::ItemsOfType(model.Selection(), TypePropertyRow)) {
        if (found.toggle && found.previous && found.next)
            break;
        const std::shared_ptr<TreeItem> row = model.Rows().FindByID(rowId);
        if (!row || !(row->ItemFlags() & TreeItem::ItemAnimatable))
            continue;
        // Follows from the row's animatable flag alone, so it holds even if the property then
        // fails to resolve.
        found.toggle = true;
        const std::optional<Target> target = ResolveRow(model, rowId);
        if (!target)
            continue;
        const int time = CurrentTime(model, *target);
        const ledra::KeyFrameList& list = target->List();
        // The search is skipped once an earlier row has found a key frame in that direction.
        found.previous = found.previous || PreviousOnFrameKeyFrame(list, time, rate);
        found.next = found.next || NextOnFrameKeyFrame(list, time, rate);
    }
    return found;
}

// `keyFrame` must not be null, as its time is read even when its owner is not found; the start
// then counts as frame 0. Returns the frame the playhead was sent to, after clamping.
int KeyFrameActions::MovePlayheadToKeyFrame(const std::shared_ptr<TimelineModel>& model,
                                            const ledra::KeyFramePtr& keyFrame)
{
    const std::optional<Target> target = ResolveKeyFrame(*model, keyFrame);
    const int start = target ? model->ObjectTimeRange(target->row.objectId).startFrame : 0;
    const ledra::AudioVideoSettings settings = model->Settings();
    ledra::KespTime time(settings);
    time.SetMilliseconds(keyFrame->Time());
    // Rounds to the nearest whole frame before adding the object's start: at 25 frames a second,
    // 400 ms is frame 10, and a start of 50 gives 60.
    const int frame = ClampPlayhead(static_cast<int>(std::lround(time.SubFrame())) + start, settings.FrameCount());
    model->SetPlayheadFrame(frame, false);
    return frame;
}

// `tolerance` is a fraction of a frame, not milliseconds. At 25 frames a second a frame lasts 40
// ms; with a tolerance of 0.1, 403 (10.075 frames) and 397 (9.925 frames) both become 400, while
// 410 (10.25 frames) is returned unchanged.
int KeyFrameActions::SnapToFrame(int milliseconds, double frameRate, float tolerance)
{
    const double msPerFrame = ledra::AudioVideoSettings::MsPerFrame(frameRate);
    const double x = milliseconds / msPerFrame;
    const double lower = std::trunc(x);
    const double upper = std::ceil(x);
    // The lower frame is tried first, so it wins if the tolerance is wide enough to accept both.
    if (x - lower < tolerance)
        return static_cast<int>(lower * msPerFrame);
    if (upper - x < tolerance)
        return static_cast<int>(upper * msPerFrame);
    return milliseconds;
}

// Changes the list directly and pushes no command, so undo is up to the caller. Key frames are
// looked up again by id, and an id the list no longer finds is skipped.
void KeyFrameActions::OffsetKeyFrames(ledra::KeyFrameList& list, int offset)
{
    for (const qvtl::QvID& id : list.Identifiers()) {
        if (const ledra::KeyFramePtr keyFrame = list.GetByID(id))
            list.Move(id, keyFrame->Time() + offset);
    }
}

std::pair<SpatialPoint, SpatialPoint> KeyFrameActions::DefaultSpatialControlPoints2D(const SpatialPoint& previous,
                                                                                     const SpatialPoint& current,
                                                                                     const SpatialPoint& next)
{
    // Dropping z from all three points keeps it out of the segment lengths as well as out of the
    // handles.
    const auto flat = [](const SpatialPoint& p) { return SpatialPoint{p.x, p.y, 0.0f}; };
    return DefaultSpatial(flat(previous), flat(current), flat(next));
}

std::pair<SpatialPoint, SpatialPoint> KeyFrameActions::DefaultSpatialControlPoints3D(const SpatialPoint& previous,
                                                                                     const SpatialPoint& current,
                                                                                     const SpatialPoint& next)
{
    return DefaultSpatial(previous, current, next);
}

// Rounds to the nearest frame, converts that frame back to milliseconds and compares. At 25 frames
// a second, 400 gives frame 10 and 400 again, so it is on a frame; 410 also gives frame 10, but
// 400 differs from 410, so it is off.
bool KeyFrameActions::IsOffFrame(int milliseconds, double frameRate)
{
    const double msPerFrame = ledra::AudioVideoSettings::MsPerFrame(frameRate);
    const auto frame = static_cast<ledra::FrameNumber>(std::round(milliseconds / msPerFrame));
    ledra::KespTime time(frameRate, 48000);
    // The way back goes through KespTime, so where a frame has a fractional length, the whole
    // millisecond KespTime reports for it is the one that counts as on the frame.
    time.SetFrame(frame);
    return time.Milliseconds() != milliseconds;
}

// Steps from neighbour to neighbour until one is on a frame or the list ends, which gives null. At
// 25 frames a second, from time 0 with key frames at 410 and 480, 410 is passed over and 480
// (frame 12) is returned.
ledra::KeyFramePtr KeyFrameActions::NextOnFrameKeyFrame(const ledra::KeyFrameList& list, int time, double frameRate)
{
    for (;;) {
        ledra::KeyFramePtr previous, next;
        list.AdjacentKeyFrames(time, previous, next);
        if (!next || !IsOffFrame(next->Time(), frameRate))
            return next;
        time = next->Time();
    }
}

ledra::KeyFramePtr KeyFrameActions::PreviousOnFrameKeyFrame(const ledra::KeyFrameList& list, int time, double frameRate)
{
    for (;;) {
        ledra::KeyFramePtr previous, next;
        list.AdjacentKeyFrames(time, previous, next);
        if (!previous || !IsOffFrame(previous->Time(), frameRate))
            return previous;
        // Continues from the rejected key frame, so the next lookup finds the one before it and
        // the search moves towards the start of the list.
        time = previous->Time();
    }
}

// Returns a function to be called with an object and its property manager. It keeps the model
// alive through its captured pointer and opens no transaction of its own, so grouping the pushed
// commands is left to the caller.
std::function<void(int, boost::any&, const std::shared_ptr<ledra::PropertyManager>&)>
KeyFrameActions::ScaleRelativeKeyFrameTimes(const std::shared_ptr<CommonModel>& model, double factor)
{
    return [model, factor](int kind, boost::any& object, const std::shared_ptr<ledra::PropertyManager>& properties) {
        if (!properties)
            return;
        for (const std::string& name : properties->PropertyNames()) {
            // Key frames with absolute times are left where they are, as are static properties.
            if (properties->IsStatic(name) || !properties->KeyFrames(name).AreTimesRelative())
                continue;
            // A copy, because the commands pushed below change the list that is being walked.
            std::vector<ledra::KeyFramePtr> keys(properties->KeyFrames(name).begin(),
                                                 properties->KeyFrames(name).end());
            // The order keeps a moved key frame from landing on one still waiting to move. With
            // times 100 and 200 and a factor of 2, 200 goes to 400 first and then 100 to 200; the
            // other way round, 100 would land on the old 200. When shrinking, the earliest goes
            // first for the same reason.
            std::sort(keys.begin(), keys.end(), [factor](const ledra::KeyFramePtr& a, const ledra::KeyFramePtr& b) {
                return factor > 1.0 ? a->Time() > b->Time() : a->Time() < b->Time();
            });
            for (const ledra::KeyFramePtr& key : keys) {
                // Rounds to the nearest millisecond, so 25 scaled by 1.5 becomes 38. The key
                // frame's value is passed on unchanged; only its time is scaled.
                const int time = static_cast<int>(std::round(key->Time() * factor));
                CommonModel::Push(model,
                                  new MergeKeyFrameMovesCmd(model, kind, object, name, key, time, key->Value(), {}));
            }
        }
    };
}

} // namespace kesp::ui::common
