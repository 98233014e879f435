/*
 * Paints the button's text shortened to the room left for it, while `text()` itself stays whole.
 * Every elided paint compares the text and the width of its area with those of the last one, and
 * shortens the text again only when one of them differs. Icon-only buttons and buttons without
 * text are painted by Qt unchanged, which leaves the remembered elided text as it was.
 */
#include "widgets/ElidedToolButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace kesp::ui::common {

struct ElidedToolButton::Private {
    QString elidedText;
    QString fullText;
    int width = 0;
    Qt::TextElideMode mode = Qt::ElideRight;
};

ElidedToolButton::ElidedToolButton(QWidget* parent)
    : QToolButton(parent)
    , d(std::make_unique<Private>())
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

ElidedToolButton::~ElidedToolButton() = default;

QSize ElidedToolButton::minimumSizeHint() const
{
    QSize hint = QToolButton::minimumSizeHint();
    hint.setWidth(toolButtonStyle() == Qt::ToolButtonTextOnly ? 0 : 32);
    return hint;
}

QString ElidedToolButton::ElidedText() const { return d->elidedText; }

void ElidedToolButton::paintEvent(QPaintEvent* event)
{
    if (toolButtonStyle() == Qt::ToolButtonIconOnly || text().isEmpty()) {
        QToolButton::paintEvent(event);
        return;
    }
    QStyleOptionToolButton option;
    initStyleOption(&option);
    QRect area = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
    // The icon's width comes off the text area: an area 100 pixels wide with a 16 pixel icon
    // leaves 84 for the text.
    if (!option.icon.isNull())
        area.setLeft(area.left() + option.iconSize.width());
    if (text() != d->fullText || area.width() != d->width) {
        d->elidedText = option.fontMetrics.elidedText(text(), d->mode, area.width(), 0);
        d->fullText = text();
        d->width = area.width();
    }
    option.text = d->elidedText;
    QPainter painter(this);
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
}

} // namespace kesp::ui::common
