#pragma once

#include "engines/ledra/properties/PropertyValue.h"

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace kesp::ui::common {

class CommonModel;

/// Edits property values of one model's objects as its property tree does: each value is set at
/// the model's current time for the object, through a merged property command named after the
/// property's row, so that successive calls during one drag make one undo step. GUI thread.
class PropertyEditing {
public:
    explicit PropertyEditing(const std::shared_ptr<CommonModel>& model);

    /// `object` holds the object's shared pointer as the model's Object gives it, `kind` its
    /// DataType. The label is the property row's, else the property's name. Nothing happens
    /// without a model or an object.
    void SetValue(const boost::any& object, int kind, const qvtl::QvID& id, const std::string& propertyName,
                  const ledra::PropertyValue& value);

private:
    std::weak_ptr<CommonModel> m_model;
};

} // namespace kesp::ui::common
