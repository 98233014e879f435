/*
 * Turns drags over a view seen through a camera layer into edits of that layer's position, target,
 * rotations and zoom. Each camera gesture first takes a fresh snapshot of the layer through Begin,
 * works out new values from it and the pixel deltas, and hands them to property modifiers. Phase 0
 * opens an edit, phase 1 writes values, and other phases write no property. Most modifiers are
 * cached by layer ID, so the phases of one drag reach the same objects. The view state carries the
 * previous camera position, the orbit pivot and the flip from one event to the next. Picture
 * panning, wheel zoom and Reset act on the view and leave the layer's properties alone.
 */
#include "viewer/camera/ActiveCameraController.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/NearlyEqual.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/LayerAlignment.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/matl/QvQuaternion.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/PropertyModifier.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kesp::ui::viewer {

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;
using Matrix4 = qvtl::matl::QvMatrix<4, 4, float>;

constexpr float kRadians = 0.017453292f;
constexpr float kDegrees = 57.295776f;
// Radians per dragged pixel: 900 pixels make a half turn, so one pixel is 0.2 degrees.
constexpr double kOrbitPerPixel = 3.14159265358979323846 / 900.0;

Point3 Plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 Minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Times(const Point3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// Scales to unit length, so (0, 0, 5) becomes (0, 0, 1). A vector whose components all lie within
// 1e-5 of zero comes back unchanged, which avoids dividing by a length of zero; callers may
// therefore get a result that is not of unit length.
Point3 NormalisedUnlessTiny(const Point3& a)
{
    constexpr float kTiny = 1e-5f;
    if (std::abs(a.x) <= kTiny && std::abs(a.y) <= kTiny && std::abs(a.z) <= kTiny)
        return a;
    return Times(a, 1.0f / std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z));
}
Point3 Restored(const std::array<float, 3>& p) { return {p[0], p[1], p[2]}; }

// A direction of the layer's own space turned into the world by its transform.
Point3 Turned(const Matrix4& world, const Point3& direction)
{
    qvtl::matl::QvVector<3, float> v{direction.x, direction.y, direction.z};
    world.RotateVector(v);
    // Unit length matters because the callers multiply the direction by a pixel count to get a
    // distance.
    return NormalisedUnlessTiny({v.x, v.y, v.z});
}

// Make picks a key by its position here, so the order must match its list of caches.
const char* const kKeys[] = {"position", "target", "rotationX", "rotationY", "rotationZ"};

// The texts are spelled out as literals because Qt's translation tools collect only literal
// strings. Any key not tested above the last return gets the Z rotation label, so a new key needs
// its own branch.
QString LabelOf(const char* key)
{
    const QString name = QString::fromLatin1(key);
    if (name == QLatin1String("position"))
        return QCoreApplication::translate("ActiveCameraController", "Position");
    if (name == QLatin1String("target"))
        return QCoreApplication::translate("ActiveCameraController", "Target");
    if (name == QLatin1String("rotationX"))
        return QCoreApplication::translate("ActiveCameraController", "Rotation (X)");
    if (name == QLatin1String("rotationY"))
        return QCoreApplication::translate("ActiveCameraController", "Rotation (Y)");
    return QCoreApplication::translate("ActiveCameraController", "Rotation (Z)");
}

// Opens an edit with the value the property has at that time as its starting value. It has to run
// before the SetValue calls that belong to the edit.
void StartEdit(PropertyModifier& modifier, int time) { modifier.SetStart(modifier.ValueAtTime(time), time); }

// The layer's rotations at the time (degrees) as the matrix of their negated turns.
Matrix4 RotationOf(const ledra::PropertyManager& properties, ledra::RelativeTime time)
{
    // The turns are applied in the order X, Y, Z, and another order would give a different
    // orientation. Because the angles are negated here, code that writes angles derived from this
    // matrix back to the layer negates them again.
    Matrix4 rotation;
    rotation.RotateX(-boost::get<float>(properties.ValueAtTime("rotationX", time)) * kRadians);
    rotation.RotateY(-boost::get<float>(properties.ValueAtTime("rotationY", time)) * kRadians);
    rotation.RotateZ(-boost::get<float>(properties.ValueAtTime("rotationZ", time)) * kRadians);
    return rotation;
}

} // namespace

// What one event knows about the camera layer before it changes anything. It is rebuilt by Begin
// for every event, so position is the value the previous event left behind, and time is relative
// to the layer, not to the composition.
struct ActiveCameraController::Edit {
    std::shared_ptr<ledra::AbstractLayer> layer;
    ledra::RelativeTime time = 0;
    Point3 position;
    int mode = ledra::AutoOrient_None;
};

ActiveCameraController::ActiveCameraController(const std::shared_ptr<TimelineProxy>& proxy)
    : CameraController(proxy)
{
    // A camera left by another view type would be looked through instead of the camera layer.
    proxy->SetCamera(nullptr);
    RecreateViewAtTimelineSize(*proxy);
}

ActiveCameraController::~ActiveCameraController() = default;

// Fills the snapshot and returns false if there is no active camera layer, no properties or no
// project. Callers must then stop, since the snapshot may be only partly filled. After a true
// result they use the model and project without checking them again.
bool ActiveCameraController::Begin(Edit& edit) const
{
    edit.layer = Proxy()->ActiveCameraLayer();
    const auto model = Proxy()->Model();
    const auto project = model && model->Document() ? model->Project() : nullptr;
    if (!edit.layer || !edit.layer->Properties() || !project)
        return false;
    edit.time = edit.layer->PlayheadRelativeTime(project->Assets());
    edit.position = boost::get<Point3>(edit.layer->Properties()->ValueAtTime("position", edit.time));
    edit.mode = edit.layer->AutoOrientation();
    return true;
}

std::shared_ptr<PropertyModifier> ActiveCameraController::Make(const Edit& edit, const Modifiers* cache) const
{
    const Modifiers* caches[] = {&m_positionModifiers, &m_targetModifiers, &m_rotationXModifiers, &m_rotationYModifiers,
                                 &m_rotationZModifiers};
    // The index of the cache in the list selects the key, for example the second cache gives
    // "target". The pointer must be the address of one of these five members; any other would
    // index past the end of the keys.
    const char* key = kKeys[std::find(std::begin(caches), std::end(caches), cache) - std::begin(caches)];
    return PropertyModifier::CreateForObject(key, LabelOf(key), edit.layer->ID(), common::TypeCameraLayer, Proxy());
}

// Makes sure each listed cache holds a modifier for this layer, so the at() calls that follow
// cannot throw. If one is missing, all the listed ones are made anew, replacing those already
// there.
void ActiveCameraController::Fetch(const Edit& edit, std::initializer_list<Modifiers*> caches)
{
    const bool missing = std::any_of(caches.begin(), caches.end(),
                                     [&](const Modifiers* cache) { return !cache->count(edit.layer->ID()); });
    if (!missing)
        return;
    for (Modifiers* cache : caches)
        (*cache)[edit.layer->ID()] = Make(edit, cache);
}

// Records where the camera was before this event, but only if it really moves. An event without
// movement would otherwise make the last two positions equal and wipe out the direction of travel
// that the orbits use as a hint.
void ActiveCameraController::KeepLastPosition(const Edit& edit, const Point3& position)
{
    if (common::NearlyEqual(position.x, edit.position.x) && common::NearlyEqual(position.y, edit.position.y)
        && common::NearlyEqual(position.z, edit.position.z))
        return;
    Proxy()->ActiveViewState().lastCameraPosition = {edit.position.x, edit.position.y, edit.position.z};
}

// Expects the position modifier to have been fetched already. Phases other than 0 and 1 only
// update the remembered position.
void ActiveCameraController::MovePosition(const Edit& edit, const Point3& position, int phase)
{
    KeepLastPosition(edit, position);
    auto& modifier = *m_positionModifiers.at(edit.layer->ID());
    if (phase == 0)
        StartEdit(modifier, edit.time);
    else if (phase == 1)
        modifier.SetValue(position);
}

void ActiveCameraController::PanCamera(int dx, int dy, int phase)
{
    Edit edit;
    if (!Begin(edit))
        return;
    Fetch(edit, {&m_positionModifiers, &m_targetModifiers});
    const Point3 target = boost::get<Point3>(edit.layer->Properties()->ValueAtTime("target", edit.time));
    // Left and up of the picture: the placement the camera is looked through with, turned towards
    // what it aims at.
    const auto model = Proxy()->Model();
    const auto project = model->Project();
    const auto shot = edit.layer->ParentComposition(project->Assets());
    const Matrix4 aimed =
        ledra::AlignedWorldTransformation(*edit.layer, static_cast<double>(edit.time), project, shot.get());
    const Point3 left = Turned(aimed, {-1, 0, 0});
    const Point3 up = Turned(aimed, {0, 1, 0});
    // One unit per pixel: dx = 10 and dy = 5 move the camera 10 units to its left and 5 units up,
    // so the picture appears to follow a drag to the right.
    const Point3 move = Plus(Times(left, static_cast<float>(dx)), Times(up, static_cast<float>(dy)));
    const Point3 position = Plus(edit.position, move);
    KeepLastPosition(edit, position);
    const bool withTarget = edit.mode == ledra::AutoOrient_TowardsTargetPosition;
    auto& positionModifier = *m_positionModifiers.at(edit.layer->ID());
    auto& targetModifier = *m_targetModifiers.at(edit.layer->ID());
    if (phase == 0) {
        StartEdit(positionModifier, edit.time);
        if (withTarget)
            StartEdit(targetModifier, edit.time);
    } else if (phase == 1) {
        positionModifier.SetValue(position);
        // Shifting the target by the same amount keeps the line of sight parallel; moving the
        // position alone would turn the camera.
        if (withTarget)
            targetModifier.SetValue(Plus(target, move));
    }
}

void ActiveCameraController::DollyCamera(int, int dy, int phase)
{
    Edit edit;
    if (!Begin(edit))
        return;
    Fetch(edit, {&m_positionModifiers});
    // Straight ahead of the picture: the placement the camera is looked through with, turned
    // towards what it aims at.
    const auto project = Proxy()->Model()->Project();
    const auto shot = edit.layer->ParentComposition(project->Assets());
    const Matrix4 aimed =
        ledra::AlignedWorldTransformation(*edit.layer, static_cast<double>(edit.time), project, shot.get());
    Point3 direction = Turned(aimed, {0, 0, -1});
    // With a target the camera travels along the line to it. If it already sits on the target this
    // direction is almost zero, and the camera hardly moves.
    if (edit.mode == ledra::AutoOrient_TowardsTargetPosition)
        direction = NormalisedUnlessTiny(
            Minus(boost::get<Point3>(edit.layer->Properties()->ValueAtTime("target", edit.time)), edit.position));
    const Point3& p = edit.position;
    // The step grows with the distance from the origin but is at least one unit per pixel: at 5000
    // units a pixel moves 5, at 500 it moves 1 rather than 0.5. A negative dy moves forward.
    float speed = 0.001f * std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (speed <= 1.0f)
        speed = 1.0f;
    const Point3 position = Plus(p, Times(direction, -static_cast<float>(dy) * speed));
    MovePosition(edit, position, phase);
}

// Works in phase 1 only, with a modifier made for each event, so every event opens its edit and
// writes its value in one go.
void ActiveCameraController::ZoomCamera(int, int dy, int phase)
{
    if (phase != 1)
        return;
    Edit edit;
    if (!Begin(edit))
        return;
    const auto& properties = *edit.layer->Properties();
    const auto modifier =
        PropertyModifier::CreateForObject("zoom", QCoreApplication::translate("ActiveCameraController", "Zoom"),
                                          edit.layer->ID(), common::TypeCameraLayer, Proxy());
    // Without a declared range the limits are those of float, so the clamping below has no effect
    // on finite values.
    float lo = -std::numeric_limits<float>::max();
    float hi = std::numeric_limits<float>::max();
    if (properties.HasRange("zoom")) {
        const ledra::PropertyValueRange range = properties.Range("zoom");
        lo = boost::get<float>(range.minimum);
        hi = boost::get<float>(range.maximum);
    }
    const float zoom = boost::get<float>(properties.ValueAtTime("zoom", edit.time));
    // Zooming is proportional: dy = 100 multiplies the zoom by 0.9 and dy = -100 by 1.1.
    float zoomed = (1.0f - 0.001f * static_cast<float>(dy)) * zoom;
    zoomed = zoomed < lo ? lo : std::min(hi, zoomed);
    StartEdit(*modifier, edit.time);
    // Skips the write when nothing changes, as when the zoom already stands at its limit.
    if (!common::NearlyEqual(zoomed, zoom))
        modifier->SetValue(zoomed);
}

void ActiveCameraController::RotateCamera(int dx, int dy, int phase)
{
    Edit edit;
    if (!Begin(edit))
        return;
    const auto& properties = *edit.layer->Properties();
    if (phase == 0) {
        // The orientation at the start of the drag is kept, and the angles add up from there at
        // 0.1 degrees per pixel, so 50 pixels give 5 degrees. Later events turn this stored matrix
        // by the whole sum instead of reading back Euler angles they wrote themselves.
        m_rotationStart = RotationOf(properties, edit.time);
        m_rotateAngleX = 0.1f * dx;
        m_rotateAngleY = 0.1f * dy;
    } else if (phase == 1 || phase == 2) {
        m_rotateAngleX += 0.1f * dx;
        m_rotateAngleY += 0.1f * dy;
    }
    auto& state = Proxy()->ActiveViewState();
    // A camera aimed at a target takes its orientation from it, so it is turned by moving its
    // position around the target. Here only this event's delta is used, because the position read
    // by Begin already contains the earlier ones.
    if (edit.mode == ledra::AutoOrient_TowardsTargetPosition) {
        Fetch(edit, {&m_positionModifiers});
        const Point3 target = boost::get<Point3>(properties.ValueAtTime("target", edit.time));
        const Point3 hint = Minus(Restored(state.cameraPosition), Restored(state.lastCameraPosition));
        const Point3 position =
            glarn::GlarnCamera::OrbitCamera(edit.position, target, static_cast<float>(dx * kOrbitPerPixel),
                                            static_cast<float>(dy * kOrbitPerPixel), state.orbitFlip, hint);
        MovePosition(edit, position, phase);
        return;
    }
    // In the remaining orientation modes the rotations are not edited.
    if (edit.mode != ledra::AutoOrient_None)
        return;
    Fetch(edit, {&m_rotationXModifiers, &m_rotationYModifiers, &m_rotationZModifiers});
    const Point3 angles =
        RotatedOrientation(m_rotationStart.Data(), m_rotateAngleY * kRadians, m_rotateAngleX * kRadians);
    PropertyModifier* modifiers[] = {m_rotationXModifiers.at(edit.layer->ID()).get(),
                                     m_rotationYModifiers.at(edit.layer->ID()).get(),
                                     m_rotationZModifiers.at(edit.layer->ID()).get()};
    // Undoes the negation made in RotationOf and converts from radians to the degrees the
    // properties hold.
    const float values[] = {-angles.x * kDegrees, -angles.y * kDegrees, -angles.z * kDegrees};
    for (int i = 0; i < 3; ++i) {
        if (phase == 0)
            StartEdit(*modifiers[i], edit.time);
        else if (phase == 1)
            modifiers[i]->SetValue(values[i]);
    }
}

// Turns the camera around the given pivot. Cameras that aim at a target or at a chosen layer get a
// new position and target; cameras with free rotations, or set to face a layer with none chosen,
// get a new position and rotations. Other modes are left untouched.
void ActiveCameraController::Orbit(int dx, int dy, const float pivot[3], int phase)
{
    Edit edit;
    if (!Begin(edit))
        return;
    const bool chosenLayer = !edit.layer->AutoOrientationLayerID().IsNull();
    const bool targetPath = edit.mode == ledra::AutoOrient_TowardsTargetPosition
        || (edit.mode == ledra::AutoOrient_TowardsLayer && chosenLayer);
    const bool rotationPath =
        edit.mode == ledra::AutoOrient_None || (edit.mode == ledra::AutoOrient_TowardsLayer && !chosenLayer);
    if (!targetPath && !rotationPath)
        return;
    auto& state = Proxy()->ActiveViewState();
    const Point3 centre{pivot[0], pivot[1], pivot[2]};
    // The latest direction of travel. It must be read before KeepLastPosition overwrites the
    // remembered position.
    const Point3 hint = Minus(Restored(state.cameraPosition), Restored(state.lastCameraPosition));
    const float a = static_cast<float>(dx * kOrbitPerPixel);
    const float b = static_cast<float>(dy * kOrbitPerPixel);
    const qvtl::QvID id = edit.layer->ID();
    if (targetPath) {
        Fetch(edit, {&m_positionModifiers, &m_targetModifiers});
        const Point3 position = glarn::GlarnCamera::OrbitCamera(edit.position, centre, a, b, state.orbitFlip, hint);
        KeepLastPosition(edit, position);
        if (phase == 0) {
            StartEdit(*m_positionModifiers.at(id), edit.time);
            StartEdit(*m_targetModifiers.at(id), edit.time);
        } else if (phase == 1) {
            m_positionModifiers.at(id)->SetValue(position);
            // The pivot becomes the target, so the camera aims at the point it circles.
            m_targetModifiers.at(id)->SetValue(centre);
        }
        return;
    }
    Fetch(edit, {&m_positionModifiers, &m_rotationXModifiers, &m_rotationYModifiers, &m_rotationZModifiers});
    const auto& properties = *edit.layer->Properties();
    const Matrix4 rotation = RotationOf(properties, edit.time);
    // Without a line of sight to the previous pivot the rotations stay as they are.
    Point3 angles = qvtl::matl::QuaternionToEulerAngles(qvtl::matl::QuaternionFromMatrix(rotation));
    Point3 position;
    OrbitCameraPose(edit.position, Restored(state.orbitPivot), rotation.Data(), a, b, state.orbitFlip, hint, centre,
                    position, angles);
    // The pose above needs the pivot of the previous event, so the new one may be stored only
    // after that call.
    state.orbitPivot = {centre.x, centre.y, centre.z};
    KeepLastPosition(edit, position);
    PropertyModifier* modifiers[] = {m_positionModifiers.at(id).get(), m_rotationXModifiers.at(id).get(),
                                     m_rotationYModifiers.at(id).get(), m_rotationZModifiers.at(id).get()};
    if (phase == 0) {
        for (PropertyModifier* modifier : modifiers)
            StartEdit(*modifier, edit.time);
    } else if (phase == 1) {
        modifiers[0]->SetValue(position);
        modifiers[1]->SetValue(-angles.x * kDegrees);
        modifiers[2]->SetValue(-angles.y * kDegrees);
        modifiers[3]->SetValue(-angles.z * kDegrees);
    }
}

void ActiveCameraController::PanView(int dx, int dy, int) { PanPicture(*Proxy(), dx, dy); }

// Steps the view's zoom in tenths and leaves the camera layer's zoom property alone. The phase
// plays no part.
void ActiveCameraController::WheelZoom(int, int steps2, int)
{
    auto& state = Proxy()->ActiveViewState();
    double tenths = state.zoom * 10.0;
    // A zoom reached by tenths carries rounding noise: 0.1 + 0.1 + 0.1 is three tenths.
    const double whole = std::round(tenths);
    // Without this snapping, a zoom a hair above 0.3 would round up to 0.4 when stepping down, and
    // subtracting 0.1 would land on 0.3 again, so the wheel would seem stuck.
    if (std::abs(tenths - whole) * 1e9 <= std::max(1.0, std::abs(whole)))
        tenths = whole;
    double zoom = state.zoom;
    // The first step goes to the neighbouring tenth in the direction of the wheel: from 0.25, one
    // step down gives 0.3 - 0.1 = 0.2 and one step up gives 0.2 + 0.1 = 0.3.
    if (steps2 < 0)
        zoom = std::ceil(tenths) / 10.0 + 0.1 * steps2;
    else if (steps2 > 0)
        zoom = std::floor(tenths) / 10.0 + 0.1 * steps2;
    // Fitting is switched off even for zero steps, while the zoom is then only clamped to the
    // range 0.1 to 8.
    state.scaleToFit = false;
    state.zoom = std::clamp(zoom, 0.1, 8.0);
    Proxy()->SetDirty(true);
}

// Repeats the view set-up done by the constructor; cached modifiers and the layer's keyed values
// stay as they are.
void ActiveCameraController::Reset() { RecreateViewAtTimelineSize(*Proxy()); }

} // namespace kesp::ui::viewer
