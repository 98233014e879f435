#include "commands/ChildPlan.h"

#include "commands/SetFieldCmd.h"
#include "commands/SetKeyFrameDataCmd.h"
#include "commands/SetPropertyCmd.h"

namespace kesp::ui::common {

void ChildPlan::SetProperty(int kind, const boost::any& object, const std::string& key, const QString& label,
                            const ledra::PropertyValue& newValue, const ledra::PropertyValue& oldValue)
{
    // The command's text needs a kind with a name: refuse any other now, not while building.
    SetPropertyCmd::MakeText(kind, label);
    m_steps.push_back([=](CommonModelCmd* parent) {
        new SetPropertyCmd(parent->Model(), kind, object, key, label, newValue, oldValue, parent);
    });
}

void ChildPlan::SetKeyFrameValue(int kind, const boost::any& object, const std::string& key, const qvtl::QvID& keyFrame,
                                 const ledra::PropertyValue& newValue, const ledra::PropertyValue& oldValue)
{
    m_steps.push_back([=](CommonModelCmd* parent) {
        new SetKeyFrameDataCmd(parent->Model(), parent, kind, object, key, keyFrame, 4001, newValue, oldValue);
    });
}

void ChildPlan::SetField(int kind, const boost::any& object, int field, const boost::any& newValue)
{
    m_steps.push_back([=](CommonModelCmd* parent) {
        new SetFieldCmd(parent->Model(), kind, object, field, newValue, boost::any(), parent);
    });
}

void ChildPlan::Build(CommonModelCmd* parent) const
{
    for (const Step& step : m_steps)
        step(parent);
}

} // namespace kesp::ui::common
