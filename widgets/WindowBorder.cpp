/*
 * Draws the strip through the style's plain widget primitive, so that a style sheet can give this
 * QWidget subclass its background and border.
 */
#include "widgets/WindowBorder.h"

#include <QPainter>
#include <QStyleOption>

namespace kesp::ui::common {

WindowBorder::WindowBorder(BorderPosition position, QWidget* parent)
    : QWidget(parent)
    , m_position(position)
{
}

void WindowBorder::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace kesp::ui::common
