/*
 * Paints the box in two passes over one style option: first the frame and arrow, then the label,
 * its text cut to the edit field the style reports for that option.
 */
#include "widgets/SettingComboBoxPainter.h"

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace kesp::ui::common {

void PaintSettingComboBox(QComboBox* box)
{
    QStylePainter painter(box);
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.currentIcon = box->itemIcon(box->currentIndex());
    option.iconSize = box->iconSize();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    QString text = box->currentText();
    // Tested first, since a box without rows has an empty current text as well. A current row
    // whose text is empty also shows "<INVALID>".
    if (box->count() == 0)
        text = QStringLiteral("<EMPTY>");
    else if (text.isEmpty())
        text = QStringLiteral("<INVALID>");
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    option.currentText = box->fontMetrics().elidedText(text, Qt::ElideMiddle, field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace kesp::ui::common
