#pragma once

#include "common/ModelObserverAdaptor.h"

#include <QWidget>

namespace kesp::ui::composition {

/// The tracking editor of a composite shot. So far an empty observer of the composite-shot model.
class TrackingPanelWidget : public QWidget, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    explicit TrackingPanelWidget(QWidget* parent);
    ~TrackingPanelWidget() override;

    void OnMessage(const common::Message& message) override;
};

} // namespace kesp::ui::composition
