#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QAction>

namespace kesp::ui::exporter {

/// "Export Frame...": the viewer's action that exports the frame at the playhead. It follows the
/// viewer's timeline model and is enabled while that model is alive and has frames. So far the
/// action only tracks its state; exporting the frame is not built yet.
class ExportFrameAction : public QAction, public common::ModelObserverAdaptor<common::TimelineModel> {
    Q_OBJECT

public:
    explicit ExportFrameAction(QWidget* parent);
    ~ExportFrameAction() override;

    void ModelChanged(const std::shared_ptr<common::TimelineModel>& oldModel,
                      const std::shared_ptr<common::TimelineModel>& newModel) override;
    void OnMessage(const common::Message& message) override;

private:
    void UpdateEnabled();
};

} // namespace kesp::ui::exporter
