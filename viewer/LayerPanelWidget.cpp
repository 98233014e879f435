#include "viewer/LayerPanelWidget.h"

#include "common/SignalSlotController.h"

namespace kesp::ui::viewer {

LayerPanelWidget::LayerPanelWidget(QWidget* parent)
    : ViewerPanelWidget(nullptr, parent)
{
}

LayerPanelWidget::~LayerPanelWidget() = default;

} // namespace kesp::ui::viewer
