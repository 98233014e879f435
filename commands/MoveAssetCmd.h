#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <cstddef>
#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class BinFolder;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// "Move Asset": moves an asset from one bin folder to the top of another (index 0); undo puts it
/// back where it was. An empty folder pointer means the root folder at the time of redo or undo.
class MoveAssetCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(MoveAssetCmd)

public:
    /// Throws, building nothing: std::out_of_range "Index to remove asset is out of range." and
    /// std::logic_error "Asset was not found at the source index in the previous parent bin
    /// folder.".
    MoveAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                 std::shared_ptr<ledra::BinFolder> sourceFolder, std::size_t sourceIndex,
                 std::shared_ptr<ledra::BinFolder> targetFolder);

    void OnRedo() override;
    void OnUndo() override;

    /// Takes the entry at `fromIndex` of the from-folder, files it at `toIndex` of the
    /// to-folder, names the new parent folder and posts a move message (field 2500).
    static void MoveAsset(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                          const std::shared_ptr<ledra::BinFolder>& fromFolder, std::size_t fromIndex,
                          const std::shared_ptr<ledra::BinFolder>& toFolder, std::size_t toIndex);

private:
    std::shared_ptr<ledra::AbstractAsset> m_asset;
    std::shared_ptr<ledra::BinFolder> m_source;
    std::size_t m_sourceIndex;
    std::shared_ptr<ledra::BinFolder> m_target;
    std::size_t m_targetIndex = 0;
};

} // namespace kesp::ui::common
