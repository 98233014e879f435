#pragma once

#include "qvtl/QvID.h"

#include <boost/any.hpp>

namespace kesp::ui::common {

/// Stateless helpers that work on an object given as a kind code and a `boost::any`
/// holding its shared pointer.
class DataUtilities {
public:
    /// The identifier of the object; the null identifier for kinds without one.
    /// Throws boost::bad_any_cast when a kind with an identifier holds the wrong type.
    static qvtl::QvID ObjectID(int type, const boost::any& object);
};

} // namespace kesp::ui::common
