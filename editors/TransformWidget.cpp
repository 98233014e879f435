/*
 * A bare widget that takes a parent and ignores the messages it is sent.
 */
#include "editors/TransformWidget.h"

namespace kesp::ui::common {

TransformWidget::TransformWidget(QWidget* parent)
    : QWidget(parent)
{
}

TransformWidget::~TransformWidget() = default;

void TransformWidget::OnMessage(const common::Message&) { }

} // namespace kesp::ui::common
