#include "common/PropertyReference.h"

#include "common/DataUtilities.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <stdexcept>

namespace kesp::ui::common {

PropertyReference::PropertyReference(const std::shared_ptr<kesp::ledra::Project>& project_, DataType kind_,
                                     const boost::any& object_, std::string property_)
    : project(project_)
    , kind(kind_)
    , object(object_)
    , property(std::move(property_))
{
}

std::shared_ptr<kesp::ledra::PropertyManager> PropertyReference::Manager() const
{
    std::shared_ptr<kesp::ledra::PropertyManager> manager = DataUtilities::PropertyManager(kind, object);
    if (!manager)
        throw std::invalid_argument("Unknown object type");
    return manager;
}

bool PropertyReference::CanAnimate() const { return Manager()->CanAnimate(property); }

bool PropertyReference::IsStatic() const { return Manager()->IsStatic(property); }

kesp::ledra::PropertyValueRange PropertyReference::Range() const { return Manager()->Range(property); }

const kesp::ledra::PropertyValue& PropertyReference::DefaultValue() const { return Manager()->DefaultValue(property); }

const kesp::ledra::PropertyValue& PropertyReference::StaticValue() const { return Manager()->StaticValue(property); }

kesp::ledra::PropertyValue PropertyReference::ValueAtTime(int frame) const
{
    const std::shared_ptr<kesp::ledra::Project> locked = project.lock();
    const bool linearColor = locked && locked->Settings().UseLinearColor();
    return Manager()->ValueAtTime(property, linearColor, frame);
}

kesp::ledra::KeyFrameList& PropertyReference::KeyFrames() const { return Manager()->KeyFrames(property); }

std::vector<std::shared_ptr<kesp::ledra::KeyFrame>> PropertyReference::KeyFrameVector() const
{
    const kesp::ledra::KeyFrameList& list = KeyFrames();
    std::vector<std::shared_ptr<kesp::ledra::KeyFrame>> keyFrames;
    keyFrames.reserve(static_cast<std::size_t>(list.Count()));
    list.ForEach([&keyFrames](const kesp::ledra::KeyFramePtr& keyFrame) { keyFrames.push_back(keyFrame); });
    return keyFrames;
}

} // namespace kesp::ui::common
