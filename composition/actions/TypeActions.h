#pragma once

#include <QAction>
#include <QActionGroup>
#include <QString>

// The checkable actions of the key frame type choices: one action a type, its type as its data.
namespace kesp::ui::composition::type_actions {

/// A checkable action in `group` that carries `type` as its data.
inline QAction* Add(QActionGroup* group, const QString& text, int type)
{
    auto* action = new QAction(text, group);
    action->setCheckable(true);
    action->setData(type);
    group->addAction(action);
    return action;
}

/// The hidden, disabled "<None>" action (data -1), checked when no common type is to be shown.
inline QAction* AddNone(QActionGroup* group)
{
    QAction* none = Add(group, QStringLiteral("<None>"), -1);
    none->setVisible(false);
    none->setEnabled(false);
    return none;
}

/// Checks the action of `type` in `group`; a type without an action checks `none`.
inline void Check(QActionGroup* group, QAction* none, int type)
{
    for (QAction* action : group->actions()) {
        if (action != none && action->data().toInt() == type) {
            action->setChecked(true);
            return;
        }
    }
    none->setChecked(true);
}

} // namespace kesp::ui::composition::type_actions
