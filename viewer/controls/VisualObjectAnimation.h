#pragma once

#include "viewer/controls/AbstractObjectAnimation.h"

namespace kesp::ledra {
class VisualObject;
}

namespace kesp::ui::viewer {

/// A visual clip of the editing sequence at the sequence's current frame: alive within the
/// clip's frames, always flat, placed by its own transform in the sequence's frame.
class VisualObjectAnimation : public AbstractObjectAnimation {
public:
    VisualObjectAnimation(const std::shared_ptr<ledra::VisualObject>& object,
                          const std::shared_ptr<ledra::Project>& project);
    ~VisualObjectAnimation() override;

    bool isAlive() const override;
    bool isShownInView(bool nonCameraView, bool hasCamera) const override;
    int threeDFlag() const override { return 0; }
    /// A clip of an asset: the asset's size; a grade clip: its own; other clips 0.
    int sourceWidth() const override;
    int sourceHeight() const override;
    /// Media clips: their asset's pixel aspect ratio (1 when it has none).
    double pixelAspectRatio() const override;
    int startFrame() const override;
    int endFrame() const override;
    /// With flag 8 the clip's behaviour transform at that time; otherwise the identity.
    Matrix4f transformAtTime(int time, int flags) const override;
    /// The clip's behaviour transform.
    Matrix4f parentTransform() const override;
    Matrix4f localTransform() const override;
    Matrix4f worldTransform() const override;
    int currentTime() const override;

private:
    std::weak_ptr<ledra::VisualObject> m_object;
};

} // namespace kesp::ui::viewer
