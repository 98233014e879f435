/*
 * Holds what the geometry sources of all controls share: the object, kept alive here, and the
 * project, which is only observed and must still exist when a property is read.
 */
#include "viewer/controls/AbstractObjectAnimation.h"

#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/TimelineObject.h"

namespace kesp::ui::viewer {

struct AbstractObjectAnimation::Private {
    std::shared_ptr<TimelineObject> object;
    std::weak_ptr<ledra::Project> project;
};

AbstractObjectAnimation::AbstractObjectAnimation(const std::shared_ptr<TimelineObject>& object,
                                                 const std::shared_ptr<ledra::Project>& project)
    : d(new Private{object, project})
{
}

AbstractObjectAnimation::~AbstractObjectAnimation() = default;

AbstractObjectAnimation::Matrix4f AbstractObjectAnimation::transformAtTime(int, int) const { return parentTransform(); }

ledra::PropertyValue AbstractObjectAnimation::ValueAtTime(const char* name) const
{
    // Taken before the object is looked at, so a project that is gone raises even when there is no
    // object. A missing object or property manager gives an empty value instead.
    const std::shared_ptr<ledra::Project> project = LockedProject();
    const bool linear = project->Settings().UseLinearColor();
    const auto properties = d->object ? d->object->Properties() : nullptr;
    if (!properties)
        return ledra::PropertyValue();
    return properties->ValueAtTime(name, linear, currentTime());
}

const std::shared_ptr<TimelineObject>& AbstractObjectAnimation::Object() const { return d->object; }

std::shared_ptr<ledra::Project> AbstractObjectAnimation::Project() const { return d->project.lock(); }

std::shared_ptr<ledra::Project> AbstractObjectAnimation::LockedProject() const
{
    // Constructing from an expired weak pointer raises std::bad_weak_ptr, whereas the lock() in
    // Project() gives an empty pointer.
    return std::shared_ptr<ledra::Project>(d->project);
}

} // namespace kesp::ui::viewer
