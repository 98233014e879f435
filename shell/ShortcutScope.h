#pragma once

#include <initializer_list>
#include <vector>

class QAction;

namespace kesp::ui {

/// The keyboard-shortcut scope that panels switch with the active panel: application-wide
/// (Qt::ApplicationShortcut) or limited to the widgets that hold the actions
/// (Qt::WidgetWithChildrenShortcut).
class ShortcutScope {
public:
    static void Apply(const std::vector<QAction*>& actions, bool applicationWide);
    static bool IsOneOf(int panelType, std::initializer_list<int> panelTypes);
};

} // namespace kesp::ui
