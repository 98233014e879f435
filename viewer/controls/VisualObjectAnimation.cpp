#include "viewer/controls/VisualObjectAnimation.h"

#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "viewer/TimelineObject.h"

namespace kesp::ui::viewer {

VisualObjectAnimation::VisualObjectAnimation(const std::shared_ptr<ledra::VisualObject>& object,
                                             const std::shared_ptr<ledra::Project>& project)
    : AbstractObjectAnimation(std::make_shared<TimelineObject>(TimelineObject::Object(
                                  std::static_pointer_cast<ledra::AbstractSequenceObject>(object))),
                              project)
    , m_object(object)
{
}

VisualObjectAnimation::~VisualObjectAnimation() = default;

namespace {
int SequenceFrame(const std::shared_ptr<ledra::Project>& project)
{
    return project && project->Sequence() ? project->Sequence()->CurrentFrame() : 0;
}
} // namespace

bool VisualObjectAnimation::isAlive() const
{
    const auto object = m_object.lock();
    if (!object)
        return false;
    const int frame = SequenceFrame(Project());
    return frame >= object->StartFrame() && frame < object->EndFrame();
}

bool VisualObjectAnimation::isShownInView(bool nonCameraView, bool) const { return !nonCameraView; }

int VisualObjectAnimation::startFrame() const
{
    const auto object = m_object.lock();
    return object ? object->StartFrame() : 0;
}

int VisualObjectAnimation::endFrame() const
{
    const auto object = m_object.lock();
    return object ? object->EndFrame() : 0;
}

AbstractObjectAnimation::Matrix4f VisualObjectAnimation::localTransform() const
{
    const auto object = m_object.lock();
    return object ? object->TransformationAtTime(currentTime()) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f VisualObjectAnimation::worldTransform() const { return localTransform(); }

int VisualObjectAnimation::currentTime() const
{
    const auto object = m_object.lock();
    const auto project = Project();
    if (!object || !project || !project->Sequence())
        return 0;
    return object->PlayheadRelativeTime(project->Sequence()->CurrentFrame(),
                                        project->Sequence()->Settings().FrameRate());
}

} // namespace kesp::ui::viewer
