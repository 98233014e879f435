#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "viewer/controls/AbstractObjectAnimation.h"

namespace kesp::glarn {
class GlarnTextData;
} // namespace kesp::glarn

namespace kesp::ledra {
class AbstractLayer;
class ClipWindowLayer;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

/// A composite-shot layer at its parent shot's playhead: alive within [start, end) frames, 3D
/// by its dimension, transforms from the layer's parent chain and placement at its own time. A
/// layer aligned towards the active camera is turned to face the camera in its own and world
/// transforms.
class LayerAnimation : public AbstractObjectAnimation {
public:
    LayerAnimation(const std::shared_ptr<ledra::AbstractLayer>& layer, const std::shared_ptr<ledra::Project>& project);
    ~LayerAnimation() override;

    bool isAlive() const override;
    /// A 3D layer in a view camera or a view with a camera; a flat one only in a view that
    /// looks through the active camera (or has no camera at all).
    bool isShownInView(bool nonCameraView, bool hasCamera) const override;
    int threeDFlag() const override;
    /// Asset, grade and 3D model layers: their pixel size; 0 for the others.
    int sourceWidth() const override;
    int sourceHeight() const override;
    /// Asset layers: their asset's pixel aspect ratio (1 when it has none).
    double pixelAspectRatio() const override;
    int startFrame() const override;
    int endFrame() const override;
    /// Flags: 2 the parent chain, 4 the layer's own placement, 8 the shot's layer simulation
    /// at that time (which replaces the product); 1 is passed on.
    Matrix4f transformAtTime(int time, int flags) const override;
    Matrix4f parentTransform() const override;
    Matrix4f localTransform() const override;
    Matrix4f worldTransform() const override;
    int currentTime() const override;
    /// Aligned towards a layer that is set.
    bool hasParent() const override;

    /// Text layers: the bounds of their box's layout.
    bool contentArea(float area[4]) const override;
    /// The layouts a text layer's bounds are read from.
    void SetTextData(const std::shared_ptr<glarn::GlarnTextData>& data) { m_textData = data; }

    /// The layer; empty once it is gone.
    std::shared_ptr<ledra::AbstractLayer> Layer() const;

protected:
    /// An adapter of a part of the layer (a model node, a particle shape): `handle` is the
    /// part's, the times and span are the layer's.
    LayerAnimation(const std::shared_ptr<TimelineObject>& handle, const std::shared_ptr<ledra::AbstractLayer>& layer,
                   const std::shared_ptr<ledra::Project>& project);

    /// The playhead in the layer's own time.
    ledra::RelativeTime LayerTime(const ledra::AbstractLayer& layer, const ledra::Project& project) const;
    /// The layer's shot frame of its own time.
    ledra::FrameNumber LayerFrame(const ledra::AbstractLayer& layer, ledra::RelativeTime time,
                                  const ledra::Project& project) const;
    bool LayerAlive(const ledra::AbstractLayer& layer, const ledra::Project& project) const;
    /// The shot that holds the layer; null when none.
    static std::shared_ptr<ledra::CompositionAsset> CompositionOf(const ledra::AbstractLayer& layer,
                                                                  const ledra::Project& project);
    /// The layer's world matrix at its own time (the parent chain and simulation included).
    Matrix4f LayerWorld(const ledra::AbstractLayer& layer, ledra::RelativeTime time,
                        const std::shared_ptr<ledra::Project>& project) const;
    /// The product of flags 2, 4 and 8 of `transformAtTime` for the layer.
    Matrix4f LayerTransformAtTime(const ledra::AbstractLayer& layer, int time, int flags,
                                  const std::shared_ptr<ledra::Project>& project) const;
    /// Shown by the rule of layers with a clip window: a flat layer everywhere, else in a view
    /// camera or a view with a camera.
    bool ShownAsClipWindow(bool nonCameraView, bool hasCamera) const;
    /// 1 for a flat or 3D plane layer, 2 for an unrolled one.
    int ClipWindowDimension() const;

private:
    /// `x` turned by the layer's alignment: a world placement (`world`) by any alignment, the
    /// layer's own transform by the turn towards the active camera only (an asset layer's).
    Matrix4f Aligned(const ledra::AbstractLayer& layer, ledra::RelativeTime time,
                     const std::shared_ptr<ledra::Project>& project, const Matrix4f& x, bool world) const;

    std::weak_ptr<ledra::AbstractLayer> m_layer;
    std::weak_ptr<glarn::GlarnTextData> m_textData;
};

/// A layer shown on its own in the layer viewer: untransformed, its picture centred on the
/// canvas in square pixels.
class LayerNoAnimation : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    bool isAlive() const override { return true; }
    bool isShownInView(bool nonCameraView, bool hasCamera) const override;
    int threeDFlag() const override { return 0; }
    /// As LayerAnimation; a 3D effect layer of dimension 1 answers its own size.
    int sourceWidth() const override;
    int sourceHeight() const override;
    /// The world transform stretches x already.
    double pixelAspectRatio() const override { return 1.0; }
    int startFrame() const override { return 0; }
    int endFrame() const override { return 0; }
    Matrix4f transformAtTime(int time, int flags) const override;
    Matrix4f parentTransform() const override { return Matrix4f(); }
    Matrix4f localTransform() const override { return Matrix4f(); }
    /// The source picture moved to centre on the origin, then x stretched by the layer's pixel
    /// aspect ratio; the identity without a source asset with a picture.
    Matrix4f worldTransform() const override;
    bool hasParent() const override { return false; }
};

/// A 3D effect layer placed in the shot's world: always 3D, no camera-facing turn, no size.
class Effect3DLayerWorldTransformAnimation : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    bool isShownInView(bool nonCameraView, bool hasCamera) const override;
    bool is3D() const override { return true; }
    /// 1 for a flat or 3D plane layer, 2 for an unrolled one.
    int threeDFlag() const override;
    int sourceWidth() const override { return 0; }
    int sourceHeight() const override { return 0; }
    int startFrame() const override { return 0; }
    int endFrame() const override { return 0; }
    /// The base rule: the parent transform.
    Matrix4f transformAtTime(int time, int flags) const override;
    Matrix4f localTransform() const override;
    Matrix4f worldTransform() const override;
    bool hasParent() const override { return false; }
};

/// A 3D model layer placed in the shot's world: always 3D, no camera-facing turn, no size.
class Model3DWorldTransformAnimation : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    bool isShownInView(bool nonCameraView, bool hasCamera) const override;
    bool is3D() const override { return true; }
    int threeDFlag() const override;
    int sourceWidth() const override { return 0; }
    int sourceHeight() const override { return 0; }
    Matrix4f localTransform() const override;
    Matrix4f worldTransform() const override;
    bool hasParent() const override { return false; }
};

/// The clip window of a 3D effect or 3D model layer: its placement under the clip window's
/// parent layer.
class ClipWindowTransformAnimation : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    bool isShownInView(bool nonCameraView, bool hasCamera) const override;
    bool is3D() const override { return true; }
    int threeDFlag() const override;
    /// The clip window's size.
    int sourceWidth() const override;
    int sourceHeight() const override;
    int startFrame() const override { return 0; }
    int endFrame() const override { return 0; }
    Matrix4f transformAtTime(int time, int flags) const override;
    Matrix4f parentTransform() const override;
    Matrix4f localTransform() const override;
    Matrix4f worldTransform() const override;
    bool hasParent() const override { return false; }

private:
    std::shared_ptr<ledra::ClipWindowLayer> ClipLayer() const;
};

class Effect3DLayerClipWindowTransformAnimation : public ClipWindowTransformAnimation {
public:
    using ClipWindowTransformAnimation::ClipWindowTransformAnimation;
};

class Model3DClipWindowTransformAnimation : public ClipWindowTransformAnimation {
public:
    using ClipWindowTransformAnimation::ClipWindowTransformAnimation;
};

} // namespace kesp::ui::viewer
