#include "sequence/SequenceActions.h"

#include "widgets/PanelAction.h"

#include <QAction>
#include <QWidget>

namespace kesp::ui::sequence {

SequenceActions::SequenceActions(QWidget* owner)
    : QObject(owner)
{
    const struct {
        const char* text;
        const char* keys;
    } entries[] = {{QT_TR_NOOP("Play"), "Space"}, {QT_TR_NOOP("Go To Start"), "Home"}};
    for (const auto& entry : entries)
        m_actions.push_back(common::AddPanelAction(owner, this, tr(entry.text), entry.keys));
}

SequenceActions::~SequenceActions() = default;

void SequenceActions::FillActionGroups(std::vector<QAction*>& actions) const
{
    actions.insert(actions.end(), m_actions.begin(), m_actions.end());
}

} // namespace kesp::ui::sequence
