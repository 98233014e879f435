#pragma once

#include "commands/ChildPlan.h"
#include "commands/InsertLayerCmd.h"
#include "qvtl/QvID.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kesp::ui::common {

/// Removes a layer from its composite shot: redo removes it and unlinks its asset instances,
/// undo inserts it again at its index and links them. References of other layers to it are
/// cleared in the same step, and its published properties unpublished (children built at
/// construction).
class RemoveLayerCmd : public InsertLayerCmd {
    Q_DECLARE_TR_FUNCTIONS(RemoveLayerCmd)

public:
    /// Throws std::logic_error "Layer was not found in the parent composition." when the
    /// composite shot does not hold the layer. Layers of `skipped` keep their references.
    RemoveLayerCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                   const std::shared_ptr<ledra::CompositionAsset>& composition,
                   const std::unordered_set<qvtl::QvID>& skipped, QUndoCommand* parent);
    /// The same for the layer at a known position of the shot's list: throws the same
    /// std::logic_error when the layer is not there.
    RemoveLayerCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                   const std::shared_ptr<ledra::CompositionAsset>& composition,
                   const std::unordered_set<qvtl::QvID>& skipped, QUndoCommand* parent, uint64_t index);

    void OnRedo() override;
    void OnUndo() override;

    /// Builds under `parent` one child per reference to `layer` held by the other layers of the
    /// composite shot (those of `skipped` left out): with selector 0 a cleared parent link (the
    /// child keeps its place in the world) and cleared tracker destinations; with both selectors
    /// the layer-picker properties and reference fields that hold the layer's identifier.
    static void ClearLayerReferences(const std::shared_ptr<ledra::CompositionAsset>& composition,
                                     const std::shared_ptr<ledra::AbstractLayer>& layer,
                                     const std::unordered_set<qvtl::QvID>& skipped, int selector,
                                     CommonModelCmd* parent);
    /// The same children as a plan, `model` being the parent command's model. Throws
    /// std::out_of_range when the document has no model of the composite shot and
    /// boost::bad_any_cast for a reference field that holds no identifier.
    static ChildPlan PlanLayerReferences(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<ledra::CompositionAsset>& composition,
                                         const std::shared_ptr<ledra::AbstractLayer>& layer,
                                         const std::unordered_set<qvtl::QvID>& skipped, int selector);

    /// The children of a removal: the cleared references (selector 0), then one unpublishing
    /// child per published property of the layer and its masks and effects.
    static ChildPlan PlanRemoval(const std::shared_ptr<CommonModel>& model,
                                 const std::shared_ptr<ledra::CompositionAsset>& composition,
                                 const std::shared_ptr<ledra::AbstractLayer>& layer,
                                 const std::unordered_set<qvtl::QvID>& skipped);

    /// The children of removing `layers` from the shot together, found in one walk of the shot:
    /// entry i is what PlanRemoval gives `layers[i]` with the same `skipped`. Throws what
    /// PlanLayerReferences throws, and std::logic_error when a layer is listed twice.
    static std::vector<ChildPlan> PlanRemovals(const std::shared_ptr<CommonModel>& model,
                                               const std::shared_ptr<ledra::CompositionAsset>& composition,
                                               const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers,
                                               const std::unordered_set<qvtl::QvID>& skipped);

    /// The removal of the layer at `index` with children planned by PlanRemoval or PlanRemovals
    /// beforehand: throws std::logic_error when the shot's list does not hold the layer there.
    RemoveLayerCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                   const std::shared_ptr<ledra::CompositionAsset>& composition, QUndoCommand* parent, uint64_t index,
                   const ChildPlan& children);

private:
    /// Adds to `plans[targets[id]]` each reference the shot's layers (those of `skipped` left out)
    /// hold to the layer `id`, a layer's references to itself left out.
    static void PlanReferencesTo(const std::shared_ptr<CommonModel>& model,
                                 const std::shared_ptr<ledra::CompositionAsset>& composition,
                                 const std::unordered_map<qvtl::QvID, std::size_t>& targets,
                                 const std::unordered_set<qvtl::QvID>& skipped, int selector,
                                 std::vector<ChildPlan>& plans);
};

} // namespace kesp::ui::common
