#pragma once

#include "viewer/controls/Control.h"

#include <QObject>
#include <QPointF>

#include <memory>

namespace kesp::ledra {
class Mask;
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class MaskPointControlMenu;

/// One tangent handle of a mask's path point (side 0 "leftHandle", 1 "rightHandle"): a dotted
/// line from the point and the handle picture, drawn in the painter pass. A drag reports its
/// moves in the layer plane as signals; with Ctrl held it first unlocks a locked point, as one
/// undo step, so that the handle moves alone. Always counts as selected.
class MaskHandleControl : public QObject, public Control {
    Q_OBJECT

public:
    MaskHandleControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                      const std::shared_ptr<ledra::Mask>& mask, const std::shared_ptr<ledra::PathPoint>& point,
                      int side);
    ~MaskHandleControl() override;

    bool isSelected() const override { return true; }
    void setSelected(bool) override { }
    QMenu* contextMenu() override;
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    bool hitTest(int x, int y) override;

    int Side() const { return m_side; }
    std::shared_ptr<ledra::Mask> Mask() const { return m_mask.lock(); }
    std::shared_ptr<ledra::PathPoint> Point() const { return m_point.lock(); }
    /// A drag keeps the other handle opposite at this handle's length (for a locked point).
    void SetLockLengths(bool lock) { m_lockLengths = lock; }
    bool LocksLengths() const { return m_lockLengths; }
    /// Hits answer where the handle lies now until the next paint.
    void ForgetPaintedPosition()
    {
        m_paintRan = false;
        m_paintedValid = false;
    }
    /// The handle's property name.
    const char* Key() const { return m_side == 0 ? "leftHandle" : "rightHandle"; }

signals:
    void BeginEditing();
    void PositionOnLayerWasChanged(qvtl::matl::QvPoint2_32f pressPositionOnLayer,
                                   qvtl::matl::QvPoint2_32f movePositionOnLayer, bool lockLengths);
    void EndEditing();

private:
    bool m_lockLengths = false;
    std::weak_ptr<ledra::PathPoint> m_point;
    std::weak_ptr<ledra::Mask> m_mask;
    int m_side = 0;
    QPoint m_painted;
    bool m_paintedValid = false;
    /// A paint has run: from then on only a drawn position is hit.
    bool m_paintRan = false;
    qvtl::matl::QvPoint2_32f m_pressPosition;
    bool m_editing = false;
    std::unique_ptr<MaskPointControlMenu> m_menu;
};

} // namespace kesp::ui::viewer
