#pragma once

#include "viewer/controls/Control.h"
#include "viewer/controls/LineBatch.h"

#include <array>
#include <memory>

namespace kesp::ui::viewer {

class QuadHandleControl;

/// The outline of an object's width x height rectangle in its world placement, with a handle
/// at each corner. It stands for the object in a pick, is hit over the whole rectangle, and a
/// drag inside it moves the position of every selected object (one undo entry). It carries the
/// object's position modifier. Drawn blue while the object is selected, faint white in the
/// views of other cameras while it is not.
class QuadControl : public Control {
public:
    QuadControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<PropertyModifier>& modifier,
                const std::shared_ptr<ControlManager>& manager);
    /// The same under another control type and priority (the text-box outline).
    QuadControl(const std::shared_ptr<ControlManager>& manager, const std::shared_ptr<TimelineObject>& object,
                const std::shared_ptr<PropertyModifier>& modifier, int controlType = 1005, int priority = 500);
    ~QuadControl() override;

    void paintSelected() override;
    void paintUnselected() override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool hitTest(int x, int y) override;
    bool isInFrontOfCamera() override;

    /// The edge from corner i to corner j in device pixels, y down, clipped at the near plane
    /// for a 3D object; with `cutAtHandles` it runs between the borders of the two handle
    /// squares. False when nothing of it lies in front of the camera.
    bool EdgeSegment(int i, int j, bool cutAtHandles, qvtl::matl::QvPoint<2, float>& start,
                     qvtl::matl::QvPoint<2, float>& end) const;
    /// The four edges (2-3, 3-0, 0-1, 1-2) in OpenGL window coordinates.
    LineBatch BuildEdgeBatch(bool cutAtHandles) const;
    const std::array<std::shared_ptr<QuadHandleControl>, 4>& Handles() const { return m_handles; }

private:
    void Build(const std::shared_ptr<PropertyModifier>& modifier, const std::shared_ptr<ControlManager>& manager);

    std::array<std::shared_ptr<QuadHandleControl>, 4> m_handles;
};

/// Moves the position of every selected object by the drag's step, as the pointer moved over
/// the control's object (one merged undo step per drag).
void DragObjectPosition(const Control& control, const MouseState& state);

} // namespace kesp::ui::viewer
