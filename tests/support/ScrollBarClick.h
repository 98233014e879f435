#pragma once

// A click on one part of a scroll bar (an arrow, or the groove before or after the handle), as a
// user nudges or pages a view.

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace zdtest {

/// One click on the part `control` of `bar` (QStyle::SC_ScrollBarSubLine, SC_ScrollBarAddLine,
/// SC_ScrollBarSubPage or SC_ScrollBarAddPage); whether the bar showed that part to click.
inline bool ClickScrollBarPart(QScrollBar* bar, QStyle::SubControl control)
{
    if (!bar || !bar->isVisible())
        return false;
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    if (option.orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect part = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
    if (part.isEmpty())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, part.center());
    return true;
}

} // namespace zdtest
