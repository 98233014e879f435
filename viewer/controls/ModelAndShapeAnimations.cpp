#include "viewer/controls/ModelAndShapeAnimations.h"

#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"

namespace kesp::ui::viewer {

Model3DTransformNodeAnimation::Model3DTransformNodeAnimation(const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                                             const std::shared_ptr<ledra::AbstractLayer>& topLevel,
                                                             const std::shared_ptr<ledra::Project>& project)
    : LayerAnimation(topLevel, project)
    , m_node(node)
{
}

AbstractObjectAnimation::Matrix4f Model3DTransformNodeAnimation::parentTransform() const
{
    const auto node = m_node.lock();
    const auto layer = Layer();
    if (!node || !layer)
        return Matrix4f();
    return node->WorldTransformationAtTime(currentTime(), Project(), layer->ParentContainer(), *layer, true, true,
                                           false);
}

AbstractObjectAnimation::Matrix4f Model3DTransformNodeAnimation::localTransform() const
{
    const auto node = m_node.lock();
    return node ? node->TransformationAtTime(currentTime(), true) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f Model3DTransformNodeAnimation::worldTransform() const
{
    const auto node = m_node.lock();
    const auto layer = Layer();
    if (!node || !layer)
        return Matrix4f();
    return node->WorldTransformationAtTime(currentTime(), Project(), layer->ParentContainer(), *layer, true, true,
                                           true);
}

AbstractObjectAnimation::Matrix4f Model3DTransformNodeAnimation::anchorOrientation() const
{
    const auto node = m_node.lock();
    return node ? node->AnchorPointOrientationMatrix(currentTime()) : Matrix4f();
}

Model3DAssetInstanceAnimation::Model3DAssetInstanceAnimation(
    const std::shared_ptr<ledra::AbstractLayer>& topLevel, const std::shared_ptr<ledra::Model3DAssetInstance>& instance,
    const std::shared_ptr<ledra::Project>& project)
    : LayerAnimation(topLevel, project)
    , m_instance(instance)
{
}

} // namespace kesp::ui::viewer
