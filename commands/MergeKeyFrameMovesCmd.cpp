/*
 * Moves key frames in time and value as one undoable gesture, taking along the key frames of path
 * points that belong to a moved path key frame. A single move builds its records in the
 * constructor, while a batch keeps its targets and moves until the first redo, which performs them
 * and builds the records on the way. From then on redo and undo just replay the records, which are
 * keyed by object ID plus property name. Later steps of the same gesture are folded into the
 * earlier command by that key, for as long as the shared event filter is open.
 */
#include "commands/MergeKeyFrameMovesCmd.h"

#include "commands/EditingEventFilter.h"
#include "commands/InsertKeyFrameCmd.h"
#include "commands/PathKeyFrames.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::common {

namespace {

/// The path whose points' key frames travel with a key frame of (kind, object, property): a
/// mask's shape for "motionPath", a curves effect's channel curve for a "curvesPath_" property.
std::shared_ptr<ledra::MotionPath> TravellingPath(int kind, const boost::any& object, const std::string& property)
{
    if (kind == TypeVisualEffect && property.find("curvesPath_") != std::string::npos) {
        const auto effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(object);
        // An empty effect pointer is reported with the same exception that any_cast throws for a
        // wrong type, so callers handle one error.
        if (!effect)
            throw boost::bad_any_cast();
        const auto curves = std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(effect->EffectInstanceData());
        // An effect whose instance data is not of the curves type has no travelling path, and only
        // the key frame itself moves.
        return curves ? curves->CurvePath(ledra::Curves2DInstanceData::ChannelForPropertyName(property)) : nullptr;
    }
    return PathOfProperty(kind, object, property);
}

/// The filter of the edit under way: every step of one gesture watches for its end through the
/// same filter (the application closes each open one at the same event), so that a drag that
/// moves many key frames per step installs one filter, not one per key frame.
std::shared_ptr<EditingEventFilter> GestureFilter()
{
    // Weak, so the commands own the filter and it goes away with the last of them; the next step
    // then makes a new one, as it does after the filter has closed.
    static std::weak_ptr<EditingEventFilter> current;
    std::shared_ptr<EditingEventFilter> filter = current.lock();
    if (!filter || !filter->IsOpen()) {
        filter = std::make_shared<EditingEventFilter>();
        current = filter;
    }
    return filter;
}

} // namespace

MergeKeyFrameMovesCmd::MergeKeyFrameMovesCmd(const std::shared_ptr<CommonModel>& model, int kind,
                                             const boost::any& object, const std::string& property,
                                             const ledra::KeyFramePtr& keyFrame, int newTime,
                                             const ledra::PropertyValue& newValue,
                                             const std::set<ledra::KeyFramePtr>& copies)
    : CommonModelCmd(model,
                     ValidatedParent(nullptr,
                                     [&] {
                                         // Runs within the base class argument, before any member
                                         // is built, so a rejected key frame leaves no record and
                                         // requests no filter.
                                         const auto manager = CheckedPropertyManager(kind, object, property);
                                         if (!keyFrame || !manager->KeyFrames(property).Exists(keyFrame->ID()))
                                             throw std::logic_error("keyframe ID not found");
                                     }))
    , m_filter(GestureFilter())
{
    setText(tr("Move Keyframe(s)"));
    // The points' key frames are looked up at this time, so it is the time before the move.
    const int oldTime = keyFrame->Time();
    // Merging matches records by this key, so it must be put together the same way wherever a
    // record is made: object ID first, then property name.
    const std::string key = DataUtilities::ObjectID(kind, object).ToStdString() + property;
    m_records.emplace(key,
                      KeyFrameMoveRecord(model->Project(), static_cast<DataType>(kind), object, property, keyFrame,
                                         newTime, newValue, copies));
    if (const auto path = TravellingPath(kind, object, property))
        AddPathPointRecords(*path, oldTime, newTime, copies);
}

// Changes the value and keeps the time. The 0 for an empty key frame only avoids a null
// dereference here; the constructor it delegates to then throws "keyframe ID not found".
MergeKeyFrameMovesCmd::MergeKeyFrameMovesCmd(const std::shared_ptr<CommonModel>& model, int kind,
                                             const boost::any& object, const std::string& property,
                                             const ledra::KeyFramePtr& keyFrame, const ledra::PropertyValue& newValue)
    : MergeKeyFrameMovesCmd(model, kind, object, property, keyFrame, keyFrame ? keyFrame->Time() : 0, newValue, {})
{
}

MergeKeyFrameMovesCmd::MergeKeyFrameMovesCmd(const std::shared_ptr<CommonModel>& model, std::vector<Target> targets,
                                             std::vector<Move> moves)
    : CommonModelCmd(model,
                     ValidatedParent(nullptr,
                                     [&] {
                                         // Base arguments are evaluated before the members are
                                         // initialised, so `targets` and `moves` are still intact
                                         // here and are moved from only afterwards.
                                         std::vector<const ledra::KeyFrameList*> lists;
                                         lists.reserve(targets.size());
                                         for (const Target& target : targets)
                                             lists.push_back(
                                                 &CheckedPropertyManager(target.kind, target.object, target.property)
                                                      ->KeyFrames(target.property));
                                         for (const Move& move : moves) {
                                             // at() throws std::out_of_range for a target index
                                             // beyond the list, which is what lets MakeMoves index
                                             // its vectors unchecked.
                                             if (!move.keyFrame || !lists.at(move.target)->Exists(move.keyFrame->ID()))
                                                 throw std::logic_error("keyframe ID not found");
                                         }
                                     }))
    , m_targets(std::move(targets))
    , m_moves(std::move(moves))
    , m_filter(GestureFilter())
{
    setText(tr("Move Keyframe(s)"));
}

MergeKeyFrameMovesCmd::~MergeKeyFrameMovesCmd() = default;

// Performs the stored batch on the first redo. Each move changes the model at once through its
// record, and the records are finished together at the end.
void MergeKeyFrameMovesCmd::MakeMoves()
{
    std::vector<KeyFrameMoveRecord*> touched;
    // Finds or creates the record of one property. Pointers to records are kept in `touched` and
    // `records`, so m_records must not relocate its elements when more are added.
    const auto recordOf = [&](int kind, const boost::any& object, const std::string& property,
                              const std::string& key) -> KeyFrameMoveRecord& {
        auto found = m_records.find(key);
        if (found == m_records.end()) {
            found =
                m_records
                    .emplace(key, KeyFrameMoveRecord(model->Project(), static_cast<DataType>(kind), object, property))
                    .first;
            touched.push_back(&found->second);
        }
        return found->second;
    };
    // Each property's record and travelling path, found once.
    std::vector<KeyFrameMoveRecord*> records(m_targets.size(), nullptr);
    std::vector<std::shared_ptr<ledra::MotionPath>> paths(m_targets.size());
    for (const Move& move : m_moves) {
        // A reference to the slot, so the first move of a target fills it and later moves of that
        // target skip the lookup.
        KeyFrameMoveRecord*& record = records[move.target];
        if (!record) {
            const Target& target = m_targets[move.target];
            record = &recordOf(target.kind, target.object, target.property,
                               DataUtilities::ObjectID(target.kind, target.object).ToStdString() + target.property);
            paths[move.target] = TravellingPath(target.kind, target.object, target.property);
        }
        // Read before MoveNow, because the key frame's time may be different afterwards and the
        // path points still have to be searched at the old one.
        const int oldTime = move.keyFrame->Time();
        // A key frame an earlier move of the step covered stays where it was taken off.
        if (!record->MoveNow(move.keyFrame, move.newTime, move.newValue, move.copies, *model))
            continue;
        const std::shared_ptr<ledra::MotionPath>& path = paths[move.target];
        // A change of value alone leaves the points' key frames where they are.
        if (!path || move.newTime == oldTime)
            continue;
        const bool copying = move.copies.count(move.keyFrame) != 0;
        for (const ledra::PathPointPtr& point : path->Points()) {
            for (const char* name : kPathPointProperties) {
                // With a move from 10 to 25, each point property that has a key frame at 10 takes
                // it to 25 with its own value; a property without one there is skipped.
                const ledra::KeyFramePtr pointKey = point->Properties()->KeyFrames(name).At(oldTime);
                if (!pointKey)
                    continue;
                recordOf(TypePathPoint, point, name, point->ID().ToStdString() + name)
                    .MoveNow(pointKey, move.newTime, pointKey->Value(),
                             copying ? std::set<ledra::KeyFramePtr>{pointKey} : std::set<ledra::KeyFramePtr>{}, *model);
            }
        }
    }
    // Done once per record after all moves, not after each move, so a property with many moved key
    // frames is finished a single time.
    for (KeyFrameMoveRecord* record : touched)
        record->FinishMoves(*model);
    // Emptying the moves is what makes the next redo replay the records instead of performing the
    // batch again.
    m_moves.clear();
    m_targets.clear();
}

void MergeKeyFrameMovesCmd::AddPathPointRecords(const ledra::MotionPath& path, int oldTime, int newTime,
                                                const std::set<ledra::KeyFramePtr>& copies)
{
    // The points' key frames are copied rather than moved when one of the copied key frames sits
    // at the old time.
    const bool copying = std::any_of(copies.begin(), copies.end(), [oldTime](const ledra::KeyFramePtr& copy) {
        return copy && copy->Time() == oldTime;
    });
    for (const ledra::PathPointPtr& point : path.Points()) {
        for (const char* name : kPathPointProperties) {
            const ledra::KeyFramePtr pointKey = point->Properties()->KeyFrames(name).At(oldTime);
            const std::string key = point->ID().ToStdString() + name;
            // Skips point properties without a key frame at the old time and those that already
            // have a record.
            if (!pointKey || m_records.count(key))
                continue;
            m_records.emplace(
                key,
                KeyFrameMoveRecord(model->Project(), TypePathPoint, point, name, pointKey, newTime, pointKey->Value(),
                                   copying ? std::set<ledra::KeyFramePtr>{pointKey} : std::set<ledra::KeyFramePtr>{}));
        }
    }
}

// QUndoStack tries a merge only between commands with equal ids other than -1.
int MergeKeyFrameMovesCmd::id() const { return MergeId; }

bool MergeKeyFrameMovesCmd::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const MergeKeyFrameMovesCmd*>(other);
    // The filter asked is that of the earlier command. Once its gesture has ended, the next step
    // stays a separate undo entry.
    if (!next || !m_filter->IsOpen())
        return false;
    // QUndoStack runs the new command's redo before it tries to merge, so a batch already has its
    // records here. If this command holds a record for A and the next one holds A and B, A is
    // merged and B is copied in.
    for (const auto& [key, record] : next->m_records) {
        const auto mine = m_records.find(key);
        if (mine == m_records.end())
            m_records.emplace(key, record);
        else
            mine->second.MergeFrom(record, *model);
    }
    return true;
}

void MergeKeyFrameMovesCmd::OnRedo()
{
    // Pending moves exist only in a batch that has not run yet; a single move has its records from
    // construction and goes straight to the replay.
    if (!m_moves.empty()) {
        MakeMoves();
        return;
    }
    for (auto& [key, record] : m_records)
        record.Redo(*model);
}

void MergeKeyFrameMovesCmd::OnUndo()
{
    for (auto& [key, record] : m_records)
        record.Undo(*model);
}

} // namespace kesp::ui::common
