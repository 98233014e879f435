#include "viewer/SequenceViewerPanelWidget.h"

namespace kesp::ui::viewer {

SequenceViewerPanelWidget::SequenceViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub,
                                                     QWidget* parent)
    : ViewerPanelWidget(signalHub, parent)
{
}

SequenceViewerPanelWidget::~SequenceViewerPanelWidget() = default;

} // namespace kesp::ui::viewer
