/*
 * Shows a small image at a corner or edge midpoint of a mask's box and reports drags on it as
 * signals, without changing the mask. Its place is read from the shared box at each use, so it
 * follows a new box without being told. Painting stores the place on the screen, which hit tests
 * and the tooltip then use. A drag emits BeginEditing once, then the press and current points for
 * each move that maps to the layer plane, and EndEditing on release.
 */
#include "viewer/masks/MaskBoundingBoxHandleControl.h"

#include "engines/ledra/masks/Mask.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/MouseState.h"
#include "viewer/masks/MaskPointControl.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPainter>

#include <cmath>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;

constexpr const char* kHandleImage = ":/images/images/mask-point-handle.png";
constexpr const char* kHandleCheckedImage = ":/images/images/mask-point-handle-checked.png";

Point2 Midpoint(const Point2& a, const Point2& b) { return Point2{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f}; }

} // namespace

// The size test must come first, since the corner reads depend on it. A box with corners 0 and 2
// at (0, 20) and (80, 20) is flat and not valid, which makes its handles inactive.
bool BoundingBox::IsValid() const
{
    return rect.corners.size() >= 4 && rect.corners[0].x != rect.corners[2].x && rect.corners[0].y != rect.corners[2].y;
}

// The box is held weakly: a handle that outlives it is inactive and reports (0, 0). A null object
// is accepted and gives a null ID and type 0.
MaskBoundingBoxHandleControl::MaskBoundingBoxHandleControl(const std::shared_ptr<ControlManager>& manager,
                                                           const std::shared_ptr<TimelineObject>& object,
                                                           const std::shared_ptr<ledra::Mask>& mask,
                                                           const std::weak_ptr<BoundingBox>& box, Location location)
    : Control(manager, object, object ? object->ID() : qvtl::QvID::Null(), object ? object->DataType() : 0, 1036, 302)
    , m_mask(mask)
    , m_box(box)
    , m_location(location)
{
    if (location >= 0 && location <= 7)
        SetCursor(QCursor(CursorOf(location)));
    SetToolTip(QCoreApplication::translate(
                   "kesp::ui::viewer::MaskBoundingBoxHandleControl",
                   "<html><head/><body><p style='white-space:pre'><i>Selection handle</i><br><b>[No modifier]</b> "
                   "Uniform scale from center.<br><b>[Shift]</b> Freeform scale from center.<br><b>[%1]</b> Uniform "
                   "scale from the opposite handle.<br><b>[%1 + Shift]</b> Freeform scale from the opposite "
                   "handle.<br><b>[%2]</b> Rotate around center.</p></body></html>")
                   .arg(QStringLiteral("Control"), QStringLiteral("Alt")));
}

MaskBoundingBoxHandleControl::~MaskBoundingBoxHandleControl() = default;

// The shape depends on the location alone, not on the mask's rotation. Opposite handles share a
// cursor because they are dragged along the same line.
Qt::CursorShape MaskBoundingBoxHandleControl::CursorOf(Location location)
{
    switch (location) {
    case 0:
    case 2: return Qt::SizeBDiagCursor;
    case 1:
    case 3: return Qt::SizeFDiagCursor;
    case 4:
    case 5: return Qt::SizeVerCursor;
    case 6:
    case 7: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
    }
}

// With corners (0, 0), (100, 0), (100, 60) and (0, 60), location 2 is (100, 60), location 4 is
// (50, 0) and location 7 is (100, 30).
Point2 MaskBoundingBoxHandleControl::Position() const
{
    const auto box = m_box.lock();
    if (!box || box->rect.corners.size() < 4)
        return Point2{0.0f, 0.0f};
    const auto& c = box->rect.corners;
    switch (m_location) {
    case 0:
    case 1:
    case 2:
    case 3: return c[static_cast<std::size_t>(m_location)];
    case 4: return Midpoint(c[0], c[1]);
    case 5: return Midpoint(c[2], c[3]);
    case 6: return Midpoint(c[0], c[3]);
    case 7: return Midpoint(c[1], c[2]);
    default: return Point2{0.0f, 0.0f};
    }
}

bool MaskBoundingBoxHandleControl::isActive() const
{
    const auto box = m_box.lock();
    return Control::isActive() && box && box->IsValid();
}

void MaskBoundingBoxHandleControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>&,
                                                const Matrix4d&)
{
    // A handle not drawn now (gone mask, behind the camera) is not hit until drawn again.
    m_paintedValid = false;
    const auto mask = m_mask.lock();
    const auto proxy = TimelineProxy();
    if (!mask || !proxy || !m_box.lock())
        return;
    Point3 world;
    QPointF screen;
    if (!MaskPointOnScreen(*this, *mask, Position(), world, screen))
        return;
    // Stored only once the point has been found on the screen, because hitTest relies on m_painted
    // whenever m_paintedValid is set.
    m_painted = screen;
    m_paintedValid = true;
    const double r = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    const QPixmap& image = MaskPointImage(IsPressed() || IsHovered() ? kHandleCheckedImage : kHandleImage, r);
    // Pixmap sizes are in device pixels, so the ratio is divided out before centring: 22 pixels at
    // a ratio of 2 give 11, and the integer half is 5.
    const int w = static_cast<int>(std::round(image.width() / r));
    const int h = static_cast<int>(std::round(image.height() / r));
    painter.drawPixmap(QPointF(static_cast<int>(screen.x()) - w / 2, static_cast<int>(screen.y()) - h / 2), image);
}

QPointF MaskBoundingBoxHandleControl::toolTipPosition() const { return m_painted; }

bool MaskBoundingBoxHandleControl::hitTest(int x, int y)
{
    return m_paintedValid && m_mask.lock() && PaintedSquareHit(*this, m_painted, x, y, 20);
}

bool MaskBoundingBoxHandleControl::mousePress(const MouseState& state)
{
    // An edit does not begin at the press, so a click without a drag emits none of the signals.
    m_editing = false;
    LayerPointOf(*this, state, m_pressPoint);
    return true;
}

bool MaskBoundingBoxHandleControl::mouseDrag(const MouseState& state)
{
    // BeginEditing has to go out before the first position, because the owner takes its start
    // values in response to it.
    if (!m_editing) {
        m_editing = true;
        emit BeginEditing();
    }
    Point2 at;
    // The modifiers are those of this move, so pressing or releasing a key during the drag changes
    // how the owner treats the next one.
    if (LayerPointOf(*this, state, at))
        emit PositionOnLayerWasChanged(m_location, m_pressPoint, at,
                                       Qt::KeyboardModifiers(static_cast<Qt::KeyboardModifiers::Int>(state.modifiers)));
    return true;
}

bool MaskBoundingBoxHandleControl::mouseRelease(const MouseState&)
{
    // EndEditing is sent only if a drag has sent BeginEditing.
    if (m_editing) {
        m_editing = false;
        emit EndEditing();
    }
    return true;
}

} // namespace kesp::ui::viewer
