/*
 * Turns a press and a long enough move into one StartDrag. The distance is horizontal plus
 * vertical travel: with a limit of 10, 6 right and 5 down (11) starts it.
 */
#include "widgets/DragButton.h"

#include <QApplication>
#include <QMouseEvent>

namespace kesp::ui::common {

DragButton::DragButton(QWidget* parent)
    : QToolButton(parent)
{
}

DragButton::~DragButton() = default;

void DragButton::mousePressEvent(QMouseEvent* event)
{
    m_pressPosition = event->pos();
    m_pressPending = true;
    QToolButton::mousePressEvent(event);
}

void DragButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressPending && (event->pos() - m_pressPosition).manhattanLength() > QApplication::startDragDistance()) {
        // Cleared before the signal, as the handler may run a whole drag before it returns.
        m_pressPending = false;
        m_pressPosition = QPoint();
        emit StartDrag();
    }
    QToolButton::mouseMoveEvent(event);
}

} // namespace kesp::ui::common
