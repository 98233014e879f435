#pragma once

#include "viewer/controls/Control.h"

namespace kesp::ui::viewer {

/// The move handle of one axis of an object: a line from the object's position along the axis
/// with a cone at its tip. Dragging the cone moves the selected objects along that axis only.
/// Built by the arrow container only while the object is selected.
class ArrowControl : public Control {
public:
    /// Axis 0 X, 1 Y, 2 Z.
    ArrowControl(const std::shared_ptr<ControlManager>& manager, const std::shared_ptr<TimelineObject>& object,
                 int axis);
    static std::shared_ptr<ArrowControl> Create(const std::shared_ptr<TimelineObject>& object, int axis,
                                                const std::shared_ptr<ControlManager>& manager);

    int Axis() const { return m_axis; }
    using Control::SetHideWhileSiblingPressed;

    /// Strictly within 10 device pixels of the middle of the cone.
    bool hitTest(int x, int y) override;
    /// The shaft (or, while hovered or pressed, the long axis line) and the cone at the tip.
    void paintSelected() override;
    bool isInFrontOfCamera() override;
    bool mousePress(const MouseState& state) override;
    /// Moves along the axis by the mouse step projected on the arrow's screen direction.
    /// Raises std::runtime_error when the parent transform cannot be inverted.
    bool mouseDrag(const MouseState& state) override;

    /// The unit axis the arrow shows.
    Vector3 AxisVector();

private:
    /// The highlighted axis line in view GL pixels, fading from the colour at the object to
    /// nothing at both ends.
    void DrawFadingAxis(const qvtl::matl::QvPoint<2, float>& from, const qvtl::matl::QvPoint<2, float>& centre,
                        const qvtl::matl::QvPoint<2, float>& to, const float colour[3], float ratio);

    int m_axis = 0;
};

} // namespace kesp::ui::viewer
