#include "viewer/controls/LayerAnimations.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/ClipWindowLayer.h"
#include "engines/ledra/layers/LayerContainer.h"
#include "engines/ledra/project/Project.h"
#include "viewer/TimelineObject.h"

namespace kesp::ui::viewer {

namespace {

std::shared_ptr<TimelineObject> ObjectOf(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return std::make_shared<TimelineObject>(TimelineObject::Object(layer));
}

} // namespace

LayerAnimation::LayerAnimation(const std::shared_ptr<ledra::AbstractLayer>& layer,
                               const std::shared_ptr<ledra::Project>& project)
    : AbstractObjectAnimation(ObjectOf(layer), project)
    , m_layer(layer)
{
}

LayerAnimation::~LayerAnimation() = default;

std::shared_ptr<ledra::AbstractLayer> LayerAnimation::Layer() const { return m_layer.lock(); }

bool LayerAnimation::isAlive() const
{
    const auto layer = Layer();
    if (!layer)
        return false;
    // The playhead's own time mapped back to the shot is the shot's playhead frame, which the
    // holder answers without a search of the project's assets.
    ledra::FrameNumber frame = 0;
    if (const auto container = layer->ParentContainer()) {
        frame = container->LayerPlayheadFrame();
    } else {
        const auto project = Project();
        if (!project)
            return false;
        frame = layer->RelativeTimeToGlobalFrame(currentTime(), project->Assets());
    }
    return frame >= layer->StartFrame() && frame < layer->EndFrame();
}

bool LayerAnimation::isShownInView(bool nonCameraView, bool hasCamera) const
{
    if (is3D())
        return nonCameraView || hasCamera;
    return !nonCameraView;
}

int LayerAnimation::threeDFlag() const
{
    const auto layer = Layer();
    return layer && layer->Dimensions() != ledra::LayerDimensions_2D ? 1 : 0;
}

int LayerAnimation::sourceWidth() const
{
    const auto layer = std::dynamic_pointer_cast<ledra::AssetLayer>(Layer());
    const auto project = Project();
    if (!layer || !project)
        return 0;
    const auto asset = project->Assets().GetByID(layer->AssetID());
    return asset ? asset->Width() : 0;
}

int LayerAnimation::sourceHeight() const
{
    const auto layer = std::dynamic_pointer_cast<ledra::AssetLayer>(Layer());
    const auto project = Project();
    if (!layer || !project)
        return 0;
    const auto asset = project->Assets().GetByID(layer->AssetID());
    return asset ? asset->Height() : 0;
}

int LayerAnimation::startFrame() const
{
    const auto layer = Layer();
    return layer ? layer->StartFrame() : 0;
}

int LayerAnimation::endFrame() const
{
    const auto layer = Layer();
    return layer ? layer->EndFrame() : 0;
}

AbstractObjectAnimation::Matrix4f LayerAnimation::transformAtTime(int frame, int flags) const
{
    Matrix4f result;
    const auto layer = Layer();
    const auto project = Project();
    if (!layer || !project)
        return result;
    const bool flag = (flags & 1) != 0;
    const ledra::RelativeTime time = layer->GlobalFrameToRelativeTime(frame, project->Assets());
    if (flags & 2)
        result *= layer->ParentTransformationAtTime(time, project, flag, true, qvtl::QvID::Null(), nullptr, true);
    if (flags & 4)
        result *= layer->TransformationAtTime(time, flag);
    return result;
}

AbstractObjectAnimation::Matrix4f LayerAnimation::parentTransform() const
{
    const auto layer = Layer();
    if (!layer)
        return Matrix4f();
    return layer->ParentTransformationAtTime(currentTime(), Project(), true, true, qvtl::QvID::Null(), nullptr, true);
}

AbstractObjectAnimation::Matrix4f LayerAnimation::localTransform() const
{
    const auto layer = Layer();
    return layer ? layer->TransformationAtTime(currentTime(), true) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f LayerAnimation::worldTransform() const
{
    const auto layer = Layer();
    return layer ? layer->WorldTransformationAtTime(currentTime(), Project(), true) : Matrix4f();
}

int LayerAnimation::currentTime() const
{
    const auto layer = Layer();
    if (!layer)
        return 0;
    if (layer->ParentContainer())
        return layer->PlayheadRelativeTime();
    const auto project = Project();
    return project ? layer->PlayheadRelativeTime(project->Assets()) : 0;
}

bool LayerAnimation::hasParent() const
{
    const auto layer = Layer();
    return layer && !layer->ParentLayerID().IsNull();
}

namespace {
int EffectLayerMarker(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return layer && layer->Dimensions() == ledra::LayerDimensions_3DUnrolled ? 2 : 1;
}
} // namespace

int Effect3DLayerWorldTransformAnimation::threeDFlag() const { return EffectLayerMarker(Layer()); }

int Effect3DLayerClipWindowTransformAnimation::threeDFlag() const { return EffectLayerMarker(Layer()); }

bool LayerNoAnimation::isShownInView(bool nonCameraView, bool) const { return !nonCameraView; }

AbstractObjectAnimation::Matrix4f LayerNoAnimation::transformAtTime(int, int) const { return Matrix4f(); }

std::shared_ptr<ledra::ClipWindowLayer> ClipWindowTransformAnimation::ClipLayer() const
{
    return std::dynamic_pointer_cast<ledra::ClipWindowLayer>(Layer());
}

AbstractObjectAnimation::Matrix4f ClipWindowTransformAnimation::parentTransform() const
{
    const auto layer = ClipLayer();
    return layer ? layer->ClipWindowParentTransformationAtTime(currentTime(), Project(), true) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f ClipWindowTransformAnimation::localTransform() const
{
    const auto layer = ClipLayer();
    return layer ? layer->ClipTransformationAtTime(currentTime(), Project(), true) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f ClipWindowTransformAnimation::worldTransform() const
{
    const auto layer = ClipLayer();
    return layer ? layer->ClipWorldTransformationAtTime(currentTime(), Project(), true) : Matrix4f();
}

bool ClipWindowTransformAnimation::hasParent() const { return true; }

} // namespace kesp::ui::viewer
