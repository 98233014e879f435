#pragma once

#include "viewer/controls/Control.h"
#include "viewer/effectcontrols/RotatedRect.h"

#include <QObject>

#include <memory>
#include <vector>

namespace kesp::ledra {
class Mask;
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class MaskBezierControl;
class MaskBoundingBoxHandleControl;
class MaskPointControl;

/// The whole on-canvas control of one selected mask: a point control (with its two tangent
/// handles) per path point, a curve control per segment and, on a closed path, the eight handles
/// round the box of the selected path points. The children only report their drags; this
/// control turns them into undoable edits of every selected path point (one undo step per drag):
/// moves, tangent-handle moves (a locked point's opposite handle follows), scaling and rotation.
/// It draws the dashed box 15 view pixels outside the selected points and a drag inside it moves
/// them. The control's object is the mask (kind 1600); it always counts as selected.
class MaskControl : public QObject, public Control {
    Q_OBJECT

public:
    using Point2 = qvtl::matl::QvPoint2_32f;

    MaskControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                const std::shared_ptr<ledra::Mask>& mask);
    ~MaskControl() override;

    /// Active only while the mask's transformation at the object's time can be inverted.
    void setActive(bool active) override;
    bool isSelected() const override { return true; }
    void setSelected(bool) override { }
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    void onInsert(const common::Message& message) override;
    void onRemove(const common::Message& message) override;
    void onFieldChange(const common::FieldChangeMsg& message) override;
    void onPropertyChange(const common::PropertyChangeMsg& message) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    /// A changed point selection reaches the box here: it is recomputed before its next use.
    void updateSelection() override;
    bool hitTest(int x, int y) override;

    /// Recreates the point and curve controls from the path and re-adds the box handles on a
    /// closed path; a pointless path leaves no children.
    void RebuildChildren();

    std::shared_ptr<ledra::Mask> Mask() const;
    /// The box of the selected path points in the mask's space, recomputed first when stale.
    const RotatedRect& Box();
    const std::vector<std::weak_ptr<MaskPointControl>>& PointControls() const;
    const std::vector<std::weak_ptr<MaskBezierControl>>& CurveControls() const;
    /// The eight box handles in the order they go round the box: 3, 5, 2, 7, 1, 4, 0, 6.
    const std::vector<std::shared_ptr<MaskBoundingBoxHandleControl>>& BoxHandles() const;

    // The edits, started by any child's first move and by a press inside the box.

    /// Records the selected path points and their values at the object's time; on an animated
    /// path it first puts a key frame at that time on every point and on the path.
    void BeginEdit();
    void EndEdit();
    /// Moves every recorded point by the drag from `press` to `move` (layer-plane points).
    void MoveSelection(const Point2& press, const Point2& move);
    /// A tangent handle's drag: the dragged handle follows the mouse; on a locked point the
    /// opposite one turns opposite, keeping its length.
    void OnLeftHandleMoved(const std::weak_ptr<ledra::PathPoint>& point, const Point2& press, const Point2& move,
                           bool lockLengths);
    void OnRightHandleMoved(const std::weak_ptr<ledra::PathPoint>& point, const Point2& press, const Point2& move,
                            bool lockLengths);
    void OnHandleEditingEnded();
    /// A box handle's drag: scale or rotation of the recorded points by the modifiers as a whole.
    void OnBoundingBoxHandleMoved(int location, const Point2& press, const Point2& move,
                                  Qt::KeyboardModifiers modifiers);

private:
    struct Private;
    void MoveHandle(const std::weak_ptr<ledra::PathPoint>& point, const Point2& press, const Point2& move, bool left,
                    bool lockLengths);
    void ConnectPoint(const std::shared_ptr<MaskPointControl>& control);
    bool TransformationInvertible() const;

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
