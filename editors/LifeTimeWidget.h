#pragma once

#include "common/ModelObserverAdaptor.h"
#include "qvtl/QvID.h"

#include <QWidget>

namespace kesp::ui::composition {

/// The lifetime editor of a composite shot's particle systems. So far an empty observer of the
/// composite-shot model, kept for the panel that shows it.
class LifeTimeWidget : public QWidget, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    LifeTimeWidget(const qvtl::QvID& panelId, QWidget* parent);
    ~LifeTimeWidget() override;

    void OnMessage(const common::Message& message) override;
};

} // namespace kesp::ui::composition
