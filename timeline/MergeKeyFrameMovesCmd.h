#pragma once

#include "common/CommonModelCmd.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kesp::ui::common {
class EditingEventFilter;
} // namespace kesp::ui::common

namespace kesp::ui::timeline {

/// "Move Keyframe(s)": moves a key frame to a new time (the owner's milliseconds) and sets its
/// value; successive moves of the same drag fold into one undo entry (merge id 9) until the
/// drag ends. A mask's "motionPath" key frame takes the path points' key frames at its old time
/// along.
class MergeKeyFrameMovesCmd : public common::CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(MergeKeyFrameMovesCmd)

public:
    static constexpr int MergeId = 9;

    /// std::logic_error "property does not exist" or "keyframe ID not found".
    MergeKeyFrameMovesCmd(const std::shared_ptr<common::CommonModel>& model, int kind, const boost::any& object,
                          const std::string& key, const ledra::KeyFramePtr& keyFrame, int newTime,
                          const ledra::PropertyValue& value);
    ~MergeKeyFrameMovesCmd() override;

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    void OnRedo() override;
    void OnUndo() override;

private:
    struct Move {
        int kind = 1000;
        boost::any object;
        std::string key;
        ledra::KeyFramePtr keyFrame;
        int oldTime = 0;
        int newTime = 0;
        ledra::PropertyValue oldValue;
        ledra::PropertyValue newValue;
    };

    void Apply(const Move& move, bool forward) const;

    std::vector<Move> m_moves;
    std::unique_ptr<common::EditingEventFilter> m_filter;
};

} // namespace kesp::ui::timeline
