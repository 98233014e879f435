#include "engines/kivo/ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace kesp::ui::kivo {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

ElidedLabel::ElidedLabel(QWidget* parent)
    : ElidedLabel(QString(), parent)
{
}

ElidedLabel::~ElidedLabel() = default;

void ElidedLabel::SetElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

QString ElidedLabel::ElidedText() const
{
    const QRect area = contentsRect();
    // A text as wide as its size hint fits: the size hint and this test measure alike, where
    // the font's own eliding may count a pixel more and cut a label laid out at its hint.
    if (fontMetrics().horizontalAdvance(text()) <= area.width())
        return text();
    return fontMetrics().elidedText(text(), m_mode, area.width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    const QSize full(metrics.horizontalAdvance(text()) + margins.left() + margins.right(),
                     metrics.height() + margins.top() + margins.bottom());
    return full.boundedTo(maximumSize());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(QStringLiteral("\u2026")) + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, ElidedText());
}

} // namespace kesp::ui::kivo
