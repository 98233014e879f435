#pragma once

#include "viewer/ViewerPanelWidget.h"

namespace kesp::ui::viewer {

/// The viewer of a composite shot.
class CompositionViewerPanelWidget : public ViewerPanelWidget {
    Q_OBJECT

public:
    CompositionViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent);
    ~CompositionViewerPanelWidget() override;
};

} // namespace kesp::ui::viewer
