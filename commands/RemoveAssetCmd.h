#pragma once

#include "commands/FrameDirtying.h"
#include "commands/KeptGeneratedMedia.h"
#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <cstddef>
#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class BinFolder;
} // namespace kesp::ledra

namespace kesp::ui::common {

class ChildPlan;

/// "Remove Asset": takes an asset out of its bin folder and the project together with everything
/// that uses it. The users are removed by children built with the command, in this order: the
/// clips (in the order the asset lists them), the asset layers (per composite shot from the
/// highest index down, all removed together), the 3D model instances, the animation instances
/// (each from the highest index down), and for a composite shot its cached model. Redo runs them
/// before the asset leaves; undo brings the asset back before them. The frames that showed the
/// asset (found with its users, when the command is made) are dropped from the render caches
/// before every redo and after every undo. The asset's finished proxy or pre-render is taken off
/// it before the redo drops those frames and put back after the undo has: its files stay while
/// the removal can be undone and go with the command (see `KeptGeneratedMedia`).
class RemoveAssetCmd : public CommonModelCmd, public FrameDirtying::DirtiesWholeEdit {
    Q_DECLARE_TR_FUNCTIONS(RemoveAssetCmd)

public:
    /// `folder` null means the root folder; a hidden asset sits in no folder (the index is then
    /// only carried by the messages). Throws, building nothing: std::logic_error "Asset layer not
    /// found in parent composition.", "Model instance not hosted by model layer.", "Model
    /// animation instance not hosted by model instance." or "Clip not found in its track.";
    /// std::invalid_argument "ID not found" for an animation instance whose model instance is
    /// gone; std::out_of_range for a composite shot (or one holding a user) without a cached model
    /// in a document that caches models.
    RemoveAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                   std::shared_ptr<ledra::BinFolder> folder, std::size_t index, QUndoCommand* parent = nullptr);

    QString Key() const override;
    int KeyKind() const override;
    void redo() override;
    void OnRedo() override;
    void OnUndo() override;
    void AfterUndo() override;

    const std::shared_ptr<ledra::AbstractAsset>& Asset() const { return m_asset; }
    const std::shared_ptr<ledra::BinFolder>& Folder() const { return m_folder; }
    std::size_t Index() const { return m_index; }

    /// The children that remove the users of `asset` (see the class); throws as the constructor.
    static ChildPlan PlanUsers(const std::shared_ptr<CommonModel>& model,
                               const std::shared_ptr<ledra::AbstractAsset>& asset);

private:
    RemoveAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                   std::shared_ptr<ledra::BinFolder> folder, std::size_t index, QUndoCommand* parent,
                   const ChildPlan& users);

    std::shared_ptr<ledra::AbstractAsset> m_asset;
    std::shared_ptr<ledra::BinFolder> m_folder;
    std::size_t m_index;
    std::size_t m_listIndex = 0; ///< where the asset stood in the project's asset list
    /// The frames that show the asset, found with its users.
    FrameDirtying::AssetFrames m_frames;
    /// The frames of the transitions of the clips removed, found when they are (the clip
    /// removals leave them to this command): dirtied with `m_frames`.
    ledra::FrameBlockList m_transitionFrames;
    /// The asset's proxy or pre-render while it is removed.
    KeptGeneratedMedia m_kept;
};

} // namespace kesp::ui::common
