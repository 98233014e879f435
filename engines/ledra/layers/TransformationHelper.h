#pragma once

#include "engines/ledra/core/Enumerations.h"

#include <memory>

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

} // namespace TransformationHelper

} // namespace kesp::ledra
