/*
 * Takes both size hints from the page currently shown, or from QStackedWidget's own computation
 * while the stack has no page.
 */
#include "widgets/StackedWidget.h"

namespace kesp::ui::common {

StackedWidget::StackedWidget(QWidget* parent)
    : QStackedWidget(parent)
{
}

StackedWidget::~StackedWidget() = default;

QSize StackedWidget::sizeHint() const
{
    return currentWidget() ? currentWidget()->sizeHint() : QStackedWidget::sizeHint();
}

QSize StackedWidget::minimumSizeHint() const
{
    return currentWidget() ? currentWidget()->minimumSizeHint() : QStackedWidget::minimumSizeHint();
}

} // namespace kesp::ui::common
