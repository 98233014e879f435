/*
 * Paints a line edit's text shortened when it is too wide, without touching the stored text. Each
 * repaint first decides whether the base class can paint as usual; otherwise the panel and the
 * elided string are drawn by hand. Measuring and drawing share one text rectangle, so the string
 * is cut for the place it is drawn in.
 */
#include "engines/kivo/ElidedLineEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kesp::ui::kivo {
namespace {

// The text margin QLineEdit keeps on each side inside its contents rectangle.
constexpr int kHorizontalMargin = 2;

} // namespace

ElidedLineEdit::ElidedLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

ElidedLineEdit::ElidedLineEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
}

ElidedLineEdit::~ElidedLineEdit() = default;

void ElidedLineEdit::SetElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

QRect ElidedLineEdit::TextArea() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // Takes off the caller's text margins, then 2 pixels on each side: a 100 pixel contents
    // rectangle without text margins leaves 96 for the text.
    const QMargins margins = textMargins();
    area = area.marginsRemoved(margins);
    return area.adjusted(kHorizontalMargin, 0, -kHorizontalMargin, 0);
}

bool ElidedLineEdit::IsEditing() const { return hasFocus() && !isReadOnly(); }

QString ElidedLineEdit::ElidedText() const
{
    if (echoMode() != QLineEdit::Normal)
        return text();
    return fontMetrics().elidedText(text(), m_mode, TextArea().width());
}

void ElidedLineEdit::paintEvent(QPaintEvent* event)
{
    if (IsEditing() || text().isEmpty() || echoMode() != QLineEdit::Normal) {
        QLineEdit::paintEvent(event);
        return;
    }
    const QString shown = ElidedText();
    // Text that fits comes back unchanged, so the base class can paint it, selection included.
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // Left and right swap in a right-to-left layout; the vertical part of the alignment is
    // dropped.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    painter.drawText(TextArea(), int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

} // namespace kesp::ui::kivo
