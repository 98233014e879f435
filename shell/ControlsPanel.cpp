/*
 * Adds a lock to the timeline follower: while it is off, activation changes and messages go on to
 * the base class, and while it is on they are held back. The pin button made in CreateContent
 * drives the lock.
 */
#include "shell/ControlsPanel.h"

#include "common/application/KespDocument.h"
#include "shell/CurrentTimeline.h"
#include "shell/TimelineControlPanel.h"

#include <QToolButton>

namespace kesp::ui {

ControlsPanel::ControlsPanel(QWidget* parent)
    : TimelineFollowerPanel(common::PanelTypeControls, CurrentTimeline::KindsBoth, parent)
{
}

ControlsPanel::~ControlsPanel() = default;

bool ControlsPanel::IsLocked() const { return m_locked; }

void ControlsPanel::SetLocked(bool locked)
{
    m_locked = locked;
    // The base class missed every change while the panel was locked, so unlocking has to catch up.
    // The flag is already cleared at this point.
    if (!locked)
        FollowCurrentTimeline();
}

void ControlsPanel::ActiveChanged(bool isActive, AbstractPanel* activePanel)
{
    if (!m_locked)
        TimelineFollowerPanel::ActiveChanged(isActive, activePanel);
}

void ControlsPanel::OnMessage(const common::Message& message)
{
    if (!m_locked) {
        TimelineFollowerPanel::OnMessage(message);
        return;
    }
    // The cast gives null when there is no controls widget to show, and the message is then
    // dropped.
    if (auto* controls = qobject_cast<common::TimelineControlPanel*>(Content()))
        common::PostEmptySelection(*controls);
}

QWidget* ControlsPanel::CreateContent()
{
    const auto windowSystem = Model();
    // Without a window-system model or a document the controls are still built, with a null
    // shortcuts controller.
    const auto document = windowSystem ? windowSystem->Document() : nullptr;
    auto* controls = new common::TimelineControlPanel(ID(), document ? document->ShortcutsController() : nullptr, this);
    connect(controls->PinButton(), &QAbstractButton::toggled, this, &ControlsPanel::SetLocked);
    return controls;
}

} // namespace kesp::ui
