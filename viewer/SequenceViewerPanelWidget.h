#pragma once

#include "viewer/ViewerPanelWidget.h"

namespace kesp::ui::viewer {

/// The viewer of the editing sequence.
class SequenceViewerPanelWidget : public ViewerPanelWidget {
    Q_OBJECT

public:
    SequenceViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent);
    ~SequenceViewerPanelWidget() override;
};

} // namespace kesp::ui::viewer
