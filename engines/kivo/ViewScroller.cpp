#include "engines/kivo/ViewScroller.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QDragMoveEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

namespace kesp::ui::kivo {

namespace {

/// The scroll amount along one axis for a pointer at `p` in a viewport `size` long: zero away
/// from the edges, growing from 1 to Margin / 3 across the margin and capped beyond it.
int EdgeStep(int p, int size)
{
    const int margin = std::min(ViewScroller::Margin, size / 3);
    if (margin <= 0)
        return 0;
    int depth = 0;
    int sign = 0;
    if (p < margin) {
        depth = margin - p;
        sign = -1;
    } else if (p >= size - margin) {
        depth = p - (size - margin) + 1;
        sign = 1;
    }
    depth = std::min(depth, margin);
    return sign * std::max(1, depth / 3);
}

} // namespace

ViewScroller::ViewScroller(QObject* parent)
    : QObject(parent)
{
}

ViewScroller::~ViewScroller() = default;

void ViewScroller::SetScrollArea(QAbstractScrollArea* area)
{
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_area = area;
    m_viewport = area ? area->viewport() : nullptr;
    if (m_viewport)
        m_viewport->installEventFilter(this);
}

void ViewScroller::StartScrolling()
{
    if (!m_area || m_timer.isActive())
        return;
    m_hasPointer = false;
    m_timer.start(IntervalMs, this);
}

void ViewScroller::StopScrolling() { m_timer.stop(); }

QPoint ViewScroller::ScrollStep(const QPoint& pos)
{
    if (!m_area)
        return QPoint();
    const QSize size = m_area->viewport()->size();
    QPoint moved;
    if (m_horizontal) {
        QScrollBar* bar = m_area->horizontalScrollBar();
        const int before = bar->value();
        bar->setValue(before + EdgeStep(pos.x(), size.width()));
        moved.setX(bar->value() - before);
    }
    if (m_vertical) {
        QScrollBar* bar = m_area->verticalScrollBar();
        const int before = bar->value();
        bar->setValue(before + EdgeStep(pos.y(), size.height()));
        moved.setY(bar->value() - before);
    }
    return moved;
}

bool ViewScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (m_viewport && watched == m_viewport.data()) {
        if (event->type() == QEvent::MouseMove) {
            m_pointer = static_cast<QMouseEvent*>(event)->pos();
            m_hasPointer = true;
        } else if (event->type() == QEvent::DragMove) {
            m_pointer = static_cast<QDragMoveEvent*>(event)->pos();
            m_hasPointer = true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ViewScroller::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (!m_area) {
        m_timer.stop();
        return;
    }
    const QPoint pointer = m_hasPointer ? m_pointer : m_area->viewport()->mapFromGlobal(QCursor::pos());
    ScrollStep(pointer);
}

} // namespace kesp::ui::kivo
