/*
 * Draws the marker of one position key frame and handles clicking, dragging and the context menu
 * on it. Painting records the icon rectangle that hitTest later checks, so hits depend on the last
 * drawing. claimsClick computes the new selection and sends it to the model, while mousePress
 * gathers the selected, active point controls and mouseDrag moves each through its own position
 * modifier. Selection and spatial type changes both lead to UpdateHandles, which decides whether
 * the tangent handles are attached as children. The key frame is held weakly, so methods that use
 * it lock it first and stop when it is gone.
 */
#include "viewer/controls/MotionPathPointControl.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "common/application/KespApplication.h"
#include "common/rows/TreeItem.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MotionPathPointContextMenu.h"
#include "viewer/controls/MotionPathPointHandleControl.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

#include <boost/any.hpp>
#include <boost/variant/get.hpp>

#include <cmath>
#include <map>
#include <utility>

// Q_INIT_RESOURCE must be used outside a namespace.
static void InitMotionPathIcons() { Q_INIT_RESOURCE(MotionPathIcons); }

namespace kesp::ui::viewer {

namespace {

constexpr int kKeyFrameKind = 2300;
constexpr int kPropertyRowKind = 2111;
// MotionPathPointHandleControl.cpp defines the same number for the type change it pushes on a
// press; the two must stay equal for onFieldChange to recognise that change.
constexpr int kFieldSpatialType = 4006;
// Passed to the base class by the constructor and compared in mousePress to find the other points,
// so both uses must share this constant.
constexpr int kPointControlType = 1045;

const char* const kPointHover = ":/images/images/control-point-hover.png";
const char* const kPointChecked = ":/images/images/control-point-checked.png";
const char* const kPointDisabled = ":/images/images/control-point-disabled.png";

} // namespace

const QPixmap& MotionPathIcon(const char* path, double devicePixelRatio)
{
    // The static initialiser registers the icon resource once, before the first pixmap is loaded
    // from it.
    static const bool registered = (InitMotionPathIcons(), true);
    (void)registered;
    // Kept per file and per resolution, so that a view on a screen of another ratio gets its own.
    static std::map<std::pair<std::string, bool>, QPixmap> icons;
    const bool highResolution = devicePixelRatio > 1.0;
    // The path is copied into a std::string so that keys compare by text and not by pointer.
    const auto key = std::make_pair(std::string(path), highResolution);
    auto it = icons.find(key);
    if (it == icons.end())
        it = icons.emplace(key, common::KespApplication::LoadPixmap(QString::fromLatin1(path), devicePixelRatio)).first;
    // The reference stays valid for later callers because std::map does not move its entries on
    // insertion and nothing here erases them.
    return it->second;
}

// The object must not be null, since its ID and type are read for the base class. The position
// modifier stays null without a proxy or a position property name; mousePress and mouseDrag then
// skip this point.
MotionPathPointControl::MotionPathPointControl(const std::shared_ptr<TimelineObject>& object,
                                               const std::shared_ptr<ControlManager>& manager,
                                               const std::shared_ptr<ledra::KeyFrame>& keyFrame)
    : Control(manager, object, object->ID(), object->DataType(), kPointControlType, 202)
    , m_keyFrame(keyFrame)
{
    SetExistViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    SetDrawViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    SetSelectableByClick(true);
    SetFollowsDrags(true);
    const auto proxy = manager ? manager->Proxy() : nullptr;
    if (proxy && object->PositionPropertyName())
        m_positionModifier = PropertyModifier::CreateForObject(
            object->PositionPropertyName(), QCoreApplication::translate("MotionPathPointControl", "Position"),
            object->ID(), object->DataType(), proxy);
}

MotionPathPointControl::~MotionPathPointControl() { RemoveAllChildren(); }

bool MotionPathPointControl::IsClip() const { return ObjectKind() == common::TypeVisualClip; }

// Visual clips store a 2D position, other objects a 3D one; the clip's point gets z = 0 so that
// painting and dragging can work in 3D throughout. The value must hold the type that fits the
// object kind, as boost::get throws otherwise.
Control::Point3 MotionPathPointControl::KeyFramePoint(const ledra::PropertyValue& value) const
{
    if (IsClip()) {
        const auto& p = boost::get<qvtl::matl::QvPoint<2, float>>(value);
        return Point3{p.x, p.y, 0.0f};
    }
    return boost::get<Point3>(value);
}

void MotionPathPointControl::setSelected(bool selected)
{
    // The base call comes first because UpdateHandles reads isSelected().
    Control::setSelected(selected);
    UpdateHandles();
}

void MotionPathPointControl::EnsureHandles()
{
    const auto keyFrame = KeyFrame();
    if (!keyFrame)
        return;
    // Side 0 is the incoming tangent and side 1 the outgoing one. The members keep the handles
    // alive while they are detached, so selecting the point again reuses them.
    if (!m_inHandle)
        m_inHandle = MotionPathPointHandleControl::Create(Object(), Manager(), keyFrame, 0);
    if (!m_outHandle)
        m_outHandle = MotionPathPointHandleControl::Create(Object(), Manager(), keyFrame, 1);
}

void MotionPathPointControl::UpdateHandles()
{
    // Detaching first covers both outcomes: an early return leaves no handles shown, and a
    // repeated call cannot add the same handle twice.
    RemoveAllChildren();
    const auto keyFrame = KeyFrame();
    if (!isSelected() || !keyFrame || keyFrame->IsSpatialLinear())
        return;
    EnsureHandles();
    for (const auto& handle : {m_inHandle, m_outHandle}) {
        if (!handle)
            continue;
        handle->setActive(isActive());
        AddChild(handle);
    }
}

void MotionPathPointControl::onFieldChange(const common::FieldChangeMsg& message)
{
    if (message.field != kFieldSpatialType)
        return;
    // The pointer form of any_cast gives null for a message about another type of object instead
    // of throwing.
    const auto* keyFrame = boost::any_cast<std::shared_ptr<ledra::KeyFrame>>(&message.object);
    if (keyFrame && *keyFrame && *keyFrame == KeyFrame())
        UpdateHandles();
}

void MotionPathPointControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                                          const Matrix4d&)
{
    const auto keyFrame = KeyFrame();
    const auto proxy = TimelineProxy();
    if (!keyFrame || !proxy)
        return;
    const Point3 v = KeyFramePoint(keyFrame->Value());
    if (camera) {
        const Point3 eye = camera->Position();
        const Point3 heading = camera->HeadingVector();
        // Signed distance of the point along the view direction. With the eye at z = -10 looking
        // along +z, a point at z = -12 gives -2 and is not drawn, while one at z = -5 gives 5 and
        // is.
        const float facing = (v.x - eye.x) * heading.x + (v.y - eye.y) * heading.y + (v.z - eye.z) * heading.z;
        if (facing < 0.0f)
            return;
    }
    const double ratio = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    const QPointF device = ObjectToView(v);
    // Pressed or hovered wins over selected, and the "disabled" image is the normal look of an
    // unselected point.
    const char* path = IsPressed() || IsHovered() ? kPointHover : isSelected() ? kPointChecked : kPointDisabled;
    const QPixmap& pixmap = MotionPathIcon(path, ratio);
    const QSizeF size(std::round(pixmap.width() / ratio), std::round(pixmap.height() / ratio));
    // ObjectToView gives device pixels, the painter works in logical ones. At ratio 2, a device x
    // of 301 becomes 150, and a 32 pixel wide pixmap counts as 16, so the icon starts at 142.
    // Truncating before centring keeps the marker on whole pixels for even sizes.
    const double x = std::trunc(device.x() / ratio) - size.width() * 0.5;
    const double y = std::trunc(device.y() / ratio) - size.height() * 0.5;
    m_iconRect = QRectF(QPointF(x, y), size);
    m_iconRectValid = true;
    painter.drawPixmap(QPointF(x, y), pixmap);
}

bool MotionPathPointControl::hitTest(int x, int y)
{
    if (!m_iconRectValid)
        return false;
    const auto proxy = TimelineProxy();
    const double ratio = proxy && proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    // The mouse position is in device pixels and is divided by the ratio to match the stored
    // rectangle. A 16 x 16 icon at (100, 50) accepts positions from there to (120, 70).
    const QRectF area(m_iconRect.topLeft(), m_iconRect.size() * 1.25);
    return area.contains(QPointF(x / ratio, y / ratio));
}

bool MotionPathPointControl::mousePress(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    m_dragGroup.clear();
    if (const auto manager = Manager()) {
        // The group is fixed at press time from the controls that are selected by then. If this
        // point is not selected itself, it is not in the group and a drag leaves it in place.
        for (const auto& control : manager->SortedControls(0)) {
            if (control->ControlType() != kPointControlType || !control->isActive() || !control->isSelected())
                continue;
            if (auto point = std::dynamic_pointer_cast<MotionPathPointControl>(control))
                m_dragGroup.push_back(point);
        }
    }
    for (const auto& member : m_dragGroup) {
        const auto keyFrame = member->KeyFrame();
        if (!keyFrame || !member->m_positionModifier)
            continue;
        const int time = keyFrame->Time();
        // Each modifier starts from the value at its own key frame's time, before any movement is
        // written.
        member->m_positionModifier->SetStart(member->m_positionModifier->ValueAtTime(time), time);
    }
    return true;
}

bool MotionPathPointControl::mouseDrag(const MouseState& state)
{
    for (const auto& member : m_dragGroup) {
        const auto keyFrame = member->KeyFrame();
        const auto& modifier = member->m_positionModifier;
        if (!keyFrame || !modifier)
            continue;
        const int time = keyFrame->Time();
        // The value is read afresh for each event and moved by the step since the previous mouse
        // position, so steps add up: (10, 20) with a step of (3, -1) becomes (13, 19). The step is
        // worked out at each member's own point, because the same screen movement can mean a
        // different distance at another depth.
        const Point3 p = KeyFramePoint(modifier->ValueAtTime(time));
        const Vector3 d = DragDelta3D(state.previousX, state.previousY, state.x, state.y, p);
        if (IsClip())
            modifier->SetValue(ledra::PropertyValue(qvtl::matl::QvPoint<2, float>{p.x + d.x, p.y + d.y}));
        else
            modifier->SetValue(ledra::PropertyValue(Point3{p.x + d.x, p.y + d.y, p.z + d.z}));
    }
    return true;
}

bool MotionPathPointControl::mouseRelease(const MouseState& state)
{
    // The group holds shared pointers, usually one to this very control, so keeping it after the
    // drag would keep the controls alive.
    m_dragGroup.clear();
    return state.releaseButton != Qt::RightButton;
}

void MotionPathPointControl::updateSelection() { }

QMenu* MotionPathPointControl::contextMenu()
{
    // Built on first use and owned by this control; callers get a plain pointer that is valid as
    // long as the control lives.
    if (!m_menu) {
        const auto proxy = TimelineProxy();
        m_menu = std::make_unique<MotionPathPointContextMenu>(proxy ? proxy->Model() : nullptr);
    }
    return m_menu.get();
}

bool MotionPathPointControl::claimsClick(const MouseState& state)
{
    const auto keyFrame = KeyFrame();
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!keyFrame || !model)
        return true;
    // This is a local copy; the model learns of the edits below only through the message sent at
    // the end.
    QHash<int, QList<qvtl::QvID>> selection = model->Selection();
    if (const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model)) {
        if (const auto row = timeline->FindKeyFrameEntry(keyFrame))
            selection[kPropertyRowKind] = QList<qvtl::QvID>{row->ID()};
    }
    const qvtl::QvID& id = keyFrame->ID();
    const bool shift = (state.modifiers & Qt::ShiftModifier) != 0;
    const bool ctrl = (state.modifiers & Qt::ControlModifier) != 0;
    // A plain click on an unselected key frame makes it the only one; on a selected one it keeps
    // the group, so that the press can drag them all.
    if (!shift && !ctrl && !selection.value(kKeyFrameKind).contains(id))
        selection.remove(kKeyFrameKind);
    // With A selected, Shift or Ctrl on B gives A and B, and Ctrl on A then leaves B. Ctrl decides
    // when both modifiers are held. Removing the last key frame drops the whole entry, so no empty
    // list is sent.
    if (selection.contains(kKeyFrameKind)) {
        QList<qvtl::QvID>& keyFrames = selection[kKeyFrameKind];
        if (ctrl) {
            if (keyFrames.contains(id))
                keyFrames.removeAll(id);
            else
                keyFrames.append(id);
            if (keyFrames.isEmpty())
                selection.remove(kKeyFrameKind);
        } else if (!keyFrames.contains(id)) {
            keyFrames.append(id);
        }
    } else {
        selection[kKeyFrameKind] = QList<qvtl::QvID>{id};
    }
    common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
    return true;
}

} // namespace kesp::ui::viewer
