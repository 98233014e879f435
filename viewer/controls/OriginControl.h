#pragma once

#include "viewer/controls/Control.h"

#include <memory>

namespace kesp::ui::viewer {

/// The crosshair at an object's position: grabbed, it moves every selected object freely (in
/// the view plane at the object's depth under a 3D camera), one undo entry "Position" per drag;
/// a move that would put the object behind the camera's near plane is refused. It takes part in
/// the rubber-band and click selection. Shown in the view-camera views whether its object is
/// selected or not, and in every view for a point layer.
class OriginControl : public Control {
public:
    OriginControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    using Control::SetHideWhileSiblingPressed;
    using Control::SetSelectableByClick;

    bool intersectsRect(const QRect& rect) override;
    void paintSelected() override;
    void paintUnselected() override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool hitTest(int x, int y) override;
    bool isInFrontOfCamera() override;

    /// Side of the icon, int(16 x ratio), and of the hit square, int(20 x ratio), device pixels.
    int IconSize() const;
    int HitSize() const;
    /// The object's position in view device pixels, y down.
    QPointF ViewPosition() const;

private:
    void DrawIcon();
};

} // namespace kesp::ui::viewer
