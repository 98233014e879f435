/*
 * Turns mouse positions on a wheel into a hue, held as the slider value from 0 to 359, and a
 * strength, derived from the dot's distance to the centre. Pressing inside the disc drags the dot
 * and can change both; pressing the ring around it turns the hue and keeps the strength. `SetHue`
 * measures the dot, so it has to run again after the dot has moved.
 */
#include "inspector/editors/colour/ColorWheelWidget.h"

#include "common/application/KespApplication.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

namespace kesp::ui::common {

namespace {

const QPointF Centre(61, 61);

int Wrapped(int hue)
{
    while (hue < 0)
        hue += 360;
    return hue >= 360 ? hue % 360 : hue;
}

// `fmod` keeps the sign, so -30 stays -30 and is lifted to 330; 370.5 becomes 10.5.
float Wrapped(float hue)
{
    const float wrapped = std::fmod(hue, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

const int MetaTypeId = qRegisterMetaType<ColorWheelWidgetData>("kesp::ui::common::ColorWheelWidgetData");

} // namespace

ColorWheelWidget::ColorWheelWidget(QWidget* parent)
    : QAbstractSlider(parent)
{
    Q_UNUSED(MetaTypeId);
    setRange(0, 359);
    setTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(122, 122);
    m_disc = KespApplication::LoadPixmap(QStringLiteral(":/images/images/color-wheel.png"), devicePixelRatioF());
    m_handle =
        KespApplication::LoadPixmap(QStringLiteral(":/images/images/color-wheel-handle.png"), devicePixelRatioF());
}

ColorWheelWidget::~ColorWheelWidget() = default;

void ColorWheelWidget::SetBackground(const QPixmap& background)
{
    m_background = background;
    update();
}

int ColorWheelWidget::AngleAt(const QPointF& point) const
{
    const double dx = point.x() - width() / 2.0;
    const double dy = point.y() - height() / 2.0;
    if (std::abs(dx) < 0.1)
        return dy > 0 ? 180 : 0;
    // Degrees run clockwise from the top: a point straight right gives 0 + 90, one straight left 0
    // + 270. The branch above takes the near-vertical case, where the divisor approaches zero.
    const double a = std::atan(dy / dx) + (dx < 0 ? 3 * M_PI / 2 : M_PI / 2);
    return int(float(a / (M_PI / 180)));
}

void ColorWheelWidget::SetHue(int hue)
{
    hue = Wrapped(hue);
    // Dividing by 359 maps the last slider step to 1.0, the full circle.
    m_color = QColor::fromHsvF(hue / 359.0, 1, 1, 1);
    m_strength = float(QLineF(Centre, m_dot).length() / Radius);
}

QPointF ColorWheelWidget::OnRay(const QPointF& through, double distance) const
{
    QLineF ray(Centre, through);
    if (ray.length() == 0.0)
        return Centre;
    ray.setLength(distance);
    return ray.p2();
}

ColorWheelWidgetData ColorWheelWidget::WidgetData() const { return {Wrapped(float(value())), m_strength}; }

void ColorWheelWidget::SetWidgetData(const ColorWheelWidgetData& data)
{
    const QSignalBlocker blocker(this);
    const float hue = Wrapped(data.hue);
    setValue(int(hue));
    SetHue(int(hue));
    update();
    QLineF line(Centre, QPointF(122, 61));
    // `QLineF` counts anticlockwise from the right, the hue clockwise from the top: hue 0 becomes
    // 90 degrees and hue 90 becomes 0.
    line.setAngle(90 - sliderPosition());
    line.setLength(double(data.strength) * Radius);
    m_dot = line.p2();
    SetHue(value());
    update();
}

void ColorWheelWidget::mousePressEvent(QMouseEvent* event)
{
    const double distance = QLineF(Centre, event->localPos()).length();
    if (minimum() == maximum() || event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton
        || distance > Reach) {
        event->ignore();
        return;
    }
    const int hue = AngleAt(event->localPos());
    // `m_color` is updated first, because `setSliderPosition` emits `valueChanged` when the hue
    // differs. The slider goes down only afterwards, so this jump emits no `sliderMoved`.
    SetHue(hue);
    setSliderPosition(hue);
    setSliderDown(true);
    if (distance <= Radius) {
        m_dragMode = DraggingDot;
        m_dot = event->localPos();
    } else {
        m_dragMode = DraggingRing;
        m_dot = OnRay(event->localPos(), QLineF(Centre, m_dot).length());
    }
    SetHue(value());
    update();
    QWidget::mousePressEvent(event);
}

void ColorWheelWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragMode == Idle)
        return;
    const int hue = AngleAt(event->localPos());
    SetHue(hue);
    setSliderPosition(hue);
    if (m_dragMode == DraggingDot) {
        const double distance = QLineF(Centre, event->localPos()).length();
        // Outside the disc the dot stops at the rim, in the pointer's direction.
        m_dot = distance > Radius ? OnRay(event->localPos(), Radius) : event->localPos();
    } else {
        m_dot = OnRay(event->localPos(), QLineF(Centre, m_dot).length());
    }
    SetHue(value());
    update();
    QWidget::mouseMoveEvent(event);
}

void ColorWheelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragMode != Idle) {
        m_dragMode = Idle;
        setSliderDown(false);
    }
    QWidget::mouseReleaseEvent(event);
}

// Bypasses `QAbstractSlider`, so the wheel does not change the hue and the event passes on to the
// parent.
void ColorWheelWidget::wheelEvent(QWheelEvent* event) { QWidget::wheelEvent(event); }

void ColorWheelWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(4, 4, m_background);
    painter.drawPixmap(11, 11, m_disc);
    painter.save();
    // Rotates about the widget's centre; the restore below is needed because the dot is stored in
    // unrotated coordinates.
    painter.translate(61, 61);
    painter.rotate(sliderPosition());
    painter.translate(-61, -61);
    painter.drawPixmap(0, 0, m_handle);
    painter.restore();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::transparent);
    painter.drawEllipse(m_dot, 4, 4);
}

} // namespace kesp::ui::common
