/*
 * Places Qt's shared tool tip below a field, using global coordinates.
 */
#include "widgets/ValidatorToolTip.h"

#include <QToolTip>
#include <QWidget>

namespace kesp::ui::common {

void ShowValidatorToolTip(QObject* validatorParent, const QString& text)
{
    auto* widget = qobject_cast<QWidget*>(validatorParent);
    if (!widget)
        return;
    const QRect area = widget->rect();
    const QPoint where = widget->mapToGlobal(QPoint(area.left(), area.bottom()));
    QWidget* window = widget->window();
    // With the whole window as its area, the tip survives the pointer leaving the field.
    QToolTip::showText(where, text, window, window->rect());
}

void HideValidatorToolTip() { QToolTip::hideText(); }

} // namespace kesp::ui::common
