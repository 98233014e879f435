#include "timeline/ValueGraphGraphicsView.h"

#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "timeline/TimelineModelFollower.h"

#include <QPainter>
#include <QScrollBar>

namespace kesp::ui::common {

namespace {
constexpr int kValueGraphOptions = AutoScrollingGpxView::EdgeMargins | AutoScrollingGpxView::RubberBandSelection
    | AutoScrollingGpxView::MiddleButtonPan | AutoScrollingGpxView::HorizontalAutoScroll;
} // namespace

ValueGraphGraphicsView::ValueGraphGraphicsView(QWidget* parent)
    : AbstractTimelineGpxView(kValueGraphOptions, parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetContentItem();
    SetAutoZoom(true);
    Relayout();
}

ValueGraphGraphicsView::~ValueGraphGraphicsView() = default;

void ValueGraphGraphicsView::SetAutoZoom(bool on)
{
    m_autoZoom = on;
    verticalScrollBar()->setEnabled(!on);
    SetOptions(on ? Options() & ~VerticalAutoScroll : Options() | VerticalAutoScroll);
    ThrottledUpdate();
}

void ValueGraphGraphicsView::OnMessage(const Message& message)
{
    if (message.Type() != MsgFieldChange)
        return;
    const auto model = Model();
    const auto& change = static_cast<const FieldChangeMsg&>(message);
    if (model && change.id == model->ID())
        ApplyTimelineField(*this, *model, change.field);
}

void ValueGraphGraphicsView::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                          const std::shared_ptr<TimelineModel>& newModel)
{
    if (newModel)
        ApplyTimelineModel(*this, *newModel);
}

void ValueGraphGraphicsView::Relayout()
{
    QRectF r = ContentItem()->rect();
    r.setHeight(viewport()->height());
    ContentItem()->setRect(r);
    UpdateSceneRect();
}

void ValueGraphGraphicsView::resizeEvent(QResizeEvent* event)
{
    AbstractTimelineGpxView::resizeEvent(event);
    Relayout();
}

void ValueGraphGraphicsView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(30, 30, 30));
    AbstractTimelineGpxView::drawBackground(painter, rect);
    painter->setPen(QColor(52, 52, 52));
    const double middle = sceneRect().height() / 2.0;
    painter->drawLine(QPointF(rect.left(), middle), QPointF(rect.right(), middle));
}

} // namespace kesp::ui::common
