#include "sequence/timeline/SequenceTimelineGpxView.h"

#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/Message.h"
#include "common/QvIDMetaType.h"
#include "common/RemoveMsg.h"
#include "common/TimelineItem.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/SequenceObjectGpxItem.h"
#include "sequence/timeline/previews/ThumbnailManager.h"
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

#include <cmath>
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

/// The model's sequence; none without a model.
std::shared_ptr<ledra::EditorSequence> SequenceOf(const std::shared_ptr<SequenceModel>& model)
{
    return model ? model->Sequence() : nullptr;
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

void SequenceClipGpxItem::SetFrameThumbnail(int which, const QImage& image)
{
    QPixmap* copies = which == 0 ? m_first : m_last;
    copies[0] = QPixmap::fromImage(image);
    copies[1] = copies[0].isNull() ? QPixmap() : copies[0].scaledToHeight(55, Qt::FastTransformation);
    copies[2] = copies[1].isNull() ? QPixmap() : copies[1].scaledToHeight(23, Qt::FastTransformation);
    update();
}

void SequenceClipGpxItem::SetPreviewStrip(const QPixmap& strip, int first, int last)
{
    if (strip.isNull() || first < 0 || last < 0) {
        m_strip = QPixmap();
        m_stripFirst = m_stripLast = -1;
    } else {
        m_strip = strip;
        m_stripFirst = first;
        m_stripLast = last;
    }
    update();
}

void SequenceClipGpxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QGraphicsRectItem::paint(painter, option, widget);
    // The pictures are drawn in view pixels, so that zooming never stretches them.
    const QRectF bar = painter->worldTransform().mapRect(rect());
    // While the zoom moves, the strips of the old scale are not shown.
    const auto* view = widget ? qobject_cast<const SequenceTimelineGpxView*>(widget->parentWidget()) : nullptr;
    const bool zooming = view && view->IsZooming();
    if ((!m_strip.isNull() && !zooming) || !m_first[0].isNull() || !m_last[0].isNull()) {
        painter->save();
        const QTransform toView = painter->worldTransform();
        painter->resetTransform();
        painter->setClipRect(bar);
        if (!m_strip.isNull() && !zooming) {
            const double left =
                toView.map(QPointF(m_stripFirst * common::AbstractTimelineGpxView::UnitsPerFrame, 0)).x();
            painter->drawPixmap(QPointF(std::floor(left), bar.top() + (bar.height() - m_strip.height()) / 2.0),
                                m_strip);
        } else if (m_strip.isNull()) {
            const int copy = bar.height() >= 55 ? 1 : 2;
            const QPixmap& first = m_first[copy];
            const QPixmap& last = m_last[copy];
            const double top = bar.top() + (bar.height() - (first.isNull() ? last.height() : first.height())) / 2.0;
            if (!first.isNull())
                painter->drawPixmap(QPointF(bar.left(), top), first);
            if (!last.isNull() && bar.width() > first.width() + last.width())
                painter->drawPixmap(QPointF(bar.right() - last.width(), top), last);
        }
        painter->restore();
    }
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
    m_thumbnails.reset();
    m_clips.clear();
    m_rowItems.clear();
    DeleteItems();
}

void SequenceTimelineGpxView::ModelChanged(const std::shared_ptr<SequenceModel>&,
                                           const std::shared_ptr<SequenceModel>& newModel)
{
    m_thumbnails.reset();
    if (newModel) {
        common::ApplyTimelineModel(*this, *newModel);
        m_thumbnails = std::make_shared<ThumbnailManager>(newModel->Document(), this);
    }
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
    const auto sequence = SequenceOf(model);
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
    // New items have no pictures yet.
    if (m_kind == kVisualClip)
        UpdateClipFrames();
    RefreshStrips(1);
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

void SequenceTimelineGpxView::UpdateVideoThumbnails(int keep)
{
    RequestPreviews(keep);
    RefreshStrips(keep);
}

void SequenceTimelineGpxView::UpdateAudioWaveforms(int keep)
{
    RequestPreviews(keep);
    RefreshStrips(keep);
}

int SequenceTimelineGpxView::TimelineKind() const
{
    return m_kind == kVisualClip ? ThumbnailClient::VideoTimelineKind : ThumbnailClient::AudioTimelineKind;
}

const ledra::AssetList* SequenceTimelineGpxView::PreviewAssets() const
{
    const auto model = Model();
    return model && model->Project() ? &model->Project()->Assets() : nullptr;
}

int SequenceTimelineGpxView::VideoPreviewSize() const
{
    const auto sequence = SequenceOf(Model());
    return sequence ? sequence->SequenceVideoTrackPreviewSize() : ledra::EditorSequence::PreviewSize_Small;
}

int SequenceTimelineGpxView::AudioPreviewSize() const
{
    const auto sequence = SequenceOf(Model());
    return sequence ? sequence->SequenceAudioTrackPreviewSize() : ledra::EditorSequence::PreviewSize_Small;
}

int SequenceTimelineGpxView::PreviewMode() const
{
    const auto sequence = SequenceOf(Model());
    return sequence ? sequence->SequenceTrackPreviewMode() : ledra::EditorSequence::PreviewMode_None;
}

double SequenceTimelineGpxView::SequenceFrameRate() const
{
    const auto sequence = SequenceOf(Model());
    return sequence ? sequence->Settings().FrameRate() : 0.0;
}

namespace {

/// The asset a clip item shows; null when it has gone.
std::shared_ptr<ledra::AbstractAsset> ItemAsset(const ledra::AbstractSequenceObject& clip,
                                                const ledra::AssetList& assets)
{
    if (const auto* visual = dynamic_cast<const ledra::AssetVisualObject*>(&clip))
        return visual->FindAsset(assets);
    if (const auto* audio = dynamic_cast<const ledra::AssetAudioObject*>(&clip))
        return audio->FindAsset(assets);
    return nullptr;
}

int SourceStartOf(const ledra::AbstractSequenceObject& clip)
{
    if (const auto* visual = dynamic_cast<const ledra::AssetVisualObject*>(&clip))
        return visual->SourceStart();
    if (const auto* audio = dynamic_cast<const ledra::AssetAudioObject*>(&clip))
        return audio->SourceStart();
    return 0;
}

} // namespace

void SequenceTimelineGpxView::RequestClipFrames(int which, SequenceClipGpxItem* item)
{
    const ledra::AssetList* assets = PreviewAssets();
    if (!m_thumbnails || !item || !assets || VideoPreviewSize() == ledra::EditorSequence::PreviewSize_Small)
        return;
    const std::shared_ptr<ledra::AbstractSequenceObject> clip = item->Clip();
    const std::shared_ptr<ledra::AbstractAsset> asset = clip ? ItemAsset(*clip, *assets) : nullptr;
    if (!asset)
        return;
    const int mode = PreviewMode();
    const int type = asset->Type();
    if ((type == ledra::AssetType_Media || type == ledra::AssetType_Composition)
        && mode != ledra::EditorSequence::PreviewMode_StartEnd)
        return;
    if (type == ledra::AssetType_Image && mode != ledra::EditorSequence::PreviewMode_StartEnd
        && mode != ledra::EditorSequence::PreviewMode_Full)
        return;
    if (type != ledra::AssetType_Media && type != ledra::AssetType_Composition && type != ledra::AssetType_Image)
        return;
    m_thumbnails->ExtractFrames(which, clip, SequenceFrameRate());
}

void SequenceTimelineGpxView::UpdateClipFrames()
{
    if (!m_thumbnails || VideoPreviewSize() == ledra::EditorSequence::PreviewSize_Small
        || PreviewMode() == ledra::EditorSequence::PreviewMode_None)
        return;
    m_thumbnails->Cancel();
    for (const auto& [id, item] : m_clips)
        RequestClipFrames(0, item);
}

bool SequenceTimelineGpxView::VisiblePart(SequenceClipGpxItem* item, int& first, int& last, int& width,
                                          int& startX) const
{
    QGraphicsRectItem* content = ContentItem();
    const auto clip = item ? item->Clip() : nullptr;
    if (!content || !clip)
        return false;
    QRectF visible(mapToScene(viewport()->rect().topLeft()), mapToScene(viewport()->rect().bottomRight()));
    visible.setLeft(visible.left() - 10.0);
    const QRectF clipRect = item->sceneBoundingRect();
    const QRectF part = visible.intersected(clipRect);
    if (part.width() <= 20.0)
        return false;
    const double left = content->mapFromScene(part.topLeft()).x();
    const double right = content->mapFromScene(part.bottomRight()).x();
    first = int(std::floor(left / UnitsPerFrame));
    last = int(std::ceil(right / UnitsPerFrame));
    first = std::max(first, clip->StartFrame() - SourceStartOf(*clip));
    const int viewLeft = mapFromScene(content->mapToScene(QPointF(first * UnitsPerFrame, 0))).x();
    const int viewRight = mapFromScene(content->mapToScene(QPointF(last * UnitsPerFrame, 0))).x();
    width = viewRight - viewLeft + 1;
    startX = int(part.left() - clipRect.left());
    return width > 0;
}

bool SequenceTimelineGpxView::RequestClipStrip(SequenceClipGpxItem* item)
{
    const ledra::AssetList* assets = PreviewAssets();
    if (!m_thumbnails || !item || !assets || VideoPreviewSize() == ledra::EditorSequence::PreviewSize_Small
        || PreviewMode() != ledra::EditorSequence::PreviewMode_Full)
        return false;
    const std::shared_ptr<ledra::AbstractSequenceObject> clip = item->Clip();
    const std::shared_ptr<ledra::AbstractAsset> asset = clip ? ItemAsset(*clip, *assets) : nullptr;
    if (!asset || asset->Type() != ledra::AssetType_Media)
        return false;
    int first = 0, last = 0, width = 0, startX = 0;
    if (!VisiblePart(item, first, last, width, startX))
        return false;
    m_thumbnails->ExtractFilmStrip(clip, startX, item->sceneBoundingRect(), width, first, last, SequenceFrameRate());
    return true;
}

bool SequenceTimelineGpxView::RequestClipWaveform(SequenceClipGpxItem* item)
{
    const ledra::AssetList* assets = PreviewAssets();
    if (!m_thumbnails || !item || !assets || AudioPreviewSize() == ledra::EditorSequence::PreviewSize_Small
        || PreviewMode() == ledra::EditorSequence::PreviewMode_None)
        return false;
    const std::shared_ptr<ledra::AbstractSequenceObject> clip = item->Clip();
    const std::shared_ptr<ledra::AbstractAsset> asset = clip ? ItemAsset(*clip, *assets) : nullptr;
    if (!asset || asset->Type() != ledra::AssetType_Media)
        return false;
    int first = 0, last = 0, width = 0, startX = 0;
    if (!VisiblePart(item, first, last, width, startX))
        return false;
    m_thumbnails->ExtractWaveform(clip, width, first, last, SequenceFrameRate());
    return true;
}

void SequenceTimelineGpxView::RefreshStrips(int keep)
{
    if (!m_thumbnails || !scene())
        return;
    const bool video = m_kind == kVisualClip;
    const int size = video ? VideoPreviewSize() : AudioPreviewSize();
    const int mode = PreviewMode();
    if (size == ledra::EditorSequence::PreviewSize_Small
        || (video ? mode != ledra::EditorSequence::PreviewMode_Full : mode == ledra::EditorSequence::PreviewMode_None))
        return;
    m_thumbnails->Cancel();
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    for (QGraphicsItem* graphic : scene()->items(visible, Qt::IntersectsItemBoundingRect)) {
        if (graphic->type() != QGraphicsItem::UserType + m_kind)
            continue;
        auto* item = static_cast<SequenceClipGpxItem*>(graphic);
        if (keep != 1)
            item->SetPreviewStrip(QPixmap(), -1, -1);
        if (video)
            RequestClipStrip(item);
        else
            RequestClipWaveform(item);
    }
}

void SequenceTimelineGpxView::OnFrameExtracted(const qvtl::QvID& clipID, VisualPreviewActiveObject::FrameType type,
                                               const QImage& image, int first, int last)
{
    const auto model = Model();
    SequenceClipGpxItem* item = ClipItem(clipID);
    if (!model || !item || !model->SequenceObject(clipID))
        return;
    if (type == VisualPreviewActiveObject::FilmStrip)
        item->SetPreviewStrip(QPixmap::fromImage(image), first, last);
    else
        item->SetFrameThumbnail(type == VisualPreviewActiveObject::FirstFrame ? 0 : 1, image);
}

void SequenceTimelineGpxView::OnWaveformExtracted(const qvtl::QvID& clipID, const QImage& image, int first, int last)
{
    const auto model = Model();
    SequenceClipGpxItem* item = ClipItem(clipID);
    if (!model || !item || !model->SequenceObject(clipID))
        return;
    item->SetPreviewStrip(QPixmap::fromImage(image), first, last);
}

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
    const auto sequence = SequenceOf(model);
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
