#include "viewer/CompositionViewerPanelWidget.h"

namespace kesp::ui::viewer {

CompositionViewerPanelWidget::CompositionViewerPanelWidget(
    const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent)
    : ViewerPanelWidget(signalHub, parent)
{
}

CompositionViewerPanelWidget::~CompositionViewerPanelWidget() = default;

} // namespace kesp::ui::viewer
