#pragma once

#include "viewer/controls/Control.h"

#include <QObject>
#include <QPointF>

#include <memory>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::viewer {

class MaskOriginControlMenu;

/// The origin of a mask: a crosshair at the mask's "position" on the layer (the mask's own
/// transformation plays no part). A drag reports its moves in the layer plane with the
/// modifiers held, changing nothing itself; a right click offers MaskOriginControlMenu. Hit
/// only where it was last drawn; not hit before its first paint nor after a paint that could
/// not draw it (behind the camera).
class MaskOriginControl : public QObject, public Control {
    Q_OBJECT

public:
    MaskOriginControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                      const std::shared_ptr<ledra::Mask>& mask);
    ~MaskOriginControl() override;

    bool isSelected() const override { return true; }
    void setSelected(bool) override { }
    QMenu* contextMenu() override;
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    QPointF toolTipPosition() const override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    bool hitTest(int x, int y) override;

signals:
    void BeginEditing();
    void PositionOnLayerWasChanged(qvtl::matl::QvPoint2_32f pressPositionOnLayer,
                                   qvtl::matl::QvPoint2_32f movePositionOnLayer, Qt::KeyboardModifiers modifiers);
    void EndEditing();

private:
    std::weak_ptr<ledra::Mask> m_mask;
    QPointF m_painted;
    bool m_paintedValid = false;
    qvtl::matl::QvPoint2_32f m_pressPoint;
    std::unique_ptr<MaskOriginControlMenu> m_menu;
};

} // namespace kesp::ui::viewer
