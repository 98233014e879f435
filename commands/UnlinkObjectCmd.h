#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include "qvtl/QvID.h"

#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
}

namespace kesp::ui::common {

/// Unlinks a clip from its linked clip (both sides): redo clears the links, undo restores them.
class UnlinkObjectCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(UnlinkObjectCmd)

public:
    UnlinkObjectCmd(const std::shared_ptr<CommonModel>& model,
                    const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                    const std::shared_ptr<ledra::AbstractSequenceObject>& linked, QUndoCommand* parent);
    ~UnlinkObjectCmd() override;

    void OnRedo() override;
    void OnUndo() override;

private:
    std::shared_ptr<ledra::AbstractSequenceObject> m_clip;
    std::shared_ptr<ledra::AbstractSequenceObject> m_linked;
    qvtl::QvID m_clipLink;
    qvtl::QvID m_linkedLink;
};

} // namespace kesp::ui::common
