/*
 * Switches a list of actions between two shortcut contexts, skipping null entries, and tests
 * whether a panel type code occurs in a given list.
 */
#include "shell/ShortcutScope.h"

#include <QAction>

#include <algorithm>

namespace kesp::ui {

void ShortcutScope::Apply(const std::vector<QAction*>& actions, bool applicationWide)
{
    for (QAction* action : actions) {
        if (action)
            action->setShortcutContext(applicationWide ? Qt::ApplicationShortcut : Qt::WidgetWithChildrenShortcut);
    }
}

bool ShortcutScope::IsOneOf(int panelType, std::initializer_list<int> panelTypes)
{
    return std::find(panelTypes.begin(), panelTypes.end(), panelType) != panelTypes.end();
}

} // namespace kesp::ui
