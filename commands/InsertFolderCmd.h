#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <cstddef>
#include <memory>

namespace kesp::ledra {
class BinFolder;
}

namespace kesp::ui::common {

/// "Insert Folder": puts a bin folder (with what it holds) into a parent folder's list at an
/// index; an empty parent stands for the project's root folder.
class InsertFolderCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(InsertFolderCmd)

public:
    using FolderPtr = std::shared_ptr<ledra::BinFolder>;

    /// Throws std::out_of_range "index out of range" for an index past the parent's folder count.
    InsertFolderCmd(const std::shared_ptr<CommonModel>& model, const FolderPtr& folder, const FolderPtr& parentFolder,
                    std::size_t index);

    void OnRedo() override;
    void OnUndo() override;

    /// The parent folder itself: `parentFolder`, or the root folder when it is empty.
    static FolderPtr ParentOrRoot(const std::shared_ptr<CommonModel>& model, const FolderPtr& parentFolder);
    /// Inserts at `index`, makes the parent the folder's parent (the null identifier under the
    /// root) and posts an insert message (1400) naming that parent.
    static void InsertFolder(const FolderPtr& folder, const FolderPtr& parentFolder, std::size_t index,
                             const std::shared_ptr<CommonModel>& model);
    /// Takes the entry at `index` out and posts a remove message; the folder keeps its parent
    /// identifier.
    static void RemoveFolder(const FolderPtr& folder, const FolderPtr& parentFolder, std::size_t index,
                             const std::shared_ptr<CommonModel>& model);

private:
    FolderPtr folder;
    FolderPtr parentFolder;
    std::size_t index;
};

/// "Move Folder": moves a bin folder into another folder, where it becomes the first sub-folder;
/// undo puts it back at its source index.
class MoveFolderCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(MoveFolderCmd)

public:
    using FolderPtr = std::shared_ptr<ledra::BinFolder>;

    /// Throws std::out_of_range "source index out of range" when `sourceIndex` is not below the
    /// source's folder count, std::logic_error "object-index mismatch" when the entry there is
    /// another folder, and std::logic_error "A folder cannot be moved into itself." when the
    /// target is the folder or one of its sub-folders.
    MoveFolderCmd(const std::shared_ptr<CommonModel>& model, const FolderPtr& folder, const FolderPtr& sourceParent,
                  std::size_t sourceIndex, const FolderPtr& targetParent);

    void OnRedo() override;
    void OnUndo() override;

    /// Moves the entry at `fromIndex` of `fromParent` to `toIndex` of `toParent` and posts a move
    /// message (1400, field 2400) with the old and new parent identifiers and indices.
    static void MoveFolder(const FolderPtr& folder, const FolderPtr& fromParent, std::size_t fromIndex,
                           const FolderPtr& toParent, std::size_t toIndex, const std::shared_ptr<CommonModel>& model);

private:
    FolderPtr folder;
    FolderPtr sourceParent;
    FolderPtr targetParent;
    std::size_t sourceIndex;
    std::size_t targetIndex = 0;
};

} // namespace kesp::ui::common
