#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
}

namespace kesp::ui::common {

/// "Unlink Clips": clears the link between a visual clip and an audio clip (given in either
/// order); undo links them again. Two unlinks of one pair in a transaction share a key (kind 3),
/// so only the first acts.
class UnlinkObjectCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(UnlinkObjectCmd)

public:
    UnlinkObjectCmd(const std::shared_ptr<CommonModel>& model,
                    const std::shared_ptr<ledra::AbstractSequenceObject>& clipA,
                    const std::shared_ptr<ledra::AbstractSequenceObject>& clipB, QUndoCommand* parent);
    ~UnlinkObjectCmd() override;

    /// The visual clip's identifier followed by the audio clip's.
    QString Key() const override;
    int KeyKind() const override { return 3; }
    void OnRedo() override;
    void OnUndo() override;

private:
    std::shared_ptr<ledra::AbstractSequenceObject> m_visual;
    std::shared_ptr<ledra::AbstractSequenceObject> m_audio;
};

} // namespace kesp::ui::common
