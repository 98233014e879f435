#pragma once

#include "viewer/controls/AbstractObjectAnimation.h"

namespace kesp::ledra {
class AbstractLayer;
class ClipWindowLayer;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

/// A composite-shot layer at its parent shot's playhead: alive within [start, end) frames, 3D
/// by its dimension, transforms from the layer's parent chain and placement at its own time.
class LayerAnimation : public AbstractObjectAnimation {
public:
    LayerAnimation(const std::shared_ptr<ledra::AbstractLayer>& layer, const std::shared_ptr<ledra::Project>& project);
    ~LayerAnimation() override;

    bool isAlive() const override;
    bool isShownInView(bool nonCameraView, bool hasCamera) const override;
    int threeDFlag() const override;
    int sourceWidth() const override;
    int sourceHeight() const override;
    int startFrame() const override;
    int endFrame() const override;
    /// Flags: 2 the parent chain, 4 the layer's own placement, 8 the parent composition's part
    /// (the identity: a shot's layers live in the shot's world), in that order.
    Matrix4f transformAtTime(int frame, int flags) const override;
    Matrix4f parentTransform() const override;
    Matrix4f localTransform() const override;
    Matrix4f worldTransform() const override;
    int currentTime() const override;
    bool hasParent() const override;

    /// The layer; empty once it is gone.
    std::shared_ptr<ledra::AbstractLayer> Layer() const;

private:
    std::weak_ptr<ledra::AbstractLayer> m_layer;
};

/// A layer shown on its own in the layer viewer: untransformed, its picture on the canvas.
class LayerNoAnimation : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    bool isShownInView(bool nonCameraView, bool hasCamera) const override;
    int threeDFlag() const override { return 0; }
    Matrix4f transformAtTime(int frame, int flags) const override;
    Matrix4f parentTransform() const override { return Matrix4f(); }
    Matrix4f localTransform() const override { return Matrix4f(); }
    Matrix4f worldTransform() const override { return Matrix4f(); }
    bool hasParent() const override { return false; }
};

/// A 3D effect layer placed in the shot's world: always 3D.
class Effect3DLayerWorldTransformAnimation : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    bool is3D() const override { return true; }
    /// 1 for a flat or 3D plane layer, 2 for an unrolled one.
    int threeDFlag() const override;
};

/// A 3D model layer placed in the shot's world: always 3D.
class Model3DWorldTransformAnimation : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    bool is3D() const override { return true; }
    int threeDFlag() const override { return 1; }
};

/// The clip window of a 3D effect or 3D model layer: its placement under the clip window's
/// parent layer.
class ClipWindowTransformAnimation : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    bool is3D() const override { return true; }
    int threeDFlag() const override { return 1; }
    Matrix4f parentTransform() const override;
    Matrix4f localTransform() const override;
    Matrix4f worldTransform() const override;
    bool hasParent() const override;

private:
    std::shared_ptr<ledra::ClipWindowLayer> ClipLayer() const;
};

class Effect3DLayerClipWindowTransformAnimation : public ClipWindowTransformAnimation {
public:
    using ClipWindowTransformAnimation::ClipWindowTransformAnimation;
    /// As the layer's own: 1 flat or 3D plane, 2 unrolled.
    int threeDFlag() const override;
};

class Model3DClipWindowTransformAnimation : public ClipWindowTransformAnimation {
public:
    using ClipWindowTransformAnimation::ClipWindowTransformAnimation;
};

} // namespace kesp::ui::viewer
