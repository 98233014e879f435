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
} // namespace kesp::ledra

namespace kesp::pyxa {
class Deflector;
class EmitterShape;
class Force;
} // namespace kesp::pyxa

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

class TimelineProxy;

// The parts of a layer whose rows are selected in the view's model. The particle parts come as
// sets ordered by address, without duplicates; a selected identifier that the model does not
// hold as that kind of object is skipped.

/// Emitter shapes (rows of kind 1701) under the layer's row.
std::set<std::shared_ptr<pyxa::EmitterShape>> SelectedEmitterShapes(const std::shared_ptr<common::CommonModel>& model,
                                                                    const qvtl::QvID& layerId);
/// Deflectors (kind 1705) under the layer's row.
std::set<std::shared_ptr<pyxa::Deflector>> SelectedDeflectors(const std::shared_ptr<common::CommonModel>& model,
                                                              const qvtl::QvID& layerId);
/// Forces (kind 1706) under the layer's row.
std::set<std::shared_ptr<pyxa::Force>> SelectedForces(const std::shared_ptr<common::CommonModel>& model,
                                                      const qvtl::QvID& layerId);
/// The layer's masks (kind 1600) that are selected, in the layer's order.
std::vector<std::shared_ptr<ledra::Mask>> SelectedMasks(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                        const std::shared_ptr<TimelineProxy>& proxy);
/// The layer's effect instances that are selected (kinds 1900, 1901, 1902, 1904, 1905), in the
/// layer's order: its effects, then its geometry and behaviour effects.
std::vector<std::shared_ptr<ledra::EffectInstance>> SelectedDazezov(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                                    const std::shared_ptr<TimelineProxy>& proxy);

/// True when a selected row of the proxy's model (of any kind) lies under the object's row and
/// that row, or one of its ancestors, is the object's group `groupName` (its key is the object's
/// identifier text followed directly by the group name, such as "clipWindow" or "models").
bool IsRowSelectedUnder(const std::string& groupName, const qvtl::QvID& objectId,
                        const std::shared_ptr<TimelineProxy>& proxy);
/// True when a row of exactly that kind is selected whose top-level row is the layer's.
bool IsKindSelectedInLayer(int dataType, const qvtl::QvID& layerId, const std::shared_ptr<TimelineProxy>& proxy);

} // namespace kesp::ui::viewer
