#pragma once

#include "viewer/controls/Control.h"

namespace kesp::ui::viewer {

/// The rotate handle of one axis of an object: a small square 50 device pixels from the
/// object's position. A 2D object has only the Z handle, which edits its Z rotation; the X, Y
/// and Z handles of a 3D object edit its orientation. Built by the rotation-handle container
/// only while the object is selected.
class RotationHandleControl : public Control {
public:
    /// Axis 0 X, 1 Y, 2 Z.
    RotationHandleControl(const std::shared_ptr<ControlManager>& manager, const std::shared_ptr<TimelineObject>& object,
                          int axis);
    static std::shared_ptr<RotationHandleControl> Create(const std::shared_ptr<TimelineObject>& object, int axis,
                                                         const std::shared_ptr<ControlManager>& manager);

    int Axis() const { return m_axis; }
    using Control::SetHideWhileSiblingPressed;

    Point3 HandlePosition();
    Point3 HandlePosition(const ViewMapping& mapping);
    /// Inside the 12 device-pixel square around the handle, at the view's own ratio.
    bool hitTest(int x, int y) override;
    /// The square with its white outline, and the ring while hovered or pressed.
    void paintSelected() override;
    bool isInFrontOfCamera() override;
    bool mousePress(const MouseState& state) override;
    /// Turns the selected objects by the angle swept about the handle's axis since the press.
    /// Raises std::runtime_error for a singular axis matrix; a ray missing the plane is skipped.
    bool mouseDrag(const MouseState& state) override;

private:
    int m_axis = 0;
    float m_accumulatedAngle = 0.0f;
    Vector3 m_pressAxis;
    Matrix4f m_startOrientation;
};

} // namespace kesp::ui::viewer
