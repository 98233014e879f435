#pragma once

#include <memory>

namespace kesp::ledra {
class BinFolder;
}

namespace kesp::ui::common {

class CommonModel;

namespace FolderCommands {

/// Pushes the removal of everything in a bin folder: the sub-folders' contents first (the last
/// sub-folder first), then the folder's own assets from the last to the first, and, when
/// `pushFolderCommand` is set, the folder itself. GUI thread, inside the caller's transaction.
void Remove(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::BinFolder>& folder,
            bool pushFolderCommand);

} // namespace FolderCommands
} // namespace kesp::ui::common
