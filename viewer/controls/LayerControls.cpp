/*
 * Chooses which child controls a layer, point layer, camera or light shows in the viewer, and
 * draws the camera's body and frustum as line segments. A refresh removes the children first and
 * then adds them again from the current selection, lock and view state, so state kept in a child
 * is lost unless the child is held as a member, as the motion path is. Listed field changes lead
 * back to the refresh. Light and camera share a prelude that must run before they add anything of
 * their own. Painting is a separate path: the camera turns world points into widget points, pair
 * by pair, and hands them to a line batch.
 */
#include <GL/glew.h>

#include "viewer/controls/LayerControls.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/MotionPathControl.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/controls/OriginControl.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/effectcontrols/LightControls.h"
#include "viewer/masks/MaskBoundingBoxControl.h"
#include "viewer/trackercontrols/TrackerControls.h"
#include "viewer/trackercontrols/TrackingPathControls.h"

#include <QtGlobal>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = Control::Point3;
using Matrix4f = Control::Matrix4f;

// Throws boost::bad_get both when the object holds another kind of thing and when it holds a null
// layer, so callers use the result without a test.
std::shared_ptr<ledra::AbstractLayer> LayerOf(const Control& control)
{
    const auto* held = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&control.Object()->GetObject());
    if (!held || !*held)
        throw boost::bad_get();
    return *held;
}

bool ShowsMotionPath(const std::shared_ptr<TimelineProxy>& proxy)
{
    return proxy && proxy->ActiveViewStateConst().showMotionPath;
}

// A null effect counts as no behaviour, so one null among several selected effects makes the whole
// selection mixed.
bool IsBehaviour(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return effect && effect->EffectCategory() == ledra::EffectInstance::CategoryBehavior;
}

std::shared_ptr<OriginControl> MakeOrigin(const Control& control)
{
    auto origin = std::make_shared<OriginControl>(control.Object(), control.Manager());
    origin->SetSelectableByClick(true);
    return origin;
}

bool IsOneOf(int field, std::initializer_list<int> fields)
{
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// The selected effects of the layer as the point, light and camera controls show them: one
// effect, or several behaviours, give one effect control each; false when neither.
bool AddEffectControls(Control& control, const std::vector<std::shared_ptr<ledra::EffectInstance>>& effects)
{
    // all_of is true for an empty list, hence the explicit size test below. No effects give false;
    // one effect of any category gives one control; three behaviours give three; two effects of
    // which one is no behaviour give false with nothing added.
    const bool allBehaviours = std::all_of(effects.begin(), effects.end(), IsBehaviour);
    if (effects.size() != 1 && !(effects.size() >= 2 && allBehaviours))
        return false;
    for (const auto& effect : effects)
        control.AddChild(Effect2DControl::Create(control.Object(), control.Manager(), effect));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Layer

LayerControl::LayerControl(const std::shared_ptr<TimelineObject>& object,
                           const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1002, 601)
    , m_motionPath(std::make_shared<MotionPathControl>(object, manager))
{
    // The motion path is already built by the initialiser list, which update() relies on when it
    // passes the selection on to it.
    update();
}

LayerControl::~LayerControl() = default;

void LayerControl::update()
{
    // Clearing comes before the early returns, so a layer that has died or been locked loses the
    // controls it had.
    RemoveAllChildren();
    if (!Animation() || !Animation()->isAlive())
        return;
    const auto layer = LayerOf(*this);
    if (layer->IsLocked())
        return;
    const auto proxy = TimelineProxy();
    const auto manager = Manager();
    if (!proxy || !manager)
        return;
    // Done ahead of the branches, so the path carries the current selection whichever of them adds
    // it.
    m_motionPath->setSelected(isSelected());
    const bool inLayerViewer = proxy->ProxyType() == 2;
    // An unrolled layer hands over to a point layer control and gets nothing else; with proxy type
    // 2 it stays without children.
    if (layer->Dimensions() == ledra::LayerDimensions_3DUnrolled) {
        if (!inLayerViewer)
            AddChild(PointLayerControl::Create(Object(), manager));
        return;
    }
    const auto model = proxy->Model();
    const auto masks = SelectedMasksInLayer(model, layer->ID());
    if (masks.size() == 1) {
        const auto& mask = *masks.begin();
        // A path needs two points to span a box; a selected mask with fewer gets none.
        if (mask->Path() && mask->Path()->Points().Count() >= 2)
            AddChild(MaskBoundingBoxControl::Create(mask, Object(), manager));
    } else if (masks.size() >= 2) {
        AddChild(ControlFactory::Create(1034, Object(), manager));
    }
    // Selected masks displace the layer's own controls, even when a lone mask with one point added
    // nothing above.
    if (!masks.empty())
        return;
    const auto effects = SelectedDazezovOfVisualObject(model, layer->ID());
    // With proxy type 2 only tracking controls can appear; the effect selection has no influence
    // there.
    if (inLayerViewer) {
        if (layer->HasTrackers())
            AddTrackingControls(layer);
        return;
    }
    // With two or more effects selected neither branch applies, and the layer shows no children at
    // all, behaviours included. The point, light and camera controls treat several effects
    // differently.
    if (effects.empty()) {
        AddChild(ControlFactory::Create(1005, Object(), manager));
        AddChild(ControlFactory::Create(1021, Object(), manager));
        AddChild(MakeOrigin(*this));
        if (ShowsMotionPath(proxy))
            AddChild(m_motionPath);
    } else if (effects.size() == 1) {
        const auto& effect = *effects.begin();
        AddChild(ControlFactory::Create(1005, Object(), manager));
        AddChild(Effect2DControl::Create(Object(), manager, effect));
        // A plain effect shows just its own control and 1005; a behaviour also brings the motion
        // path and the origin, but only while motion paths are switched on.
        if (ShowsMotionPath(proxy) && IsBehaviour(effect)) {
            AddChild(m_motionPath);
            AddChild(MakeOrigin(*this));
        }
    }
}

// Works in two steps: the selection is first reduced to either one full point control (`single`)
// or a set of outlines (`outline`), then the loop applies that to the trackers. The two are never
// both set.
void LayerControl::AddTrackingControls(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    // update() has already checked proxy and manager, so they are used here untested; another
    // caller must check them first.
    const auto proxy = TimelineProxy();
    const auto manager = Manager();
    const auto model = proxy->Model();
    const auto project = model ? model->Project() : nullptr;
    if (!project)
        return;
    const auto size = common::DataUtilities::LayerDimensions(layer, project->Assets());
    // Both sides count: a layer of 2 by 100 shows no tracking controls, whatever is selected.
    const bool bigEnough = size.first >= 3 && size.second >= 3;
    const bool paths = proxy->ActiveViewStateConst().showMotionTrackingPaths;

    std::vector<std::shared_ptr<ledra::Tracker>> trackers;
    // Null trackers are dropped here, so `k` counts real ones and the loop below can dereference
    // them.
    for (const auto& tracker : layer->Trackers())
        if (tracker)
            trackers.push_back(tracker);
    const auto selectedTrackers = SelectedTrackersOfLayer(model, layer->ID());
    const auto selectedPoints = SelectedTrackingPointsOfLayer(model, layer->ID());
    const bool group = IsKindSelectedInLayer(2402, layer->ID(), proxy);
    const std::size_t k = trackers.size(), t = selectedTrackers.size(), p = selectedPoints.size();

    bool outline = false;
    std::shared_ptr<ledra::TrackingPoint> single;
    // With a lone tracker, the selected group, the selected tracker without points, or both of its
    // points give outlines. One selected point gives the full control, unless the group is
    // selected too: t = 1, p = 1 without the group leaves `outline` false and sets `single`.
    if (k == 1) {
        outline = group || (t > 0 && p == 0) || p == 2;
        if (!outline && p == 1)
            single = *selectedPoints.begin();
    } else if (!group) {
        // With several trackers a selected group shows nothing. Two selected points count only
        // when they belong to the same tracker. For k = 3, t = 1, p = 0 `outline` is set, and the
        // loop then narrows it to the one selected tracker.
        if (t > 0 && p == 0)
            outline = true;
        else if (p == 1)
            single = *selectedPoints.begin();
        else if (p == 2)
            outline = (*selectedPoints.begin())->ParentTrackerID() == (*selectedPoints.rbegin())->ParentTrackerID();
    }

    auto addOutline = [&](const std::shared_ptr<ledra::TrackingPoint>& point) {
        AddChild(std::make_shared<Tracking2DOutlineControl>(Object(), manager, point));
        if (paths)
            AddChild(std::make_shared<TrackingPathControl>(Object(), manager, point));
    };
    for (const auto& tracker : trackers) {
        const auto& primary = tracker->PrimaryTrackingPoint();
        const auto& secondary = tracker->SecondaryTrackingPoint();
        // The selected point is shown without asking whether it is visible; its sibling in the
        // same tracker is added as an outline and must be visible.
        if (single && single->ParentTrackerID() == tracker->ID()) {
            if (!bigEnough)
                continue;
            AddChild(std::make_shared<Tracking2DControl>(Object(), manager, single));
            if (paths)
                AddChild(std::make_shared<TrackingPathControl>(Object(), manager, single));
            if (single == primary && secondary && secondary->IsVisible())
                addOutline(secondary);
            else if (single == secondary && primary && primary->IsVisible())
                addOutline(primary);
            continue;
        }
        if (!outline)
            continue;
        // A lone tracker passes without being selected itself, since the group or its two points
        // may have set `outline`. Among several, only the selected ones are outlined.
        if (k >= 2 && selectedTrackers.count(tracker) == 0)
            continue;
        if (!bigEnough)
            continue;
        if (primary && primary->IsVisible())
            addOutline(primary);
        if (secondary && secondary->IsVisible())
            addOutline(secondary);
    }
}

void LayerControl::onFieldChange(const common::FieldChangeMsg& message)
{
    // If update() comes to depend on another field, its number belongs in this list; otherwise the
    // children stay as they were until something else refreshes them.
    if (IsOneOf(message.field, {1709, 2501, 3001, 3003, 3005, 3006, 3007, 3010, 3011, 8000}))
        update();
}

void LayerControl::onPropertyChange(const common::PropertyChangeMsg&) { }

// ---------------------------------------------------------------------------------------------
// Point layer

PointLayerControl::PointLayerControl(const std::shared_ptr<TimelineObject>& object,
                                     const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1018, 604)
    , m_motionPath(std::make_shared<MotionPathControl>(object, manager))
{
}

PointLayerControl::~PointLayerControl() { m_motionPath.reset(); }

// The constructor adds no children, so a control built without this function stays empty until
// update() is called.
std::shared_ptr<PointLayerControl> PointLayerControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                             const std::shared_ptr<ControlManager>& manager)
{
    auto control = std::make_shared<PointLayerControl>(object, manager);
    control->update();
    return control;
}

void PointLayerControl::update()
{
    RemoveAllChildren();
    const auto layer = LayerOf(*this);
    if (layer->IsLocked() || !Animation() || !Animation()->isAlive())
        return;
    const auto proxy = TimelineProxy();
    const auto manager = Manager();
    if (!proxy || !manager)
        return;
    if (ShowsMotionPath(proxy)) {
        m_motionPath->setSelected(isSelected());
        AddChild(m_motionPath);
    }
    // A false result means nothing was added, so 1021 steps in both for an empty selection and for
    // several effects that are not all behaviours.
    if (!AddEffectControls(*this, SelectedDazezovOfLayer(layer->ID(), proxy)))
        AddChild(ControlFactory::Create(1021, Object(), manager));
    AddChild(MakeOrigin(*this));
}

void PointLayerControl::onFieldChange(const common::FieldChangeMsg& message)
{
    if (IsOneOf(message.field, {1709, 2609, 3001, 3003, 3005, 3006, 3007, 3010, 5551}))
        update();
}

// ---------------------------------------------------------------------------------------------
// Light and camera: the prelude both refreshes share. False when the layer shows nothing.

namespace {

// The children are gone even when this returns false, so the caller just returns. `effects` is
// filled only on the way to true. The motion path goes in before the caller's own controls.
// Whether the layer is alive is not asked here, unlike in the layer and point layer refreshes.
bool LightCameraPrelude(Control& control, const std::shared_ptr<MotionPathControl>& motionPath,
                        std::vector<std::shared_ptr<ledra::EffectInstance>>& effects)
{
    control.RemoveAllChildren();
    const auto layer = LayerOf(control);
    if (layer->IsLocked())
        return false;
    const auto proxy = control.TimelineProxy();
    if (!proxy || !control.Manager())
        return false;
    effects = SelectedDazezovOfLayer(layer->ID(), proxy);
    if (ShowsMotionPath(proxy)) {
        motionPath->setSelected(control.isSelected());
        control.AddChild(motionPath);
    }
    return true;
}

// Used by the camera control and by the group built for light type 2, so a change affects both.
const std::set<int> kViewCameraViews = {2, 3, 4, 5, 6, 7, 8};

} // namespace

CameraLayerControl::CameraLayerControl(const std::shared_ptr<TimelineObject>& object,
                                       const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1038, 614)
{
    SetExistViews(kViewCameraViews);
    SetDrawViews(ExistViews());
    // Must exist before update(), because the prelude dereferences it as soon as motion paths are
    // shown.
    m_motionPath = std::make_shared<MotionPathControl>(object, manager);
    update();
}

CameraLayerControl::~CameraLayerControl() = default;

// A camera is not drawn in the view that looks through it. Above view type 1 it is shown;
// otherwise another layer must be the active camera. With A active in view type 1, B is shown and
// A is not; with no active camera neither is.
bool CameraLayerControl::IsCameraShown() const
{
    const auto proxy = TimelineProxy();
    if (!proxy)
        return false;
    if (proxy->ActiveViewStateConst().viewType > 1)
        return true;
    const auto active = proxy->ActiveCameraLayer();
    return active && active->ID() != ObjectId();
}

void CameraLayerControl::update()
{
    std::vector<std::shared_ptr<ledra::EffectInstance>> effects;
    if (!LightCameraPrelude(*this, m_motionPath, effects))
        return;
    // Selected effects and their origin appear even where the camera itself is hidden; only the
    // camera's own controls below depend on IsCameraShown().
    if (AddEffectControls(*this, effects)) {
        AddChild(MakeOrigin(*this));
        return;
    }
    if (IsCameraShown()) {
        AddChild(MakeOrigin(*this));
        AddChild(ControlFactory::Create(1019, Object(), Manager()));
    }
}

// The message is not read: any removal reported here rebuilds all children.
void CameraLayerControl::onRemove(const common::Message&) { update(); }

void CameraLayerControl::onFieldChange(const common::FieldChangeMsg& message)
{
    if (IsOneOf(message.field, {1709, 2609, 3001, 3003, 3005, 3006, 3007, 3010, 3011, 3204, 5551}))
        update();
}

namespace {

// World units per device pixel at a world point: the world distance to the point the view
// shows one pixel to its right at the same depth.
float WorldPerPixel(const Control& control, const Point3& point, const Control::ViewMapping& mapping)
{
    const QPointF view = control.ObjectToView(point, mapping);
    const auto c = mapping.projection;
    // Rows 3 and 2 of the matrix applied to the point with an implied fourth coordinate of 1,
    // giving clip w and z.
    double w = c(3, 0) * point.x + c(3, 1) * point.y + c(3, 2) * point.z + c(3, 3);
    double z = c(2, 0) * point.x + c(2, 1) * point.y + c(2, 2) * point.z + c(2, 3);
    // A point with w of zero keeps its undivided z, which avoids a division by zero.
    if (w != 0.0)
        z /= w;
    // Maps depth from the range -1 to 1 onto 0 to 1, as ViewToWorld is given it: 0.5 becomes 0.75.
    const double depth = (z + 1.0) * 0.5;
    const auto here = control.ViewToWorld(view.x(), view.y(), depth, mapping);
    const auto right = control.ViewToWorld(view.x() + 1.0, view.y(), depth, mapping);
    const double dx = right.x - here.x, dy = right.y - here.y, dz = right.z - here.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

Point2 ToBatchPoint(const Control& control, const Point3& world, const Control::ViewMapping& mapping)
{
    const QPointF p = control.GLToWidgetPoint(control.ObjectToView(world, mapping));
    return Point2{static_cast<float>(p.x()), static_cast<float>(p.y())};
}

} // namespace

// Returns a flat list in which two consecutive points form one line; a complete body has 56 lines.
// The list is empty without an animation or proxy, or when a tested point lies behind the near
// plane.
std::vector<Point2> CameraLayerControl::BodySegments() const
{
    std::vector<Point2> segments;
    const auto& animation = Animation();
    const auto proxy = TimelineProxy();
    if (!animation || !proxy)
        return segments;
    const Matrix4f world = animation->worldTransform();
    // A scale of zero on one axis is enough to land here. Draw() catches this exception, and any
    // other caller has to as well.
    if (!world.IsInvertible())
        throw std::runtime_error(
            "You are trying to invert an invertible matrix changing CameraLayerControl Direction.");
    const auto mapping = MakeViewMapping();
    const Point3 position = world.TransformPoint(Point3{0.0f, 0.0f, 0.0f});
    const double ratio = proxy->DevicePixelRatio();
    const float unit = WorldPerPixel(*this, position, mapping);
    // The pixel count is cut to a whole number before it is scaled: at a ratio of 1.5, 35 becomes
    // 52.5 and then 52 device pixels.
    auto length = [&](int k) { return unit * static_cast<float>(static_cast<int>(ratio * k)); };
    // World lengths, measured at the camera's position; the camera's matrix carries them.
    const float depth = length(35), height = length(25), width = length(16), gap = length(6), radius = length(7);
    // Our cameras look along their local -z, so the body lies behind them, towards +z.
    const float back = 1.0f;
    const float sx[8] = {-1, -1, 1, 1, -1, -1, 1, 1};
    const float sy[8] = {-1, -1, -1, -1, 1, 1, 1, 1};
    const float sz[8] = {1, -1, -1, 1, 1, -1, -1, 1};
    Point3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The box is moved back by half its depth plus the gap, so it starts at the gap rather
        // than around the camera's position. At ratio 1 and one unit per pixel, z runs from 6 to
        // 41, x from -8 to 8 and y from -12.5 to 12.5.
        const Point3 local{sx[i] * width * 0.5f, sy[i] * height * 0.5f,
                           back * (sz[i] * depth * 0.5f + depth * 0.5f + gap)};
        corners[i] = world.TransformPoint(local);
        // One corner behind the near plane drops the whole body; lines are not clipped one by one
        // here.
        if (!IsInFrontOfNearPlane(corners[i]))
            return {};
    }
    // Corners 0 to 3 form the loop at negative y, 4 to 7 the one at positive y, and the last four
    // edges join them. Reordering the sign tables above breaks these indices.
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        segments.push_back(ToBatchPoint(*this, corners[e[0]], mapping));
        segments.push_back(ToBatchPoint(*this, corners[e[1]], mapping));
    }
    constexpr int kLens = 20;
    Point3 front[kLens], rear[kLens];
    for (int j = 0; j < kLens; ++j) {
        const float a = static_cast<float>(2.0 * M_PI * j / kLens);
        // The front ring lies at the camera's position and the rear one at the gap, where the box
        // begins, so the lens fills the space between.
        front[j] = world.TransformPoint(Point3{radius * std::cos(a), radius * std::sin(a), 0.0f});
        rear[j] = world.TransformPoint(Point3{radius * std::cos(a), radius * std::sin(a), back * gap});
    }
    for (int j = 1; j < kLens; ++j) {
        segments.push_back(ToBatchPoint(*this, front[j - 1], mapping));
        segments.push_back(ToBatchPoint(*this, front[j], mapping));
        // Returns an empty list and not the lines gathered so far, so no partial body is drawn.
        if (!IsInFrontOfNearPlane(rear[j - 1]))
            return {};
        segments.push_back(ToBatchPoint(*this, rear[j - 1], mapping));
        segments.push_back(ToBatchPoint(*this, rear[j], mapping));
    }
    // The loop above draws 19 of the 20 sides of each ring; this adds the one from point 19 back
    // to point 0.
    for (const Point3* ring : {front, rear}) {
        segments.push_back(ToBatchPoint(*this, ring[kLens - 1], mapping));
        segments.push_back(ToBatchPoint(*this, ring[0], mapping));
    }
    // Struts between the rings; points are 18 degrees apart, so these sit at 0, 72, 162 and 252
    // degrees.
    for (int j : {0, 4, 9, 14}) {
        segments.push_back(ToBatchPoint(*this, front[j], mapping));
        segments.push_back(ToBatchPoint(*this, rear[j], mapping));
    }
    return segments;
}

std::vector<Point2> CameraLayerControl::FrustumSegments() const
{
    std::vector<Point2> segments;
    const auto proxy = TimelineProxy();
    const auto camera = std::dynamic_pointer_cast<ledra::CameraLayer>(LayerOf(*this));
    const auto model = proxy ? proxy->Model() : nullptr;
    const auto project = model ? model->Project() : nullptr;
    const auto shot = ParentComposition();
    if (!camera || !project || !Animation())
        return segments;
    // The far clip is changed below, so it is set on a copy and not on the layer in the project.
    auto copy = std::dynamic_pointer_cast<ledra::CameraLayer>(ledra::AbstractLayer::Copy(*camera, 2));
    if (!copy)
        return segments;
    if (shot)
        copy->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
    const auto zoom = Animation()->ValueAtTime("zoom");
    // The far end of the drawn frustum is put at the zoom value. The pointer form of get yields
    // null for another type instead of throwing, and the copy then keeps its own far clip.
    if (const auto* value = boost::get<float>(&zoom))
        copy->SetFarClip(*value);
    const int width = shot ? shot->Settings().Width() : static_cast<int>(proxy->CanvasWidth());
    const int height = shot ? shot->Settings().Height() : static_cast<int>(proxy->CanvasHeight());
    const auto engineCamera = glarn::GlarnCamera::Create(width, height, static_cast<float>(proxy->PixelAspectRatio()),
                                                         copy, project, Animation()->currentTime());
    if (!engineCamera)
        return segments;
    std::vector<Point3> points;
    std::vector<int> indices;
    engineCamera->FrustumLineData(points, indices);
    const auto mapping = MakeViewMapping();
    const auto view = ViewCamera();
    // Indices are read in pairs, and an odd one left at the end is ignored.
    for (std::size_t i = 0; i + 1 < indices.size(); i += 2) {
        Point3 a = points[static_cast<std::size_t>(indices[i])];
        Point3 b = points[static_cast<std::size_t>(indices[i + 1])];
        // A line the clip rejects is skipped while the others stay, unlike the body, which
        // vanishes whole. Without a view camera, or for a layer that is not 3D, lines go through
        // unclipped.
        if (view && Animation()->is3D() && !view->ClipLineSegmentNearPlane(a, b))
            continue;
        segments.push_back(ToBatchPoint(*this, a, mapping));
        segments.push_back(ToBatchPoint(*this, b, mapping));
    }
    return segments;
}

void CameraLayerControl::Draw(bool selected)
{
    // Asked again at each paint, so the drawing follows the view type and active camera without
    // waiting for update().
    if (!IsCameraShown())
        return;
    const auto proxy = TimelineProxy();
    LineStyle style;
    style.lineWidth = static_cast<float>((proxy ? proxy->DevicePixelRatio() : 1.0) * 1.5);
    style.SetColor(selected ? OverlaySelectionBlue : OverlayFaintWhite);
    style.primitive = GL_LINES;
    style.smooth = 1;
    style.shadow = 0;
    std::vector<Point2> body;
    try {
        body = BodySegments();
    } catch (const std::runtime_error& error) {
        // A camera scaled to nothing has no body to draw; the rest of the overlay still paints.
        if (!m_warned) {
            // Set once per control, so a camera that stays at zero scale does not log at every
            // paint.
            m_warned = true;
            qWarning("Camera layer not drawn: %s", error.what());
        }
        // Leaves before the frustum too, so a selected camera with such a matrix draws nothing
        // here.
        return;
    }
    LineBatch batch(proxy, Manager());
    for (std::size_t i = 0; i + 1 < body.size(); i += 2)
        batch.AddSegment(body[i], body[i + 1]);
    batch.Draw(style);
    if (!selected)
        return;
    LineBatch frustum(proxy, Manager());
    const auto segments = FrustumSegments();
    for (std::size_t i = 0; i + 1 < segments.size(); i += 2)
        frustum.AddSegment(segments[i], segments[i + 1]);
    frustum.Draw(style);
}

void CameraLayerControl::paintSelected() { Draw(true); }
void CameraLayerControl::paintUnselected() { Draw(false); }

LightLayerControl::LightLayerControl(const std::shared_ptr<TimelineObject>& object,
                                     const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1039, 615)
    , m_motionPath(std::make_shared<MotionPathControl>(object, manager))
{
    update();
}

LightLayerControl::~LightLayerControl() = default;

void LightLayerControl::update()
{
    std::vector<std::shared_ptr<ledra::EffectInstance>> effects;
    if (!LightCameraPrelude(*this, m_motionPath, effects))
        return;
    const auto manager = Manager();
    // Any number and mix of effects gives one control each. Two effects that are not behaviours
    // show two controls here, while a camera would fall back to its own controls.
    if (!effects.empty()) {
        for (const auto& effect : effects)
            AddChild(Effect2DControl::Create(Object(), manager, effect));
        AddChild(MakeOrigin(*this));
        return;
    }
    const auto light = std::dynamic_pointer_cast<ledra::LightLayer>(LayerOf(*this));
    // A layer that is not a light gets type 0 and falls to the default case, so `light` is not
    // null in the cases that pass it on.
    const int type = light ? static_cast<int>(light->LightSourceType()) : 0;
    switch (type) {
    case 2: {
        // The cast is unchecked: whatever the factory makes for 1042 must be an ObjectControl.
        auto group = std::static_pointer_cast<ObjectControl>(ControlFactory::Create(1042, Object(), manager));
        if (!group)
            return;
        group->SetExistViews(kViewCameraViews);
        group->SetDrawViews(ExistViews());
        // The qualified name calls Control's own version, even if ObjectControl overrides it.
        group->Control::updateSelection();
        group->AddChild(MakeOrigin(*this));
        group->AddChild(std::make_shared<PointLightReachControl>(Object(), light, manager));
        group->AddChild(ControlFactory::Create(1019, Object(), manager));
        AddChild(group);
        break;
    }
    // The spot light control is the only child added here; the origin is not added separately as
    // it is for types 2 and 4.
    case 3: AddChild(std::make_shared<SpotLightControl>(Object(), light, manager)); break;
    // Origin and 1019 hang directly on the light control, without the group and its set of views.
    case 4:
        AddChild(MakeOrigin(*this));
        AddChild(ControlFactory::Create(1019, Object(), manager));
        break;
    // Other types show no controls beyond the motion path the prelude may have added.
    default: break;
    }
}

void LightLayerControl::onFieldChange(const common::FieldChangeMsg& message)
{
    // The camera's list with 3301 in place of 3204. A field that comes to matter to the shared
    // prelude has to be added to both lists.
    if (IsOneOf(message.field, {1709, 2609, 3001, 3003, 3005, 3006, 3007, 3010, 3011, 3301, 5551}))
        update();
}

} // namespace kesp::ui::viewer
