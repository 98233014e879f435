/*
 * Starts a drag only while the left button is still down and the pressed entry allows dragging.
 * The data then comes from the whole selection, one column 0 index per selected row, and
 * DragComplete follows when exec returns.
 */
#include "inspector/DazezovPropertyTree.h"

#include "widgets/Drag.h"

#include <QGuiApplication>
#include <QMimeData>

namespace kesp::ui::common {

DazezovPropertyTree::DazezovPropertyTree(QWidget* parent)
    : PropertyTree(parent)
{
    setDragEnabled(true);
}

DazezovPropertyTree::~DazezovPropertyTree() = default;

void DazezovPropertyTree::startDrag(Qt::DropActions supportedActions)
{
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // The entry pressed, wherever the pointer is by now.
    const QModelIndex pressed = DragPressedIndex();
    if (!pressed.isValid() || !(model()->flags(pressed) & Qt::ItemIsDragEnabled))
        return;
    QMimeData* data = model()->mimeData(selectionModel()->selectedRows(0));
    if (!data)
        return;
    // No Drag has been given the data yet, so it must be deleted here.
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
