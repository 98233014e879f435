#pragma once

#include "common/DataType.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/QvID.h"

#include <QString>

#include <boost/any.hpp>
#include <boost/variant.hpp>

#include <memory>
#include <string>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class Mask;
class PathPoint;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TimelineModel;

/// The service through which on-canvas controls, tools and actions change an animatable property
/// of a mask, a path point, a clip or a layer. It keeps no state: every operation takes the
/// timeline model that owns the object first, and pushes an undoable command that folds into the
/// previous one while one editing gesture lasts.
namespace PropertyEditing {

/// The object whose property is edited.
using PropertyOwner =
    boost::variant<std::shared_ptr<ledra::Mask>, std::shared_ptr<ledra::PathPoint>,
                   std::shared_ptr<ledra::AbstractSequenceObject>, std::shared_ptr<ledra::AbstractLayer>>;

/// What the operations derive from an owner: its kind, the owner itself (in the pointer type the
/// commands cast it back to), its identifier and its property manager.
struct OwnerInfo {
    DataType dataType = TypeNone;
    boost::any object;
    qvtl::QvID id;
    std::shared_ptr<ledra::PropertyManager> properties;
};

/// A mask is kind 1600, a path point 1602, a visual clip 1203 and an audio clip 1204
/// (std::invalid_argument "Unknown object type" for other clips), a layer its layer kind
/// (std::invalid_argument "Unknown layer type" outside the eight layer types).
OwnerInfo MakeOwnerInfo(const PropertyOwner& owner);

/// Sets `value` at `frame` (a time in the owner's own time, as the property commands take it)
/// unless the property already has that value there; the undo step is "Set <kind> <label>".
/// Errors of the data model (an unknown property, say) reach the caller with nothing pushed.
void SetValueAtFrame(const std::shared_ptr<TimelineModel>& model, const PropertyOwner& owner,
                     const std::string& propertyName, int frame, const ledra::PropertyValue& value,
                     const QString& label);
/// SetValueAtFrame at the playhead, expressed in the owner's own time, labelled with the
/// property's inspector row; a property without a row is labelled with its name.
void SetValue(const std::shared_ptr<TimelineModel>& model, const PropertyOwner& owner, const std::string& propertyName,
              const ledra::PropertyValue& value);
/// Always pushes a command that puts a key frame holding the property's current value at
/// `frame` (with the property's default temporal type); a property that cannot be animated gets
/// that value as its static value.
void SetValueWithLabel(const std::shared_ptr<TimelineModel>& model, const PropertyOwner& owner,
                       const std::string& propertyName, int frame, const QString& label);

} // namespace PropertyEditing

} // namespace kesp::ui::common
