/*
 * Empties a bin folder by pushing one removal command after another, deepest contents first, and
 * then the folder's own removal if asked for.
 */
#include "commands/FolderCommands.h"

#include "commands/AssetCommands.h"
#include "commands/RemoveFolderCmd.h"
#include "common/CommonModel.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/project/Project.h"

#include <algorithm>

namespace kesp::ui::common::FolderCommands {

void Remove(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::BinFolder>& folder,
            bool pushFolderCommand)
{
    if (!folder)
        return;
    // Copies: the pushed commands change the lists while they are walked.
    const auto folders = folder->Folders();
    // Sub-folders are only emptied, not removed one by one; they go along with the folder that
    // holds them.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        Remove(model, *it, false);
    const auto assets = folder->Assets();
    for (auto it = assets.rbegin(); it != assets.rend(); ++it) {
        // An entry whose asset has left the project is skipped.
        if (*it && model->Project()->Assets().GetByID((*it)->ID()))
            AssetCommands::Remove(model, *it);
    }
    if (!pushFolderCommand)
        return;
    const std::shared_ptr<ledra::BinFolder>& root = model->Project()->Bin();
    // A folder that names no parent, or one that is not found below the root, is taken to sit in
    // the root.
    std::shared_ptr<ledra::BinFolder> parent;
    if (!folder->ParentFolderID().IsNull())
        parent = root->FindFolderByID(folder->ParentFolderID());
    if (!parent)
        parent = root;
    const auto& siblings = parent->Folders();
    // A folder that is not among its siblings gets their count as index: 3 when there are three
    // others.
    const std::size_t index = std::find(siblings.begin(), siblings.end(), folder) - siblings.begin();
    CommonModel::Push(model, new RemoveFolderCmd(model, folder, parent, index));
}

} // namespace kesp::ui::common::FolderCommands
