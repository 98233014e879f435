/*
 * Draws one tangent handle, tells whether the mouse hits it and reports drags as signals. A paint
 * records the handle's end in logical pixels, and later hit tests compare with that record; before
 * a paint they work the position out afresh. The press stores its place on the layer, moves send
 * it with the current one, and the release closes the edit. The handle's value is not written
 * here: the one change made directly is the unlocking of a point, as a command on the model.
 */
#include "viewer/masks/MaskHandleControl.h"

#include "commands/SetFieldCmd.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/NearlyEqual.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/MouseState.h"
#include "viewer/masks/MaskBezierControl.h"
#include "viewer/masks/MaskPointControl.h"
#include "viewer/masks/MaskPointControlMenu.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <QCursor>
#include <QPainter>

#include <cmath>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;

constexpr const char* kHandleImage = ":/images/images/mask-bezier-handle.png";
constexpr const char* kHandleCheckedImage = ":/images/images/mask-bezier-handle-checked.png";

bool NearlyEqualPoints(const Control::Point3& a, const Control::Point3& b)
{
    return common::NearlyEqual(a.x, b.x) && common::NearlyEqual(a.y, b.y) && common::NearlyEqual(a.z, b.z);
}

} // namespace

MaskHandleControl::MaskHandleControl(const std::shared_ptr<TimelineObject>& object,
                                     const std::shared_ptr<ControlManager>& manager,
                                     const std::shared_ptr<ledra::Mask>& mask,
                                     const std::shared_ptr<ledra::PathPoint>& point, int side)
    : Control(manager, object, point ? point->ID() : qvtl::QvID::Null(), common::TypePathPoint, 1033, 201)
    , m_point(point)
    , m_mask(mask)
    , m_side(side)
{
    SetCursor(QCursor(Qt::SizeAllCursor));
}

MaskHandleControl::~MaskHandleControl() = default;

QMenu* MaskHandleControl::contextMenu() { return MaskPointMenuOf(*this, m_mask, m_menu); }

void MaskHandleControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                                     const Matrix4d&)
{
    // A handle not drawn now is not hit until it is drawn again.
    m_paintedValid = false;
    // Set before the early returns, so that a paint that draws nothing also stops hitTest from
    // working out a position itself.
    m_paintRan = true;
    const auto mask = m_mask.lock();
    const auto point = m_point.lock();
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    if (!mask || !point || !proxy || !animation)
        return;
    const int time = animation->currentTime();
    const auto position = boost::get<Point2>(point->Properties()->ValueAtTime("position", false, time));
    Point3 from;
    QPointF screen;
    if (!MaskPointOnScreen(*this, *mask, position, from, screen))
        return;
    const auto offset = Vector2ValueAtTime(*point->Properties(), Key(), time);
    // A zero offset puts the handle on its point, so there is no line to draw and, with
    // m_paintedValid still false, nothing to hit.
    if (std::fabs(offset.x) <= 1e-5f && std::fabs(offset.y) <= 1e-5f)
        return;
    const auto m = MaskBezierControl::MaskToWorld(*animation, *mask, time, true);
    Point3 to = m.TransformPoint(Point3{position.x + offset.x, position.y + offset.y, 0.0f});
    if (camera && animation->is3D() && !camera->ClipLineSegmentNearPlane(from, to))
        return;
    if (NearlyEqualPoints(from, to))
        return;
    // Device pixels, y down.
    const QPointF a = ObjectToView(from);
    const QPointF b = ObjectToView(to);
    if (std::fabs(a.x() - b.x()) <= 1e-5 && std::fabs(a.y() - b.y()) <= 1e-5)
        return;
    const double r = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    const QPixmap& image = MaskPointImage(IsPressed() || IsHovered() ? kHandleCheckedImage : kHandleImage, r);
    // Measured in device pixels with an integer quarter: for a picture 30 wide, a line shorter
    // than 7 is skipped.
    if (std::hypot(a.x() - b.x(), a.y() - b.y()) < image.width() / 4)
        return;
    const QPoint start(static_cast<int>(a.x() / r), static_cast<int>(a.y() / r));
    const QPoint end(static_cast<int>(b.x() / r), static_cast<int>(b.y() / r));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, r > 1.0);
    QPen pen = painter.pen();
    pen.setStyle(Qt::DotLine);
    pen.setColor(QColor(255, 255, 255, 128));
    painter.setPen(pen);
    painter.drawLine(start, end);
    pen.setColor(QColor(0, 0, 0, 128));
    painter.setPen(pen);
    const QTransform transform = painter.transform();
    // The dark line lies one unit right and down of the light one, which keeps the dots visible on
    // bright and dark pictures. The transform is put back afterwards so that the handle picture is
    // not shifted.
    painter.translate(1, 1);
    painter.drawLine(start, end);
    painter.setTransform(transform);
    // Recorded only past the last early return, in logical pixels like the painter's, which is why
    // hitTest divides the mouse position by the ratio before comparing.
    m_painted = end;
    m_paintedValid = true;
    const int w = static_cast<int>(std::round(image.width() / image.devicePixelRatio()));
    const int h = static_cast<int>(std::round(image.height() / image.devicePixelRatio()));
    painter.drawPixmap(QPoint(end.x() - w / 2, end.y() - h / 2), image);
    painter.restore();
}

bool MaskHandleControl::mousePress(const MouseState& state)
{
    // Editing does not begin here, so a click without a move emits neither BeginEditing nor
    // EndEditing.
    return m_point.lock() && LayerPointOf(*this, state, m_pressPosition);
}

bool MaskHandleControl::mouseDrag(const MouseState& state)
{
    // Begun before the position is looked for, so a first move that finds none is still closed by
    // the release.
    if (!m_editing) {
        m_editing = true;
        emit BeginEditing();
    }
    Point2 at;
    if (!LayerPointOf(*this, state, at))
        return true;
    const auto point = m_point.lock();
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    // Pushed before the signal, so that listeners move the handle of an already unlocked point.
    // The IsLocked test keeps later moves from pushing again.
    if (point && model && (state.modifiers & Qt::ControlModifier) && point->IsLocked()) {
        // Ctrl parts a locked point's handles: unlock it once, then this handle moves alone.
        common::CommonModel::Push(model,
                                  new common::SetFieldCmd(model, common::TypePathPoint, boost::any(point),
                                                          common::FieldPathPointLocked, boost::any(false), boost::any(),
                                                          nullptr));
    }
    // Both positions are absolute: a press at (10, 10) with moves to (12, 10) and (15, 10) sends
    // (10, 10) as the start both times, so listeners must not add the moves up.
    emit PositionOnLayerWasChanged(m_pressPosition, at, m_lockLengths);
    return true;
}

bool MaskHandleControl::mouseRelease(const MouseState&)
{
    if (m_editing) {
        m_editing = false;
        emit EndEditing();
    }
    return true;
}

bool MaskHandleControl::hitTest(int x, int y)
{
    const auto mask = m_mask.lock();
    const auto point = m_point.lock();
    const auto proxy = TimelineProxy();
    if (!mask || !point || !proxy)
        return false;
    const double r = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    const int side = static_cast<int>(16 * r);
    if (m_paintRan) {
        if (!m_paintedValid)
            return false;
        const QRect square(static_cast<int>(x / r) - side / 2, static_cast<int>(y / r) - side / 2, side, side);
        // left + side is spelt out because QRect::right() is one less. With ratio 1 and the mouse
        // at x 100, a painted x from 92 to 108 hits.
        return m_painted.x() >= square.left() && m_painted.x() <= square.left() + side && m_painted.y() >= square.top()
            && m_painted.y() <= square.top() + side;
    }
    // Not drawn yet: where the handle lies now, in device pixels.
    const auto& animation = Animation();
    if (!animation)
        return false;
    // This branch compares in device pixels, so x and y stay undivided. It makes no length test: a
    // handle with a zero offset can be hit on its point.
    const int time = animation->currentTime();
    const auto position = boost::get<Point2>(point->Properties()->ValueAtTime("position", false, time));
    const auto offset = Vector2ValueAtTime(*point->Properties(), Key(), time);
    const auto m = MaskBezierControl::MaskToWorld(*animation, *mask, time, false);
    const QPointF at = ObjectToView(m.TransformPoint(Point3{position.x + offset.x, position.y + offset.y, 0.0f}));
    return std::fabs(at.x() - x) <= side / 2.0 && std::fabs(at.y() - y) <= side / 2.0;
}

} // namespace kesp::ui::viewer
