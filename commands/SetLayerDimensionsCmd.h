#pragma once

#include "commands/ChildPlan.h"
#include "common/CommonModelCmd.h"
#include "engines/ledra/core/Enumerations.h"

#include <QCoreApplication>

#include <memory>
#include <string>

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::ui::common {

/// Makes a layer 2D, a 3D plane or 3D unrolled as one step "Set Layer Dimensions". An asset
/// layer made 2D loses its depth: orientation, X and Y rotation back to their defaults, Z scale
/// to 100 % and the Z of anchor point and position to 0, in the static value and every keyframe.
/// A layer made 3D unrolled is cleared from the layer pickers that refuse such layers.
class SetLayerDimensionsCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(SetLayerDimensionsCmd)

public:
    /// Throws boost::bad_get when a transform property holds a value of another kind; the
    /// command is then not built.
    SetLayerDimensionsCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                          ledra::LayerDimensions dimensions, QUndoCommand* parent);

    /// Plans the removal of the property's keyframes and its reset to the default; nothing when
    /// it is at its default.
    static void ResetToDefault(ChildPlan& plan, const std::shared_ptr<ledra::AbstractLayer>& layer,
                               const std::string& name);
    /// Plans the Z of a 3D point property set to 0 in the static value and every keyframe.
    static void FlattenPointZ(ChildPlan& plan, const std::shared_ptr<ledra::AbstractLayer>& layer,
                              const std::string& name);
    /// Plans the Z of "scale" set to 100 % in the static value and every keyframe.
    static void ResetScaleZ(ChildPlan& plan, const std::shared_ptr<ledra::AbstractLayer>& layer);

    /// With the children worked out already (PlanFor).
    SetLayerDimensionsCmd(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent, const ChildPlan& plan);
    /// The children, in order: the flattening of an asset layer with video made 2D; for 3D
    /// unrolled the cleared layer picks of other layers and the removal of the layer's effects
    /// and masks (last first); for 2D the alignment and its axis where 2D has no such; the
    /// dimension field; for an asset layer made 3D plane the alignment axis Z.
    static ChildPlan PlanFor(const std::shared_ptr<CommonModel>& model,
                             const std::shared_ptr<ledra::AbstractLayer>& layer, ledra::LayerDimensions dimensions);
};

} // namespace kesp::ui::common
