/*
 * Draws one tangent handle of a position key frame and lets the user drag it. A press records the
 * starting offsets, a drag writes new offsets straight into the key frame and notifies the model,
 * and the release turns the total change into undoable commands. Offsets are relative to the key
 * frame's point, and when the control points are locked the opposite side is adjusted along with
 * the dragged one. The key frame is held weakly, and the methods do nothing useful to it once it
 * has gone.
 */
#include "viewer/controls/MotionPathPointHandleControl.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/NearlyEqual.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/MotionPathPointControl.h"
#include "viewer/controls/MouseState.h"

#include <QCoreApplication>
#include <QLineF>
#include <QPainter>

#include <boost/variant/get.hpp>

#include <cmath>

namespace kesp::ui::viewer {

namespace {

// These numbers identify key frames and their fields in both the commands and the change messages
// below, so both must use the same ones.
constexpr int kKeyFrameKind = 2300;
constexpr int kFieldSpatialType = 4006;
constexpr int kFieldIncoming = 4008;
constexpr int kFieldOutgoing = 4009;

const char* const kHandle = ":/images/images/mask-bezier-handle.png";
const char* const kHandleChecked = ":/images/images/mask-bezier-handle-checked.png";

int FieldOfSide(int side) { return side == 0 ? kFieldIncoming : kFieldOutgoing; }

// Falls back to 1 without a proxy or with a ratio that is not positive, so callers can divide by
// the result.
double RatioOf(const std::shared_ptr<TimelineProxy>& proxy)
{
    return proxy && proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
}

} // namespace

std::shared_ptr<MotionPathPointHandleControl> MotionPathPointHandleControl::Create(
    const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
    const std::shared_ptr<ledra::KeyFrame>& keyFrame, int side)
{
    return std::make_shared<MotionPathPointHandleControl>(object, manager, keyFrame, side);
}

// Any side other than 0 counts as 1, which keeps m_side and m_otherSide opposite to each other.
MotionPathPointHandleControl::MotionPathPointHandleControl(const std::shared_ptr<TimelineObject>& object,
                                                           const std::shared_ptr<ControlManager>& manager,
                                                           const std::shared_ptr<ledra::KeyFrame>& keyFrame, int side)
    : Control(manager, object, object->ID(), object->DataType(), 1046, 203)
    , m_keyFrame(keyFrame)
    , m_side(side == 0 ? 0 : 1)
    , m_otherSide(side == 0 ? 1 : 0)
{
}

MotionPathPointHandleControl::~MotionPathPointHandleControl() = default;

// The vector from the key frame's point to the handle, not a position; it is zero when the key
// frame is gone.
Control::Vector3 MotionPathPointHandleControl::HandleOffset(int side) const
{
    const auto keyFrame = m_keyFrame.lock();
    if (!keyFrame)
        return Vector3{0, 0, 0};
    return side == 0 ? keyFrame->SpatialIncomingControlPoint() : keyFrame->SpatialOutgoingControlPoint();
}

// Writes the key frame directly, without creating a command. The drag therefore announces the
// change itself, and the release makes it undoable.
void MotionPathPointHandleControl::SetOffset(int side, const Vector3& vector) const
{
    const auto keyFrame = m_keyFrame.lock();
    if (!keyFrame)
        return;
    if (side == 0)
        keyFrame->SetSpatialIncomingControlPoint(vector);
    else
        keyFrame->SetSpatialOutgoingControlPoint(vector);
}

// A visual clip's 2D value is lifted to z = 0, so adding an offset works the same for each kind of
// object.
Control::Point3 MotionPathPointHandleControl::KeyFramePoint() const
{
    const auto keyFrame = m_keyFrame.lock();
    if (!keyFrame)
        return Point3{0, 0, 0};
    if (ObjectKind() == common::TypeVisualClip) {
        const auto& p = boost::get<qvtl::matl::QvPoint<2, float>>(keyFrame->Value());
        return Point3{p.x, p.y, 0.0f};
    }
    return boost::get<Point3>(keyFrame->Value());
}

void MotionPathPointHandleControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                                                const Matrix4d&)
{
    const auto proxy = TimelineProxy();
    if (!proxy || m_keyFrame.expired())
        return;
    Point3 v = KeyFramePoint();
    const Vector3 offset = HandleOffset(m_side);
    Point3 e{v.x + offset.x, v.y + offset.y, v.z + offset.z};
    // A false result means that there is no part of the line to draw.
    if (camera && !camera->ClipLineSegmentNearPlane(v, e))
        return;
    using common::NearlyEqual;
    // A handle of zero length would lie exactly on the key frame's marker, so it is not drawn.
    if (NearlyEqual(v.x, e.x) && NearlyEqual(v.y, e.y) && NearlyEqual(v.z, e.z))
        return;
    const double ratio = RatioOf(proxy);
    const QPointF a = ObjectToView(v) / ratio;
    const QPointF b = ObjectToView(e) / ratio;
    const QPointF delta = b - a;
    // A tangent with real length can still shrink to a single spot on screen, for instance when it
    // points straight along the view direction.
    if (std::fabs(delta.x()) <= 1e-5 && std::fabs(delta.y()) <= 1e-5)
        return;
    const QPixmap& pixmap = MotionPathIcon(IsPressed() || IsHovered() ? kHandleChecked : kHandle, ratio);
    // Too short to show beside its own icon: a quarter of the icon's width in its own pixels.
    if (QLineF(a, b).length() < pixmap.width() / 4)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, ratio > 1.0);
    const QLineF line(std::trunc(a.x()), std::trunc(a.y()), std::trunc(b.x()), std::trunc(b.y()));
    QPen pen = painter.pen();
    pen.setStyle(Qt::DotLine);
    pen.setColor(QColor(255, 255, 255, 128));
    painter.setPen(pen);
    // The dotted line is drawn twice, half-transparent white and then black shifted by one pixel,
    // so that it shows on both dark and light pictures. The shift is undone before the icon is
    // placed.
    painter.drawLine(line);
    pen.setColor(QColor(0, 0, 0, 128));
    painter.setPen(pen);
    painter.translate(1, 1);
    painter.drawLine(line);
    painter.translate(-1, -1);
    const QSizeF size(std::round(pixmap.width() / ratio), std::round(pixmap.height() / ratio));
    const QPointF topLeft(std::trunc(b.x()) - size.width() * 0.5, std::trunc(b.y()) - size.height() * 0.5);
    // Kept in logical pixels for hitTest, which accepts nothing until a first drawing has set it.
    m_iconRect = QRectF(topLeft, size);
    m_iconRectValid = true;
    painter.drawPixmap(topLeft, pixmap);
    painter.restore();
}

bool MotionPathPointHandleControl::hitTest(int x, int y)
{
    if (!m_iconRectValid)
        return false;
    const double ratio = RatioOf(TimelineProxy());
    const QRectF area(m_iconRect.topLeft(), m_iconRect.size() * 1.25);
    // Mouse positions arrive in device pixels. At ratio 2, a press at (238, 138) becomes (119,
    // 69), which hits an icon drawn at (100, 50) with size 16, because the area reaches to (120,
    // 70).
    return area.contains(QPointF(x / ratio, y / ratio));
}

bool MotionPathPointHandleControl::mousePress(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    const auto keyFrame = m_keyFrame.lock();
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!keyFrame || !model)
        return false;
    // An automatic tangent becomes manual before it is dragged. This precedes the recording below,
    // so the start vectors are those the key frame holds after the switch.
    if (keyFrame->SpatialType() == ledra::KeyFrame::SpatialAutoBezier)
        common::CommonModel::Push(model,
                                  new common::SetFieldCmd(model, kKeyFrameKind, keyFrame, kFieldSpatialType,
                                                          ledra::KeyFrame::SpatialManualBezier, boost::any(), nullptr));
    if (keyFrame->SpatialType() != ledra::KeyFrame::SpatialLinear) {
        m_startVector = HandleOffset(m_side);
        // The opposite side is recorded only while locked, and the release reads it only in that
        // case.
        if (keyFrame->AreSpatialControlPointsLocked())
            m_otherStartVector = HandleOffset(m_otherSide);
    }
    return true;
}

bool MotionPathPointHandleControl::mouseDrag(const MouseState& state)
{
    const auto keyFrame = m_keyFrame.lock();
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!keyFrame || !model)
        return true;
    const Point3 v = KeyFramePoint();
    const Vector3 offset = HandleOffset(m_side);
    const Point3 e{v.x + offset.x, v.y + offset.y, v.z + offset.z};
    const Vector3 d = DragDelta3D(state.previousX, state.previousY, state.x, state.y, e);
    // The new offset is the old one plus the step since the last event. With the point at (10, 0,
    // 0), an offset of (5, 0, 0) and a step of (2, 1, 0), the end moves from (15, 0, 0) to (17, 1,
    // 0) and the offset becomes (7, 1, 0).
    Vector3 n{e.x + d.x - v.x, e.y + d.y - v.y, e.z + d.z - v.z};
    // Clips have 2D positions, so their tangents must stay in the plane.
    if (ObjectKind() == common::TypeVisualClip)
        n.z = 0.0f;
    SetOffset(m_side, n);
    const qvtl::QvID id = common::DataUtilities::ObjectID(kKeyFrameKind, keyFrame);
    // The message carries the key frame as a shared pointer, the type that the point control's
    // onFieldChange casts to.
    auto announce = [&](int side) {
        common::FieldChangeMsg message;
        message.type = kKeyFrameKind;
        message.id = id;
        message.object = keyFrame;
        message.field = FieldOfSide(side);
        model->Notify(message);
    };
    if (keyFrame->AreSpatialControlPointsLocked()) {
        const float tiny = 1e-5f;
        // An offset of almost zero has no usable direction to align the other side with, so that
        // side then keeps its present value.
        if (std::fabs(n.x) > tiny || std::fabs(n.y) > tiny || std::fabs(n.z) > tiny)
            SetOffset(m_otherSide,
                      ledra::KeyFrameHelper::CalculateLockedSpatialControlPoint(n, HandleOffset(m_otherSide)));
        // Both messages go out after both offsets are written, so a listener reacting to the first
        // one already sees the matching pair.
        announce(m_side);
        announce(m_otherSide);
    } else {
        announce(m_side);
    }
    return true;
}

bool MotionPathPointHandleControl::mouseRelease(const MouseState&)
{
    const auto keyFrame = m_keyFrame.lock();
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!keyFrame || !model)
        return true;
    const bool locked = keyFrame->AreSpatialControlPointsLocked();
    // A press without a movement leaves no undo entry.
    if (HandleOffset(m_side) == m_startVector && (!locked || HandleOffset(m_otherSide) == m_otherStartVector))
        return true;
    // Groups the pushes for the two sides under one name while it is in scope.
    common::CommandTransaction transaction(
        model, QCoreApplication::translate("MotionPathPointHandleControl", "Move Keyframe Spatial Control Point"));
    // The start vector is handed over explicitly because the key frame already holds the dragged
    // offset: after a drag from (5, 0, 0) to (7, 1, 0), the earlier value survives only in
    // m_startVector.
    common::CommonModel::Push(model,
                              new common::SetFieldCmd(model, kKeyFrameKind, keyFrame, FieldOfSide(m_side),
                                                      HandleOffset(m_side), m_startVector, nullptr));
    if (locked)
        common::CommonModel::Push(model,
                                  new common::SetFieldCmd(model, kKeyFrameKind, keyFrame, FieldOfSide(m_otherSide),
                                                          HandleOffset(m_otherSide), m_otherStartVector, nullptr));
    return true;
}

} // namespace kesp::ui::viewer
