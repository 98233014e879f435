/*
 * Answers what viewer controls ask about one clip of the editing sequence: whether it is on
 * screen, how large its source is and where its matrices place it. The clip is held weakly, so the
 * methods that need it lock it afresh and return a neutral value once it is gone. Time comes from
 * currentTime, which turns the sequence's frame into milliseconds from the clip's start and feeds
 * the parent, local and world matrices.
 */
#include "viewer/controls/VisualObjectAnimation.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "viewer/TimelineObject.h"

namespace kesp::ui::viewer {

// The clip is upcast before it enters the handle, so that the handle holds the
// AbstractSequenceObject pointer that ClipOf in VisualObjectControl.cpp asks for by exact type.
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

int SequenceFrame(const ledra::Project& project) { return project.Sequence() ? project.Sequence()->CurrentFrame() : 0; }

// Width and height come from one lookup, so they cannot disagree. A clip whose asset is not in the
// project counts as 0 by 0, which FitDazezovToDropPoint takes as a sign not to scale by the size.
std::pair<int, int> ClipSize(const ledra::VisualObject& object, const ledra::Project& project)
{
    switch (object.ContentType()) {
    case ledra::AbstractSequenceObject::Content_Asset: {
        const auto* clip = dynamic_cast<const ledra::AssetVisualObject*>(&object);
        const auto asset = clip ? project.Assets().GetByID(clip->AssetID()) : nullptr;
        return asset ? std::make_pair(asset->Width(), asset->Height()) : std::make_pair(0, 0);
    }
    case ledra::AbstractSequenceObject::Content_Grade: {
        const auto& grade = static_cast<const ledra::GradeVisualObject&>(object);
        return {grade.Width(), grade.Height()};
    }
    default: return {0, 0};
    }
}

} // namespace

bool VisualObjectAnimation::isAlive() const
{
    const auto project = LockedProject();
    const auto object = m_object.lock();
    if (!object)
        return false;
    const int frame = SequenceFrame(*project);
    // The end frame is exclusive: a clip from 10 to 20 is alive at frames 10 to 19, so two clips
    // that meet at 20 are never both alive.
    return object->StartFrame() <= frame && frame < object->EndFrame();
}

bool VisualObjectAnimation::isShownInView(bool nonCameraView, bool) const { return !nonCameraView; }

int VisualObjectAnimation::sourceWidth() const
{
    const auto project = LockedProject();
    const auto object = m_object.lock();
    return object ? ClipSize(*object, *project).first : 0;
}

int VisualObjectAnimation::sourceHeight() const
{
    const auto project = LockedProject();
    const auto object = m_object.lock();
    return object ? ClipSize(*object, *project).second : 0;
}

double VisualObjectAnimation::pixelAspectRatio() const
{
    const auto project = LockedProject();
    const auto object = m_object.lock();
    const auto* clip = object && object->ContentType() == ledra::AbstractSequenceObject::Content_Asset
        ? dynamic_cast<const ledra::AssetVisualObject*>(object.get())
        : nullptr;
    const auto asset = clip ? project->Assets().GetByID(clip->AssetID()) : nullptr;
    const double par = asset ? asset->PixelAspectRatioValue() : 1.0;
    // The comparison also turns a NaN ratio into 1, since NaN is not greater than 0.
    return par > 0.0 ? par : 1.0;
}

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

AbstractObjectAnimation::Matrix4f VisualObjectAnimation::transformAtTime(int time, int flags) const
{
    const auto project = LockedProject();
    const auto object = m_object.lock();
    // Flag 8 is tested as a bit, so 8 and 12 both ask for the transform while 4 does not.
    if (!object || !(flags & 8))
        return Matrix4f();
    return object->BehaviorEffectTransformation(time, project, qvtl::QvID::Null(), nullptr);
}

// Gives what transformAtTime returns for the current time with flag 8; keep the two in step.
AbstractObjectAnimation::Matrix4f VisualObjectAnimation::parentTransform() const
{
    const auto project = LockedProject();
    const auto object = m_object.lock();
    return object ? object->BehaviorEffectTransformation(currentTime(), project, qvtl::QvID::Null(), nullptr)
                  : Matrix4f();
}

AbstractObjectAnimation::Matrix4f VisualObjectAnimation::localTransform() const
{
    const auto object = m_object.lock();
    return object ? object->TransformationAtTime(currentTime()) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f VisualObjectAnimation::worldTransform() const
{
    const auto project = LockedProject();
    const auto object = m_object.lock();
    return object ? object->WorldTransformationAtTime(project, currentTime(), true, qvtl::QvID::Null()) : Matrix4f();
}

int VisualObjectAnimation::currentTime() const
{
    const auto project = LockedProject();
    const auto object = m_object.lock();
    if (!object || !project->Sequence())
        return 0;
    ledra::KespTime time(project->Sequence()->Settings());
    // With the sequence at frame 130 and a clip that starts at 100, the time is that of frame 30,
    // which is 1000 ms at 30 frames per second. Before the clip's start the frame is negative.
    time.SetFrame(SequenceFrame(*project) - object->StartFrame());
    return time.Milliseconds();
}

} // namespace kesp::ui::viewer
