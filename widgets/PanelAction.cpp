/*
 * Creates an action whose shortcut works only within one widget and its children.
 */
#include "widgets/PanelAction.h"

#include <QAction>
#include <QWidget>

namespace kesp::ui::common {

QAction* AddPanelAction(QWidget* owner, QObject* parent, const QString& text, const char* keys)
{
    auto* action = new QAction(text, parent);
    action->setShortcut(QKeySequence(QLatin1String(keys)));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut's context is judged by the widgets holding the action; being `parent`'s child
    // is not enough.
    owner->addAction(action);
    return action;
}

} // namespace kesp::ui::common
