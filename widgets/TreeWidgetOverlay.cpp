/*
 * Paints nothing until highlighted, then lets the style draw the widget's background and border
 * over the tree.
 */
#include "widgets/TreeWidgetOverlay.h"

#include <QPainter>
#include <QStyleOption>

namespace kesp::ui::common {

TreeWidgetOverlay::TreeWidgetOverlay(QWidget* parent)
    : QWidget(parent)
{
    setPalette(QPalette(Qt::transparent));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty("accept-drop", true);
    // Puts the overlay above the siblings that exist at this moment; one added later would lie on
    // top of it.
    raise();
}

TreeWidgetOverlay::~TreeWidgetOverlay() = default;

bool TreeWidgetOverlay::IsHighlighted() const { return m_highlighted; }

void TreeWidgetOverlay::SetHighlighted(bool highlighted) { m_highlighted = highlighted; }

void TreeWidgetOverlay::paintEvent(QPaintEvent*)
{
    if (!m_highlighted)
        return;
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass shows style sheet backgrounds only when it draws this primitive
    // itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace kesp::ui::common
