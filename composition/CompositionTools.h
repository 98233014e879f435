#pragma once

#include "qvtl/QvID.h"

#include <QList>

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::ui::composition {

class CompositionModel;

/// Edits of a composite shot started from its panel, tools and actions; each is one undo step.
/// The layer edits apply to several layers at once and refuse what the shot cannot hold; they
/// may show a message box (parented to the active window). GUI thread only.
namespace CompositionTools {

/// "Set In/Out Points To Contents": from the first layer's start to the last layer's end.
/// Nothing without layers.
void SetInOutToContents(const std::shared_ptr<CompositionModel>& model);
/// "Set In/Out Points To View".
void SetInOutToView(const std::shared_ptr<CompositionModel>& model, int firstFrame, int lastFrame);
/// "Insert Layer": a layer of the asset from `startFrame`, as long as the asset (a picture or
/// a plane as long as the shot, cut at the shot's end), above the top-most selected layer or
/// on top without a selection. std::out_of_range "Index to insert layer is out of range."
/// when that index is beyond the layer list.
void InsertLayer(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                 int startFrame);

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
