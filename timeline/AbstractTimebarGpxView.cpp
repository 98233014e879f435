/*
 * Shows a time ruler with an in/out marker and a playhead handle, and keeps these items in step
 * with the frames held by the base view. Calls to the setters move the items, while drags on the
 * items come back as signals and go on to the frame-changed hooks. Both paths share
 * m_updatingFromItem, which stops a change that began in an item from being written back to it.
 */
#include "timeline/AbstractTimebarGpxView.h"

#include "common/TimelineTime.h"
#include "timeline/TimebarItems.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kesp::ui::common {

namespace {

constexpr int kTimebarOptions = AutoScrollingGpxView::EdgeMargins | AutoScrollingGpxView::HorizontalAutoScroll
    | AutoScrollingGpxView::VerticalAutoScroll;

/// Sets a flag for the length of a scope.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag)
        : m_flag(flag)
        , m_was(flag)
    {
        m_flag = true;
    }
    // Restores the earlier value instead of false, so an inner guard that ends does not clear the
    // flag for an outer one.
    ~FlagGuard() { m_flag = m_was; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

} // namespace

AbstractTimebarGpxView::AbstractTimebarGpxView(QWidget* parent)
    : AbstractTimelineGpxView(kTimebarOptions, parent)
{
    setFixedHeight(30);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The bars are hidden but still hold the scroll position, which SetPlayhead reads and sets.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportUpdateMode(MinimalViewportUpdate);

    m_ruler = new TimebarRulerItem(this);
    SetContentItem(m_ruler);

    m_inOutMarker = new TimebarInOutMarker(this, AbstractTrackObject::Editable, m_ruler);
    m_inOutMarker->setZValue(50000);
    m_inOutMarker->CreateHandles();
    connect(m_inOutMarker, &TimebarInOutMarker::InOutFramesWereChanged, this, [this](int in, int out) {
        // The marker already has the new frames, so under the guard SetInOutPoints updates only
        // the base view. The hook runs under it too: a SetPlayhead call made there would not move
        // the handle.
        const FlagGuard guard(m_updatingFromItem);
        SetInOutPoints(in, out);
        InOutFramesChanged(in, out);
    });
    // No guard here, so a SetInOutPoints call made from this hook does write to the marker.
    connect(m_inOutMarker, &TimebarInOutMarker::InOutFramesWereCommitted, this,
            [this](int in, int out) { InOutFramesCommitted(in, out); });

    m_playheadHandle = new TimebarPlayheadHandle(this, m_ruler);
    connect(m_playheadHandle, &TimebarPlayheadHandle::FrameWasChanged, this, [this](int frame) {
        const FlagGuard guard(m_updatingFromItem);
        PlayheadFrameChanged(frame);
    });
}

AbstractTimebarGpxView::~AbstractTimebarGpxView() = default;

TimebarPlayheadHandle* AbstractTimebarGpxView::PlayheadHandle() const { return m_playheadHandle; }

void AbstractTimebarGpxView::SetInOutPoints(int inPoint, int outPoint)
{
    AbstractTimelineGpxView::SetInOutPoints(inPoint, outPoint);
    if (m_updatingFromItem)
        return;
    m_inOutMarker->StoreStartFrame(inPoint);
    m_inOutMarker->UpdateGeometry();
    m_inOutMarker->StoreEndFrame(outPoint);
    m_inOutMarker->UpdateGeometry();
}

void AbstractTimebarGpxView::SetPlayhead(int frame)
{
    // Clamps to the existing frames: with 100 frames, 150 becomes 99 and -5 becomes 0. Taking the
    // maximum last gives 0 for an empty timeline, where the upper limit is -1.
    const int f = std::max(std::min(frame, FrameCount() - 1), 0);
    AbstractTimelineGpxView::SetPlayhead(f);
    if (m_updatingFromItem || !m_playheadHandle)
        return;
    // Read before the handle moves, since the paging below needs the direction.
    const int old = HandleFrame(m_playheadHandle);
    m_playheadHandle->setPos(f * UnitsPerFrame, 0);
    if (m_playheadHandle->IsDragging())
        m_playheadHandle->FrameChanged();
    // Paging: a handle that left the view comes back at the edge it moves away from.
    const int w = viewport()->width();
    const QRectF r = transform().mapRect(m_playheadHandle->sceneBoundingRect());
    const int v = horizontalScrollBar()->value();
    // In a view 400 wide at scroll 0, a handle 10 wide moving forward to 405 sets the scroll to
    // 405 and shows at the left edge. Moving back to 395 sets it to 5, which puts the handle at
    // the right edge. An unchanged frame counts as moving back.
    if (r.x() < v || r.x() + r.width() > v + w)
        horizontalScrollBar()->setValue(f > old ? static_cast<int>(r.x()) : static_cast<int>(r.x() + r.width() - w));
}

void AbstractTimebarGpxView::CenterOnPlayhead()
{
    if (m_playheadHandle)
        centerOn(m_playheadHandle);
}

void AbstractTimebarGpxView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QGraphicsItem* item = itemAt(event->pos());
        const bool alt = QGuiApplication::keyboardModifiers() & Qt::AltModifier;
        // Other items, such as the playhead handle, take the press without a jump. Alt does the
        // same for the marker's body. The base class gets the press in either case.
        if (!item || item == m_ruler || (item == m_inOutMarker->BodyHandle() && !alt)) {
            const int frame = timeline::FrameAtScenePosition(mapToScene(event->pos()), m_ruler);
            PlayheadFrameChanged(frame);
        }
    }
    AbstractTimelineGpxView::mousePressEvent(event);
}

void AbstractTimebarGpxView::DrawPlayhead(QPainter* painter, bool snapped)
{
    const int x = static_cast<int>(ViewXOfFrame(Playhead()));
    // A QRect made from two points includes both corners, so the bar is 5 pixels wide: x = 100
    // covers 98 to 102.
    painter->fillRect(QRect(QPoint(x - 2, 0), QPoint(x + 2, viewport()->height() - 1)),
                      snapped ? PlayheadSnapColor() : PlayheadColor());
}

// The ruler item holds the colours, so these accessors need m_ruler to exist. RulerColor with
// labelColor, for example, gives RulerColor() and SetRulerColor(), and the setter also asks for a
// repaint.
#define ZD_RULER_COLOR(Name, field)                                                                                    \
    QColor AbstractTimebarGpxView::Name() const { return m_ruler->field; }                                             \
    void AbstractTimebarGpxView::Set##Name(const QColor& color)                                                        \
    {                                                                                                                  \
        m_ruler->field = color;                                                                                        \
        m_ruler->update();                                                                                             \
    }
ZD_RULER_COLOR(RulerBackGroundColor, backgroundColor)
ZD_RULER_COLOR(RulerMajorMarkerColor, majorColor)
ZD_RULER_COLOR(RulerMinorMarkerColor, minorColor)
ZD_RULER_COLOR(RulerColor, labelColor)
ZD_RULER_COLOR(RulerCacheColor, cacheColor)
#undef ZD_RULER_COLOR

} // namespace kesp::ui::common
