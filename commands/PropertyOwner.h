#pragma once

#include <memory>
#include <string>
#include <variant>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;
class PropertyReference;

/// The object that owns a property, held weakly: a clip, a layer or a path point.
using PropertyOwner = std::variant<std::weak_ptr<ledra::AbstractSequenceObject>, std::weak_ptr<ledra::AbstractLayer>,
                                   std::weak_ptr<ledra::PathPoint>>;

/// The property `key` of the owner in the model's project: a visual clip is kind 1203, an audio
/// clip 1204 (std::invalid_argument "Unknown object type" for other clips), a layer its layer
/// kind (std::invalid_argument "Unknown layer type" outside 0 to 7), a path point 1602.
/// std::bad_weak_ptr when the owner is gone.
PropertyReference MakePropertyReference(const PropertyOwner& owner, const std::shared_ptr<CommonModel>& model,
                                        const std::string& key);

} // namespace kesp::ui::common
