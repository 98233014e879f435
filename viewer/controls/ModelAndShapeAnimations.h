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
// layer that owns them: alive with it, always 3D, in the layer's world.

/// A transform node of a 3D model layer, placed by its node chain under the model layer.
class Model3DTransformNodeAnimation : public LayerAnimation {
public:
    Model3DTransformNodeAnimation(const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                  const std::shared_ptr<ledra::AbstractLayer>& topLevel,
                                  const std::shared_ptr<ledra::Project>& project);
    bool is3D() const override { return true; }
    int threeDFlag() const override { return 1; }
    bool isShownInView(bool nonCameraView, bool hasCamera) const override { return nonCameraView || hasCamera; }
    Matrix4f parentTransform() const override;
    Matrix4f localTransform() const override;
    Matrix4f worldTransform() const override;
    Matrix4f anchorOrientation() const override;
    bool hasParent() const override { return true; }

private:
    std::weak_ptr<ledra::Model3DTransformNode> m_node;
};

/// A 3D model instance of a layer, placed at its layer.
class Model3DAssetInstanceAnimation : public LayerAnimation {
public:
    Model3DAssetInstanceAnimation(const std::shared_ptr<ledra::AbstractLayer>& topLevel,
                                  const std::shared_ptr<ledra::Model3DAssetInstance>& instance,
                                  const std::shared_ptr<ledra::Project>& project);
    bool is3D() const override { return true; }
    int threeDFlag() const override { return 1; }
    bool isShownInView(bool nonCameraView, bool hasCamera) const override { return nonCameraView || hasCamera; }

private:
    std::weak_ptr<ledra::Model3DAssetInstance> m_instance;
};

/// A particle shape: placed at the layer that holds its system.
template <class Shape>
class ParticleShapeAnimation : public LayerAnimation {
public:
    ParticleShapeAnimation(const std::shared_ptr<ledra::AbstractLayer>& topLevel, const std::shared_ptr<Shape>& shape,
                           const std::shared_ptr<ledra::Project>& project)
        : LayerAnimation(topLevel, project)
        , m_shape(shape)
    {
    }
    bool is3D() const override { return true; }
    int threeDFlag() const override { return 1; }
    bool isShownInView(bool nonCameraView, bool hasCamera) const override { return nonCameraView || hasCamera; }
    std::shared_ptr<Shape> ShapeObject() const { return m_shape.lock(); }

private:
    std::weak_ptr<Shape> m_shape;
};

class EmitterShapeAnimation : public ParticleShapeAnimation<pyxa::EmitterShape> {
public:
    using ParticleShapeAnimation::ParticleShapeAnimation;
};

class DeflectorShapeAnimation : public ParticleShapeAnimation<pyxa::DeflectorShape> {
public:
    using ParticleShapeAnimation::ParticleShapeAnimation;
};

class ForceShapeAnimation : public ParticleShapeAnimation<pyxa::ForceShape> {
public:
    using ParticleShapeAnimation::ParticleShapeAnimation;
};

} // namespace kesp::ui::viewer
