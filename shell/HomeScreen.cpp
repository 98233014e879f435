#include "shell/HomeScreen.h"

#include "shell/WindowSystemModel.h"

namespace kesp::ui {

HomeScreen::HomeScreen(const std::shared_ptr<WindowSystemModel>& model, QWidget* parent)
    : AbstractScreen(parent)
{
    Q_UNUSED(model);
    setObjectName("HomeScreen");
}

HomeScreen::~HomeScreen() = default;

} // namespace kesp::ui
