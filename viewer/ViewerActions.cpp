#include "viewer/ViewerActions.h"

#include <QAction>
#include <QWidget>

namespace kesp::ui::viewer {

ViewerActions::ViewerActions(QWidget* owner)
    : QObject(owner)
{
    const struct {
        const char* text;
        const char* keys;
    } entries[] = {
        {QT_TR_NOOP("Zoom In"), "="},
        {QT_TR_NOOP("Zoom Out"), "-"},
        {QT_TR_NOOP("Fit In View"), "Shift+F"},
    };
    for (const auto& entry : entries) {
        auto* action = new QAction(tr(entry.text), this);
        action->setShortcut(QKeySequence(QLatin1String(entry.keys)));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        owner->addAction(action);
        m_actions.push_back(action);
    }
}

ViewerActions::~ViewerActions() = default;

std::vector<QAction*> ViewerActions::Actions(bool reduced) const
{
    if (!reduced)
        return m_actions;
    return {m_actions.begin(), m_actions.begin() + 2};
}

} // namespace kesp::ui::viewer
