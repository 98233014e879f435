/*
 * Moves key frames in time and value as one undoable step, and folds later moves of the same drag
 * into it. The constructor records old and new states without changing anything; redo and undo
 * then apply those records through Apply. For a property that belongs to a path, the key frames of
 * the path's points at the same time join the step.
 */
#include "timeline/MergeKeyFrameMovesCmd.h"

#include "commands/EditingEventFilter.h"
#include "commands/InsertKeyFrameCmd.h"
#include "commands/PathKeyFrames.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/PropertyReference.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::timeline {

MergeKeyFrameMovesCmd::MergeKeyFrameMovesCmd(const std::shared_ptr<common::CommonModel>& model, int kind,
                                             const boost::any& object, const std::string& key,
                                             const ledra::KeyFramePtr& keyFrame, int newTime,
                                             const ledra::PropertyValue& value)
    : CommonModelCmd(model,
                     common::ValidatedParent(nullptr,
                                             [&] {
                                                 // Checked among the base class's arguments, ahead of
                                                 // the members and the body, because the body reads
                                                 // keyFrame without testing it.
                                                 const auto manager = common::CheckedPropertyManager(kind, object, key);
                                                 if (!keyFrame || !manager->KeyFrames(key).Exists(keyFrame->ID()))
                                                     throw std::logic_error("keyframe ID not found");
                                             }))
    , m_filter(std::make_unique<common::EditingEventFilter>())
{
    setText(tr("Move Keyframe(s)"));
    m_moves.push_back(Move{kind, object, key, keyFrame, keyFrame->Time(), newTime, keyFrame->Value(), value});
    if (const auto path = common::PathOfProperty(kind, object, key)) {
        for (const ledra::PathPointPtr& point : path->Points()) {
            for (const char* name : common::kPathPointProperties) {
                // The points' key frames are looked up by the old time, which works because
                // nothing has moved yet. Points without a key frame there are passed over.
                const ledra::KeyFramePtr pointKey = point->Properties()->KeyFrames(name).At(keyFrame->Time());
                if (pointKey)
                    m_moves.push_back(Move{common::TypePathPoint, point, name, pointKey, pointKey->Time(), newTime,
                                           pointKey->Value(), pointKey->Value()});
            }
        }
    }
}

MergeKeyFrameMovesCmd::~MergeKeyFrameMovesCmd() = default;

int MergeKeyFrameMovesCmd::id() const { return MergeId; }

bool MergeKeyFrameMovesCmd::mergeWith(const QUndoCommand* other)
{
    // Once the filter is no longer open, merging is refused and the newer move stays a separate
    // undo step.
    const auto* newer = dynamic_cast<const MergeKeyFrameMovesCmd*>(other);
    if (!newer || !m_filter->IsOpen())
        return false;
    for (const Move& move : newer->m_moves) {
        auto it = std::find_if(m_moves.begin(), m_moves.end(),
                               [&move](const Move& mine) { return mine.keyFrame == move.keyFrame; });
        if (it == m_moves.end()) {
            m_moves.push_back(move);
        } else {
            // Only the target is taken over; the old state stays that of the first move. Moves
            // from 100 to 120 and from 120 to 150 become one from 100 to 150, and undo returns to
            // 100.
            it->newTime = move.newTime;
            it->newValue = move.newValue;
        }
    }
    return true;
}

void MergeKeyFrameMovesCmd::Apply(const Move& move, bool forward) const
{
    const common::PropertyReference reference(model->Project(), static_cast<common::DataType>(move.kind), move.object,
                                              move.key);
    // A key frame that is no longer in the property's list is skipped, and the other moves still
    // go ahead.
    if (!reference.KeyFrames().Exists(move.keyFrame->ID()))
        return;
    reference.MoveKeyFrame(move.keyFrame, forward ? move.newTime : move.oldTime, *model);
    reference.SetKeyFrameValue(move.keyFrame, forward ? move.newValue : move.oldValue, *model);
}

void MergeKeyFrameMovesCmd::OnRedo()
{
    for (const Move& move : m_moves)
        Apply(move, true);
}

void MergeKeyFrameMovesCmd::OnUndo()
{
    // Undo runs through the moves backwards, so the last one applied is the first one taken back.
    for (auto it = m_moves.rbegin(); it != m_moves.rend(); ++it)
        Apply(*it, false);
}

} // namespace kesp::ui::timeline
