#pragma once

#include "qvtl/QvID.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class EffectInstance;
class Mask;
class Model3DAssetInstance;
class Model3DMaterialOverride;
class Model3DTransformNode;
class Tracker;
class TrackingPoint;
} // namespace kesp::ledra

namespace kesp::pyxa {
class Deflector;
class EmitterShape;
class Force;
} // namespace kesp::pyxa

namespace kesp::ui::common {
class CommonModel;
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::viewer {

class TimelineProxy;

// Which objects own the rows selected in the view's model. A selected row is often a property,
// key-frame or group row deep under its object; these walk up to the owning object of the kind
// asked for. They read the model and change nothing. A selected identifier without a row, or
// without an owner of the kind, is skipped; an object stored under another type than the one
// asked for raises boost::bad_any_cast.

/// The masks that own a selected row (the mask's own row, its path, a point or any row below
/// the mask), each once; with a non-null `owner` only rows under that layer's or clip's row.
std::set<std::shared_ptr<ledra::Mask>> SelectionOwningMasks(const std::shared_ptr<common::CommonModel>& model,
                                                            const qvtl::QvID& owner);
/// The rows of the selected identifiers that the model holds.
std::set<std::shared_ptr<common::TreeItem>> SelectedModelItems(const std::shared_ptr<common::CommonModel>& model);
/// The 3D model instances and transform nodes of the layer that a selected row stands for: the
/// instance or node row itself, else the nearest node above the row, else the nearest instance.
/// Rows of other layers are ignored.
void Selected3DModelParts(const std::shared_ptr<ledra::AbstractLayer>& layer,
                          const std::shared_ptr<common::CommonModel>& model,
                          std::set<std::shared_ptr<ledra::Model3DAssetInstance>>& instances,
                          std::set<std::shared_ptr<ledra::Model3DTransformNode>>& nodes);

/// The objects of the given kinds that own a selected row (the row itself or its nearest
/// ancestor of the kind), kind by kind in ascending order, each once. Audio clips (1204) and
/// audio effects (1901) are never looked for.
template <typename T>
std::vector<std::shared_ptr<T>> SelectedOwners(const std::shared_ptr<TimelineProxy>& proxy, std::set<int> kinds);

/// The objects of the given kinds met first on the way up from each selected row (the row
/// itself counts), limited to rows under the layer's (or clip's) row unless `layerId` is null.
template <typename T>
std::set<std::shared_ptr<T>> SelectedAncestorsInLayer(const std::shared_ptr<common::CommonModel>& model,
                                                      const qvtl::QvID& layerId, const std::set<int>& kinds);

/// The selected masks whose own row lies under the layer's row.
std::vector<std::shared_ptr<ledra::Mask>> SelectedMasksOfLayer(const qvtl::QvID& layerId,
                                                               const std::shared_ptr<TimelineProxy>& proxy);
/// The selected effect instances (no audio effects) whose own row lies under the layer's row.
std::vector<std::shared_ptr<ledra::EffectInstance>> SelectedDazezovOfLayer(const qvtl::QvID& layerId,
                                                                           const std::shared_ptr<TimelineProxy>& proxy);
/// The 3D-model instances (2700) and transform nodes (2702) owning a selected row.
std::vector<std::shared_ptr<ledra::Model3DAssetInstance>> SelectedModel3DInstances(
    const std::shared_ptr<TimelineProxy>& proxy);
std::vector<std::shared_ptr<ledra::Model3DTransformNode>> SelectedModel3DTransformNodes(
    const std::shared_ptr<TimelineProxy>& proxy);
/// The first selected row that is itself a material override (3150); null when none.
std::shared_ptr<ledra::Model3DMaterialOverride> SelectedMaterialOverride(const std::shared_ptr<TimelineProxy>& proxy);

std::set<std::shared_ptr<pyxa::EmitterShape>> SelectedEmitterShapesOfLayer(
    const std::shared_ptr<common::CommonModel>& model, const qvtl::QvID& layerId);
std::set<std::shared_ptr<pyxa::Deflector>> SelectedDeflectorsOfLayer(const std::shared_ptr<common::CommonModel>& model,
                                                                     const qvtl::QvID& layerId);
std::set<std::shared_ptr<pyxa::Force>> SelectedForcesOfLayer(const std::shared_ptr<common::CommonModel>& model,
                                                             const qvtl::QvID& layerId);
std::set<std::shared_ptr<ledra::Mask>> SelectedMasksInLayer(const std::shared_ptr<common::CommonModel>& model,
                                                            const qvtl::QvID& layerId);
std::set<std::shared_ptr<ledra::Tracker>> SelectedTrackersOfLayer(const std::shared_ptr<common::CommonModel>& model,
                                                                  const qvtl::QvID& layerId);
std::set<std::shared_ptr<ledra::TrackingPoint>> SelectedTrackingPointsOfLayer(
    const std::shared_ptr<common::CommonModel>& model, const qvtl::QvID& layerId);
/// Audio effects included.
std::set<std::shared_ptr<ledra::EffectInstance>> SelectedDazezovOfVisualObject(
    const std::shared_ptr<common::CommonModel>& model, const qvtl::QvID& objectId);

/// True when a selected row of the proxy's model (of any kind) lies under the object's row and
/// that row, or one of its ancestors, is the object's group `groupName` (its key is the object's
/// identifier text followed directly by the group name, such as "clipWindow" or "models").
bool IsRowSelectedUnder(const std::string& groupName, const qvtl::QvID& objectId,
                        const std::shared_ptr<TimelineProxy>& proxy);
/// True when a row of exactly that kind is selected whose top-level row is the layer's.
bool IsKindSelectedInLayer(int dataType, const qvtl::QvID& layerId, const std::shared_ptr<TimelineProxy>& proxy);

} // namespace kesp::ui::viewer
