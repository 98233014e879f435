#include "sequence/timeline/SequenceTimelineGpxView.h"

#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/Message.h"
#include "common/QvIDMetaType.h"
#include "common/RemoveMsg.h"
#include "common/TimelineItem.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/SequenceObjectGpxItem.h"
#include "timeline/TimelineModelFollower.h"
#include "timeline/TrackObjects.h"
#include "widgets/IndicatorGpxItem.h"

#include <boost/any.hpp>

#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <exception>

namespace kesp::ui::sequence {

namespace {

constexpr int kVisualClip = 1203;
constexpr int kAudioClip = 1204;
constexpr int kVideoTrack = 1201;
constexpr int kAudioTrack = 1202;
constexpr int kFallbackRowHeight = 48;

int RowHeight(const SequenceModel& model, int kind)
{
    try {
        return SequenceCommon::TrackHeight(model, kind);
    } catch (const std::exception&) {
        // A preview size the sequence does not know draws rows of the default height.
        return kFallbackRowHeight;
    }
}

constexpr int kTimelineItem = 2501;

/// The kind of object an insert, remove or field change names; 0 for other messages.
int ObjectTypeOf(const common::Message& message)
{
    switch (message.Type()) {
    case common::MsgInsert: return static_cast<const common::InsertMsg&>(message).type;
    case common::MsgRemove: return static_cast<const common::RemoveMsg&>(message).type;
    case common::MsgFieldChange: return static_cast<const common::FieldChangeMsg&>(message).type;
    default: return 0;
    }
}

/// Whether a message changes which tracks or clips exist. The timeline items of a drag come
/// and go without changing the rows.
bool ChangesStructure(const common::Message& message)
{
    const int type = message.Type();
    if (ObjectTypeOf(message) == kTimelineItem)
        return false;
    return type == common::MsgInsert || type == common::MsgRemove || type == common::MsgMove;
}

} // namespace

SequenceClipGpxItem::SequenceClipGpxItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, int kind,
                                         double height, QGraphicsItem* parent)
    : QGraphicsRectItem(parent)
    , m_clip(clip)
    , m_id(clip ? clip->ID() : qvtl::QvID::Null())
    , m_type(QGraphicsItem::UserType + kind)
    , m_height(height)
{
    setPen(Qt::NoPen);
    setBrush(kind == kAudioClip ? QColor(60, 140, 90) : QColor(70, 110, 170));
    UpdateGeometry();
}

void SequenceClipGpxItem::UpdateGeometry()
{
    const auto clip = m_clip.lock();
    if (!clip)
        return;
    const double start = static_cast<double>(clip->StartFrame()) * common::AbstractTimelineGpxView::UnitsPerFrame;
    const double width = static_cast<double>(clip->Length()) * common::AbstractTimelineGpxView::UnitsPerFrame;
    setRect(start, 1, width, m_height - 2);
}

void SequenceClipGpxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QGraphicsRectItem::paint(painter, option, widget);
    if (isSelected()) {
        QPen pen(Qt::white);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect());
    }
}

SequenceTimelineGpxView::SequenceTimelineGpxView(int kind, QWidget* parent)
    : AbstractTimelineGpxView(EdgeMargins | RubberBandSelection | MiddleButtonPan | HorizontalAutoScroll, parent)
    , m_kind(kind)
{
    qRegisterMetaType<qvtl::QvID>();
    SetContentItem();
}

SequenceTimelineGpxView::~SequenceTimelineGpxView()
{
    SetModel(nullptr);
    m_clips.clear();
    m_rowItems.clear();
    DeleteItems();
}

void SequenceTimelineGpxView::ModelChanged(const std::shared_ptr<SequenceModel>&,
                                           const std::shared_ptr<SequenceModel>& newModel)
{
    if (newModel)
        common::ApplyTimelineModel(*this, *newModel);
}

void SequenceTimelineGpxView::RebuildTrackItems()
{
    m_rebuildPending = false;
    for (QGraphicsRectItem* row : m_rowItems)
        delete row;
    m_rowItems.clear();
    m_clips.clear();
    m_handles.clear();
    m_indicators.clear();
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    QGraphicsRectItem* content = ContentItem();
    if (!sequence || !content)
        return;
    const int height = RowHeight(*model, m_kind);
    const double width = std::max(0, FrameCount()) * UnitsPerFrame;
    const auto addTrack = [&](const std::shared_ptr<ledra::AbstractSequenceTrack>& track) {
        auto* row = new QGraphicsRectItem(0, 0, width, height, content);
        row->setPen(Qt::NoPen);
        row->setData(0, QString::fromStdString(track->ID().ToStdString()));
        for (const auto& clip : track->Objects()) {
            auto* item = new SequenceClipGpxItem(clip, m_kind, height, row);
            item->setFlag(QGraphicsItem::ItemIsSelectable);
            m_clips[clip->ID()] = item;
            auto* handles = new SequenceObjectGpxItem(clip, this, height, row);
            handles->CreateHandles();
            m_handles[clip->ID()] = handles;
        }
        m_rowItems.push_back(row);
    };
    std::vector<QGraphicsItem*> rows;
    if (m_kind == kVisualClip) {
        for (const auto& track : sequence->VideoTracks())
            addTrack(track);
    } else {
        for (const auto& track : sequence->AudioTracks())
            addTrack(track);
    }
    rows.assign(m_rowItems.begin(), m_rowItems.end());
    if (m_kind == kVisualClip)
        LayoutRowsReversed(rows);
    else
        LayoutRows(rows);
}

qvtl::QvID SequenceTimelineGpxView::ObjectAtScenePos(const QPointF& scenePos) const
{
    for (QGraphicsItem* item : scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        if (item->type() == QGraphicsItem::UserType + m_kind)
            return static_cast<SequenceClipGpxItem*>(item)->ID();
    }
    return qvtl::QvID::Null();
}

SequenceClipGpxItem* SequenceTimelineGpxView::ClipItem(const qvtl::QvID& id) const
{
    const auto found = m_clips.find(id);
    return found == m_clips.end() ? nullptr : found->second;
}

QRectF SequenceTimelineGpxView::ObjectSceneRect(const qvtl::QvID& id) const
{
    const SequenceClipGpxItem* item = ClipItem(id);
    return item ? item->sceneBoundingRect() : QRectF();
}

void SequenceTimelineGpxView::UpdateVideoThumbnails(int keep) { RequestPreviews(keep); }

void SequenceTimelineGpxView::UpdateAudioWaveforms(int keep) { RequestPreviews(keep); }

void SequenceTimelineGpxView::RequestPreviews(int keep)
{
    // The film strips and waveforms themselves come from the media previews; this view keeps
    // only the request.
    ++m_previewRequests;
    m_lastKeep = keep;
}

void SequenceTimelineGpxView::EndDrop()
{
    Scroller()->StopScrolling();
    HideDropIndicators();
}

void SequenceTimelineGpxView::ScheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // One rebuild for a whole burst of inserts and removals.
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending)
            RebuildTrackItems();
    });
}

void SequenceTimelineGpxView::OnMessage(const common::Message& message)
{
    const auto model = Model();
    if (!model)
        return;
    if (ObjectTypeOf(message) == kTimelineItem) {
        OnTimelineItemMessage(message);
        return;
    }
    if (ChangesStructure(message)) {
        ScheduleRebuild();
        return;
    }
    if (message.Type() != common::MsgFieldChange)
        return;
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    if (change.type == m_kind) {
        if (SequenceClipGpxItem* item = ClipItem(change.id))
            item->UpdateGeometry();
        if (SequenceObjectGpxItem* handles = HandlesItem(change.id); handles && !IsDragging(handles))
            handles->Refresh();
        return;
    }
    if (common::ApplyTimelineField(*this, *model, change.field) == common::TimelineField::Length) {
        const double width = std::max(0, FrameCount()) * UnitsPerFrame;
        for (QGraphicsRectItem* row : m_rowItems)
            row->setRect(0, 0, width, row->rect().height());
    }
}

bool SequenceTimelineGpxView::IsItemInteractive(QGraphicsItem* item)
{
    // A handle that starts no drag with the present tool passes the press on to its clip.
    return item
        && (item->type() == QGraphicsItem::UserType + m_kind || item->type() == common::TrackObjectHandleItem::Type);
}

SequenceObjectGpxItem* SequenceTimelineGpxView::HandlesItem(const qvtl::QvID& id) const
{
    const auto found = m_handles.find(id);
    return found == m_handles.end() ? nullptr : found->second;
}

bool SequenceTimelineGpxView::IsDragging(const SequenceObjectGpxItem* handles)
{
    for (const common::TrackObjectHandleItem* handle :
         {handles->StartHandle(), handles->BodyHandle(), handles->EndHandle()}) {
        if (handle && handle->IsDragging())
            return true;
    }
    return false;
}

common::IndicatorGpxItem* SequenceTimelineGpxView::Indicator(const qvtl::QvID& id) const
{
    const auto found = m_indicators.find(id);
    return found == m_indicators.end() ? nullptr : found->second;
}

void SequenceTimelineGpxView::OnTimelineItemMessage(const common::Message& message)
{
    if (message.Type() == common::MsgInsert) {
        const auto& insert = static_cast<const common::InsertMsg&>(message);
        const auto* held = boost::any_cast<std::shared_ptr<common::TimelineItem>>(&insert.object);
        if (!held || !*held || (*held)->ObjectKind() != m_kind)
            return;
        const auto& item = *held;
        const auto row = item->TrackIndex();
        if (row < 0 || row >= static_cast<std::int64_t>(m_rowItems.size()) || Indicator(item->ID()))
            return;
        auto* indicator = new common::IndicatorGpxItem(item, m_rowItems[static_cast<std::size_t>(row)]);
        indicator->SetStartFrame(item->StartFrame());
        m_indicators[item->ID()] = indicator;
    } else if (message.Type() == common::MsgRemove) {
        const auto& remove = static_cast<const common::RemoveMsg&>(message);
        const auto found = m_indicators.find(remove.id);
        if (found == m_indicators.end())
            return;
        delete found->second;
        m_indicators.erase(found);
    } else if (message.Type() == common::MsgFieldChange) {
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        if (common::IndicatorGpxItem* indicator = Indicator(change.id)) {
            indicator->SetStartFrame(indicator->Item()->StartFrame());
            indicator->update();
        }
    }
}

void SequenceTimelineGpxView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const qvtl::QvID id = ObjectAtScenePos(mapToScene(event->pos()));
    if (!id.IsNull()) {
        emit SignalObjectDoubleClicked(id);
        event->accept();
        return;
    }
    AbstractTimelineGpxView::mouseDoubleClickEvent(event);
}

VideoTimelineGpxView::VideoTimelineGpxView(QWidget* parent)
    : SequenceTimelineGpxView(kVisualClip, parent)
{
}

AudioTimelineGpxView::AudioTimelineGpxView(QWidget* parent)
    : SequenceTimelineGpxView(kAudioClip, parent)
{
}

SequenceTrackListGpxView::SequenceTrackListGpxView(int kind, QWidget* parent)
    : AbstractTimelineGpxView(0, parent)
    , m_kind(kind)
{
    SetContentItem();
}

SequenceTrackListGpxView::~SequenceTrackListGpxView()
{
    SetModel(nullptr);
    m_rowItems.clear();
    DeleteItems();
}

void SequenceTrackListGpxView::BuildTrackItems()
{
    m_rebuildPending = false;
    for (QGraphicsRectItem* row : m_rowItems)
        delete row;
    m_rowItems.clear();
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    QGraphicsRectItem* content = ContentItem();
    if (!sequence || !content)
        return;
    const int height = RowHeight(*model, m_kind == kVideoTrack ? kVisualClip : kAudioClip);
    const auto addTrack = [&](const std::shared_ptr<ledra::AbstractSequenceTrack>& track) {
        auto* row = new QGraphicsRectItem(0, 0, 200, height, content);
        row->setPen(Qt::NoPen);
        auto* name = new QGraphicsSimpleTextItem(QString::fromStdWString(track->Name()), row);
        name->setBrush(Qt::lightGray);
        name->setPos(8, std::max(0.0, (height - name->boundingRect().height()) / 2));
        m_rowItems.push_back(row);
    };
    if (m_kind == kVideoTrack) {
        for (const auto& track : sequence->VideoTracks())
            addTrack(track);
    } else {
        for (const auto& track : sequence->AudioTracks())
            addTrack(track);
    }
    std::vector<QGraphicsItem*> rows(m_rowItems.begin(), m_rowItems.end());
    QRectF r = content->rect();
    r.setWidth(200);
    content->setRect(r);
    if (m_kind == kVideoTrack)
        LayoutRowsReversed(rows);
    else
        LayoutRows(rows);
}

std::vector<QAction*> SequenceTrackListGpxView::TrackMenuActions() const
{
    // The track commands belong to the sequence's editing actions; none are offered until
    // they exist.
    return {};
}

void SequenceTrackListGpxView::OnMessage(const common::Message& message)
{
    if (!ChangesStructure(message) || m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending)
            BuildTrackItems();
    });
}

void SequenceTrackListGpxView::OnProxyTrackVisibilityChanged(bool) { BuildTrackItems(); }

void SequenceTrackListGpxView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::vector<QAction*> actions = TrackMenuActions();
    QMenu menu;
    for (QAction* action : actions) {
        if (action)
            menu.addAction(action);
    }
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
    event->accept();
}

VideoTrackListGpxView::VideoTrackListGpxView(QWidget* parent)
    : SequenceTrackListGpxView(kVideoTrack, parent)
{
}

AudioTrackListGpxView::AudioTrackListGpxView(QWidget* parent)
    : SequenceTrackListGpxView(kAudioTrack, parent)
{
}

TrackOptionsButton::TrackOptionsButton(QWidget* parent)
    : QToolButton(parent)
{
}

TrackOptionsButton::~TrackOptionsButton() { SetModel(nullptr); }

void TrackOptionsButton::OnMessage(const common::Message&) { }

} // namespace kesp::ui::sequence
