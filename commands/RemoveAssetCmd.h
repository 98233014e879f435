#pragma once

#include "common/CommonModelCmd.h"

#include <cstddef>
#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class BinFolder;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// "Remove Asset": takes an asset out of the project's asset list and, for an asset filed in the
/// bin, out of its folder at `index`; undo puts it back at both places.
class RemoveAssetCmd : public CommonModelCmd {
public:
    /// `folder` is null for a hidden asset, which sits in no folder (the index is then unused).
    RemoveAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                   std::shared_ptr<ledra::BinFolder> folder, std::size_t index, QUndoCommand* parent = nullptr);

    QString Key() const override;
    int KeyKind() const override;
    void OnRedo() override;
    void OnUndo() override;

    const std::shared_ptr<ledra::AbstractAsset>& Asset() const { return m_asset; }
    const std::shared_ptr<ledra::BinFolder>& Folder() const { return m_folder; }
    std::size_t Index() const { return m_index; }

private:
    std::shared_ptr<ledra::AbstractAsset> m_asset;
    std::shared_ptr<ledra::BinFolder> m_folder;
    std::size_t m_index;
    std::size_t m_listIndex = 0; ///< where the asset stood in the project's asset list
};

} // namespace kesp::ui::common
