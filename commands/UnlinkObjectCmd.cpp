#include "commands/UnlinkObjectCmd.h"

#include "commands/ClipCommands.h"
#include "commands/IdentifierText.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"

namespace kesp::ui::common {

UnlinkObjectCmd::UnlinkObjectCmd(const std::shared_ptr<CommonModel>& model_,
                                 const std::shared_ptr<ledra::AbstractSequenceObject>& clipA,
                                 const std::shared_ptr<ledra::AbstractSequenceObject>& clipB, QUndoCommand* parent)
    : CommonModelCmd(model_, parent)
    , m_visual(clipA->Type() == ledra::AbstractSequenceObject::Visual ? clipA : clipB)
    , m_audio(clipB->Type() == ledra::AbstractSequenceObject::Audio ? clipB : clipA)
{
    setText(tr("Unlink Clips"));
}

UnlinkObjectCmd::~UnlinkObjectCmd()
{
    m_audio.reset();
    m_visual.reset();
}

QString UnlinkObjectCmd::Key() const
{
    QString key = IdentifierText(m_visual->ID());
    AppendIdentifierText(key, m_audio->ID());
    return key;
}

void UnlinkObjectCmd::OnRedo() { ClipSteps::UnlinkSequenceObjects(m_visual, m_audio, model); }

void UnlinkObjectCmd::OnUndo() { ClipSteps::LinkSequenceObjects(m_visual, m_audio, model); }

} // namespace kesp::ui::common
