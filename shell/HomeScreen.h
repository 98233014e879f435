#pragma once

#include "shell/AbstractScreen.h"

#include <memory>

namespace kesp::ui {

class WindowSystemModel;

/// The home screen (screen type 0). In this edition it is an empty screen: the start page is the
/// Start panel of the effects screen.
class HomeScreen : public AbstractScreen {
    Q_OBJECT

public:
    HomeScreen(const std::shared_ptr<WindowSystemModel>& model, QWidget* parent);
    ~HomeScreen() override;

    int ScreenType() const override { return 0; }
};

} // namespace kesp::ui
