/*
 * Paints at most one of four precomputed edge strips, picked by the current zone. The strips
 * depend only on the widget's size and the indicator width, so a resize or a new width recomputes
 * them, while zone, edge and brush changes just schedule a repaint.
 */
#include "shell/docking/TabBarOverlay.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace kesp::ui {

TabBarOverlay::TabBarOverlay(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kesp::ui::TabBarOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TabBarOverlay::~TabBarOverlay() = default;

int TabBarOverlay::Zone() const { return m_zone; }

void TabBarOverlay::SetZone(int zone)
{
    m_zone = zone;
    update();
}

void TabBarOverlay::SetTabBarEdge(int edge)
{
    m_edge = edge;
    update();
}

int TabBarOverlay::TabBarEdge() const { return m_edge; }

QBrush TabBarOverlay::DropIndicatorBrush() const { return m_brush; }

void TabBarOverlay::SetDropIndicatorBrush(const QBrush& brush)
{
    m_brush = brush;
    update();
}

int TabBarOverlay::DropIndicatorWidth() const { return m_width; }

void TabBarOverlay::SetDropIndicatorWidth(int width)
{
    m_width = width;
    UpdateStrips();
    update();
}

QRect TabBarOverlay::Strip(int zone) const { return zone >= 0 && zone < 4 ? m_strips[size_t(zone)] : QRect(); }

// A QRect built from two points includes both corners, so with a width of 10 and a top of 0 the
// north strip covers rows 0 to 10.
void TabBarOverlay::UpdateStrips()
{
    const QRect r = rect();
    const int w = m_width;
    m_strips[0] = QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.top() + w));
    m_strips[1] = QRect(QPoint(r.right() - w, r.top()), QPoint(r.right(), r.bottom()));
    m_strips[2] = QRect(QPoint(r.left(), r.bottom() - w), QPoint(r.right(), r.bottom()));
    m_strips[3] = QRect(QPoint(r.left(), r.top()), QPoint(r.left() + w, r.bottom()));
}

void TabBarOverlay::resizeEvent(QResizeEvent* event)
{
    UpdateStrips();
    QWidget::resizeEvent(event);
}

void TabBarOverlay::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (m_zone == 5)
        return;
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    // Zones outside 0 to 3 have no entry in m_strips, so they stop after the styled background.
    if (m_zone < 0 || m_zone > 3)
        return;
    // East and west strips skip this test. With the edge at 2, zone 0 paints no strip.
    if ((m_zone == 0 || m_zone == 2) && m_zone != m_edge)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_brush);
    painter.drawRect(m_strips[size_t(m_zone)]);
}

} // namespace kesp::ui
