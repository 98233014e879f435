#pragma once

#include "engines/ledra/properties/PropertyValue.h"

#include <boost/any.hpp>

#include <typeinfo>

namespace kesp::ui::common {

/// Conversions between property values, their alternatives and type-erased values
/// (the work behind DataUtilities::ConvertValue, AnyToValue and ValueToAny).
class PropertyValueConverter {
public:
    static kesp::ledra::PropertyValue Convert(const kesp::ledra::PropertyValue& value, const std::type_info& wanted);
    static kesp::ledra::PropertyValue FromAny(const boost::any& value);
    static boost::any ToAny(const kesp::ledra::PropertyValue& value);
};

} // namespace kesp::ui::common
