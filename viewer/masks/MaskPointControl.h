#pragma once

#include "viewer/controls/Control.h"

#include <QObject>
#include <QPixmap>
#include <QPointF>

#include <memory>

namespace kesp::ledra {
class Mask;
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class MaskHandleControl;
class MaskPointControlMenu;

/// Where a point of a mask's plane lands in the view: its world point (the mask's space taken
/// through the object's world transform) and its point in logical pixels, y down. False, with
/// nothing drawn, when the object is 3D in a camera view and the point lies behind the camera.
bool MaskPointOnScreen(const Control& control, const ledra::Mask& mask, const qvtl::matl::QvPoint2_32f& point,
                       Control::Point3& world, QPointF& screen);
/// The layer-plane point under a mouse position; false when the view ray misses the plane.
bool LayerPointOf(const Control& control, const MouseState& state, qvtl::matl::QvPoint2_32f& out);
/// The path-point menu held in `menu`, made on first use from the mask and the view's model.
MaskPointControlMenu* MaskPointMenuOf(const Control& control, const std::weak_ptr<ledra::Mask>& mask,
                                      std::unique_ptr<MaskPointControlMenu>& menu);
/// Whether the square of `side` logical pixels (times the view's pixel ratio) centred on the
/// device-pixel point (x, y), taken to whole logical pixels, holds `painted` (logical pixels).
bool PaintedSquareHit(const Control& control, const QPointF& painted, int x, int y, int side);
/// One of the mask point pictures, loaded once per process at the ratio of the first call.
const QPixmap& MaskPointImage(const char* path, double devicePixelRatio);

/// The picture of one path point of a mask, drawn in the painter pass: checked while selected,
/// pressed or hovered. A click selects the point by the Shift and Ctrl rules; a drag reports its
/// moves in the layer plane as signals and changes nothing itself. While the point is selected
/// and not linear its two tangent handles are its children. Hits answer where the point was
/// last drawn; a point not drawn in the last paint is not hit. Nothing is drawn or hit once the
/// mask or the point is gone.
class MaskPointControl : public QObject, public Control {
    Q_OBJECT

public:
    MaskPointControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                     const std::shared_ptr<ledra::Mask>& mask, const std::shared_ptr<ledra::PathPoint>& point);
    ~MaskPointControl() override;

    void setSelected(bool selected) override;
    bool intersectsRect(const QRect& rect) override;
    QMenu* contextMenu() override;
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    void onFieldChange(const common::FieldChangeMsg& message) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    void updateSelection() override;
    bool hitTest(int x, int y) override;
    bool claimsClick(const MouseState& state) override;

    const std::shared_ptr<MaskHandleControl>& LeftHandle() const { return m_left; }
    const std::shared_ptr<MaskHandleControl>& RightHandle() const { return m_right; }
    std::shared_ptr<ledra::PathPoint> Point() const { return m_point.lock(); }
    std::shared_ptr<ledra::Mask> Mask() const { return m_mask.lock(); }
    /// Children: the two handle controls while selected and not linear, else none.
    void UpdateHandles();

signals:
    void BeginEditing();
    void PositionOnLayerWasChanged(qvtl::matl::QvPoint2_32f pressPositionOnLayer,
                                   qvtl::matl::QvPoint2_32f movePositionOnLayer);
    void EndEditing();

private:
    std::weak_ptr<ledra::PathPoint> m_point;
    std::weak_ptr<ledra::Mask> m_mask;
    std::shared_ptr<MaskHandleControl> m_left;
    std::shared_ptr<MaskHandleControl> m_right;
    QPointF m_painted;
    bool m_paintedValid = false;
    /// A paint has run: from then on only a drawn position is hit.
    bool m_paintRan = false;
    qvtl::matl::QvPoint2_32f m_pressPosition;
    bool m_editing = false;
    std::unique_ptr<MaskPointControlMenu> m_menu;
};

} // namespace kesp::ui::viewer
