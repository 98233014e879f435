/*
 * Builds a viewer's zoom actions from a small table and returns all of them or just the leading
 * part.
 */
#include "viewer/ViewerActions.h"

#include "widgets/PanelAction.h"

#include <QAction>
#include <QWidget>

namespace kesp::ui::viewer {

ViewerActions::ViewerActions(QWidget* owner)
    : QObject(owner)
{
    // Order matters: the reduced list is the first two entries, so "Zoom In" and "Zoom Out" must
    // stay in front.
    const struct {
        const char* text;
        const char* keys;
    } entries[] = {
        {QT_TR_NOOP("Zoom In"), "="},
        {QT_TR_NOOP("Zoom Out"), "-"},
        {QT_TR_NOOP("Fit In View"), "Shift+F"},
    };
    for (const auto& entry : entries)
        m_actions.push_back(common::AddPanelAction(owner, this, tr(entry.text), entry.keys));
}

ViewerActions::~ViewerActions() = default;

std::vector<QAction*> ViewerActions::Actions(bool reduced) const
{
    if (!reduced)
        return m_actions;
    return {m_actions.begin(), m_actions.begin() + 2};
}

} // namespace kesp::ui::viewer
