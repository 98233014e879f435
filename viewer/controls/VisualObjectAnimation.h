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
    int startFrame() const override;
    int endFrame() const override;
    Matrix4f parentTransform() const override { return Matrix4f(); }
    Matrix4f localTransform() const override;
    Matrix4f worldTransform() const override;
    int currentTime() const override;

private:
    std::weak_ptr<ledra::VisualObject> m_object;
};

} // namespace kesp::ui::viewer
