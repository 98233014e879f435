#pragma once

#include "qvtl/QvID.h"
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvPoint.h"
#include "qvtl/matl/QvVector.h"
#include "viewer/geometry/ViewGeometry.h"

#include <QPointF>
#include <QString>

#include <memory>
#include <set>
#include <vector>

class QCursor;
class QKeyEvent;
class QMenu;
class QObject;
class QPainter;
class QRect;

namespace kesp::glarn {
class GlarnCamera;
}

namespace kesp::ledra {
class CompositionAsset;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {
class FieldChangeMsg;
class Message;
class PropertyChangeMsg;
} // namespace kesp::ui::common

namespace kesp::ui::viewer {

class AbstractObjectAnimation;
class ControlManager;
class PropertyModifier;
class TimelineObject;
class TimelineProxy;
struct MouseState;

/// The base of every on-canvas control: one project object seen through one view. Top-level
/// controls are owned by the view's ControlManager, children by their parent; the manager knows
/// every control weakly and each control knows its manager weakly. A control unregisters its
/// subtree before it dies. Controls with the smaller priority are asked first by hit tests and
/// drawn last. GUI thread only.
class Control {
public:
    using Point3 = qvtl::matl::QvPoint<3, float>;
    using Vector3 = qvtl::matl::QvVector<3, float>;
    using Matrix4f = qvtl::matl::QvMatrix4_32f;
    using Matrix4d = qvtl::matl::QvMatrix4_64f;

    Control(const std::shared_ptr<ControlManager>& manager, const std::shared_ptr<TimelineObject>& object,
            const qvtl::QvID& objectId, int objectKind, int controlType, int priority);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    /// The object exists now, lies in front of the camera, shows in the active view, and the
    /// control is not switched off by a sibling's drag.
    virtual bool isActive() const;
    /// Marks the view dirty and switches the whole subtree.
    virtual void setActive(bool active);
    virtual bool isSelected() const;
    virtual void setSelected(bool selected);
    /// Asked by the click selection with a 10 x 10 rectangle around the click (view pixels).
    virtual bool intersectsRect(const QRect& rect);
    virtual QMenu* contextMenu();
    virtual void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                              const Matrix4d& viewProjection);
    /// paintSelected when selected, else paintUnselected when the active view type is one of
    /// the draw views; nothing while inactive.
    virtual void paintGL();
    virtual void onInsert(const common::Message& message);
    virtual void onRemove(const common::Message& message);
    virtual void onFieldChange(const common::FieldChangeMsg& message);
    virtual void onPropertyChange(const common::PropertyChangeMsg& message);
    virtual QPointF toolTipPosition() const;
    virtual std::shared_ptr<QObject> contextMenuObject();
    virtual void update();
    virtual void paintSelected();
    virtual void paintUnselected();
    virtual bool mousePress(const MouseState& state);
    virtual bool mouseDrag(const MouseState& state);
    virtual bool hoverTest(const MouseState& state);
    virtual bool mouseRelease(const MouseState& state);
    virtual bool mouseDoubleClick(const MouseState& state);
    virtual bool mouseTripleClick(const MouseState& state);
    virtual bool keyPress(QKeyEvent* event);
    virtual bool keyRelease(QKeyEvent* event);
    virtual void updateSelection();
    /// x, y a view point.
    virtual bool hitTest(int x, int y);
    virtual bool isInFrontOfCamera();
    /// The row of the object among its parent's rows in the proxy's model; -1 without a row.
    virtual int objectIndex() const;
    /// Negative when this control comes first in hit-test order.
    virtual int compare(const std::shared_ptr<Control>& other) const;
    /// True leaves the object selection alone after a hit.
    virtual bool claimsClick(const MouseState& state);

    // State.
    const qvtl::QvID& ObjectId() const;
    int ObjectKind() const;
    int ControlType() const;
    int Priority() const;
    const std::shared_ptr<TimelineObject>& Object() const;
    const std::shared_ptr<AbstractObjectAnimation>& Animation() const;
    bool IsPressed() const;
    void SetPressed(bool pressed);
    bool IsHovered() const;
    void SetHovered(bool hovered);
    const std::vector<std::shared_ptr<Control>>& Children() const;
    const std::set<int>& ExistViews() const;
    const std::set<int>& DrawViews() const;
    bool HideWhileSiblingPressed() const;
    bool SelectableByClick() const;
    /// The mask tool's marquee asks this control's intersectsRect and selects its object.
    bool MarqueeSelectable() const;
    bool WantsKeys() const;
    bool PickPreferred() const;
    bool FollowsDrags() const;
    const std::vector<std::shared_ptr<PropertyModifier>>& PropertyModifiers() const;
    /// Null for the default cursor.
    const QCursor* Cursor() const;
    const QString& ToolTip() const;

    // Utilities.
    std::shared_ptr<ControlManager> Manager() const;
    std::shared_ptr<viewer::TimelineProxy> TimelineProxy() const;
    bool IsPressedInTree() const;
    bool HandleMousePress(const MouseState& state);
    bool HandleMouseRelease(const MouseState& state);
    bool HandleKeyPress(QKeyEvent* event);
    bool HandleKeyRelease(QKeyEvent* event);
    /// Switches off the children marked to hide while a sibling's subtree holds the press.
    void DeactivateOtherChildren();
    void ReactivateChildren();
    std::shared_ptr<glarn::GlarnCamera> ViewCamera() const;
    /// From world points to clip space: the camera's projection times its eye matrix, or the
    /// flat projection.
    Matrix4d ViewProjectionMatrix(bool useCamera) const;
    /// From world points to the view's device pixels (origin at the bottom left, y up), the
    /// depth kept as the projection gives it: the projection, the canvas mapping and pan and zoom.
    Matrix4f ClipEyeMatrix(bool useCamera) const;
    /// The camera's placement in the world (camera space to world); identity for flat views.
    Matrix4f CameraWorldMatrix(bool useCamera) const;
    Vector3 AxisX(bool relativeToParent);
    Vector3 AxisY(bool relativeToParent);
    Vector3 AxisZ(bool relativeToParent);
    Point3 ObjectPosition() const;
    /// The view point of a world point; points behind the camera land about a million view
    /// widths away.
    QPointF ObjectToView(const Point3& world) const;
    qvtl::matl::QvPoint<3, double> ViewToWorld(double x, double y, double depth) const;
    bool IsBehindCamera(const Point3& world) const;
    qvtl::matl::QvPoint<2, double> ViewToCanvas(double x, double y) const;
    QPointF GLToWidgetPoint(const QPointF& point) const;
    Vector3 ViewDeltaToWorld(double x0, double y0, double x1, double y1, const Point3& p) const;
    qvtl::matl::QvVector<2, float> ViewDeltaToParent(const MouseState& state) const;
    bool IntersectViewRay(int x, int y, const float plane[9], float out[3]) const;
    bool ViewToObject(int x, int y, float out[2]) const;
    /// A point px view pixels from origin along axis (backwards for negative px), whatever the
    /// zoom and depth.
    Point3 PointAlongAxis(const Point3& origin, const Vector3& axis, float px) const;

    /// What maps this control's world points to view points and back, made once for a run of
    /// points (a hit test, a drawing) instead of once for each: the view parameters, the
    /// world-to-clip projection and the canvas-to-view matrix. The inverses are made on first
    /// use; unprojecting raises UnprojectPoint's texts.
    class ViewMapping {
    public:
        ViewParameters view;
        Matrix4d projection;
        Matrix4d canvasToView;
        bool valid = false;
        const Matrix4d& ViewToCanvas() const;
        const Matrix4d& ClipToWorld() const;

    private:
        mutable int m_inverted = 0;
        mutable Matrix4d m_viewToCanvas;
        mutable Matrix4d m_clipToWorld;
    };
    ViewMapping MakeViewMapping() const;
    QPointF ObjectToView(const Point3& world, const ViewMapping& mapping) const;
    qvtl::matl::QvPoint<3, double> ViewToWorld(double x, double y, double depth, const ViewMapping& mapping) const;
    Point3 PointAlongAxis(const Point3& origin, const Vector3& axis, float px, const ViewMapping& mapping) const;
    bool ClipLineSegment(Point3& p0, Point3& p1) const;
    bool IsInFrontOfNearPlane(const Point3& world) const;
    /// True without a view camera, else whether the world point lies in front of its near plane.
    bool IsInFrontOfNearClipPlane(const Point3& world) const { return IsInFrontOfNearPlane(world); }
    /// The control or one of its descendants holds the press.
    bool IsHoveredInTree() const { return IsPressedInTree(); }
    /// The world-space movement between two view points (device pixels, y down), both taken
    /// back at the depth of `reference` for a 3D object and at depth 0 for a flat one; current
    /// minus previous.
    Vector3 DragDelta3D(int prevX, int prevY, int x, int y, const Point3& reference) const
    {
        return ViewDeltaToWorld(prevX, prevY, x, y, reference);
    }
    /// The movement from the previous to the current mouse position in the object's parent
    /// space, through the flat view matrices.
    qvtl::matl::QvVector<2, float> DragDelta2D(const MouseState& state) const { return ViewDeltaToParent(state); }
    /// `point` moved along `direction` by the world length that `pixels` view pixels cover at
    /// the point (backwards for negative `pixels`).
    Point3 OffsetByPixels(const Point3& point, const Vector3& direction, float pixels) const
    {
        return PointAlongAxis(point, direction, pixels);
    }
    /// Where the view ray through the device point (x, y) meets the plane through three world
    /// points; false when it does not meet it.
    bool ViewPointOnPlane(int x, int y, const Point3 plane[3], Point3& hit) const;
    float HandleSize() const;
    float HandleOuterSize() const;
    int HandleHitSize() const;
    int MarkerSize() const;
    qvtl::matl::QvPoint<2, float> CanvasToViewScale() const;
    std::shared_ptr<ledra::CompositionAsset> ParentComposition() const;
    /// Drops a child that does not exist in the active view under an unselected parent.
    void AddChild(const std::shared_ptr<Control>& child);
    void RegisterTree(const std::shared_ptr<Control>& control);
    void UnregisterTree(const std::shared_ptr<Control>& control);
    void RemoveAllChildren();

protected:
    void SetExistViews(const std::set<int>& views);
    void SetDrawViews(const std::set<int>& views);
    void SetHideWhileSiblingPressed(bool hide);
    void SetSelectableByClick(bool selectable);
    void SetMarqueeSelectable(bool selectable);
    void SetWantsKeys(bool wants);
    void SetPickPreferred(bool preferred);
    void SetFollowsDrags(bool follows);
    void AddPropertyModifier(const std::shared_ptr<PropertyModifier>& modifier);
    void SetCursor(const QCursor& cursor);
    void SetToolTip(const QString& tip);

private:
    /// The object's position property at its time, through the parent transform.
    Point3 ObjectPositionOf(const char* name, const ledra::PropertyManager& properties) const;
    double DevicePixelRatio() const;
    int ActiveViewType() const;
    void UpdateIfConcerned(const qvtl::QvID& id);
    Vector3 Axis(int which, bool relativeToParent);

    struct Private;
    Private* d;
};

} // namespace kesp::ui::viewer
