#pragma once

#include <QAction>
#include <QActionGroup>
#include <QString>
#include <QVariant>

#include <algorithm>

// The checkable actions of the key frame type choices: one action a type, its type as its data.
namespace kesp::ui::composition::type_actions {

/// A checkable action in `group` that carries `type` as its data.
inline QAction* Add(QActionGroup* group, const QString& text, int type, const QString& toolTip = QString())
{
    auto* action = new QAction(text, group);
    action->setCheckable(true);
    action->setData(type);
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    group->addAction(action);
    return action;
}

/// The hidden, disabled "<None>" action (data -1), checked at first and whenever no common type
/// is to be shown.
inline QAction* AddNone(QActionGroup* group)
{
    QAction* none = Add(group, QStringLiteral("<None>"), -1);
    none->setVisible(false);
    none->setEnabled(false);
    none->setChecked(true);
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

/// The type a picked action stands for: its data as an int (converted when stored otherwise; 0
/// when it is no number).
inline int PickedType(const QAction* action)
{
    const QVariant data = action->data();
    if (data.type() == QVariant::Int)
        return data.toInt();
    bool ok = false;
    const int type = data.toInt(&ok);
    return ok ? type : 0;
}

/// Checks "<None>", then the type every item shares (`typeOf` of each); disables the group and
/// answers false when there are no items. The hidden stand-in stays disabled throughout.
template <class Items, class TypeOf>
bool Sync(QActionGroup* group, QAction* none, const Items& items, TypeOf typeOf)
{
    none->setChecked(true);
    if (items.empty()) {
        group->setEnabled(false);
        none->setEnabled(false);
        return false;
    }
    const int first = items.front() ? typeOf(*items.front()) : -1;
    const bool shared = first != -1
        && std::all_of(items.begin(), items.end(), [&](const auto& item) { return item && typeOf(*item) == first; });
    if (shared) {
        for (QAction* action : group->actions()) {
            if (action != none && action->data().toInt() == first) {
                action->setChecked(true);
                break;
            }
        }
    }
    group->setEnabled(true);
    none->setEnabled(false);
    return true;
}

} // namespace kesp::ui::composition::type_actions
