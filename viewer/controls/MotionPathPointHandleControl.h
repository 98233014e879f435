#pragma once

#include "viewer/controls/Control.h"

#include <QRectF>

#include <memory>

namespace kesp::ledra {
class KeyFrame;
}

namespace kesp::ui::viewer {

/// One of the two spatial tangent handles of a selected Bezier key frame of a motion path: a
/// dotted line from the key frame's position to the tangent's end with a handle icon there.
/// Dragging the icon changes the key frame's incoming (side 0) or outgoing (side 1) tangent, and
/// the other one too when the key frame's tangents are locked. The drag changes the key frame
/// directly and announces each step with field-change messages; the release records the whole
/// change as one undo step with the press values as the old ones. Pressing the tangent of an
/// "Auto Bezier" key frame first makes it "Manual Bezier" (its own undo step). GUI thread only.
class MotionPathPointHandleControl : public Control {
public:
    static std::shared_ptr<MotionPathPointHandleControl> Create(const std::shared_ptr<TimelineObject>& object,
                                                                const std::shared_ptr<ControlManager>& manager,
                                                                const std::shared_ptr<ledra::KeyFrame>& keyFrame,
                                                                int side);
    MotionPathPointHandleControl(const std::shared_ptr<TimelineObject>& object,
                                 const std::shared_ptr<ControlManager>& manager,
                                 const std::shared_ptr<ledra::KeyFrame>& keyFrame, int side);
    ~MotionPathPointHandleControl() override;

    /// Always: a handle exists only while its point is selected.
    bool isSelected() const override { return true; }
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    void updateSelection() override { }
    bool hitTest(int x, int y) override;

    int Side() const { return m_side; }
    /// The tangent of a side, relative to the key frame's value.
    Vector3 HandleOffset(int side) const;
    const QRectF& IconRect() const { return m_iconRect; }
    bool IconRectValid() const { return m_iconRectValid; }

private:
    Point3 KeyFramePoint() const;
    void SetOffset(int side, const Vector3& vector) const;

    std::weak_ptr<ledra::KeyFrame> m_keyFrame;
    int m_side = 0;
    int m_otherSide = 1;
    Vector3 m_startVector{0, 0, 0};
    Vector3 m_otherStartVector{0, 0, 0};
    QRectF m_iconRect;
    bool m_iconRectValid = false;
};

} // namespace kesp::ui::viewer
