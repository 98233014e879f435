#pragma once

#include "common/CommonModelCmd.h"

#include <cstddef>
#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class BinFolder;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// "Insert Asset": appends an asset to the project's asset list and, for an asset filed in the
/// bin, inserts it into a bin folder at `index`; undo takes it out of both again.
class InsertAssetCmd : public CommonModelCmd {
public:
    /// `folder` null means the project's root bin folder. A hidden asset sits in no folder and
    /// ignores the index. `nestedAssets` is kept for composite shots whose used assets are added
    /// with them; the assets a layer names must already be in the project here.
    /// Throws std::out_of_range "Index to insert asset is out of range." when `index` exceeds the
    /// folder's asset count.
    InsertAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                   std::shared_ptr<ledra::BinFolder> folder, std::size_t index, int nestedAssets,
                   QUndoCommand* parent = nullptr);

    QString Key() const override;
    int KeyKind() const override;
    void OnRedo() override;
    void OnUndo() override;

    const std::shared_ptr<ledra::AbstractAsset>& Asset() const { return m_asset; }
    std::size_t Index() const { return m_index; }
    int NestedAssets() const { return m_nestedAssets; }

private:
    /// The folder the asset goes into; null for a hidden asset.
    std::shared_ptr<ledra::BinFolder> TargetFolder() const;

    std::shared_ptr<ledra::AbstractAsset> m_asset;
    std::shared_ptr<ledra::BinFolder> m_folder;
    std::size_t m_index;
    int m_nestedAssets;
};

} // namespace kesp::ui::common
