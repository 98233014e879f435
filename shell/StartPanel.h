#pragma once

#include "common/ModelObserverAdaptor.h"
#include "shell/AbstractPanel.h"
#include "shell/WindowSystemModel.h"

namespace kesp::ui::common {
class CommonModel;
class StartPanelWidget;
} // namespace kesp::ui::common

namespace kesp::ui {

/// The start panel: its content is the `StartPanelWidget` over the media bin's model. Becoming the active panel ends
/// the current timeline: both keys leave the project's metadata and the panels that follow it hide their content.
class StartPanel : public AbstractPanel, public common::ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT

public:
    StartPanel(const std::shared_ptr<common::CommonModel>& mediaModel, QWidget* parent);
    ~StartPanel() override;

    QString Title() const override;
    QString HelpPage() const override;
    void ActiveChanged(bool isActive, AbstractPanel* activePanel) override;
    void OnMessage(const common::Message& message) override;
    common::StartPanelWidget* Widget() const;

private:
    common::StartPanelWidget* m_widget = nullptr;
};

} // namespace kesp::ui
