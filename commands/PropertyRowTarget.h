#pragma once

#include "qvtl/QvID.h"

#include <QString>

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace kesp::ledra {
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TimelineModel;
class TreeItem;

/// The property a property row shows: the owning object (found through the row's owner in the
/// model's row cache), the property's name and the row's label.
struct PropertyRowTarget {
    int kind = 1000;
    qvtl::QvID objectId = qvtl::QvID::Null();
    boost::any object;
    std::string key;
    QString label;

    std::shared_ptr<ledra::PropertyManager> Manager() const;

    /// Resolves the row; false when the row, its object row or the object is not cached.
    static bool Resolve(const TimelineModel& model, const std::shared_ptr<TreeItem>& row, PropertyRowTarget& target);
    /// The same, throwing std::logic_error "property row not found" when it fails.
    static PropertyRowTarget Require(const TimelineModel& model, const std::shared_ptr<TreeItem>& row);
};

} // namespace kesp::ui::common
