/*
 * Gives the controls drawn over an object in the viewer their shared behaviour: a tree of
 * children, mouse and key dispatch, and mapping between world space, canvas and view pixels. The
 * manager is held weakly and supplies the timeline proxy, from which view state, model and camera
 * are read on demand. The Handle methods check isActive, keep the pressed flag and then call the
 * lower-case hooks, whose defaults decline the event. Geometry runs from world to clip to canvas
 * to view through a ViewMapping, and back through its inverses. While a GeometryPass is current,
 * mappings and object positions are kept in it and reused by other controls.
 */
#include "viewer/controls/Control.h"

#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/TimelineModel.h"
#include "common/rows/TreeItem.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/GeometryPass.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/selection/CanvasSelection.h"

#include <QCursor>

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

namespace kesp::ui::viewer {

// Per-control state behind the d pointer, created in the constructor and freed in the destructor.
// The object, animation and children are shared owners, while the manager is not, so a control
// never keeps its manager alive.
struct Control::Private {
    std::weak_ptr<ControlManager> manager;
    std::shared_ptr<TimelineObject> object;
    std::shared_ptr<AbstractObjectAnimation> animation;
    qvtl::QvID objectId;
    int objectKind = 0;
    int controlType = 0;
    int priority = 0;
    bool active = true;
    bool selected = false;
    bool pressed = false;
    bool hovered = false;
    std::vector<std::shared_ptr<Control>> children;
    // The last usable direction of each axis, starting with the unit axes. Axis falls back to
    // these when there is no animation or when the transform collapses the axis to nothing.
    Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::set<int> existViews;
    std::set<int> drawViews;
    bool hideWhileSiblingPressed = false;
    bool selectableByClick = false;
    bool marqueeSelectable = false;
    bool wantsKeys = false;
    bool pickPreferred = false;
    bool followsDrags = false;
    std::vector<std::shared_ptr<PropertyModifier>> propertyModifiers;
    std::unique_ptr<QCursor> cursor;
    QString toolTip;
};

namespace {

using Point3d = qvtl::matl::QvPoint<3, double>;

// Widens element by element through the flat index, so both matrix types must store their 16
// values in the same order.
Control::Matrix4d ToDouble(const Control::Matrix4f& m)
{
    Control::Matrix4d r;
    for (int i = 0; i < 16; ++i)
        r[i] = m[i];
    return r;
}

// Clip coordinates of a world point: (x, y, z, w) before the divide.
std::array<double, 4> Project4(const Control::Matrix4d& m, const Control::Point3& p)
{
    // Treats the point as a column vector with w = 1, so translations in the matrix apply. The w
    // in r[3] is left undivided because callers need its sign to tell whether the point is behind
    // the camera.
    std::array<double, 4> r{};
    const double v[4] = {p.x, p.y, p.z, 1.0};
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 4; ++c)
            r[row] += m(row, c) * v[c];
    }
    return r;
}

// The depth of a world point in [0, 1] between the near and far planes; a point behind the
// camera (negative w) takes the mirrored sign so that it never lands inside the range.
double DepthOf(const Control::Matrix4d& m, const Control::Point3& p)
{
    // With w = 0 the raw z is used instead of dividing. For negative w the result is at most -0.5:
    // clip z 3 and w -2 give -1.5, which becomes -3.5 and then a depth of -1.25.
    const auto c = Project4(m, p);
    double z = c[3] != 0.0 ? c[2] / c[3] : c[2];
    if (c[3] < 0.0)
        z = -std::fabs(z) - 2.0;
    return (z + 1.0) * 0.5;
}

const std::shared_ptr<ledra::Project> NoProject;

} // namespace

// The animation is made here and nowhere else, and only if both the object and the manager's proxy
// exist. Without it isActive is false for the whole life of the control. The selected flag is a
// snapshot that updateSelection refreshes later.
Control::Control(const std::shared_ptr<ControlManager>& manager, const std::shared_ptr<TimelineObject>& object,
                 const qvtl::QvID& objectId, int objectKind, int controlType, int priority)
    : d(new Private)
{
    d->manager = manager;
    d->object = object;
    d->objectId = objectId;
    d->objectKind = objectKind;
    d->controlType = controlType;
    d->priority = priority;
    const auto proxy = manager ? manager->Proxy() : nullptr;
    if (object && proxy)
        d->animation = CreateObjectAnimation(object, proxy);
    d->selected = proxy ? IsObjectSelected(objectId, objectKind, proxy) : false;
}

// The children must go before d is deleted, because unregistering them reads both the child list
// and the manager pointer from it.
Control::~Control()
{
    RemoveAllChildren();
    delete d;
}

// The own flag is just the last of several conditions: the animation must be alive, the object in
// front of the camera and shown in the current view. A control can thus be inactive although
// setActive(true) was called. Without a proxy the view test is skipped.
bool Control::isActive() const
{
    if (!d->animation || !d->animation->isAlive())
        return false;
    // isInFrontOfCamera is a non-const hook that subclasses override, hence the cast in this const
    // method.
    if (!const_cast<Control*>(this)->isInFrontOfCamera())
        return false;
    const auto proxy = TimelineProxy();
    if (proxy) {
        const bool nonCameraView = proxy->ActiveViewStateConst().viewType > 1;
        // The camera search walks the shot's layers; the adapters only ask it of 3D objects in
        // the camera views, so it is made only there.
        bool hasCamera = false;
        // For proxy type 0 a parent composition counts as a camera even without a camera layer,
        // which matches ViewProjectionMatrix falling back to a default camera there.
        if (!nonCameraView && d->animation->is3D()) {
            hasCamera = proxy->ActiveCameraLayer() != nullptr;
            if (!hasCamera && proxy->ProxyType() == 0)
                hasCamera = ParentComposition() != nullptr;
        }
        if (!d->animation->isShownInView(nonCameraView, hasCamera))
            return false;
    }
    return d->active;
}

// Sets the flag on the whole subtree and marks the proxy dirty, even if the value did not change.
// Children take the new value whatever their own flag was before.
void Control::setActive(bool active)
{
    if (const auto proxy = TimelineProxy())
        proxy->SetDirty(true);
    d->active = active;
    for (const auto& child : d->children)
        child->setActive(active);
}

bool Control::isSelected() const { return d->selected; }
void Control::setSelected(bool selected) { d->selected = selected; }
bool Control::intersectsRect(const QRect&) { return false; }
QMenu* Control::contextMenu() { return nullptr; }
void Control::paintOverlay(QPainter&, const std::shared_ptr<glarn::GlarnCamera>&, const Matrix4d&) { }

// Selection wins over the view filter: a selected control paints in whichever view it is active,
// an unselected one only if the active view type is in drawViews, so an empty set means it is
// never painted unselected. Children are not painted from here.
void Control::paintGL()
{
    if (!isActive())
        return;
    if (isSelected())
        paintSelected();
    else if (d->drawViews.count(ActiveViewType()) != 0)
        paintUnselected();
}

// The message may name an item other than the object itself, so the proxy first maps its id to one
// of this control's kind. Only if that equals the control's own id does update run.
void Control::UpdateIfConcerned(const qvtl::QvID& id)
{
    const auto proxy = TimelineProxy();
    if (proxy && proxy->ObjectIdOfType(id, d->objectKind) == d->objectId)
        update();
}

void Control::onInsert(const common::Message& message)
{
    if (const auto* insert = dynamic_cast<const common::InsertMsg*>(&message))
        UpdateIfConcerned(insert->id);
}

void Control::onRemove(const common::Message& message)
{
    if (const auto* remove = dynamic_cast<const common::RemoveMsg*>(&message))
        UpdateIfConcerned(remove->id);
}

void Control::onFieldChange(const common::FieldChangeMsg& message)
{
    // A change to one of these fields updates the control whatever id the message carries. Other
    // fields go through the id check below.
    static const int kViewFields[] = {1203, 1709, 2501, 2609, 4006, 5550, 5551};
    if (std::find(std::begin(kViewFields), std::end(kViewFields), message.field) != std::end(kViewFields)) {
        update();
        return;
    }
    UpdateIfConcerned(message.id);
}

void Control::onPropertyChange(const common::PropertyChangeMsg& message) { UpdateIfConcerned(message.id); }

QPointF Control::toolTipPosition() const { return QPointF(0, 0); }
std::shared_ptr<QObject> Control::contextMenuObject() { return nullptr; }
void Control::update() { }
void Control::paintSelected() { }
void Control::paintUnselected() { }
bool Control::mousePress(const MouseState&) { return false; }
bool Control::mouseDrag(const MouseState&) { return false; }
// Hovering uses the click area unless a subclass overrides this, so a changed hitTest changes the
// hover area too.
bool Control::hoverTest(const MouseState& state) { return hitTest(state.x, state.y); }
bool Control::mouseRelease(const MouseState&) { return false; }
bool Control::mouseDoubleClick(const MouseState&) { return false; }
bool Control::mouseTripleClick(const MouseState&) { return false; }
bool Control::keyPress(QKeyEvent*) { return false; }
bool Control::keyRelease(QKeyEvent*) { return false; }

// Reads the selection again from the proxy and calls update even if the flag stays the same.
// Without a proxy the control counts as unselected.
void Control::updateSelection()
{
    const auto proxy = TimelineProxy();
    setSelected(proxy ? IsObjectSelected(d->objectId, d->objectKind, proxy) : false);
    update();
}

bool Control::hitTest(int, int) { return false; }
bool Control::isInFrontOfCamera() { return true; }

// The row of the object's tree item, or -1 if the proxy, the model or the item is missing; compare
// relies on the negative value to detect that.
int Control::objectIndex() const
{
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    const auto item = model ? model->TreeItemForID(d->objectId) : nullptr;
    return item ? item->Row() : -1;
}

// A positive result ranks this control above the other: first by higher priority, then by smaller
// row, then by smaller control type. With equal priority, rows 2 and 5 give 5 - 2 = 3 for the
// control in row 2. If either row is unknown the priority difference is returned, which is then 0.
// The other control must not be null.
int Control::compare(const std::shared_ptr<Control>& other) const
{
    if (d->priority == other->d->priority) {
        const int mine = objectIndex();
        const int theirs = other->objectIndex();
        if (mine >= 0 && theirs >= 0) {
            if (mine == theirs)
                return other->d->controlType - d->controlType;
            return theirs - mine;
        }
    }
    return d->priority - other->d->priority;
}

bool Control::claimsClick(const MouseState&) { return false; }

const qvtl::QvID& Control::ObjectId() const { return d->objectId; }
int Control::ObjectKind() const { return d->objectKind; }
int Control::ControlType() const { return d->controlType; }
int Control::Priority() const { return d->priority; }
const std::shared_ptr<TimelineObject>& Control::Object() const { return d->object; }
const std::shared_ptr<AbstractObjectAnimation>& Control::Animation() const { return d->animation; }
bool Control::IsPressed() const { return d->pressed; }
void Control::SetPressed(bool pressed) { d->pressed = pressed; }
bool Control::IsHovered() const { return d->hovered; }
void Control::SetHovered(bool hovered) { d->hovered = hovered; }
const std::vector<std::shared_ptr<Control>>& Control::Children() const { return d->children; }
const std::set<int>& Control::ExistViews() const { return d->existViews; }
const std::set<int>& Control::DrawViews() const { return d->drawViews; }
bool Control::HideWhileSiblingPressed() const { return d->hideWhileSiblingPressed; }
bool Control::SelectableByClick() const { return d->selectableByClick; }
bool Control::MarqueeSelectable() const { return d->marqueeSelectable; }
bool Control::WantsKeys() const { return d->wantsKeys; }
bool Control::PickPreferred() const { return d->pickPreferred; }
bool Control::FollowsDrags() const { return d->followsDrags; }
const std::vector<std::shared_ptr<PropertyModifier>>& Control::PropertyModifiers() const
{
    return d->propertyModifiers;
}
const QCursor* Control::Cursor() const { return d->cursor.get(); }
const QString& Control::ToolTip() const { return d->toolTip; }

void Control::SetExistViews(const std::set<int>& views) { d->existViews = views; }
void Control::SetDrawViews(const std::set<int>& views) { d->drawViews = views; }
void Control::SetHideWhileSiblingPressed(bool hide) { d->hideWhileSiblingPressed = hide; }
void Control::SetSelectableByClick(bool selectable) { d->selectableByClick = selectable; }
void Control::SetMarqueeSelectable(bool selectable) { d->marqueeSelectable = selectable; }
void Control::SetWantsKeys(bool wants) { d->wantsKeys = wants; }
void Control::SetPickPreferred(bool preferred) { d->pickPreferred = preferred; }
void Control::SetFollowsDrags(bool follows) { d->followsDrags = follows; }
void Control::AddPropertyModifier(const std::shared_ptr<PropertyModifier>& modifier)
{
    d->propertyModifiers.push_back(modifier);
}
void Control::SetCursor(const QCursor& cursor) { d->cursor = std::make_unique<QCursor>(cursor); }
void Control::SetToolTip(const QString& tip) { d->toolTip = tip; }

// The returned pointer keeps the manager alive while the caller uses it, and is null once the
// manager is gone, so callers have to test it.
std::shared_ptr<ControlManager> Control::Manager() const { return d->manager.lock(); }

std::shared_ptr<TimelineProxy> Control::TimelineProxy() const
{
    const auto manager = Manager();
    return manager ? manager->Proxy() : nullptr;
}

// Looks at the descendants as well, so a container counts as pressed while one of its handles is
// being dragged.
bool Control::IsPressedInTree() const
{
    for (const auto& child : d->children) {
        if (child->IsPressedInTree())
            return true;
    }
    return d->pressed;
}

// The pressed flag is set from the hit test before mousePress runs, so the hook already sees
// IsPressed and the manager's pressed state as true. If the hook declines, both are taken back.
// The default hook returns false, so a control that does not override it never stays pressed.
bool Control::HandleMousePress(const MouseState& state)
{
    if (!isActive())
        return false;
    d->pressed = hitTest(state.x, state.y);
    if (!d->pressed)
        return false;
    const auto manager = Manager();
    if (manager)
        manager->SetPressed(true);
    d->pressed = mousePress(state);
    if (!d->pressed && manager)
        manager->SetPressed(false);
    return d->pressed;
}

bool Control::HandleMouseRelease(const MouseState& state)
{
    if (!isActive())
        return false;
    bool result = false;
    // mouseRelease runs while the flag is still set, so the hook can still ask IsPressed. The
    // manager's state is touched only by the control that was pressed.
    if (d->pressed) {
        result = mouseRelease(state);
        if (const auto manager = Manager())
            manager->SetPressed(false);
    }
    d->pressed = false;
    return result;
}

bool Control::HandleKeyPress(QKeyEvent* event)
{
    if (!isActive())
        return false;
    // Children get the key first, depth first, and the first one to accept it ends the search.
    // wantsKeys guards this control's own hook only, so a container that wants no keys still
    // passes them down.
    for (const auto& child : d->children) {
        if (child->HandleKeyPress(event))
            return true;
    }
    return d->wantsKeys && keyPress(event);
}

bool Control::HandleKeyRelease(QKeyEvent* event)
{
    if (!isActive())
        return false;
    for (const auto& child : d->children) {
        if (child->HandleKeyRelease(event))
            return true;
    }
    return d->wantsKeys && keyRelease(event);
}

// Hides the siblings of a handle in use. With three flagged arrows of which one is pressed, the
// other two become inactive; if nothing is pressed, nothing changes. A child whose own descendant
// is pressed stays active. ReactivateChildren undoes this.
void Control::DeactivateOtherChildren()
{
    if (!isActive() || d->children.empty())
        return;
    // Determined for all children before any of them is deactivated, so the outcome does not
    // depend on their order.
    bool anyPressed = false;
    for (const auto& child : d->children)
        anyPressed = anyPressed || child->IsPressedInTree();
    for (const auto& child : d->children) {
        if (child->d->hideWhileSiblingPressed && !child->IsPressedInTree() && anyPressed)
            child->setActive(false);
        child->DeactivateOtherChildren();
    }
}

// Switches the flag back on for all descendants, whatever had turned it off, but not for this
// control itself: if it is inactive, nothing below it changes.
void Control::ReactivateChildren()
{
    if (!isActive())
        return;
    for (const auto& child : d->children) {
        child->setActive(true);
        child->ReactivateChildren();
    }
}

// The camera for near plane tests, or null for 2D objects, which callers treat as nothing to clip.
// The proxy's own camera is preferred. Only for proxy type 1 is one built from the active camera
// layer, and then a new one on each call.
std::shared_ptr<glarn::GlarnCamera> Control::ViewCamera() const
{
    if (!d->animation || !d->animation->is3D())
        return nullptr;
    const auto proxy = TimelineProxy();
    if (!proxy)
        return nullptr;
    if (proxy->Camera())
        return proxy->Camera();
    if (proxy->ProxyType() != 1)
        return nullptr;
    const auto cameraLayer = std::dynamic_pointer_cast<ledra::CameraLayer>(proxy->ActiveCameraLayer());
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model());
    if (!cameraLayer || !timeline)
        return nullptr;
    const ledra::AudioVideoSettings settings = timeline->Settings();
    const double msPerFrame = ledra::AudioVideoSettings::MsPerFrame(settings.FrameRate());
    // Camera time is counted in milliseconds from the start of the layer, not of the timeline, and
    // truncated. With the playhead at frame 30, a layer start of 10 and 40 ms per frame it is 800.
    const int time = static_cast<int>((timeline->PlayheadFrame() - cameraLayer->StartFrame()) * msPerFrame);
    const ViewParameters view = ViewParametersOf(*proxy);
    return glarn::GlarnCamera::Create(view.canvasWidth, view.canvasHeight,
                                      static_cast<float>(settings.PixelAspectRatioValue()), cameraLayer,
                                      proxy->Model()->Project(), time);
}

// Maps world points to clip space. For proxy type 0 with useCamera the camera belongs to the
// object's parent composition, with that composition's size and current frame. In other cases,
// including an object without a composition, the proxy's own view is used.
Control::Matrix4d Control::ViewProjectionMatrix(bool useCamera) const
{
    const auto proxy = TimelineProxy();
    if (!proxy)
        return Matrix4d();
    if (useCamera && proxy->ProxyType() == 0) {
        const auto composition = ParentComposition();
        if (composition) {
            const auto& settings = composition->Settings();
            const int frame = composition->CurrentFrame();
            const auto cameraLayer = composition->ActiveCameraLayer(frame);
            std::shared_ptr<glarn::GlarnCamera> camera;
            if (cameraLayer) {
                const int time = static_cast<int>((frame - cameraLayer->StartFrame())
                                                  * ledra::AudioVideoSettings::MsPerFrame(settings.FrameRate()));
                camera = glarn::GlarnCamera::Create(settings.Width(), settings.Height(),
                                                    static_cast<float>(settings.PixelAspectRatioValue()), cameraLayer,
                                                    proxy->Model()->Project(), time);
            } else {
                camera = glarn::GlarnCamera::CreateDefaultCamera(settings.Width(), settings.Height(),
                                                                 settings.PixelAspectRatioValue());
            }
            // Matrices multiply from the right and act on column vectors, so a point passes the
            // eye matrix first and the clip matrix second. Swapping the two would project before
            // moving into camera space.
            Matrix4d m = camera->ClipEyeMatrix_64f();
            m *= ToDouble(camera->EyeMatrixView());
            return m;
        }
    }
    return ViewProjectionOf(*proxy, !useCamera);
}

// The camera's placement in the world, used by Axis for camera-aligned handles. For proxy type 0
// it comes straight from the camera layer; otherwise it is the inverse of the eye matrix, which
// maps world to camera. Without a camera the default matrix is returned.
Control::Matrix4f Control::CameraWorldMatrix(bool useCamera) const
{
    const auto proxy = TimelineProxy();
    if (!proxy)
        return Matrix4f();
    if (useCamera && proxy->ProxyType() == 0) {
        const auto composition = ParentComposition();
        const auto cameraLayer = composition ? composition->ActiveCameraLayer(composition->CurrentFrame()) : nullptr;
        if (!cameraLayer)
            return Matrix4f();
        const auto project = proxy->Model()->Project();
        return cameraLayer->WorldTransformationAtTime(cameraLayer->PlayheadRelativeTime(project->Assets()), project,
                                                      true);
    }
    const auto camera = useCamera ? ViewCameraOf(*proxy) : nullptr;
    if (!camera)
        return Matrix4f();
    Matrix4f eye = camera->EyeMatrixView();
    if (eye.IsInvertible())
        eye.Invert();
    return eye;
}

// Returns a unit vector for axis 0, 1 or 2 according to the view's alignment setting: 0 follows
// the object's own transform, 2 follows the camera, and other values keep the world axes. With
// relativeToParent and an existing parent the direction is given in the parent's space instead of
// the world's.
Control::Vector3 Control::Axis(int which, bool relativeToParent)
{
    Vector3 axis{which == 0 ? 1.0f : 0.0f, which == 1 ? 1.0f : 0.0f, which == 2 ? 1.0f : 0.0f};
    const auto proxy = TimelineProxy();
    const int alignment = proxy ? proxy->ActiveViewStateConst().controlsAlignment : 0;
    const auto& a = d->animation;
    if (!a)
        return d->axes[which];
    const bool parented = relativeToParent && a->hasParent();
    if (alignment == 0) {
        const Matrix4f m = parented ? a->localTransform() : a->worldTransform();
        // Z is taken as the normal of the object's transformed XY plane, not by rotating the Z
        // vector, so it stays perpendicular to the plane under skew and survives a Z scale of 0.
        // For an identity transform u is (-200, 0, 0) and v is (-200, -200, 0), whose cross
        // product is (0, 0, 40000), normalised below to (0, 0, 1).
        if (which == 2) {
            const Point3 pa = m.TransformPoint(Point3{-100, -100, 0});
            const Point3 pb = m.TransformPoint(Point3{100, -100, 0});
            const Point3 pc = m.TransformPoint(Point3{100, 100, 0});
            const float u[3] = {pa.x - pb.x, pa.y - pb.y, pa.z - pb.z};
            const float v[3] = {pa.x - pc.x, pa.y - pc.y, pa.z - pc.z};
            axis = Vector3{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        } else {
            m.RotateVector(axis);
        }
    } else {
        Matrix4f m;
        if (alignment == 2)
            m = CameraWorldMatrix(a->is3D());
        Matrix4f world = a->worldTransform();
        // Read from right to left: m gives a world direction, the inverse world transform takes it
        // into the object's space, and the local transform takes it on into the parent's. This
        // works only if the world matrix can be inverted, so the same test guards the rotation
        // below.
        if (parented && world.IsInvertible()) {
            world.Invert();
            Matrix4f toParent = a->localTransform();
            toParent *= world;
            toParent *= m;
            m = toParent;
        }
        if (alignment == 2 || (parented && a->worldTransform().IsInvertible()))
            m.RotateVector(axis);
    }
    // A scale of 0 can shrink the axis to nothing. Dividing by its length would then give invalid
    // numbers, so the last good direction is returned and the stored one is left alone.
    const float tiny = 1e-5f;
    if (std::fabs(axis.x) <= tiny && std::fabs(axis.y) <= tiny && std::fabs(axis.z) <= tiny)
        return d->axes[which];
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    axis = Vector3{axis.x / length, axis.y / length, axis.z / length};
    d->axes[which] = axis;
    return axis;
}

Control::Vector3 Control::AxisX(bool relativeToParent) { return Axis(0, relativeToParent); }
Control::Vector3 Control::AxisY(bool relativeToParent) { return Axis(1, relativeToParent); }
Control::Vector3 Control::AxisZ(bool relativeToParent) { return Axis(2, relativeToParent); }

// The object's position in world space, or the origin if the object has no position property, no
// properties or no animation.
Control::Point3 Control::ObjectPosition() const
{
    const char* name = d->object ? d->object->PositionPropertyName() : nullptr;
    const auto properties = d->object ? d->object->Properties() : nullptr;
    if (!name || !properties || !d->animation)
        return Point3{0, 0, 0};
    // The controls of one object read the same position through the same kind of animation.
    GeometryPass* pass = GeometryPass::Current();
    const AbstractObjectAnimation& animation = *d->animation;
    // The address of the animation's dynamic type is part of the key, since the animation decides
    // the time and the parent transform used. Two animation types reading the same property
    // therefore do not share a result.
    const void* kind = &typeid(animation);
    if (pass) {
        if (const Point3* kept = pass->FindPosition(properties.get(), name, kind))
            return *kept;
    }
    const Point3 position = ObjectPositionOf(name, *properties);
    if (pass)
        pass->KeepPosition(properties.get(), name, kind, position);
    return position;
}

// Needs a non-null animation, which ObjectPosition checks first. The stored value is relative to
// the parent, so the parent transform is applied last: (10, 20) under a parent moved by (100, 0,
// 0) becomes (110, 20, 0).
Control::Point3 Control::ObjectPositionOf(const char* name, const ledra::PropertyManager& properties) const
{
    const auto project = d->animation->Project();
    const bool linear = project ? project->Settings().UseLinearColor() : false;
    const ledra::PropertyValue value = properties.ValueAtTime(name, linear, d->animation->currentTime());
    Point3 p{0, 0, 0};
    // The pointer form yields null for another type, which leads to the 2D branch. There the
    // reference form throws boost::bad_get if the value is not a 2D point either.
    if (const auto* p3 = boost::get<qvtl::matl::QvPoint<3, float>>(&value)) {
        p = *p3;
    } else {
        const auto& p2 = boost::get<qvtl::matl::QvPoint<2, float>>(value);
        p = Point3{p2.x, p2.y, 0.0f};
    }
    return d->animation->parentTransform().TransformPoint(p);
}

// Inverts on first use and remembers it in bit 1 of m_inverted; ClipToWorld uses bit 2. A failed
// attempt leaves the bit clear, so the next call throws again. The source matrices must be filled
// in before the first call, because a later change would not reach the stored inverse.
const Control::Matrix4d& Control::ViewMapping::ViewToCanvas() const
{
    if (!(m_inverted & 1)) {
        if (!canvasToView.IsInvertible())
            throw std::runtime_error("You are trying to invert a matrix in MapPoint that is not invertible.");
        m_viewToCanvas = canvasToView;
        m_viewToCanvas.Invert();
        m_inverted |= 1;
    }
    return m_viewToCanvas;
}

const Control::Matrix4d& Control::ViewMapping::ClipToWorld() const
{
    if (!(m_inverted & 2)) {
        if (!projection.IsInvertible())
            throw std::runtime_error("Clip eye matrix could not be inverted.");
        m_clipToWorld = projection;
        m_clipToWorld.Invert();
        m_inverted |= 2;
    }
    return m_clipToWorld;
}

// One matrix from world to view pixels, chaining projection, canvas scaling and canvas-to-view.
// Unlike ObjectToView it does not subtract y from the view height, and the divide by w is left to
// whoever applies it.
Control::Matrix4f Control::ClipEyeMatrix(bool useCamera) const
{
    const auto proxy = TimelineProxy();
    if (!proxy)
        return Matrix4f();
    const ViewParameters view = ViewParametersOf(*proxy);
    // Moves clip range -1 to 1 onto the canvas: for a width of 1920, x of -1, 0 and 1 become 0,
    // 960 and 1920. Only the x and y entries are set; the rest come from the default matrix.
    Matrix4d toCanvas;
    toCanvas(0, 0) = view.canvasWidth * 0.5;
    toCanvas(0, 3) = view.canvasWidth * 0.5;
    toCanvas(1, 1) = view.canvasHeight * 0.5;
    toCanvas(1, 3) = view.canvasHeight * 0.5;
    Matrix4d m = CanvasToViewMatrix(view);
    m *= toCanvas;
    m *= ViewProjectionMatrix(useCamera);
    Matrix4f result;
    for (int i = 0; i < 16; ++i)
        result[i] = static_cast<float>(m[i]);
    return result;
}

// Gathers what the conversions need once, so that several points can be converted without
// rebuilding the matrices. Without a proxy the mapping stays invalid and is not stored in the
// pass.
Control::ViewMapping Control::MakeViewMapping() const
{
    ViewMapping mapping;
    const auto proxy = TimelineProxy();
    if (!proxy)
        return mapping;
    const bool is3D = d->animation && d->animation->is3D();
    GeometryPass* pass = GeometryPass::Current();
    // A 3D control of a shot's view looks through the shot's camera (see ViewProjectionMatrix).
    const void* shot = pass && is3D && proxy->ProxyType() == 0 ? ParentComposition().get() : nullptr;
    if (pass) {
        if (const ViewMapping* kept = pass->FindMapping(proxy.get(), is3D, shot))
            return *kept;
    }
    mapping.view = ViewParametersOf(*proxy);
    mapping.projection = ViewProjectionMatrix(is3D);
    mapping.canvasToView = CanvasToViewMatrix(mapping.view);
    mapping.valid = true;
    if (pass) {
        // The inverses are made once for the pass; one that cannot be made raises its text
        // again on use.
        try {
            mapping.ViewToCanvas();
        } catch (const std::runtime_error&) {
        }
        try {
            mapping.ClipToWorld();
        } catch (const std::runtime_error&) {
        }
        // Stored only after the inverses were tried, so the copies handed out later in the pass
        // already carry them.
        pass->KeepMapping(proxy.get(), is3D, shot, mapping);
    }
    return mapping;
}

QPointF Control::ObjectToView(const Point3& world) const { return ObjectToView(world, MakeViewMapping()); }

QPointF Control::ObjectToView(const Point3& world, const ViewMapping& mapping) const
{
    if (!mapping.valid)
        return QPointF();
    const auto c = Project4(mapping.projection, world);
    double qx = c[3] != 0.0 ? c[0] / c[3] : c[0];
    double qy = c[3] != 0.0 ? c[1] / c[3] : c[1];
    // Dividing by a negative w mirrors the point through the centre. The negative factor undoes
    // this and pushes the point far off the canvas, so a line towards it leaves on the correct
    // side. Clip x 1 with w -2 gives -0.5 and then 500000.
    if (c[3] < 0.0) {
        qx *= -1000000.0;
        qy *= -1000000.0;
    }
    const ViewParameters& v = mapping.view;
    const Point3d canvas{(qx + 1.0) * v.canvasWidth * 0.5, (qy + 1.0) * v.canvasHeight * 0.5, 0.0};
    const Point3d view = mapping.canvasToView.TransformPoint(canvas);
    // Canvas-to-view counts y from the bottom while view points count it from the top, hence the
    // flip. ViewToWorld makes the same flip on the way back.
    return QPointF(static_cast<float>(view.x), static_cast<float>(v.viewHeight - view.y));
}

qvtl::matl::QvPoint<3, double> Control::ViewToWorld(double x, double y, double depth) const
{
    return ViewToWorld(x, y, depth, MakeViewMapping());
}

// The reverse of ObjectToView, with depth in 0 to 1 as DepthOf returns it. On a canvas 200 wide,
// canvas x 150 becomes clip 0.5, and depth 0.5 becomes clip 0. Throws std::runtime_error if either
// matrix of the mapping cannot be inverted.
qvtl::matl::QvPoint<3, double> Control::ViewToWorld(double x, double y, double depth, const ViewMapping& mapping) const
{
    // UnprojectPoint's steps, with the two inverses made once for the mapping.
    const ViewParameters& v = mapping.view;
    const Point3d canvas = mapping.ViewToCanvas().TransformPoint(Point3d{x, v.viewHeight - y, 0.0});
    const Matrix4d& inverse = mapping.ClipToWorld();
    const Point3d clip{2.0 * canvas.x * (1.0 / v.canvasWidth) - 1.0, 2.0 * canvas.y * (1.0 / v.canvasHeight) - 1.0,
                       2.0 * depth - 1.0};
    return inverse.TransformPoint(clip);
}

// Also true for a point between the camera and the near plane, since its depth is below 0 as well.
bool Control::IsBehindCamera(const Point3& world) const
{
    const Matrix4d m = ViewProjectionMatrix(d->animation && d->animation->is3D());
    return DepthOf(m, world) < 0.0;
}

// Needs a live manager with a proxy, as the proxy is dereferenced without a test.
qvtl::matl::QvPoint<2, double> Control::ViewToCanvas(double x, double y) const
{
    return MapPoint(x, y, ViewParametersOf(*TimelineProxy()));
}

// Flips y in device pixels, so the widget height is multiplied by the pixel ratio first: height
// 500 at ratio 2 turns y 300 into 700.
QPointF Control::GLToWidgetPoint(const QPointF& point) const
{
    const auto proxy = TimelineProxy();
    const int height = proxy ? static_cast<int>(proxy->WidgetHeight() * proxy->DevicePixelRatio()) : 0;
    return QPointF(point.x(), height - point.y());
}

// Turns a mouse step into a world step. In 3D both ends are unprojected at the depth of p, because
// under perspective the same pixel step covers more world space farther away. 2D objects use depth
// 0.
Control::Vector3 Control::ViewDeltaToWorld(double x0, double y0, double x1, double y1, const Point3& p) const
{
    const ViewMapping mapping = MakeViewMapping();
    double depth = 0.0;
    if (d->animation && d->animation->is3D())
        depth = DepthOf(mapping.projection, p);
    const auto a = ViewToWorld(x0, y0, depth, mapping);
    const auto b = ViewToWorld(x1, y1, depth, mapping);
    return Vector3{float(b.x - a.x), float(b.y - a.y), float(b.z - a.z)};
}

// The last mouse step in the parent's space, for objects moved in their plane: it projects without
// the camera and drops z. Both ends are transformed before subtracting, so the parent's
// translation cancels out and only its rotation and scale remain.
qvtl::matl::QvVector<2, float> Control::ViewDeltaToParent(const MouseState& state) const
{
    const auto proxy = TimelineProxy();
    const ViewParameters v = ViewParametersOf(*proxy);
    const Matrix4d m = ViewProjectionMatrix(false);
    const auto current = UnprojectPoint(state.x, state.y, 0.0, v, m);
    const auto previous = UnprojectPoint(state.previousX, state.previousY, 0.0, v, m);
    Matrix4f parent = d->animation ? d->animation->parentTransform() : Matrix4f();
    if (parent.IsInvertible())
        parent.Invert();
    const Point3 a = parent.TransformPoint(Point3{float(current.x), float(current.y), float(current.z)});
    const Point3 b = parent.TransformPoint(Point3{float(previous.x), float(previous.y), float(previous.z)});
    return qvtl::matl::QvVector<2, float>{a.x - b.x, a.y - b.y};
}

bool Control::IntersectViewRay(int x, int y, const float plane[9], float out[3]) const
{
    const auto proxy = TimelineProxy();
    const bool is3D = d->animation && d->animation->is3D();
    // The viewer:: prefix is needed to reach the free function; the bare name would find this
    // member instead.
    return viewer::IntersectViewRay(static_cast<float>(x), static_cast<float>(y), plane, ViewParametersOf(*proxy),
                                    ViewProjectionMatrix(is3D), is3D, out);
}

// The three points span the plane. On false, hit keeps its old value.
bool Control::ViewPointOnPlane(int x, int y, const Point3 plane[3], Point3& hit) const
{
    const float corners[9] = {plane[0].x, plane[0].y, plane[0].z, plane[1].x, plane[1].y,
                              plane[1].z, plane[2].x, plane[2].y, plane[2].z};
    float out[3] = {0.0f, 0.0f, 0.0f};
    if (!IntersectViewRay(x, y, corners, out))
        return false;
    hit = Point3{out[0], out[1], out[2]};
    return true;
}

bool Control::ViewToObject(int x, int y, float out[2]) const
{
    return ViewToTimelineObject(TimelineProxy(), d->animation, x, y, out);
}

Control::Point3 Control::PointAlongAxis(const Point3& origin, const Vector3& axis, float px) const
{
    return PointAlongAxis(origin, axis, px, MakeViewMapping());
}

// Moves origin along axis by a distance given in view pixels, which keeps handles the same size on
// screen at different depths. The axis should have unit length, since it is scaled by the distance
// as it is.
Control::Point3 Control::PointAlongAxis(const Point3& origin, const Vector3& axis, float px,
                                        const ViewMapping& mapping) const
{
    const double depth = DepthOf(mapping.projection, origin);
    const QPointF view = ObjectToView(origin, mapping);
    // The world length is measured on a diagonal step at the origin's depth, so it corresponds to
    // px times the square root of 2. With 0.5 world units per pixel, px 100 gives about 70.7
    // units.
    const auto moved = ViewToWorld(view.x() + px, view.y() + px, depth, mapping);
    const auto here = ViewToWorld(view.x(), view.y(), depth, mapping);
    const double dx = moved.x - here.x, dy = moved.y - here.y, dz = moved.z - here.z;
    const float distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    // The measured distance is never negative, so the direction of a negative px has to be put
    // back here.
    const float sign = px >= 0 ? 1.0f : -1.0f;
    return Point3{origin.x + sign * axis.x * distance, origin.y + sign * axis.y * distance,
                  origin.z + sign * axis.z * distance};
}

// Without a 3D camera there is no near plane, so the segment is kept whole and reported as
// visible.
bool Control::ClipLineSegment(Point3& p0, Point3& p1) const
{
    const auto camera = ViewCamera();
    if (!camera || !d->animation || !d->animation->is3D())
        return true;
    return camera->ClipLineSegmentNearPlane(p0, p1);
}

bool Control::IsInFrontOfNearPlane(const Point3& world) const
{
    const auto camera = ViewCamera();
    return camera ? camera->IsInFrontNearClipPlane(world) : true;
}

double Control::DevicePixelRatio() const
{
    const auto proxy = TimelineProxy();
    return proxy ? proxy->DevicePixelRatio() : 1.0;
}

int Control::ActiveViewType() const
{
    const auto proxy = TimelineProxy();
    return proxy ? proxy->ActiveViewStateConst().viewType : 0;
}

// Sizes are in device pixels and follow the screen's pixel ratio. The int versions truncate: at
// ratio 1.25 the outer size is 7.5 but the hit size is 7.
float Control::HandleSize() const { return static_cast<float>(4 * DevicePixelRatio()); }
float Control::HandleOuterSize() const { return static_cast<float>(6 * DevicePixelRatio()); }
int Control::HandleHitSize() const { return static_cast<int>(6 * DevicePixelRatio()); }
int Control::MarkerSize() const { return static_cast<int>(16 * DevicePixelRatio()); }

// The widths cancel out, so x equals the height ratio divided by the pixel aspect ratio. A 1000 by
// 500 canvas in a 2000 by 1000 proxy gives (0.5, 0.5) at aspect 1 and (0.25, 0.5) at aspect 2.
// Needs a proxy.
qvtl::matl::QvPoint<2, float> Control::CanvasToViewScale() const
{
    const auto proxy = TimelineProxy();
    const ViewParameters v = ViewParametersOf(*proxy);
    const float cw = static_cast<float>(v.canvasWidth);
    const float ch = static_cast<float>(v.canvasHeight);
    const float pw = static_cast<float>(proxy->Width());
    const float ph = static_cast<float>(proxy->Height());
    const double a = proxy->PixelAspectRatio();
    const float u = static_cast<float>((1.0 / a) * (double(pw / ph) / double(cw / ch)));
    return {(cw / pw) * u, ch / ph};
}

std::shared_ptr<ledra::CompositionAsset> Control::ParentComposition() const
{
    // The kind has to be checked before the cast below, which throws boost::bad_any_cast if the
    // object does not hold a layer pointer. Other kinds have no parent composition here.
    if (d->objectKind < 1500 || d->objectKind > 1508 || !d->object)
        return nullptr;
    const auto layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(d->object->ObjectAsAny());
    if (!layer)
        return nullptr;
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model || !model->Document())
        return nullptr;
    return layer->ParentComposition(model->Project()->Assets());
}

// An unselected parent accepts a child only if the active view type is in the child's existViews;
// otherwise the child is silently dropped. A selected parent takes any child. The set is read at
// this moment only, so it must be filled before the call.
void Control::AddChild(const std::shared_ptr<Control>& child)
{
    if (!child)
        return;
    if (!isSelected() && child->d->existViews.count(ActiveViewType()) == 0)
        return;
    // The child starts with the parent's full active state, not just its flag, so adding to a
    // parent that is currently not shown switches the child off.
    child->setActive(isActive());
    d->children.push_back(child);
    RegisterTree(child);
}

// Registers descendants before the control itself, so a subtree built beforehand becomes known to
// the manager as a whole.
void Control::RegisterTree(const std::shared_ptr<Control>& control)
{
    const auto manager = Manager();
    if (!manager || !control)
        return;
    for (const auto& child : control->d->children)
        RegisterTree(child);
    manager->RegisterWeak(control);
}

void Control::UnregisterTree(const std::shared_ptr<Control>& control)
{
    const auto manager = Manager();
    if (!manager || !control)
        return;
    // Works on a copy of the list, so the loop stays valid and the children stay alive even if the
    // list changes during the calls.
    const auto children = control->d->children;
    for (const auto& child : children)
        UnregisterTree(child);
    manager->UnregisterWeak(control);
}

// Unregistering comes before clear, because clearing may destroy the children and the manager
// needs a live pointer to each one it forgets.
void Control::RemoveAllChildren()
{
    for (const auto& child : d->children)
        UnregisterTree(child);
    d->children.clear();
}

} // namespace kesp::ui::viewer
