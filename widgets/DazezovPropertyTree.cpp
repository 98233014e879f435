#include "widgets/DazezovPropertyTree.h"

#include "widgets/Drag.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

namespace kesp::ui::common {
namespace {

QPoint ScrollOffset(const QAbstractScrollArea& area)
{
    return QPoint(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value());
}

} // namespace

DazezovPropertyTree::DazezovPropertyTree(QWidget* parent)
    : PropertyTree(parent)
{
    setDragEnabled(true);
}

DazezovPropertyTree::~DazezovPropertyTree() = default;

void DazezovPropertyTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = indexAt(event->pos());
        m_pressPosition = event->pos() + ScrollOffset(*this);
    }
    PropertyTree::mousePressEvent(event);
}

void DazezovPropertyTree::mouseMoveEvent(QMouseEvent* event)
{
    // The drag starts at the first move beyond the drag distance: a fast drag may have left the
    // entry, and even the tree, by its second move, or be released before it.
    if (dragEnabled() && state() == NoState && (event->buttons() & Qt::LeftButton) && m_pressed.isValid()
        && (model()->flags(m_pressed) & Qt::ItemIsDragEnabled)
        && (event->pos() + ScrollOffset(*this) - m_pressPosition).manhattanLength() > QApplication::startDragDistance())
        setState(DraggingState);
    PropertyTree::mouseMoveEvent(event);
}

void DazezovPropertyTree::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = QPersistentModelIndex();
    PropertyTree::mouseReleaseEvent(event);
}

void DazezovPropertyTree::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndex pressed = m_pressed;
    m_pressed = QPersistentModelIndex();
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // The entry pressed, wherever the pointer is by now.
    if (!pressed.isValid() || !(model()->flags(pressed) & Qt::ItemIsDragEnabled))
        return;
    QMimeData* data = model()->mimeData(selectionModel()->selectedRows(0));
    if (!data)
        return;
    if (data->formats().isEmpty()) {
        delete data;
        return;
    }
    auto* drag = new Drag(this);
    drag->setMimeData(data);
    drag->exec(supportedActions, defaultDropAction());
    emit DragComplete();
}

} // namespace kesp::ui::common
