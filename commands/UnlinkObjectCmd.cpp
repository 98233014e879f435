#include "commands/UnlinkObjectCmd.h"

#include "engines/ledra/sequence/AbstractSequenceObject.h"

namespace kesp::ui::common {

UnlinkObjectCmd::UnlinkObjectCmd(const std::shared_ptr<CommonModel>& model_,
                                 const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                 const std::shared_ptr<ledra::AbstractSequenceObject>& linked, QUndoCommand* parent)
    : CommonModelCmd(model_, parent)
    , m_clip(clip)
    , m_linked(linked)
    , m_clipLink(clip->LinkedObjectID())
    , m_linkedLink(linked->LinkedObjectID())
{
    setText(tr("Unlink Clips"));
}

UnlinkObjectCmd::~UnlinkObjectCmd()
{
    m_linked.reset();
    m_clip.reset();
}

void UnlinkObjectCmd::OnRedo()
{
    m_clip->SetLinkedObjectID(qvtl::QvID::Null());
    if (m_linkedLink == m_clip->ID())
        m_linked->SetLinkedObjectID(qvtl::QvID::Null());
}

void UnlinkObjectCmd::OnUndo()
{
    m_clip->SetLinkedObjectID(m_clipLink);
    m_linked->SetLinkedObjectID(m_linkedLink);
}

} // namespace kesp::ui::common
