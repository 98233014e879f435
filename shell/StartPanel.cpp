#include "shell/StartPanel.h"

#include "shell/CurrentTimeline.h"
#include "shell/PanelTypes.h"

#include <QVBoxLayout>

namespace kesp::ui {

StartPanel::StartPanel(QWidget* parent)
    : AbstractPanel(common::PanelTypeStart, qvtl::QvID(FindPanelType(common::PanelTypeStart)->id), parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
}

StartPanel::~StartPanel() = default;

QString StartPanel::Title() const { return tr("Start"); }

QString StartPanel::HelpPage() const { return QStringLiteral("start-panel"); }

void StartPanel::ActiveChanged(bool isActive, AbstractPanel* activePanel)
{
    if (!isActive || activePanel != this)
        return;
    if (const auto windowSystem = Model())
        CurrentTimeline::Clear(*windowSystem);
}

void StartPanel::OnMessage(const common::Message&) { }

} // namespace kesp::ui
