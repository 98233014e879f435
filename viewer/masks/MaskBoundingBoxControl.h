#pragma once

#include "engines/ledra/core/Scale3D.h"
#include "viewer/controls/Control.h"
#include "viewer/effectcontrols/RotatedRect.h"

#include <QObject>

#include <memory>
#include <vector>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::viewer {

class MaskBoundingBoxHandleControl;
class MaskOriginControl;
struct BoundingBox;

/// The bounding box of the one selected mask of a layer, seen through the layer's control: a
/// dashed frame around the bounds of the mask's curve through eight handles, and the mask's
/// origin, all children. A drag inside the box moves the mask; a drag of the origin moves it
/// too, or with exactly Shift moves its anchor point with "position" following. A drag of a
/// handle scales the mask about the box centre (no modifier uniformly, Shift freely), about the
/// opposite handle (Control, Control + Shift) or rotates it about the centre (Alt). Each drag is
/// one undo step. The control's object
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

    /// Active only while the mask's transformation at the object's time can be inverted.
    void setActive(bool active) override;
    bool isSelected() const override { return true; }
    void setSelected(bool) override { }
    void onFieldChange(const common::FieldChangeMsg& message) override;
    void onPropertyChange(const common::PropertyChangeMsg& message) override;
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    bool hitTest(int x, int y) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;

    std::shared_ptr<ledra::Mask> Mask() const { return m_mask.lock(); }
    const std::shared_ptr<MaskOriginControl>& Origin() const { return m_origin; }
    /// The eight handles in the order they go round the box: 3, 5, 2, 7, 1, 4, 0, 6.
    const std::vector<std::shared_ptr<MaskBoundingBoxHandleControl>>& Handles() const { return m_handles; }
    /// The bounds of the mask's curve at the object's time, in the mask's own space.
    const RotatedRect& Box() const;

    /// Records the mask's transformation and transform values at the object's time.
    void BeginEdit();
    /// Moves the mask by the drag from `press` to `move` (layer-plane points) seen in the mask's
    /// space at the edit's start: "position" follows the mouse; with `moveAnchor` the anchor
    /// point moves by the drag first and "position" by the same drag mapped through the mask.
    void MoveMask(const qvtl::matl::QvPoint2_32f& press, const qvtl::matl::QvPoint2_32f& move, bool moveAnchor);
    /// Turns a handle's drag from `press` to `move` (layer-plane points) into a scale or a
    /// rotation chosen by the modifiers as a whole; other combinations change nothing.
    void OnBoundingBoxHandleMoved(int location, const qvtl::matl::QvPoint2_32f& press,
                                  const qvtl::matl::QvPoint2_32f& move, Qt::KeyboardModifiers modifiers);
    /// Scales the start scale by (sx, sy) about the box centre; edge handles keep the other axis.
    void ScaleMask(int location, float sx, float sy);
    /// Scales the start scale by (sx, sy) keeping the point opposite the handle in place;
    /// `diagonal` runs from that point to the handle (mask space).
    void ScaleMaskFromAnchor(float sx, float sy, const qvtl::matl::QvPoint2_32f& diagonal);
    /// Rotates the mask by `angle` radians (counterclockwise in the mask's space) about the box centre.
    void RotateMask(float angle);

private:
    void UpdateBox();
    bool TransformationInvertible() const;
    /// The mean of the box corners, mask space.
    qvtl::matl::QvPoint2_32f BoxCentre() const;
    /// The start transformation with another scale and rotation (degrees).
    Matrix4f StartMatrixWith(double scaleX, double scaleY, float rotation) const;
    /// Writes "position" so that the mask-space point `c` stays where `rebuilt` would move it from.
    void KeepPointInPlace(const Matrix4f& rebuilt, const qvtl::matl::QvPoint2_32f& c);

    std::weak_ptr<ledra::Mask> m_mask;
    std::shared_ptr<MaskOriginControl> m_origin;
    std::shared_ptr<BoundingBox> m_box;
    /// The box is recomputed at the next paint.
    bool m_boxStale = true;
    std::vector<std::shared_ptr<MaskBoundingBoxHandleControl>> m_handles;
    qvtl::matl::QvPoint2_32f m_pressPoint;
    Matrix4f m_startMatrix;
    Matrix4f m_startInverse;
    qvtl::matl::QvPoint2_32f m_startPosition;
    qvtl::matl::QvPoint2_32f m_startAnchor;
    ledra::Scale3D m_startScale;
    float m_startRotation = 0.0f;
    Matrix4f m_startExtra;
    bool m_editing = false;
};

} // namespace kesp::ui::viewer
