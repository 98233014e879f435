#pragma once

#include "viewer/controls/Control.h"
#include "viewer/effectcontrols/RotatedRect.h"

#include <QObject>
#include <QPointF>

#include <memory>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::viewer {

/// The box around a mask's curve in the mask's own space, shared by its owner and the eight
/// handles on it so that the handles see every recomputation at once.
struct BoundingBox {
    RotatedRect rect;
    /// Corners exist and corners 0 and 2 differ in both x and y.
    bool IsValid() const;
};

/// One of the eight square handles on a mask's bounding box: a corner (locations 0 to 3) or an
/// edge midpoint (4 and 5 on the edges of constant y, 6 and 7 on those of constant x). A drag
/// reports its moves in the layer plane with the modifiers held and changes nothing itself; the
/// owner turns them into scale and rotation edits. Hit only where it was last drawn.
class MaskBoundingBoxHandleControl : public QObject, public Control {
    Q_OBJECT

public:
    using Location = int;

    MaskBoundingBoxHandleControl(const std::shared_ptr<ControlManager>& manager,
                                 const std::shared_ptr<TimelineObject>& object,
                                 const std::shared_ptr<ledra::Mask>& mask, const std::weak_ptr<BoundingBox>& box,
                                 Location location);
    ~MaskBoundingBoxHandleControl() override;

    bool isActive() const override;
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    QPointF toolTipPosition() const override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    bool hitTest(int x, int y) override;

    Location HandleLocation() const { return m_location; }
    /// The handle's centre in the mask's space: its corner or edge midpoint of the box, (0, 0)
    /// for an unknown location or a box without corners.
    qvtl::matl::QvPoint2_32f Position() const;
    /// The cursor shown over a handle at `location`; Qt::ArrowCursor for an unknown one.
    static Qt::CursorShape CursorOf(Location location);

signals:
    void BeginEditing();
    void PositionOnLayerWasChanged(int handleLocation, qvtl::matl::QvPoint2_32f pressPositionOnLayer,
                                   qvtl::matl::QvPoint2_32f movePositionOnLayer, Qt::KeyboardModifiers modifiers);
    void EndEditing();

private:
    std::weak_ptr<ledra::Mask> m_mask;
    std::weak_ptr<BoundingBox> m_box;
    Location m_location = 0;
    QPointF m_painted;
    bool m_paintedValid = false;
    qvtl::matl::QvPoint2_32f m_pressPoint;
    bool m_editing = false;
};

} // namespace kesp::ui::viewer
