#pragma once

#include "common/ModelObserverAdaptor.h"
#include "shell/AbstractPanel.h"
#include "shell/WindowSystemModel.h"

#include <QPointer>

#include <memory>

namespace kesp::ui::composition {
class CompositionModel;
class CompositionPanelWidget;
} // namespace kesp::ui::composition

namespace kesp::ui {

/// The panel of one composite shot (type 64): its identifier is the composite shot's, its
/// title the composite shot's name. Several exist at once, one per open composite shot.
/// Becoming the active panel makes its composite shot the current timeline.
class CompositionTimelinePanel : public AbstractPanel, public common::ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT

public:
    CompositionTimelinePanel(const std::shared_ptr<composition::CompositionModel>& model, QWidget* parent);
    ~CompositionTimelinePanel() override;

    /// The composite shot's name, read each time; empty when the composite shot has gone.
    QString Title() const override;
    QString HelpPage() const override;
    /// Closes through the factory's composite-shot table.
    void Close(DazezovPanelManager& manager) override;
    void OnMessage(const common::Message& message) override;
    void ActiveChanged(bool isActive, AbstractPanel* activePanel) override;

    std::shared_ptr<composition::CompositionModel> CompositionModel() const;
    composition::CompositionPanelWidget* Content() const;

private:
    std::weak_ptr<composition::CompositionModel> m_model;
    QPointer<composition::CompositionPanelWidget> m_content;
};

} // namespace kesp::ui
