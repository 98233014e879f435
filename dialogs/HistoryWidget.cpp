#include "dialogs/HistoryWidget.h"

namespace kesp::ui::common {

HistoryWidget::HistoryWidget(QUndoStack* stack, QWidget* parent)
    : QUndoView(stack, parent)
{
}

HistoryWidget::~HistoryWidget() = default;

} // namespace kesp::ui::common
