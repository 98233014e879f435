#pragma once

#include "common/ModelObserverAdaptor.h"
#include "shell/AbstractPanel.h"
#include "shell/PanelTypes.h"
#include "shell/WindowSystemModel.h"

#include <memory>

namespace kesp::ui {

/// A panel that takes its title, help page, identifier and flags from the panel-type table.
/// It hosts panel types whose own classes do not exist yet; it keeps the model the factory
/// made for its content and follows the window-system model once attached.
class TypedPanel : public AbstractPanel, public common::ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT

public:
    /// `id` null takes the fixed identifier of the type.
    TypedPanel(const PanelTypeInfo& info, const qvtl::QvID& id, QWidget* parent,
               std::shared_ptr<common::CommonModel> contentModel = {});
    ~TypedPanel() override;

    QString Title() const override;
    QString HelpPage() const override;
    void OnMessage(const common::Message& message) override;

    const std::shared_ptr<common::CommonModel>& ContentModel() const;

private:
    const PanelTypeInfo& m_info;
    std::shared_ptr<common::CommonModel> m_contentModel;
};

} // namespace kesp::ui
