/*
 * Draws a closed combo box by hand so that its label can differ from the current text. Painting
 * and measuring both start from the same style option, so ElideToEditField returns the string that
 * PaintElidedComboBox would draw.
 */
#include "inspector/editors/ElidedComboBoxPainter.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace kesp::ui::common {

namespace {

// Fills the option from public getters because QComboBox::initStyleOption is protected and out of
// reach for a free function.
QStyleOptionComboBox ComboOption(const QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    option.currentText = combo.currentText();
    option.currentIcon = combo.itemIcon(combo.currentIndex());
    option.iconSize = combo.iconSize();
    if (combo.hasFocus() && !option.editable)
        option.state |= QStyle::State_Selected;
    option.subControls = QStyle::SC_All;
    return option;
}

QString Elide(const QComboBox& combo, const QStyleOptionComboBox& option, const QString& text)
{
    // The style decides how much room the frame and arrow leave, so the width is asked of it
    // rather than taken from the widget.
    const QRect field =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    return combo.fontMetrics().elidedText(text, Qt::ElideMiddle, field.width());
}

} // namespace

void PaintElidedComboBox(QComboBox& combo, const QString& text)
{
    QStylePainter painter(&combo);
    QStyleOptionComboBox option = ComboOption(combo);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = Elide(combo, option, text);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QString ElideToEditField(const QComboBox& combo, const QString& text) { return Elide(combo, ComboOption(combo), text); }

QString ClosedComboBoxText(const QComboBox& combo, const QString& fallback)
{
    if (combo.count() == 0)
        return QStringLiteral("<EMPTY>");
    const QString current = combo.currentText();
    // A chosen row whose text is empty also ends up here, not just an index of -1.
    if (current.isEmpty())
        return fallback.isEmpty() ? QStringLiteral("<INVALID>") : fallback;
    return current;
}

} // namespace kesp::ui::common
