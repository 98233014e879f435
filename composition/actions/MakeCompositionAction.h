#pragma once

#include <QAction>

namespace kesp::ui::composition {

/// "Make Composite Shot" of the layer menus: its text and tool tip; the owner connects its
/// trigger to the edit. Built without a parent; no icon in menus.
class MakeCompositionAction : public QAction {
    Q_OBJECT

public:
    MakeCompositionAction();
    ~MakeCompositionAction() override;
};

} // namespace kesp::ui::composition
