#pragma once

#include "inspector/PropertyTree.h"

namespace kesp::ui::common {

/// The tree of the effects browser: a property tree whose drag starts at the entry the left
/// button pressed (wherever the pointer is by the time the drag starts), carries every selected
/// entry, and which tells when the drag is over.
class DazezovPropertyTree : public PropertyTree {
    Q_OBJECT

public:
    explicit DazezovPropertyTree(QWidget* parent = nullptr);
    ~DazezovPropertyTree() override;

signals:
    /// After every drag the tree started, whatever its result.
    void DragComplete();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

} // namespace kesp::ui::common
