#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// "Remove Clip": takes a clip out of its track and its asset's instance list; undo puts it back
/// at the frames it had. Built with children, in order: the unlink of its linked clip, the
/// removal of its incoming and outgoing transitions, and the clearing of layer pickers of other
/// clips' behaviour effects that pick it. Built under a command that dirties the frames of its
/// whole edit, it leaves the clip's frames and those of its transitions
/// (`FrameDirtying::TransitionFrames`, as they stand when it is built) to that command.
class RemoveObjectCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(RemoveObjectCmd)

public:
    RemoveObjectCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractSequenceObject> clip,
                    std::shared_ptr<ledra::AbstractSequenceTrack> track, QUndoCommand* parent = nullptr);

    QString Key() const override;
    int KeyKind() const override;
    void OnRedo() override;
    void OnUndo() override;

    const std::shared_ptr<ledra::AbstractSequenceObject>& Clip() const { return m_clip; }

private:
    std::shared_ptr<ledra::AbstractSequenceObject> m_clip;
    std::shared_ptr<ledra::AbstractSequenceTrack> m_track;
    int32_t m_startFrame;
    int32_t m_endFrame;
    /// Built under a command that dirties the frames of its whole edit.
    bool m_covered = false;
};

} // namespace kesp::ui::common
