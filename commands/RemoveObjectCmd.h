#pragma once

#include "common/CommonModelCmd.h"

#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// "Remove Clip": takes a clip out of its track and its asset's instance list; undo puts it back.
class RemoveObjectCmd : public CommonModelCmd {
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
    std::size_t m_index = 0;
    bool m_wasRegistered = false;
};

} // namespace kesp::ui::common
