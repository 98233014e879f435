#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Moves a layer within its composite shot or into another: redo from the source place to the
/// target place, undo back.
class MoveLayerCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(MoveLayerCmd)

public:
    /// The indices are positions in the lists as they are at each moment: a target index in the
    /// same composite shot counts the list without the layer. Throws std::out_of_range when the
    /// source index holds no layer or the target index lies past the end of the target list.
    MoveLayerCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                 const std::shared_ptr<ledra::CompositionAsset>& source, uint64_t sourceIndex,
                 const std::shared_ptr<ledra::CompositionAsset>& target, uint64_t targetIndex, QUndoCommand* parent);
    /// From the layer's composite shot to `targetIndex` of `target` ("Move Layer"). The index may
    /// be the target's layer count, which appends (in the same composite shot too); a larger one
    /// throws std::out_of_range "Index to insert layer is out of range.", a layer its composite
    /// shot does not hold std::logic_error "Layer was not found in the source composition.".
    /// Children clear the grade-layer picks that the move makes wrong: the moved layer's effects'
    /// picks of a grade layer it no longer lies below, or, for a moved grade layer, the picks of
    /// it by effects of layers it no longer lies above.
    MoveLayerCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                 const std::shared_ptr<ledra::CompositionAsset>& target, uint64_t targetIndex);
    ~MoveLayerCmd() override;

    void OnRedo() override;
    void OnUndo() override;

    /// Takes the layer at `sourceIndex` out of the source list and appends it to the target list
    /// (target index equal to its count) or inserts it at the target index; the layer then
    /// belongs to the target. With a model, posts a MoveMsg (field 3010).
    static void MoveLayer(const std::shared_ptr<ledra::AbstractLayer>& layer,
                          const std::shared_ptr<ledra::CompositionAsset>& source, uint64_t sourceIndex,
                          const std::shared_ptr<ledra::CompositionAsset>& target, uint64_t targetIndex,
                          const std::shared_ptr<CommonModel>& model);

private:
    struct Move;
    MoveLayerCmd(const std::shared_ptr<CommonModel>& model, const Move& move);
    static Move PlanMove(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                         const std::shared_ptr<ledra::CompositionAsset>& target, uint64_t targetIndex);

    std::shared_ptr<ledra::AbstractLayer> m_layer;
    std::shared_ptr<ledra::CompositionAsset> m_source;
    uint64_t m_sourceIndex;
    std::shared_ptr<ledra::CompositionAsset> m_target;
    uint64_t m_targetIndex;
};

} // namespace kesp::ui::common
