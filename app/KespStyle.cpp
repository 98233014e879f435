/*
 * Answers style questions and draws a few elements in the editor's own way, and hands the rest to
 * QProxyStyle. Style hints come from a fixed switch, apart from the combo box wheel hint, which
 * reads the member that SetComboBoxWheelScrolling writes. Menu check marks and rubber bands are
 * painted here when the option has the expected type, and otherwise fall through to the base
 * style. The check mark images come from a cache shared by the whole process.
 */
#include "app/KespStyle.h"

#include "common/application/KespApplication.h"
#include "resources/Resources.h"
#include "widgets/AccentColors.h"

#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QStyleOptionRubberBand>
#include <QWidget>

namespace kesp::ui::common {
namespace {

// The four menu indicator images, each loaded once at the ratio of its first widget.
const QPixmap& MenuIndicator(bool radio, bool enabled, const QWidget* widget)
{
    // The cache is filled without a lock, which fits painting on the GUI thread, where QPixmap
    // belongs.
    static QPixmap images[4];
    static const char* const paths[4] = {":/images/images/check-only.png", ":/images/images/check-only-disabled.png",
                                         ":/images/images/radio-only.png", ":/images/images/radio-only-disabled.png"};
    // Must match the order of the paths: a disabled radio item gives 2 + 1 = 3, the last entry.
    const int index = (radio ? 2 : 0) + (enabled ? 0 : 1);
    // An entry that is still null after a load is tried again on the next call.
    if (images[index].isNull()) {
        InitResources();
        const double ratio = widget ? widget->devicePixelRatioF() : 1.0;
        images[index] = KespApplication::LoadPixmap(QString::fromLatin1(paths[index]), ratio);
    }
    return images[index];
}

} // namespace

KespStyle::KespStyle()
    : QProxyStyle()
{
}

int KespStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    switch (hint) {
    // A mask of mouse buttons, so a click with whichever button moves the slider to the clicked
    // position instead of by a page.
    case SH_Slider_AbsoluteSetButtons: return Qt::AllButtons;
    case SH_ScrollBar_MiddleClickAbsolutePosition:
    case SH_ScrollBar_LeftClickAbsolutePosition: return 1;
    case SH_Menu_Mask:
    case SH_ComboBox_Popup:
    case SH_EtchDisabledText:
    case SH_RubberBand_Mask:
    case SH_MainWindow_SpaceBelowMenuBar:
    case SH_DialogButtonLayout:
    case SH_MessageBox_CenterButtons: return 0;
    case SH_ToolButton_PopupDelay: return 300;
    // Read at each query, so a changed preference works without installing a new style.
    case SH_ComboBox_AllowWheelScrolling: return m_comboBoxWheelScrolling ? 1 : 0;
    default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void KespStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (element == PE_IndicatorMenuCheckMark) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            const bool radio = item->checkType == QStyleOptionMenuItem::Exclusive;
            const bool enabled = item->state & State_Enabled;
            // The size is fixed at 16 by 16 whatever the item's rectangle: an item at x = 10 gets
            // its image from x = 8, scaled to fit.
            const QRect target(item->rect.x() - 2, item->rect.y(), 16, 16);
            painter->drawPixmap(target, MenuIndicator(radio, enabled, widget));
            return;
        }
    }
    // Drawing nothing here removes the drop line that item views show during a drag.
    if (element == PE_IndicatorItemViewItemDrop)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KespStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    if (element == CE_RubberBand) {
        const auto* band = qstyleoption_cast<const QStyleOptionRubberBand*>(option);
        if (band && band->version >= 1) {
            // The painter belongs to the caller, so its pen and brush are put back afterwards.
            painter->save();
            const QColor color = styling::AccentColors().second;
            QPen pen(color);
            // A cosmetic pen keeps its width even if the painter is scaled.
            pen.setCosmetic(true);
            painter->setPen(pen);
            // An alpha of 63 out of 255 lets about three quarters of the content below show
            // through.
            painter->setBrush(QColor(color.red(), color.green(), color.blue(), 63));
            // A one-pixel outline reaches one pixel beyond the rectangle's size, so a 100 by 50
            // band is drawn as 99 by 49 to stay inside.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize KespStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

} // namespace kesp::ui::common
