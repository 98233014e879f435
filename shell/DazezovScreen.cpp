#include "shell/DazezovScreen.h"

#include "shell/DazezovPanelManager.h"
#include "shell/WindowSystemModel.h"

namespace kesp::ui {

DazezovScreen::DazezovScreen(const std::shared_ptr<WindowSystemModel>& model, QWidget* parent)
    : QWidget(parent)
    , m_panelManager(std::make_shared<DazezovPanelManager>(this, model))
{
}

DazezovScreen::~DazezovScreen() = default;

DazezovPanelManager& DazezovScreen::PanelManager() const { return *m_panelManager; }

int DazezovScreen::TabPosition(const qvtl::QvID&, const qvtl::QvID&) const { return -1; }

} // namespace kesp::ui
