#pragma once

#include "viewer/controls/Control.h"
#include "viewer/effectcontrols/RotatedRect.h"

#include <QObject>

#include <memory>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::viewer {

class MaskOriginControl;

/// The bounding box of the one selected mask of a layer, seen through the layer's control: a
/// dashed frame around the bounds of the mask's curve and the mask's origin as a child. A drag
/// inside the box moves the mask; a drag of the origin moves it too, or with exactly Shift moves
/// its anchor point with "position" following. Each drag is one undo step. The control's object
/// is the mask (kind 1600); it always counts as selected.
class MaskBoundingBoxControl : public QObject, public Control {
    Q_OBJECT

public:
    MaskBoundingBoxControl(const std::shared_ptr<ledra::Mask>& mask, const std::shared_ptr<TimelineObject>& object,
                           const std::shared_ptr<ControlManager>& manager);
    ~MaskBoundingBoxControl() override;
    static std::shared_ptr<MaskBoundingBoxControl> Create(const std::shared_ptr<ledra::Mask>& mask,
                                                          const std::shared_ptr<TimelineObject>& object,
                                                          const std::shared_ptr<ControlManager>& manager);

    bool isSelected() const override { return true; }
    void setSelected(bool) override { }
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    bool hitTest(int x, int y) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;

    std::shared_ptr<ledra::Mask> Mask() const { return m_mask.lock(); }
    const std::shared_ptr<MaskOriginControl>& Origin() const { return m_origin; }
    /// The bounds of the mask's curve at the object's time, in the mask's own space.
    const RotatedRect& Box() const { return m_box; }

    /// Records the mask's transformation and transform values at the object's time.
    void BeginEdit();
    /// Moves the mask by the drag from `press` to `move` (layer-plane points) seen in the mask's
    /// space at the edit's start: "position" follows the mouse; with `moveAnchor` the anchor
    /// point moves by the drag first and "position" by the same drag mapped through the mask.
    void MoveMask(const qvtl::matl::QvPoint2_32f& press, const qvtl::matl::QvPoint2_32f& move, bool moveAnchor);

private:
    void UpdateBox();

    std::weak_ptr<ledra::Mask> m_mask;
    std::shared_ptr<MaskOriginControl> m_origin;
    RotatedRect m_box;
    qvtl::matl::QvPoint2_32f m_pressPoint;
    Matrix4f m_startMatrix;
    Matrix4f m_startInverse;
    qvtl::matl::QvPoint2_32f m_startPosition;
    qvtl::matl::QvPoint2_32f m_startAnchor;
    bool m_editing = false;
};

} // namespace kesp::ui::viewer
