#pragma once

#include "inspector/PropertyTree.h"

#include <QPersistentModelIndex>
#include <QPoint>

namespace kesp::ui::common {

/// The tree of the effects browser: a property tree whose drag carries every selected entry,
/// starts at the entry the left button pressed as soon as the pointer has travelled the drag
/// distance (however far and fast it went), and which tells when the drag is over.
class DazezovPropertyTree : public PropertyTree {
    Q_OBJECT

public:
    explicit DazezovPropertyTree(QWidget* parent = nullptr);
    ~DazezovPropertyTree() override;

signals:
    /// After every drag the tree started, whatever its result.
    void DragComplete();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    /// The entry under the last left press, and where it was (viewport, contents coordinates).
    QPersistentModelIndex m_pressed;
    QPoint m_pressPosition;
};

} // namespace kesp::ui::common
