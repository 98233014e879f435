#pragma once

#include "common/ModelObserverAdaptor.h"
#include "shell/AbstractPanel.h"
#include "shell/WindowSystemModel.h"

namespace kesp::ui {

/// The start panel. Becoming the active panel ends the current timeline: both keys leave the
/// project's metadata and the panels that follow it hide their content.
class StartPanel : public AbstractPanel, public common::ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT

public:
    explicit StartPanel(QWidget* parent);
    ~StartPanel() override;

    QString Title() const override;
    QString HelpPage() const override;
    void ActiveChanged(bool isActive, AbstractPanel* activePanel) override;
    void OnMessage(const common::Message& message) override;
};

} // namespace kesp::ui
