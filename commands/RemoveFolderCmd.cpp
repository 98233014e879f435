/*
 * Redo and undo are mirror calls to InsertFolderCmd's static helpers, using the folder, parent and
 * index that the constructor checked and stored. Undo reinserts at the same index, so it relies on
 * the parent's list being as redo left it.
 */
#include "commands/RemoveFolderCmd.h"

#include "commands/IdentifierText.h"
#include "commands/InsertFolderCmd.h"
#include "commands/ValidatedParent.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/assets/BinFolder.h"

#include <QCoreApplication>

#include <stdexcept>

namespace kesp::ui::common {

// The check runs while the base's arguments are evaluated, so it still sees `folder` before
// m_folder moves from it. ParentOrRoot is applied again for m_parent, so the member holds the
// resolved folder instead of an empty pointer.
RemoveFolderCmd::RemoveFolderCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::BinFolder> folder,
                                 std::shared_ptr<ledra::BinFolder> parent, std::size_t index,
                                 QUndoCommand* parentCommand)
    : CommonModelCmd(model,
                     ValidatedParent(parentCommand,
                                     [&] {
                                         const auto& list = InsertFolderCmd::ParentOrRoot(model, parent)->Folders();
                                         // Tested before the element is read: with 3 folders,
                                         // index 2 passes and 3 throws; an empty list refuses any
                                         // index.
                                         if (index >= list.size())
                                             throw std::out_of_range("source index out of range");
                                         if (list[index] != folder)
                                             throw std::logic_error("object-index mismatch");
                                     }))
    , m_folder(std::move(folder))
    , m_parent(InsertFolderCmd::ParentOrRoot(model, parent))
    , m_index(index)
{
    setText(QCoreApplication::translate("RemoveFolderCmd", "Remove Folder"));
}

QString RemoveFolderCmd::Key() const { return IdentifierText(m_folder->ID()); }

int RemoveFolderCmd::KeyKind() const { return 4; }

void RemoveFolderCmd::OnRedo() { InsertFolderCmd::RemoveFolder(m_folder, m_parent, m_index, model); }

void RemoveFolderCmd::OnUndo() { InsertFolderCmd::InsertFolder(m_folder, m_parent, m_index, model); }

} // namespace kesp::ui::common
