#pragma once

#include "engines/ledra/core/Enumerations.h"

#include "qvtl/QvID.h"

#include <functional>
#include <memory>
#include <vector>

namespace kesp::ledra {

class AbstractLayer;
class CompositionAsset;
class Project;

/// The circle tests of layer links: a layer follows its parent layer and turns towards its
/// target layer, and an unrolled nested shot draws its layers in the shot that holds it.
namespace TransformationHelper {

/// Whether `layer` may take `candidate` as its parent or target: false when the candidate is
/// the layer itself or reaches it through the parents and targets of `composition`'s layers.
/// A null candidate (clearing the link) is always allowed. Each layer is visited once, so a
/// chain that already loops ends the walk.
bool CanSetAsParent(const std::shared_ptr<Project>& project, const std::shared_ptr<CompositionAsset>& composition,
                    const std::shared_ptr<AbstractLayer>& layer, const std::shared_ptr<AbstractLayer>& candidate);

/// Whether `layer` of `composition` may take the dimension: false for 3D Unrolled on a layer of
/// a nested composite shot that holds `composition` itself, at any depth.
bool CanSetDimension(const std::shared_ptr<Project>& project, const std::shared_ptr<CompositionAsset>& composition,
                     const std::shared_ptr<AbstractLayer>& layer, LayerDimensions dimensions);

/// Whether the layer's placement is worked out from the active camera's: a 3D layer (not a camera
/// or a light) aligned towards the active camera turns as that camera looks at it.
bool UsesCameraProjection(const AbstractLayer& layer);

/// Whether a layer of `layer`'s chain of parents, each looked up with `lookup` (`other` stands in
/// for the layer of its identifier when given), uses camera projection or turns towards `layer`
/// itself: a camera hung below such a parent would be placed from its own placement. The walk
/// notes every parent it meets in `visited` (the caller passes it empty) and ends at a parent that
/// is missing or met before, so a chain that loops answers false at its end.
bool LayerParentChainUsesCameraProjection(
    std::vector<qvtl::QvID>& visited, const std::function<std::shared_ptr<AbstractLayer>(const qvtl::QvID&)>& lookup,
    const std::shared_ptr<AbstractLayer>& layer, const std::shared_ptr<AbstractLayer>& other);

} // namespace TransformationHelper

} // namespace kesp::ledra
