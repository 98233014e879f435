#pragma once

#include "qvtl/QvID.h"

#include <QList>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::ui::composition {

class CompositionModel;

/// Layer edits of the composite-shot tools and actions that apply to several layers as one undo
/// step and refuse what the shot cannot hold. Each may show a message box (parented to the
/// active window) and runs on the GUI thread.
namespace CompositionTools {

/// Gives the layers the parent layer `parentId` (null clears it) as one step "Set Layer
/// Parent(s)". A layer that would become its own ancestor keeps its parent; when any does, the
/// user is told once. An identifier that names no layer of the shot changes nothing.
void SetLayerParents(const std::shared_ptr<CompositionModel>& model,
                     const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, const qvtl::QvID& parentId);
/// Makes the layers turn towards the layer `targetId` (null: towards none) as one step "Set
/// Target Layer": the alignment layer is set, and the alignment becomes "towards layer" (or,
/// cleared, no alignment where it was "towards layer"). A layer whose target chain would lead
/// back to itself keeps its target; when any does, the user is told once.
void SetTargetLayer(const std::shared_ptr<CompositionModel>& model,
                    const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, const qvtl::QvID& targetId);
/// Gives the layers a dimension (ledra::LayerDimensions) as one step "Set Layer Dimension(s)".
/// Making layers 3D in a shot without a camera asks first whether to add one: yes adds a camera
/// in the same step, no changes nothing.
void SetLayerDimensions(const std::shared_ptr<CompositionModel>& model,
                        const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, int dimension);

} // namespace CompositionTools

} // namespace kesp::ui::composition
