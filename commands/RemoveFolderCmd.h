#pragma once

#include "common/CommonModelCmd.h"

#include <cstddef>
#include <memory>

namespace kesp::ledra {
class BinFolder;
}

namespace kesp::ui::common {

/// "Remove Folder": takes a bin folder out of its parent folder at `index`; undo puts it back.
/// What the folder holds goes with it; the removal of its assets from the project is pushed
/// beside this command (see `FolderCommands::Remove`).
class RemoveFolderCmd : public CommonModelCmd {
public:
    /// An empty `parent` stands for the root folder. Throws std::out_of_range "source index out
    /// of range" when `index` is not below the parent's folder count and std::logic_error
    /// "object-index mismatch" when the entry there is another folder; nothing is built.
    RemoveFolderCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::BinFolder> folder,
                    std::shared_ptr<ledra::BinFolder> parent, std::size_t index, QUndoCommand* parentCommand = nullptr);

    QString Key() const override;
    int KeyKind() const override;
    void OnRedo() override;
    void OnUndo() override;

    const std::shared_ptr<ledra::BinFolder>& Folder() const { return m_folder; }
    const std::shared_ptr<ledra::BinFolder>& Parent() const { return m_parent; }
    std::size_t Index() const { return m_index; }

private:
    std::shared_ptr<ledra::BinFolder> m_folder;
    std::shared_ptr<ledra::BinFolder> m_parent;
    std::size_t m_index;
};

} // namespace kesp::ui::common
