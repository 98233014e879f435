/*
 * Shows one path point of a mask as a small picture and handles its selection, dragging and menu.
 * Painting stores where the point landed, in logical pixels, and hit tests and marquee selection
 * then read that stored place. A click sends a new selection to the model; updateSelection later
 * reads the model and, through setSelected, attaches or detaches the two tangent handles. Press,
 * drag and release turn the pointer into layer points and emit signals, leaving the path itself
 * untouched. The free functions at the top hold the screen, hit, menu and image helpers.
 */
#include "viewer/masks/MaskPointControl.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespApplication.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/MouseState.h"
#include "viewer/masks/MaskBezierControl.h"
#include "viewer/masks/MaskHandleControl.h"
#include "viewer/masks/MaskPointControlMenu.h"

#include <QCursor>
#include <QPainter>
#include <QRect>

#include <cmath>
#include <map>
#include <string>
#include <string_view>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;

constexpr const char* kPointImage = ":/images/images/mask-point-handle.png";
constexpr const char* kPointCheckedImage = ":/images/images/mask-point-handle-checked.png";

// Callers divide by this ratio, so a missing view or a ratio of zero or less gives 1.
double RatioOf(const Control& control)
{
    const auto proxy = control.TimelineProxy();
    return proxy && proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
}

} // namespace

// `world` is written before the camera test and so may change even when the result is false;
// `screen` is written only on success.
bool MaskPointOnScreen(const Control& control, const ledra::Mask& mask, const Point2& point, Control::Point3& world,
                       QPointF& screen)
{
    const auto& animation = control.Animation();
    if (!animation)
        return false;
    const int time = animation->currentTime();
    const auto m = MaskBezierControl::MaskToWorld(*animation, mask, time, true);
    world = m.TransformPoint(Control::Point3{point.x, point.y, 0.0f});
    const auto camera = animation->is3D() ? control.ViewCamera() : nullptr;
    if (camera) {
        const auto eye = camera->Position();
        const auto heading = camera->HeadingVector();
        // The distance from the eye along the viewing direction. For an eye at the origin looking
        // along +z, a point at z = -5 gives -5 and is refused; a point level with the eye gives 0
        // and passes.
        const float facing =
            (world.x - eye.x) * heading.x + (world.y - eye.y) * heading.y + (world.z - eye.z) * heading.z;
        if (facing < 0.0f)
            return false;
    }
    screen = control.ObjectToView(world) / RatioOf(control);
    return true;
}

// Edges count as inside. At a ratio of 2 with side 10, scaled is 20 and the device point (105, 60)
// becomes (52, 30), so painted x values from 42 to 62 are hit.
bool PaintedSquareHit(const Control& control, const QPointF& painted, int x, int y, int side)
{
    const double r = RatioOf(control);
    const int scaled = static_cast<int>(side * r);
    const double cx = static_cast<int>(x / r), cy = static_cast<int>(y / r);
    return std::fabs(painted.x() - cx) <= scaled / 2.0 && std::fabs(painted.y() - cy) <= scaled / 2.0;
}

// On a miss `out` keeps its old value, so callers must check the result before using it.
bool LayerPointOf(const Control& control, const MouseState& state, Point2& out)
{
    float at[2] = {0.0f, 0.0f};
    if (!control.ViewToObject(state.x, state.y, at))
        return false;
    out = Point2{at[0], at[1]};
    return true;
}

// The mask and model are looked up only when the menu is first made; later calls return that same
// menu. The caller's unique_ptr keeps ownership, and the returned pointer is borrowed.
MaskPointControlMenu* MaskPointMenuOf(const Control& control, const std::weak_ptr<ledra::Mask>& mask,
                                      std::unique_ptr<MaskPointControlMenu>& menu)
{
    if (!menu) {
        const auto proxy = control.TimelineProxy();
        const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(proxy ? proxy->Model() : nullptr);
        menu = std::make_unique<MaskPointControlMenu>(mask.lock(), model);
    }
    return menu.get();
}

// Returned references stay valid as more images are added, because std::map does not move its
// entries. The map has no lock, so calls must come from one thread.
const QPixmap& MaskPointImage(const char* path, double devicePixelRatio)
{
    // Looked up for every point drawn: by the text, without making a string of it.
    static std::map<std::string, QPixmap, std::less<>> images;
    const auto found = images.find(std::string_view(path));
    if (found != images.end())
        return found->second;
    return images.emplace(path, common::KespApplication::LoadPixmap(QString::fromLatin1(path), devicePixelRatio))
        .first->second;
}

MaskPointControl::MaskPointControl(const std::shared_ptr<TimelineObject>& object,
                                   const std::shared_ptr<ControlManager>& manager,
                                   const std::shared_ptr<ledra::Mask>& mask,
                                   const std::shared_ptr<ledra::PathPoint>& point)
    : Control(manager, object, point ? point->ID() : qvtl::QvID::Null(), common::TypePathPoint, 1032, 303)
    , m_point(point)
    , m_mask(mask)
{
    SetMarqueeSelectable(true);
    SetExistViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    // Both handle controls are made once, side 0 for left and 1 for right, and live as long as
    // this control. UpdateHandles only attaches or detaches them.
    m_left = std::make_shared<MaskHandleControl>(object, manager, mask, point, 0);
    m_right = std::make_shared<MaskHandleControl>(object, manager, mask, point, 1);
    UpdateHandles();
    SetCursor(QCursor(Qt::SizeAllCursor));
}

// Defined here because the header only forward-declares the menu class, and unique_ptr needs the
// full type to delete it.
MaskPointControl::~MaskPointControl() = default;

void MaskPointControl::setSelected(bool selected)
{
    // The base class must store the state first, since UpdateHandles reads it through
    // isSelected().
    Control::setSelected(selected);
    UpdateHandles();
}

// Removing the children first means repeated calls never attach a handle twice. m_left and m_right
// keep the detached controls alive for the next selection.
void MaskPointControl::UpdateHandles()
{
    RemoveAllChildren();
    const auto point = m_point.lock();
    if (!isSelected() || !point || point->IsLinear())
        return;
    for (const auto& handle : {m_left, m_right}) {
        std::shared_ptr<Control> child = handle;
        AddChild(child);
    }
}

// The rectangle is compared in device pixels, so the painted place is scaled up. At a ratio of 2,
// a point painted at (50, 30) becomes (100, 60), with a square from 90 to 110 across.
bool MaskPointControl::intersectsRect(const QRect& rect)
{
    if (!isActive() || !m_paintedValid)
        return false;
    const double r = RatioOf(*this);
    const int side = static_cast<int>(10 * r);
    const QPointF centre = m_painted * r;
    const QRectF square(centre.x() - side / 2.0, centre.y() - side / 2.0, side, side);
    return square.intersects(QRectF(rect));
}

QMenu* MaskPointControl::contextMenu() { return MaskPointMenuOf(*this, m_mask, m_menu); }

void MaskPointControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>&, const Matrix4d&)
{
    // A point not drawn now is not hit until it is drawn again.
    m_paintedValid = false;
    // Set ahead of the early returns, so even a paint that draws nothing moves hitTest over to the
    // painted place.
    m_paintRan = true;
    const auto mask = m_mask.lock();
    const auto point = m_point.lock();
    if (!mask || !point || !Animation())
        return;
    const auto position =
        boost::get<Point2>(point->Properties()->ValueAtTime("position", false, Animation()->currentTime()));
    Point3 world;
    QPointF screen;
    if (!MaskPointOnScreen(*this, *mask, position, world, screen))
        return;
    const double r = RatioOf(*this);
    const bool checked = IsPressed() || IsHovered() || isSelected();
    const QPixmap& image = MaskPointImage(checked ? kPointCheckedImage : kPointImage, r);
    m_painted = screen;
    m_paintedValid = true;
    // Image pixels are brought to logical size before centring: an 18-pixel image at a ratio of 2
    // is 9 wide, and whole-number halving starts it 4 to the left of the point.
    const int w = static_cast<int>(std::round(image.width() / r));
    const int h = static_cast<int>(std::round(image.height() / r));
    painter.drawPixmap(QPointF(static_cast<int>(screen.x()) - w / 2, static_cast<int>(screen.y()) - h / 2), image);
}

// Handles exist only for a point that is not linear, so a change of that flag on this very point
// rebuilds the children.
void MaskPointControl::onFieldChange(const common::FieldChangeMsg& message)
{
    const auto point = m_point.lock();
    if (point && message.field == common::FieldPathPointLinear && message.id == point->ID())
        UpdateHandles();
}

bool MaskPointControl::mousePress(const MouseState& state)
{
    // A right press is left to the tool, whose release opens the point's menu.
    if (state.pressButton == Qt::RightButton)
        return false;
    // The press is refused if the point is gone or the pointer misses the layer. Otherwise the
    // stored position becomes the fixed start of the drag's signals.
    return m_point.lock() && LayerPointOf(*this, state, m_pressPosition);
}

bool MaskPointControl::mouseDrag(const MouseState& state)
{
    // BeginEditing goes out once, on the first drag after a press, so a plain click emits no
    // editing signals. It is sent even if that first move misses the layer.
    if (!m_editing) {
        m_editing = true;
        emit BeginEditing();
    }
    Point2 at;
    if (!LayerPointOf(*this, state, at))
        return true;
    // The pair spans the whole movement since the press, not the last step: after a press at x 10
    // and moves to 12 and 15, the second signal carries 10 and 15.
    emit PositionOnLayerWasChanged(m_pressPosition, at);
    return true;
}

bool MaskPointControl::mouseRelease(const MouseState&)
{
    if (m_editing) {
        // The flag is cleared before the signal, so a slot that leads back here cannot send
        // EndEditing twice.
        m_editing = false;
        emit EndEditing();
    }
    return true;
}

void MaskPointControl::updateSelection()
{
    const auto proxy = TimelineProxy();
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
    const auto point = m_point.lock();
    const bool selected = model && point && composition::CompositionTools::SelectedPathPoints(*model).count(point);
    // Going through setSelected also refreshes the handles. A missing model or point counts as not
    // selected.
    setSelected(selected);
}

bool MaskPointControl::hitTest(int x, int y)
{
    const auto mask = m_mask.lock();
    const auto point = m_point.lock();
    if (!mask || !point)
        return false;
    const double r = RatioOf(*this);
    const int side = static_cast<int>(16 * r);
    const QRect square(static_cast<int>(x / r) - side / 2, static_cast<int>(y / r) - side / 2, side, side);
    // Edges count as inside; left() + side is used because QRect::right() is one less. At a ratio
    // of 1, a pointer at x 100 has side 16 and accepts 92 to 108.
    const auto inSquare = [&](const QPointF& p) {
        return p.x() >= square.left() && p.x() <= square.left() + side && p.y() >= square.top()
            && p.y() <= square.top() + side;
    };
    if (m_paintRan)
        return m_paintedValid && inSquare(m_painted);
    // Not drawn yet: where the point lies now.
    const auto& animation = Animation();
    if (!animation)
        return false;
    const int time = animation->currentTime();
    const auto position = boost::get<Point2>(point->Properties()->ValueAtTime("position", false, time));
    const auto m = MaskBezierControl::MaskToWorld(*animation, *mask, time, false);
    return inSquare(ObjectToView(m.TransformPoint(Point3{position.x, position.y, 0.0f})) / r);
}

// Works on a copy of the model's selection, with this mask as the only selected mask. Starting
// from points A and B, a plain click on C gives C alone, a plain click on A keeps both, Shift on C
// adds it, and Ctrl on A leaves B. Ctrl decides when both keys are held.
bool MaskPointControl::claimsClick(const MouseState& state)
{
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    const auto mask = m_mask.lock();
    const auto point = m_point.lock();
    if (!model || !mask || !point)
        return false;
    QHash<int, QList<qvtl::QvID>> selection = model->Selection();
    selection[common::TypeMask] = QList<qvtl::QvID>{mask->ID()};
    const bool shift = (state.modifiers & Qt::ShiftModifier) != 0;
    const bool ctrl = (state.modifiers & Qt::ControlModifier) != 0;
    const qvtl::QvID id = point->ID();
    if (!shift && !ctrl && !selection.value(common::TypePathPoint).contains(id))
        selection.remove(common::TypePathPoint);
    if (selection.contains(common::TypePathPoint)) {
        QList<qvtl::QvID>& points = selection[common::TypePathPoint];
        if (ctrl) {
            if (points.contains(id)) {
                points.removeAll(id);
                // When Ctrl removes the last point, the type's entry goes too, so no empty list is
                // sent.
                if (points.isEmpty())
                    selection.remove(common::TypePathPoint);
            } else {
                points.append(id);
            }
        } else if (!points.contains(id)) {
            points.append(id);
        }
    } else {
        selection[common::TypePathPoint] = QList<qvtl::QvID>{id};
    }
    // Only the message is sent; this control's own selected state is not touched here.
    common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
    model->Notify(message);
    return true;
}

} // namespace kesp::ui::viewer
