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
    } entries[] = {{QT_TR_NOOP("Play"), ""}, {QT_TR_NOOP("Go To Start"), ""}};
    // The transport keys belong to the viewer's playback commands (the shortcut set's), which
    // the viewer serves while the editor panel is active.
    for (const auto& entry : entries)
        m_actions.push_back(common::AddPanelAction(owner, this, tr(entry.text), entry.keys));
    m_rippleDelete = common::AddPanelAction(owner, this, tr("Ripple Delete"), "Shift+Del");
    m_actions.push_back(m_rippleDelete);
}

SequenceActions::~SequenceActions() = default;

void SequenceActions::FillActionGroups(std::vector<QAction*>& actions) const
{
    actions.insert(actions.end(), m_actions.begin(), m_actions.end());
}

} // namespace kesp::ui::sequence
