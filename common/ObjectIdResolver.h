#pragma once

#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <functional>

namespace kesp::ui::common {

/// Finds the identifier of a held object of one kind.
using ObjectIdResolver = std::function<qvtl::QvID(const boost::any& object)>;

/// Sets how `DataUtilities::ObjectID` finds the identifier of an object of `type` whose class is
/// defined in a folder above `common/`: that folder sets it once, when its library loads. A
/// resolver throws boost::bad_any_cast when the object is not of its kind. GUI thread only.
void SetObjectIdResolver(int type, ObjectIdResolver resolver);

} // namespace kesp::ui::common
