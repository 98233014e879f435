#pragma once

#include "viewer/controls/LayerAnimations.h"

namespace kesp::ledra {
class Model3DAssetInstance;
class Model3DTransformNode;
} // namespace kesp::ledra

namespace kesp::pyxa {
class DeflectorShape;
class EmitterShape;
class ForceShape;
} // namespace kesp::pyxa

namespace kesp::ui::viewer {

// The parts of a layer (3D model nodes and instances, particle shapes) live and move with the
// layer that owns them: alive and timed with it, shown by its clip-window rule, always 3D.

/// A transform node of a 3D model layer, placed by its node chain under the model layer's world
/// matrix.
class Model3DTransformNodeAnimation : public LayerAnimation {
public:
    /// `layer` is the node's 3D model layer; its shot is found once, here.
    Model3DTransformNodeAnimation(const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                  const std::shared_ptr<ledra::AbstractLayer>& layer,
                                  const std::shared_ptr<ledra::Project>& project);
    bool isShownInView(bool nonCameraView, bool hasCamera) const override;
    bool is3D() const override { return true; }
    int threeDFlag() const override;
    int sourceWidth() const override { return 0; }
    int sourceHeight() const override { return 0; }
    /// Identity without flag 2; with it the layer's parent chain, the layer's own placement and
    /// the node's parent part (flag 1 passed on to all three).
    Matrix4f transformAtTime(int time, int flags) const override;
    /// The layer's world matrix times the node's parent part.
    Matrix4f parentTransform() const override;
    /// The layer's world matrix times the node's own placement.
    Matrix4f localTransform() const override;
    /// The node's world matrix times its anchor-point orientation.
    Matrix4f worldTransform() const override;
    Matrix4f anchorOrientation() const override;
    bool hasParent() const override { return false; }

protected:
    Model3DTransformNodeAnimation(const std::shared_ptr<TimelineObject>& handle,
                                  const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                  const std::shared_ptr<ledra::AbstractLayer>& layer,
                                  const std::shared_ptr<ledra::Project>& project);
    std::shared_ptr<ledra::Model3DTransformNode> Node() const { return m_node.lock(); }

private:
    std::weak_ptr<ledra::Model3DTransformNode> m_node;
    std::weak_ptr<ledra::CompositionAsset> m_composition;
};

/// A 3D model instance of a layer: its root transform node.
class Model3DAssetInstanceAnimation : public Model3DTransformNodeAnimation {
public:
    Model3DAssetInstanceAnimation(const std::shared_ptr<ledra::Model3DAssetInstance>& instance,
                                  const std::shared_ptr<ledra::AbstractLayer>& layer,
                                  const std::shared_ptr<ledra::Project>& project);

private:
    std::weak_ptr<ledra::Model3DAssetInstance> m_instance;
};

/// A particle shape of a layer's system: alive while the layer is alive and switched on,
/// placed by its own matrix in the layer's world.
class ParticleShapeAnimationBase : public LayerAnimation {
public:
    bool isAlive() const override;
    bool isShownInView(bool nonCameraView, bool hasCamera) const override;
    bool is3D() const override { return true; }
    int threeDFlag() const override { return 1; }
    int sourceWidth() const override { return 0; }
    int sourceHeight() const override { return 0; }
    int startFrame() const override { return 0; }
    int endFrame() const override { return 0; }
    Matrix4f transformAtTime(int time, int flags) const override;
    /// The layer's world matrix.
    Matrix4f parentTransform() const override;
    /// The layer's world matrix times the shape's own placement.
    Matrix4f worldTransform() const override;
    bool hasParent() const override { return false; }

protected:
    using LayerAnimation::LayerAnimation;
    /// The owning layer's world matrix at its playhead time.
    Matrix4f OwnerWorld() const;
};

class EmitterShapeAnimation : public ParticleShapeAnimationBase {
public:
    EmitterShapeAnimation(const std::shared_ptr<ledra::AbstractLayer>& layer,
                          const std::shared_ptr<pyxa::EmitterShape>& shape,
                          const std::shared_ptr<ledra::Project>& project);
    /// The layer named by the shape's "layerID" (its parent chain and own placement); the
    /// owning layer's world matrix when none is named or the named layer is not in the shot.
    Matrix4f parentTransform() const override;
    Matrix4f localTransform() const override;
    std::shared_ptr<pyxa::EmitterShape> ShapeObject() const { return m_shape.lock(); }

private:
    std::weak_ptr<pyxa::EmitterShape> m_shape;
};

class DeflectorShapeAnimation : public ParticleShapeAnimationBase {
public:
    DeflectorShapeAnimation(const std::shared_ptr<ledra::AbstractLayer>& layer,
                            const std::shared_ptr<pyxa::DeflectorShape>& shape,
                            const std::shared_ptr<ledra::Project>& project);
    Matrix4f localTransform() const override;
    std::shared_ptr<pyxa::DeflectorShape> ShapeObject() const { return m_shape.lock(); }

private:
    std::weak_ptr<pyxa::DeflectorShape> m_shape;
};

class ForceShapeAnimation : public ParticleShapeAnimationBase {
public:
    ForceShapeAnimation(const std::shared_ptr<ledra::AbstractLayer>& layer,
                        const std::shared_ptr<pyxa::ForceShape>& shape, const std::shared_ptr<ledra::Project>& project);
    Matrix4f localTransform() const override;
    std::shared_ptr<pyxa::ForceShape> ShapeObject() const { return m_shape.lock(); }

private:
    std::weak_ptr<pyxa::ForceShape> m_shape;
};

} // namespace kesp::ui::viewer
