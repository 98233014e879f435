#include "commands/RemoveFolderCmd.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/assets/BinFolder.h"

#include <QCoreApplication>

#include <algorithm>

namespace kesp::ui::common {

RemoveFolderCmd::RemoveFolderCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::BinFolder> folder,
                                 std::shared_ptr<ledra::BinFolder> parent, std::size_t index,
                                 QUndoCommand* parentCommand)
    : CommonModelCmd(model, parentCommand)
    , m_folder(std::move(folder))
    , m_parent(std::move(parent))
    , m_index(index)
{
    setText(QCoreApplication::translate("RemoveFolderCmd", "Remove Folder"));
}

QString RemoveFolderCmd::Key() const { return QString::fromStdString(m_folder->ID().ToStdString()); }

int RemoveFolderCmd::KeyKind() const { return 4; }

void RemoveFolderCmd::OnRedo()
{
    m_parent->RemoveFolder(m_folder->ID());
    RemoveMsg message(TypeBinFolder, m_folder, m_parent->ID(), m_index, 0);
    model->Notify(message);
}

void RemoveFolderCmd::OnUndo()
{
    m_parent->InsertFolder(std::min(m_index, m_parent->Folders().size()), m_folder);
    InsertMsg message(TypeBinFolder, m_folder, m_parent->ID(), m_index);
    model->Notify(message);
}

} // namespace kesp::ui::common
