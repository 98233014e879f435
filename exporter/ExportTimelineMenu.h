#pragma once

#include "common/ModelObserverAdaptor.h"
#include "shell/WindowSystemModel.h"

#include <QMenu>

namespace kesp::ui::exporter {

/// The header's "Export" menu. It observes the window-system model the header is attached to;
/// its entries are added with the export panel.
class ExportTimelineMenu : public QMenu, public common::ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT

public:
    explicit ExportTimelineMenu(QWidget* parent = nullptr);
    ~ExportTimelineMenu() override;

    void OnMessage(const common::Message& message) override;
};

} // namespace kesp::ui::exporter
