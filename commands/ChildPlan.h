#pragma once

#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/QvID.h"

#include <QString>

#include <boost/any.hpp>

#include <functional>
#include <string>
#include <vector>

namespace kesp::ui::common {

class CommonModelCmd;

/// The child commands of a compound edit, worked out before the compound command exists. A
/// command that joins an open transaction as soon as its base is built must not fail after
/// that; so everything that can fail (reading values of an unexpected type, finding the objects)
/// runs while the plan is made, and building the children from the plan only creates them.
class ChildPlan {
public:
    using Step = std::function<void(CommonModelCmd* parent)>;

    /// A SetPropertyCmd with both values (notify flag false).
    void SetProperty(int kind, const boost::any& object, const std::string& key, const QString& label,
                     const ledra::PropertyValue& newValue, const ledra::PropertyValue& oldValue);
    /// A SetKeyFrameDataCmd on the keyframe's value.
    void SetKeyFrameValue(int kind, const boost::any& object, const std::string& key, const qvtl::QvID& keyFrame,
                          const ledra::PropertyValue& newValue, const ledra::PropertyValue& oldValue);
    /// A SetFieldCmd that reads the old value itself.
    void SetField(int kind, const boost::any& object, int field, const boost::any& newValue);
    /// Any other child; `step` must not throw.
    void Add(Step step) { m_steps.push_back(std::move(step)); }

    /// Creates the children under `parent`, in the order planned.
    void Build(CommonModelCmd* parent) const;
    bool IsEmpty() const { return m_steps.empty(); }
    std::size_t Count() const { return m_steps.size(); }

private:
    std::vector<Step> m_steps;
};

} // namespace kesp::ui::common
