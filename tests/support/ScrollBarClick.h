#pragma once

// A scroll bar's parts as its style draws them, and a click on one (an arrow, or the groove
// before or after the handle), as a user nudges or pages a view.

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace zdtest {

/// Where the part `control` of `bar` (QStyle::SC_ScrollBarSlider for its handle, an arrow, or a
/// groove part) lies in the bar, as its style draws it now; empty when the bar shows no such part.
inline QRect ScrollBarPartRect(QScrollBar* bar, QStyle::SubControl control)
{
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
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
}

/// One click on the part `control` of `bar` (QStyle::SC_ScrollBarSubLine, SC_ScrollBarAddLine,
/// SC_ScrollBarSubPage or SC_ScrollBarAddPage); whether the bar showed that part to click.
inline bool ClickScrollBarPart(QScrollBar* bar, QStyle::SubControl control)
{
    if (!bar || !bar->isVisible())
        return false;
    const QRect part = ScrollBarPartRect(bar, control);
    if (part.isEmpty())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, part.center());
    return true;
}

} // namespace zdtest
