#include "timeline/ModelTimebarView.h"

#include "common/FieldChangeMsg.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

// --- TimebarScaleView ---------------------------------------------------------------

TimebarScaleView::TimebarScaleView(QWidget* parent)
    : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    m_content = scene()->addRect(QRectF(0, 0, 0, 1), QPen(Qt::NoPen));
    m_content->setZValue(-1);
    scene()->setSceneRect(m_content->rect());
}

TimebarScaleView::~TimebarScaleView() = default;

void TimebarScaleView::SetInOutPoints(int in, int out)
{
    m_state.inPoint = in;
    m_state.outPoint = out;
    update();
    viewport()->update();
}

void TimebarScaleView::SetPlayhead(int frame)
{
    m_state.playhead = std::max(std::min(frame, m_state.frameCount - 1), 0);
    update();
    viewport()->update();
}

void TimebarScaleView::SetFrameCount(int count)
{
    m_state.frameCount = std::max(count, 0);
    const QRectF rect(0, 0, static_cast<qreal>(m_state.frameCount) * UnitsPerFrame, m_content->rect().height());
    m_content->setRect(rect);
    scene()->setSceneRect(rect);
    LengthChanged();
    SetScalePower(m_state.scalePower, true);
    QPointer<TimebarScaleView> guarded(this);
    QTimer::singleShot(0, this, [guarded] {
        if (guarded)
            emit guarded->SignalScrolledX(guarded->horizontalScrollBar()->value());
    });
}

void TimebarScaleView::SetScalePower(int power, bool scrollToPlayhead)
{
    m_state.scalePower = power;
    setTransform(QTransform::fromScale(std::pow(2.0, power / 4.0), 1.0));
    if (scrollToPlayhead)
        emit ScrollToPlayhead();
}

void TimebarScaleView::LengthChanged() { }

TimebarScaleView::DragReport::DragReport(TimebarScaleView* view)
    : m_view(view)
    , m_wasReporting(view->m_reportingDrag)
{
    m_view->m_reportingDrag = true;
}

TimebarScaleView::DragReport::~DragReport() { m_view->m_reportingDrag = m_wasReporting; }

// --- Items -----------------------------------------------------------------------------------

TimebarPlayheadHandle::TimebarPlayheadHandle(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    setZValue(10);
}

QRectF TimebarPlayheadHandle::boundingRect() const
{
    return QRectF(0, 0, TimebarScaleView::UnitsPerFrame, AbstractModelTimebarView::BarHeight);
}

void TimebarPlayheadHandle::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(boundingRect(), QColor(230, 90, 40, 160));
}

TimebarInOutMarker::TimebarInOutMarker(QGraphicsItem* parent)
    : QGraphicsRectItem(parent)
    , m_inHandle(new QGraphicsRectItem(this))
    , m_outHandle(new QGraphicsRectItem(this))
{
    setPen(Qt::NoPen);
    setBrush(QColor(90, 120, 160, 90));
    setZValue(5);
    for (QGraphicsRectItem* handle : {m_inHandle, m_outHandle}) {
        handle->setPen(Qt::NoPen);
        handle->setBrush(QColor(90, 120, 160));
    }
}

void TimebarInOutMarker::SetFrames(int in, int out)
{
    m_in = in;
    m_out = out;
    const qreal unit = TimebarScaleView::UnitsPerFrame;
    const qreal height = AbstractModelTimebarView::BarHeight;
    setPos(in * unit, 0);
    setRect(QRectF(0, height - 6, std::max(out - in, 0) * unit, 6));
    m_inHandle->setRect(QRectF(-unit / 4, height - 10, unit / 4, 10));
    m_outHandle->setRect(QRectF(std::max(out - in, 0) * unit, height - 10, unit / 4, 10));
}

TimebarRulerItem::TimebarRulerItem(const TimebarScaleView* view, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_view(view)
{
}

void TimebarRulerItem::LengthChanged()
{
    prepareGeometryChange();
    update();
}

QString TimebarRulerItem::Label(int frame) const
{
    const TimebarScaleView::ViewState& state = m_view->State();
    if (state.timeFormat == 1000)
        return QString::fromStdString(ledra::TimeCode::FromFrame(frame, state.frameRate).ToString());
    return QString::number(frame);
}

int TimebarRulerItem::TickSpacing() const
{
    return std::max(1, static_cast<int>(std::lround(m_view->State().frameRate)));
}

QRectF TimebarRulerItem::boundingRect() const
{
    return QRectF(0, 0, static_cast<qreal>(m_view->State().frameCount) * TimebarScaleView::UnitsPerFrame,
                  AbstractModelTimebarView::BarHeight);
}

void TimebarRulerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const int count = m_view->State().frameCount;
    const int spacing = TickSpacing();
    const qreal unit = TimebarScaleView::UnitsPerFrame;
    // Labels are drawn untransformed so that zooming changes their spacing, not their size.
    const QTransform zoom = painter->worldTransform();
    for (int frame = 0; frame < count; ++frame) {
        const bool major = frame % spacing == 0;
        const qreal x = frame * unit;
        painter->drawLine(QPointF(x, major ? 4 : 14), QPointF(x, AbstractModelTimebarView::BarHeight));
        if (major) {
            painter->save();
            painter->resetTransform();
            painter->drawText(zoom.map(QPointF(x + 2, 12)), Label(frame));
            painter->restore();
        }
    }
}

// --- AbstractModelTimebarView ------------------------------------------------------------------

AbstractModelTimebarView::AbstractModelTimebarView(QWidget* parent)
    : TimebarScaleView(parent)
{
    ContentItem()->setRect(QRectF(0, 0, 0, BarHeight));
    scene()->setSceneRect(ContentItem()->rect());
    m_ruler = new TimebarRulerItem(this);
    scene()->addItem(m_ruler);
    m_marker = new TimebarInOutMarker();
    scene()->addItem(m_marker);
    m_handle = new TimebarPlayheadHandle();
    scene()->addItem(m_handle);
    setFixedHeight(BarHeight + 2 * frameWidth());
}

AbstractModelTimebarView::~AbstractModelTimebarView() = default;

void AbstractModelTimebarView::LengthChanged() { m_ruler->LengthChanged(); }

void AbstractModelTimebarView::SetInOutPoints(int in, int out)
{
    TimebarScaleView::SetInOutPoints(in, out);
    if (!IsReportingDrag())
        m_marker->SetFrames(in, out);
}

void AbstractModelTimebarView::SetPlayhead(int frame)
{
    TimebarScaleView::SetPlayhead(frame);
    if (IsReportingDrag() || !m_handle)
        return;
    const int newFrame = State().playhead;
    const int oldFrame =
        static_cast<int>(std::floor(static_cast<int>(m_handle->x()) / static_cast<double>(UnitsPerFrame) + 0.5));
    m_handle->setPos(static_cast<qreal>(newFrame) * UnitsPerFrame, 0);
    const QRectF rect = transform().mapRect(m_handle->sceneBoundingRect());
    QScrollBar* bar = horizontalScrollBar();
    const int width = viewport()->width();
    if (rect.left() < bar->value() || rect.right() > bar->value() + width) {
        if (newFrame > oldFrame)
            bar->setValue(static_cast<int>(rect.left()));
        else
            bar->setValue(static_cast<int>(rect.right()) - width);
    }
}

// --- ModelTimebarView ---------------------------------------------------------------------

ModelTimebarView::ModelTimebarView(QWidget* parent)
    : AbstractModelTimebarView(parent)
{
}

ModelTimebarView::~ModelTimebarView() = default;

void ModelTimebarView::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                    const std::shared_ptr<TimelineModel>& newModel)
{
    if (!newModel)
        return;
    const ledra::AudioVideoSettings settings = newModel->Settings();
    MutableState().frameRate = settings.FrameRate();
    SetFrameCount(static_cast<int>(settings.FrameCount()));
    SetInOutPoints(newModel->InPoint(), newModel->OutPoint());
    SetPlayhead(newModel->PlayheadFrame());
    MutableState().timeFormat = newModel->TimeDisplayFormat();
}

void ModelTimebarView::OnMessage(const Message& message)
{
    const CommonModel::Observer::BlockGuard block(this);
    if (message.Type() != 4)
        return;
    const int field = static_cast<const FieldChangeMsg&>(message).field;
    switch (field) {
    case 1201:
    case 1202:
    case 2607:
    case 2608: {
        const std::shared_ptr<TimelineModel> model = Model();
        if (model)
            SetInOutPoints(model->InPoint(), model->OutPoint());
        break;
    }
    case 1203:
    case 5550:
    case 2609:
    case 5551: {
        const std::shared_ptr<TimelineModel> model = Model();
        if (!model)
            break;
        SetPlayhead(model->PlayheadFrame());
        // The busy flag is read after the move, from the model as it then is: only a navigation
        // that holds the model busy centres the bar on the handle.
        if (model->IsBusy() && PlayheadHandle())
            centerOn(PlayheadHandle());
        break;
    }
    case 1204:
    case 2604:
        if (const std::shared_ptr<TimelineModel> model = Model())
            MutableState().frameRate = model->Settings().FrameRate();
        break;
    case 1205:
    case 2601:
        if (const std::shared_ptr<TimelineModel> model = Model())
            SetFrameCount(static_cast<int>(model->Settings().FrameCount()));
        break;
    case 1210:
    case 2618:
        if (const std::shared_ptr<TimelineModel> model = Model()) {
            MutableState().timeFormat = model->TimeDisplayFormat();
            update();
            viewport()->update();
        }
        break;
    default: break;
    }
}

void ModelTimebarView::DragPlayheadTo(const QPoint& viewportPos)
{
    const std::shared_ptr<TimelineModel> model = Model();
    if (!model)
        return;
    const qreal x = std::max<qreal>(mapToScene(viewportPos).x(), 0);
    const int frame = static_cast<int>(x / UnitsPerFrame);
    // The handle follows the pointer; the model's answer must not pull it back meanwhile.
    if (PlayheadHandle())
        PlayheadHandle()->setPos(std::min<qreal>(x, std::max(State().frameCount - 1, 0) * UnitsPerFrame), 0);
    const DragReport report(this);
    model->SetPlayheadFrame(frame, false);
}

void ModelTimebarView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !Model()) {
        AbstractModelTimebarView::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    DragPlayheadTo(event->pos());
    event->accept();
}

void ModelTimebarView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        AbstractModelTimebarView::mouseMoveEvent(event);
        return;
    }
    DragPlayheadTo(event->pos());
    event->accept();
}

void ModelTimebarView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        AbstractModelTimebarView::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    // The handle settles on the frame the model now holds.
    SetPlayhead(State().playhead);
    event->accept();
}

// --- ControlPanelTimebarView ---------------------------------------------------------

ControlPanelTimebarView::ControlPanelTimebarView(QWidget* parent)
    : ModelTimebarView(parent)
{
}

void ControlPanelTimebarView::OnMessage(const Message& message)
{
    const CommonModel::Observer::BlockGuard block(this);
    if (message.Type() == 4) {
        const int field = static_cast<const FieldChangeMsg&>(message).field;
        if (field == 1201 || field == 1202 || field == 2607 || field == 2608)
            return;
    }
    ModelTimebarView::OnMessage(message);
}

} // namespace kesp::ui::common
