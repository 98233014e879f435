#include "editors/TrackingPanelWidget.h"

namespace kesp::ui::composition {

TrackingPanelWidget::TrackingPanelWidget(QWidget* parent)
    : QWidget(parent)
{
}

TrackingPanelWidget::~TrackingPanelWidget() = default;

void TrackingPanelWidget::OnMessage(const common::Message&) { }

} // namespace kesp::ui::composition
