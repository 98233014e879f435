#pragma once

#include "qvtl/matl/QvMatrix.h"

#include <boost/variant.hpp>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class Mask;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

class TimelineProxy;

/// The object that receives a new mask: a clip of the sequence viewer (0) or a layer of a
/// composition or layer viewer (1), held weakly so that it may go away during a drag.
using MaskTarget = boost::variant<std::weak_ptr<ledra::AbstractSequenceObject>, std::weak_ptr<ledra::AbstractLayer>>;

/// The object of the viewer of `proxy` that a new mask goes to: the first selected clip or layer
/// that may take one, in the order of tracks or layers; with `firstOnly` the selection's first
/// object alone, when it may. False when there is none.
bool FindMaskTarget(const std::shared_ptr<TimelineProxy>& proxy, bool firstOnly, MaskTarget& target);

/// The target's size in its own pixels: an asset's size for asset layers and media clips, the
/// layer's or clip's own size for grade, 3D effect and 3D model targets, 0 for cameras, lights,
/// points, text and a target that is gone.
int TargetWidth(const MaskTarget& target, const std::shared_ptr<ledra::Project>& project);
int TargetHeight(const MaskTarget& target, const std::shared_ptr<ledra::Project>& project);

/// The matrix that places the target's picture, from its top-left corner in its pixels, in the
/// world of the viewer of `proxy` (0 sequence, 1 composition, 2 layer viewer). The layer viewer
/// shows the asset alone: the pixel-aspect scale after the corner offset, the identity for any
/// layer without a picture of its own. Cameras, lights and points give the identity.
qvtl::matl::QvMatrix<4, 4, float> TargetWorldMatrix(const MaskTarget& target,
                                                    const std::shared_ptr<TimelineProxy>& proxy);

/// The box a fitted shape fills, in the target's own units (origin at its centre).
struct MaskFitBox {
    float width = 0.0f;
    float height = 0.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
};
/// The whole target: its picture's size about its centre; a text layer or clip its text box.
MaskFitBox TargetFitBox(const MaskTarget& target, const std::shared_ptr<ledra::Project>& project);

/// Whether the target is shown in 3D: asset, grade and text layers set to a 3D dimension; clips never.
bool TargetIs3D(const MaskTarget& target);

/// Appends the mask to the target's masks as one undo step "Add Mask", its colour the palette
/// colour of the number of masks the target had (modulo 16). False when the target is gone.
bool AppendMaskToTarget(const MaskTarget& target, const std::shared_ptr<common::CommonModel>& model,
                        const std::shared_ptr<ledra::Mask>& mask);
/// AppendMaskToTarget, then the new mask becomes the whole selection and its rows open.
bool AddMaskAndSelect(const std::shared_ptr<common::CommonModel>& model, const std::shared_ptr<ledra::Mask>& mask,
                      const MaskTarget& target);

} // namespace kesp::ui::viewer
