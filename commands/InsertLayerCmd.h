#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class CompositionAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Inserts a layer into a composite shot's layer list: redo inserts it and links its asset
/// instances, undo removes it again. The two steps are shared with RemoveLayerCmd, which runs
/// them the other way round.
class InsertLayerCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(InsertLayerCmd)

public:
    /// `index` may be at most the composite shot's layer count (which appends); a larger one
    /// throws std::out_of_range "Index to insert layer is out of range.".
    InsertLayerCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                   const std::shared_ptr<ledra::CompositionAsset>& composition, uint64_t index);
    ~InsertLayerCmd() override;

    void OnRedo() override;
    void OnUndo() override;

    /// Gives the layer its composite shot, inserts it at `index` and, with `link` 1, enters its
    /// asset instances (an asset layer's own, a 3D model layer's model instances) in their
    /// assets' instance lists; with a model, posts an InsertMsg.
    static void InsertLayer(const std::shared_ptr<ledra::AbstractLayer>& layer,
                            const std::shared_ptr<ledra::CompositionAsset>& composition, uint64_t index,
                            const std::shared_ptr<ledra::Project>& project, int link,
                            const std::shared_ptr<CommonModel>& model);
    /// Removes the layer at `index`, takes its asset instances out of their assets' lists, posts
    /// a RemoveMsg (with a model) and only then clears the layer's composite shot.
    static void RemoveLayer(const std::shared_ptr<ledra::AbstractLayer>& layer,
                            const std::shared_ptr<ledra::CompositionAsset>& composition, uint64_t index,
                            const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<CommonModel>& model);

protected:
    /// The layer's span in its shot, unless the command is built under one that covers it.
    void DirtyLayerFrames() const;
    /// For RemoveLayerCmd, which finds the index itself.
    InsertLayerCmd(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent,
                   const std::shared_ptr<ledra::AbstractLayer>& layer,
                   const std::shared_ptr<ledra::CompositionAsset>& composition, uint64_t index);

    std::shared_ptr<ledra::AbstractLayer> layer;
    std::shared_ptr<ledra::CompositionAsset> composition;
    uint64_t index;
    /// Built under a command that dirties the frames of its whole edit.
    bool covered = false;
};

} // namespace kesp::ui::common
