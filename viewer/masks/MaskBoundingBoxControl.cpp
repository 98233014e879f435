#include "viewer/masks/MaskBoundingBoxControl.h"

#include "common/TimelineModel.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyEditing.h"
#include "viewer/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/MouseState.h"
#include "viewer/masks/MaskBezierControl.h"
#include "viewer/masks/MaskCurve.h"
#include "viewer/masks/MaskOriginControl.h"
#include "viewer/masks/MaskPointControl.h"

#include <QCursor>
#include <QPainter>
#include <QPolygonF>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;
using Point3 = qvtl::matl::QvPoint3_32f;

} // namespace

MaskBoundingBoxControl::MaskBoundingBoxControl(const std::shared_ptr<ledra::Mask>& mask,
                                               const std::shared_ptr<TimelineObject>& object,
                                               const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, mask->ID(), 1600, 1035, 401)
    , m_mask(mask)
{
    UpdateBox();
    m_origin = std::make_shared<MaskOriginControl>(object, manager, mask);
    connect(m_origin.get(), &MaskOriginControl::BeginEditing, this, &MaskBoundingBoxControl::BeginEdit);
    connect(m_origin.get(), &MaskOriginControl::PositionOnLayerWasChanged, this,
            [this](Point2 press, Point2 move, Qt::KeyboardModifiers modifiers) {
                MoveMask(press, move, modifiers == Qt::ShiftModifier);
            });
    connect(m_origin.get(), &MaskOriginControl::EndEditing, this, [this] { m_editing = false; });
    AddChild(m_origin);
    SetCursor(QCursor(Qt::SizeAllCursor));
}

MaskBoundingBoxControl::~MaskBoundingBoxControl() = default;

std::shared_ptr<MaskBoundingBoxControl> MaskBoundingBoxControl::Create(const std::shared_ptr<ledra::Mask>& mask,
                                                                       const std::shared_ptr<TimelineObject>& object,
                                                                       const std::shared_ptr<ControlManager>& manager)
{
    return mask ? std::make_shared<MaskBoundingBoxControl>(mask, object, manager) : nullptr;
}

void MaskBoundingBoxControl::UpdateBox()
{
    const auto mask = m_mask.lock();
    const int frame = Animation() ? Animation()->currentTime() : 0;
    m_box = mask ? MaskPathBoundingQuad(*mask->Path(), frame) : RotatedRect();
}

void MaskBoundingBoxControl::BeginEdit()
{
    const auto mask = m_mask.lock();
    if (!mask || !Animation())
        return;
    const int frame = Animation()->currentTime();
    m_startMatrix = mask->TransformationAtTime(frame, true);
    m_editing = m_startMatrix.IsInvertible();
    if (!m_editing)
        return;
    m_startInverse = m_startMatrix;
    m_startInverse.Invert();
    m_startPosition = boost::get<Point2>(mask->Properties()->ValueAtTime("position", false, frame));
    m_startAnchor = boost::get<Point2>(mask->Properties()->ValueAtTime("anchorPoint", false, frame));
}

void MaskBoundingBoxControl::MoveMask(const Point2& press, const Point2& move, bool moveAnchor)
{
    const auto mask = m_mask.lock();
    const auto proxy = TimelineProxy();
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
    if (!m_editing || !mask || !model || !Animation())
        return;
    // Layer-plane points are stretched by the picture's pixel aspect ratio; the mask's space is not.
    const float par = static_cast<float>(Animation()->pixelAspectRatio());
    const Point3 s = m_startInverse.TransformPoint(Point3{press.x / par, press.y, 0.0f});
    const Point3 m = m_startInverse.TransformPoint(Point3{move.x / par, move.y, 0.0f});
    const Point2 d{m.x - s.x, m.y - s.y};
    if (moveAnchor)
        common::PropertyEditing::SetValue(model, mask, "anchorPoint",
                                          ledra::PropertyValue(Point2{m_startAnchor.x + d.x, m_startAnchor.y + d.y}));
    const Point3 moved = m_startMatrix.TransformPoint(Point3{d.x, d.y, 0.0f});
    const Point3 origin = m_startMatrix.TransformPoint(Point3{0.0f, 0.0f, 0.0f});
    common::PropertyEditing::SetValue(
        model, mask, "position",
        ledra::PropertyValue(Point2{m_startPosition.x + moved.x - origin.x, m_startPosition.y + moved.y - origin.y}));
}

void MaskBoundingBoxControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                                          const Matrix4d&)
{
    const auto mask = m_mask.lock();
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    if (!isActive() || !mask || !proxy || !animation || mask->Path()->Points().size() < 2)
        return;
    if (!m_editing)
        UpdateBox();
    if (m_box.IsEmpty())
        return;
    const Matrix4f t = MaskBezierControl::MaskToWorld(*animation, *mask, animation->currentTime(), true);
    const double ratio = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    const bool clip = camera && animation->is3D();
    painter.save();
    QPen pen = painter.pen();
    pen.setStyle(Qt::DashLine);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& a = m_box.corners[i];
        const auto& b = m_box.corners[(i + 1) % 4];
        Point3 from = t.TransformPoint(Point3{a.x, a.y, 0.0f});
        Point3 to = t.TransformPoint(Point3{b.x, b.y, 0.0f});
        if (clip && !camera->ClipLineSegmentNearPlane(from, to))
            continue;
        const QPointF start = ObjectToView(from) / ratio;
        const QPointF end = ObjectToView(to) / ratio;
        pen.setColor(QColor::fromRgbF(0, 0, 0, 0.5));
        painter.setPen(pen);
        painter.drawLine(start + QPointF(1, 1), end + QPointF(1, 1));
        pen.setColor(QColor::fromRgbF(0.5, 0.5, 0.5, 1));
        painter.setPen(pen);
        painter.drawLine(start, end);
    }
    painter.restore();
}

bool MaskBoundingBoxControl::hitTest(int x, int y)
{
    const auto mask = m_mask.lock();
    const auto& animation = Animation();
    if (!mask || !animation || m_box.IsEmpty())
        return false;
    MouseState state;
    state.x = x;
    state.y = y;
    Point2 p;
    if (!LayerPointOf(*this, state, p))
        return false;
    Matrix4f inverse = mask->TransformationAtTime(animation->currentTime(), false);
    if (!inverse.IsInvertible())
        return false;
    inverse.Invert();
    const float par = static_cast<float>(animation->pixelAspectRatio());
    const Point3 q = inverse.TransformPoint(Point3{p.x / par, p.y, 0.0f});
    QPolygonF quad;
    for (const auto& c : m_box.corners)
        quad << QPointF(c.x, c.y);
    return quad.containsPoint(QPointF(q.x, q.y), Qt::OddEvenFill);
}

bool MaskBoundingBoxControl::mousePress(const MouseState& state)
{
    if (LayerPointOf(*this, state, m_pressPoint))
        BeginEdit();
    return true;
}

bool MaskBoundingBoxControl::mouseDrag(const MouseState& state)
{
    Point2 current;
    if (LayerPointOf(*this, state, current))
        MoveMask(m_pressPoint, current, false);
    return true;
}

bool MaskBoundingBoxControl::mouseRelease(const MouseState&)
{
    m_editing = false;
    return false;
}

} // namespace kesp::ui::viewer
