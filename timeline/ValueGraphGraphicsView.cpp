#include "timeline/ValueGraphGraphicsView.h"

#include <QPainter>
#include <QScrollBar>

namespace kesp::ui::common {

ValueGraphGraphicsView::ValueGraphGraphicsView(QWidget* parent)
    : AbstractTimelineGpxView(parent)
{
    SetAutoZoom(true);
}

ValueGraphGraphicsView::~ValueGraphGraphicsView() = default;

void ValueGraphGraphicsView::SetAutoZoom(bool on)
{
    m_autoZoom = on;
    verticalScrollBar()->setEnabled(!on);
    SetScrollOptions(on ? ScrollOptions() & ~ScrollVerticalAuto : ScrollOptions() | ScrollVerticalAuto);
    ThrottledUpdate();
}

void ValueGraphGraphicsView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(30, 30, 30));
    painter->setPen(QColor(52, 52, 52));
    const double middle = sceneRect().height() / 2.0;
    painter->drawLine(QPointF(rect.left(), middle), QPointF(rect.right(), middle));
}

} // namespace kesp::ui::common
