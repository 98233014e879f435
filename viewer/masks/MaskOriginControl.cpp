/*
 * Draws a mask's origin as a crosshair and turns a drag of it into signals for listeners to act
 * on. A paint stores the spot in logical pixels, and the hit test and tool tip both read that
 * spot, so nothing can be hit until a paint has succeeded. An accepted press opens the edit, moves
 * send the press and current places on the layer, and the release closes it.
 */
#include "viewer/masks/MaskOriginControl.h"

#include "viewer/masks/MaskOriginControlMenu.h"

#include "common/DataType.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyEditing.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/MouseState.h"
#include "viewer/masks/MaskCurve.h"
#include "viewer/masks/MaskPointControl.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QPainter>

#include <cmath>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;
using Point3 = qvtl::matl::QvPoint3_32f;

constexpr const char* kCrosshairs = ":/images/images/crosshairs.png";
constexpr const char* kCrosshairsChecked = ":/images/images/crosshairs-checked.png";

} // namespace

MaskOriginControl::MaskOriginControl(const std::shared_ptr<TimelineObject>& object,
                                     const std::shared_ptr<ControlManager>& manager,
                                     const std::shared_ptr<ledra::Mask>& mask)
    : Control(manager, object, mask ? mask->ID() : qvtl::QvID::Null(), common::TypeMask, 1037, 204)
    , m_mask(mask)
{
    SetMarqueeSelectable(true);
    SetCursor(QCursor(Qt::SizeAllCursor));
    SetToolTip(QCoreApplication::translate(
        "kesp::ui::viewer::MaskOriginControl",
        "<html><head/><body><p style='white-space:pre'><i>Mask origin</i>.<br><b>[No modifier]</b> Translate the "
        "mask's position.<br><b>[Shift]</b> Translate the mask's anchor point.</p></body></html>"));
}

MaskOriginControl::~MaskOriginControl() = default;

QMenu* MaskOriginControl::contextMenu()
{
    // Built at the first request and kept, so later calls return the menu made with the mask and
    // model of that time; the control goes on owning it. The model is null without a proxy or when
    // it is not a CompositionModel.
    if (!m_menu) {
        const auto proxy = TimelineProxy();
        const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(proxy ? proxy->Model() : nullptr);
        m_menu = std::make_unique<MaskOriginControlMenu>(m_mask.lock(), model);
    }
    return m_menu.get();
}

void MaskOriginControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                                     const Matrix4d&)
{
    const auto mask = m_mask.lock();
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    // An origin that cannot be drawn now is not hit until it is drawn again.
    m_paintedValid = false;
    if (!mask || !proxy || !animation)
        return;
    const int frame = animation->currentTime();
    const auto p = boost::get<Point2>(mask->Properties()->ValueAtTime("position", false, frame));
    // The layer's plane, in the picture's pixels about its centre.
    Matrix4f layer = animation->worldTransform();
    Matrix4f aspect;
    // A pixel aspect ratio of 2 doubles x and leaves y alone.
    aspect(0, 0) = static_cast<float>(animation->pixelAspectRatio());
    layer *= aspect;
    const Point3 world = layer.TransformPoint(Point3{p.x, p.y, 0.0f});
    if (camera && animation->is3D()) {
        const auto eye = camera->Position();
        const auto heading = camera->HeadingVector();
        // The dot product is negative for a point behind the camera: eye at the zero point,
        // heading (0, 0, 1) and world z -50 give -50. An origin level with the eye gives 0 and is
        // still drawn.
        if ((world.x - eye.x) * heading.x + (world.y - eye.y) * heading.y + (world.z - eye.z) * heading.z < 0.0f)
            return;
    }
    const double r = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    m_painted = ObjectToView(world) / r;
    m_paintedValid = true;
    const QPixmap& image = MaskPointImage(IsHovered() ? kCrosshairsChecked : kCrosshairs, r);
    // A picture 40 pixels wide at ratio 2 is 20 logical units wide and starts 10 to the left of
    // the origin.
    const int w = static_cast<int>(std::round(image.width() / r));
    const int h = static_cast<int>(std::round(image.height() / r));
    painter.drawPixmap(QPointF(static_cast<int>(m_painted.x()) - w / 2, static_cast<int>(m_painted.y()) - h / 2),
                       image);
}

// Stays at the last drawn spot even after a paint that could not draw the origin.
QPointF MaskOriginControl::toolTipPosition() const { return m_painted; }

bool MaskOriginControl::mousePress(const MouseState& state)
{
    if (!m_mask.lock() || !LayerPointOf(*this, state, m_pressPoint))
        return false;
    // Sent at the press rather than the first move, so a click without a move also opens and
    // closes an edit.
    emit BeginEditing();
    return true;
}

bool MaskOriginControl::mouseDrag(const MouseState& state)
{
    Point2 at;
    // A move with no place on the layer is left out, while the drag itself goes on.
    if (LayerPointOf(*this, state, at))
        emit PositionOnLayerWasChanged(m_pressPoint, at,
                                       Qt::KeyboardModifiers(static_cast<Qt::KeyboardModifiers::Int>(state.modifiers)));
    return true;
}

bool MaskOriginControl::mouseRelease(const MouseState&)
{
    // No flag is kept here, so the pairing with BeginEditing rests on a release following an
    // accepted press.
    emit EndEditing();
    return false;
}

bool MaskOriginControl::hitTest(int x, int y)
{
    return m_paintedValid && m_mask.lock() && PaintedSquareHit(*this, m_painted, x, y, 10);
}

} // namespace kesp::ui::viewer
