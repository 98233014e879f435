#include "editors/layout/AlignmentWidget.h"

namespace kesp::ui::common {

AlignmentWidget::AlignmentWidget(QWidget* parent)
    : QWidget(parent)
{
}

AlignmentWidget::~AlignmentWidget() = default;

void AlignmentWidget::OnMessage(const common::Message&) { }

} // namespace kesp::ui::common
