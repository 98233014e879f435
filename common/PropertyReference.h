#pragma once

#include "common/DataType.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyValue.h"

#include <boost/any.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {
class Project;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// One property of one object: the object's kind and handle (shared with the caller) and the
/// property's name. Every query looks the object's property manager up afresh, so a reference
/// stays valid when the object's manager is replaced; the references it returns stay valid only
/// as long as that manager holds the property. Build references only for properties that exist.
class PropertyReference {
public:
    PropertyReference(const std::shared_ptr<kesp::ledra::Project>& project, DataType kind, const boost::any& object,
                      std::string property);

    bool CanAnimate() const;
    bool IsStatic() const;
    /// A copy: the property manager makes the range on request.
    kesp::ledra::PropertyValueRange Range() const;
    const kesp::ledra::PropertyValue& DefaultValue() const;
    const kesp::ledra::PropertyValue& StaticValue() const;
    /// The value at a frame (owner-local time), with the project's linear-colour setting; without
    /// the project (gone or never given) colours mix as stored.
    kesp::ledra::PropertyValue ValueAtTime(int frame) const;
    kesp::ledra::KeyFrameList& KeyFrames() const;
    /// The key frames in the order the list visits them.
    std::vector<std::shared_ptr<kesp::ledra::KeyFrame>> KeyFrameVector() const;

    std::weak_ptr<kesp::ledra::Project> project;
    DataType kind;
    boost::any object;
    std::string property;

private:
    std::shared_ptr<kesp::ledra::PropertyManager> Manager() const;
};

} // namespace kesp::ui::common
