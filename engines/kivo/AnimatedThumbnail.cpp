/*
 * Draws a turning ring of dots over a label's pixmap and turns left presses and releases into
 * clicks. The timer doubles as the animation state: while it runs, each tick advances m_step and
 * requests a repaint, and paintEvent draws the ring from that step.
 */
#include "engines/kivo/AnimatedThumbnail.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kesp::ui::kivo {

AnimatedThumbnail::AnimatedThumbnail(QWidget* parent)
    : QLabel(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(StepMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % Steps;
        update();
    });
}

AnimatedThumbnail::~AnimatedThumbnail() = default;

void AnimatedThumbnail::SetAnimated(bool animated)
{
    // Repeating the current state changes nothing, so a running ring does not jump back to its
    // first step.
    if (animated == m_timer->isActive())
        return;
    if (animated) {
        m_step = 0;
        m_timer->start();
    } else {
        m_timer->stop();
    }
    update();
}

bool AnimatedThumbnail::IsAnimated() const { return m_timer->isActive(); }

void AnimatedThumbnail::paintEvent(QPaintEvent* event)
{
    // The label paints first so that the ring lies on top of the pixmap.
    QLabel::paintEvent(event);
    if (!m_timer->isActive())
        return;
    // A ring of dots in the middle; the brightest one walks round once per `Steps` steps.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    // The ring scales with the shorter side, down to a minimum: 100 x 60 gives radius 12 and dots
    // of radius 3.
    const double radius = std::max(3.0, std::min(width(), height()) * 0.2);
    const double dot = std::max(1.5, radius * 0.25);
    constexpr double pi = 3.14159265358979323846;
    for (int i = 0; i < Steps; ++i) {
        // Steps since the dot was brightest: at step 2, dot 2 has age 0, dot 1 has age 1 and dot 3
        // has age 7. Adding Steps keeps the value from going negative.
        const int age = (m_step - i + Steps) % Steps;
        // Dot 0 sits at the top, and as y grows downwards the dots follow clockwise.
        const double angle = 2.0 * pi * i / Steps - pi / 2.0;
        QColor colour = palette().color(QPalette::Highlight);
        // Opacity falls evenly from 1.0 at age 0 to 0.2 at age 7.
        colour.setAlphaF(1.0 - 0.8 * age / double(Steps - 1));
        painter.setBrush(colour);
        painter.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * radius, dot, dot);
    }
}

void AnimatedThumbnail::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is down clears the flag, so that click is
    // dropped.
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void AnimatedThumbnail::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit SignalClicked();
}

} // namespace kesp::ui::kivo
