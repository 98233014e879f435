/*
 * Hosts a StartPanelWidget over the given model and clears the current timeline when this panel
 * becomes the active one.
 */
#include "shell/StartPanel.h"

#include "shell/CurrentTimeline.h"
#include "shell/PanelTypes.h"
#include "shell/StartPanelWidget.h"

#include <QVBoxLayout>

namespace kesp::ui {

// Relies on the panel type table having an entry, with its identifier set, for PanelTypeStart.
StartPanel::StartPanel(const std::shared_ptr<common::CommonModel>& mediaModel, QWidget* parent)
    : AbstractPanel(common::PanelTypeStart, qvtl::QvID(FindPanelType(common::PanelTypeStart)->id), parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_widget = new common::StartPanelWidget(mediaModel, this);
    box->addWidget(m_widget);
}

common::StartPanelWidget* StartPanel::Widget() const { return m_widget; }

StartPanel::~StartPanel() = default;

QString StartPanel::Title() const { return tr("Start"); }

QString StartPanel::HelpPage() const { return QStringLiteral("start-panel"); }

void StartPanel::ActiveChanged(bool isActive, AbstractPanel* activePanel)
{
    // Losing the active state changes nothing here: the cleared timeline is not restored by this
    // panel.
    if (!isActive || activePanel != this)
        return;
    if (const auto windowSystem = Model())
        CurrentTimeline::Clear(*windowSystem);
}

void StartPanel::OnMessage(const common::Message&) { }

} // namespace kesp::ui
