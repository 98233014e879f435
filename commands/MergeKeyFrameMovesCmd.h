#pragma once

#include "commands/KeyFrameMoveRecord.h"
#include "common/CommonModelCmd.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kesp::ledra {
class MotionPath;
} // namespace kesp::ledra

namespace kesp::ui::common {

class EditingEventFilter;

/// "Move Keyframe(s)": one step of a key-frame drag, in time (owner-local milliseconds) and in
/// value. The steps of one drag fold into the first (merge id 9) until the gesture ends (button
/// release, focus out, a context menu, an arrow key's release). Key frames the moved one lands
/// on are taken off while it stands there and come back once it passes; the temporal control
/// points of the moved key frame and its neighbours are recomputed on the first redo; a key frame
/// of the copy set leaves a copy at its old time. The key frames of a mask's path points (and of
/// the curves effect's curve points) at the old time travel with their path's key frame.
class MergeKeyFrameMovesCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(MergeKeyFrameMovesCmd)

public:
    static constexpr int MergeId = 9;

    /// std::logic_error "property does not exist" or "keyframe ID not found" before anything is
    /// recorded; boost::bad_any_cast when a mask or effect is not held as one.
    MergeKeyFrameMovesCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                          const std::string& property, const ledra::KeyFramePtr& keyFrame, int newTime,
                          const ledra::PropertyValue& newValue, const std::set<ledra::KeyFramePtr>& copies);
    /// A value-only edit: the key frame keeps its time and nothing is copied.
    MergeKeyFrameMovesCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                          const std::string& property, const ledra::KeyFramePtr& keyFrame,
                          const ledra::PropertyValue& newValue);
    /// A property whose key frames a step that moves several moves.
    struct Target {
        int kind = 0;
        boost::any object;
        std::string property;
    };
    /// One key frame's move in such a step, of the property `targets[target]`.
    struct Move {
        std::size_t target = 0;
        ledra::KeyFramePtr keyFrame;
        int newTime = 0;
        ledra::PropertyValue newValue;
        std::set<ledra::KeyFramePtr> copies;
    };
    /// One step that moves several key frames, in the order given (towards the direction of the
    /// drag, so that none lands on one still to move). The same checks as above, for every move;
    /// std::out_of_range for a move of no target. The records are made on the first redo, each
    /// move against the list the earlier ones left; each touched key frame's control points are
    /// then computed once.
    MergeKeyFrameMovesCmd(const std::shared_ptr<CommonModel>& model, std::vector<Target> targets,
                          std::vector<Move> moves);
    ~MergeKeyFrameMovesCmd() override;

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    void OnRedo() override;
    void OnUndo() override;

    /// The records by key: the object's identifier text followed by the property name.
    const std::map<std::string, KeyFrameMoveRecord>& Records() const { return m_records; }

private:
    void AddPathPointRecords(const ledra::MotionPath& path, int oldTime, int newTime,
                             const std::set<ledra::KeyFramePtr>& copies);

    /// The moves of a many-key step, until its first redo makes them.
    void MakeMoves();

    std::map<std::string, KeyFrameMoveRecord> m_records;
    std::vector<Target> m_targets;
    std::vector<Move> m_moves;
    /// Shared by the steps of one gesture.
    std::shared_ptr<EditingEventFilter> m_filter;
};

} // namespace kesp::ui::common
