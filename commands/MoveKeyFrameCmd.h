#pragma once

#include "common/CommonModelCmd.h"
#include "qvtl/QvID.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kesp::ui::common {

struct KeyFrameMove;

/// Moves one key frame to another time (the owner's milliseconds); undo moves it back. A mask's
/// "motionPath" key frame moves the path points' key frames at the old time along.
class MoveKeyFrameCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(MoveKeyFrameCmd)

public:
    /// Builds and validates: std::logic_error "property does not exist" or "keyframe ID not found".
    MoveKeyFrameCmd(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent, int kind, const boost::any& object,
                    const std::string& key, const qvtl::QvID& keyFrameId, int newTime, int oldTime);
    ~MoveKeyFrameCmd() override;

    void OnRedo() override;
    void OnUndo() override;

private:
    void Validate();

    int m_kind;
    boost::any m_object;
    std::string m_key;
    qvtl::QvID m_keyFrameId;
    int m_newTime;
    int m_oldTime;
};

/// Pushes one MoveKeyFrameCmd per move on the model, in order (inside whatever transaction the
/// caller holds): the commit of a keyframe time shift.
void PushKeyFrameMoves(const std::shared_ptr<CommonModel>& model, const std::vector<KeyFrameMove>& moves);

} // namespace kesp::ui::common
