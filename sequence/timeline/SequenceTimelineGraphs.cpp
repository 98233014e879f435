// The value graphs of the sequence timeline: one curve per visual clip ("opacity"), audio clip
// and audio track ("audioLevel") under the row that shows it, its key frames' items and their
// handles, and the edits that the curves and the key-frame editor report.

#include "sequence/timeline/SequenceTimelineGpxView.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/MergeKeyFrameMovesCmd.h"
#include "commands/MergePropertyCmd.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/ExpandMsg.h"
#include "common/FieldChangeMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/PropertyReference.h"
#include "common/QvIDMetaType.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/ClipGraphMapping.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "timeline/graph/SetKeyFrameTemporalControlPointsCmd.h"
#include "timeline/graph/ValueGraphCurveGraphicsItem.h"
#include "timeline/graph/ValueGraphKeyFrameEditor.h"
#include "timeline/graph/ValueGraphKeyFrameGraphicsItem.h"
#include "widgets/TipLabel.h"

#include <QGraphicsScene>
#include <QGuiApplication>
#include <QSignalBlocker>

#include <cstdint>
#include <stdexcept>

namespace kesp::ui::sequence {

namespace {

using common::ValueGraphCurveGraphicsItem;
using common::ValueGraphHandleGraphicsItem;
using common::ValueGraphKeyFrameGraphicsItem;

constexpr double kBand = 24.0;
constexpr double kBandMargin = 3.0;
constexpr double kCurveZ = 20001.0;
constexpr double kNarrowestCurve = 10.0;
/// The item data key under which a curve keeps the id of its object.
constexpr int kCurveObjectKey = 101;

bool IsSet(const ledra::KeyFrame::TemporalControlPoint& c) { return c.x != 0.0f || c.y != 0.0f; }

void ShowHandle(QGraphicsItem* handle, bool visible)
{
    if (handle && !(handle->flags() & QGraphicsItem::ItemIsMovable))
        handle->setVisible(visible);
}

qvtl::QvID CurveObjectID(const QGraphicsItem* curve)
{
    return curve ? curve->data(kCurveObjectKey).value<qvtl::QvID>() : qvtl::QvID::Null();
}

/// A curve on a row among clips: only a press near the drawn line, or anywhere while it inserts
/// key frames, is the curve's, and only below the row's title band; elsewhere the press reaches
/// the clip beneath, its edges and its title.
class RowCurveItem : public ValueGraphCurveGraphicsItem {
public:
    using ValueGraphCurveGraphicsItem::ValueGraphCurveGraphicsItem;

    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override
    {
        // Values grow upwards: the item's bottom edge is the band's lower edge. The clip's middle
        // lies on that edge on a Medium row: a few pixels there are left to the clip.
        const QRectF r = boundingRect();
        QPainterPath area;
        area.addRect(QRectF(r.left(), r.top(), r.width(), std::max(0.0, r.height() - kBandMargin)));
        return ValueGraphCurveGraphicsItem::collidesWithPath(path.intersected(area), mode);
    }
    bool contains(const QPointF& point) const override
    {
        QPainterPath path;
        path.addRect(QRectF(point - QPointF(0.5, 0.5), QSizeF(1, 1)));
        return collidesWithPath(path, Qt::IntersectsItemShape);
    }
    QPainterPath shape() const override
    {
        QPainterPath path;
        for (const QPainterPath& line : Paths())
            path.addPath(line);
        return path;
    }

    ~RowCurveItem() override { RepaintOnRow(); }

    /// The row the curve lies on, in the scene or not.
    QGraphicsItem* Row() const { return m_row; }
    /// A curve on a track's row draws nothing itself: the row's curve layer draws it, with the
    /// others of the row in one pass, and repaints where it changes.
    void SetRow(QGraphicsItem* row)
    {
        m_row = row;
        SequenceTrackGpxItem* track = SequenceTrackGpxItem::Of(row);
        if (track)
            track->CurveLayer(kCurveZ);
        setFlag(ItemHasNoContents, track != nullptr);
    }
    /// A curve a caller asked for stands on its row wherever the view is.
    bool IsPinned() const { return m_pinned; }
    void SetPinned() { m_pinned = true; }

protected:
    void Repaint() override
    {
        if (flags() & ItemHasNoContents)
            RepaintOnRow();
        else
            ValueGraphCurveGraphicsItem::Repaint();
    }
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        // The scene repaints no item that draws nothing: where the curve stood and where it now
        // stands are repainted on the layer.
        switch (change) {
        case ItemPositionChange:
        case ItemTransformChange:
        case ItemParentChange:
        case ItemPositionHasChanged:
        case ItemTransformHasChanged:
        case ItemParentHasChanged:
        case ItemVisibleHasChanged:
        case ItemOpacityHasChanged:
        case ItemEnabledHasChanged: RepaintOnRow(); break;
        default: break;
        }
        return ValueGraphCurveGraphicsItem::itemChange(change, value);
    }

private:
    /// Repaints the curve's part of its track's row while it stands on the row and the row draws
    /// it (not while the row is being destroyed).
    void RepaintOnRow()
    {
        if (!(flags() & ItemHasNoContents) || parentItem() != m_row)
            return;
        if (SequenceTrackGpxItem* track = SequenceTrackGpxItem::Of(m_row))
            track->RepaintCurves(mapRectToParent(boundingRect()));
    }

    QGraphicsItem* m_row = nullptr;
    bool m_pinned = false;
};

QGraphicsItem* CurveRow(const ValueGraphCurveGraphicsItem* curve)
{
    return curve ? static_cast<const RowCurveItem*>(curve)->Row() : nullptr;
}

/// A curve that is hidden or fully transparent and holds no key frames' items can neither be
/// seen nor reached by the mouse, nor can one far from what the view shows (`nearView` false)
/// unless a caller asked for it: it stays off its row, so that a repaint, which visits every child
/// of every row, does not walk it. One never on its row waits outside the scene; one that leaves
/// its row waits in the row's curve store, in the scene, as taking it out of the scene would cost
/// a search and an erase in the scene's index of every item. It joins its row again once it can
/// be seen.
/// With `mayLeave` false a curve on its row stays there; the answer is whether it would have left.
bool PlaceCurve(ValueGraphCurveGraphicsItem* curve, bool nearView, bool mayLeave = true)
{
    QGraphicsItem* row = CurveRow(curve);
    if (!row)
        return false;
    const bool shown = curve->isVisibleTo(curve->parentItem()) && curve->opacity() > 0.0
        && (nearView || static_cast<const RowCurveItem*>(curve)->IsPinned());
    const bool inert = !shown && curve->childItems().isEmpty();
    if (!inert) {
        if (curve->parentItem() != row)
            curve->setParentItem(row);
    } else if (curve->parentItem() == row) {
        if (!mayLeave)
            return true;
        if (row->scene()) {
            const auto order = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(curve) >> 4);
            curve->setParentItem(static_cast<SequenceTrackGpxItem*>(row)->CurveStore(order));
        } else {
            curve->setParentItem(nullptr);
        }
    }
    return false;
}

/// Whether a clip's curve shows at these preview sizes: a visual clip's unless the video rows
/// are small; an audio clip's unless the audio rows are small, and only while its track shows its
/// clips' curves.
bool ClipCurveShows(const QGraphicsItem* curveRow, const ledra::AbstractSequenceObject& clip, int videoPreviewSize,
                    int audioPreviewSize)
{
    if (clip.ObjectKind() == ledra::AbstractSequenceObject::Visual)
        return videoPreviewSize != ledra::EditorSequence::PreviewSize_Small;
    // The row the curve lies on is the track's.
    const auto* row = dynamic_cast<const SequenceTrackGpxItem*>(curveRow);
    const auto audio = row ? std::dynamic_pointer_cast<ledra::AudioTrack>(row->Track()) : nullptr;
    return audioPreviewSize != ledra::EditorSequence::PreviewSize_Small && audio
        && audio->GraphMode() == ledra::AudioTrack::ClipGraphs;
}

/// Whether a track's own curve shows at this audio preview size.
bool TrackCurveShows(const std::shared_ptr<ledra::AbstractSequenceTrack>& track, int audioPreviewSize)
{
    const auto audio = std::dynamic_pointer_cast<ledra::AudioTrack>(track);
    return audioPreviewSize != ledra::EditorSequence::PreviewSize_Small && audio
        && audio->GraphMode() == ledra::AudioTrack::TrackGraph;
}

} // namespace

// Curves.

std::shared_ptr<ClipGraphMapping> SequenceTimelineGpxView::GraphMapping(const qvtl::QvID& id) const
{
    const auto found = m_graphMappings.find(id);
    return found == m_graphMappings.end() ? nullptr : found->second;
}

ValueGraphCurveGraphicsItem* SequenceTimelineGpxView::FindCurve(const qvtl::QvID& id) const
{
    const auto found = m_curveItems.find(id);
    return found == m_curveItems.end() ? nullptr : found->second;
}

ValueGraphCurveGraphicsItem* SequenceTimelineGpxView::CurveItem(const qvtl::QvID& id) const
{
    // Asked for, it stands on its row in the scene as any other item, whether it shows or not,
    // and stays there wherever the view goes.
    ValueGraphCurveGraphicsItem* curve = FindCurve(id);
    if (!curve && m_unmadeCurves.count(id)) {
        m_pinnedCurves.insert(id);
        curve = const_cast<SequenceTimelineGpxView*>(this)->MakeUnmadeCurve(id);
    }
    if (QGraphicsItem* row = CurveRow(curve); row && curve->parentItem() != row)
        curve->setParentItem(row);
    if (curve) {
        static_cast<RowCurveItem*>(curve)->SetPinned();
        m_pinnedCurves.insert(id);
    }
    return curve;
}

ValueGraphCurveGraphicsItem* SequenceTimelineGpxView::MakeCurve(const qvtl::QvID& id, int dataType,
                                                                const boost::any& object, const std::string& property,
                                                                QGraphicsItem* parent)
{
    if (ValueGraphCurveGraphicsItem* curve = FindCurve(id))
        return curve;
    const auto model = Model();
    if (!model || !parent)
        return nullptr;
    const auto manager = common::DataUtilities::PropertyManager(dataType, object);
    // Tracks that carry their level under another name draw no curve.
    if (!manager || !manager->HasProperty(property))
        return nullptr;
    const common::PropertyReference reference(model->Project(), static_cast<common::DataType>(dataType), object,
                                              property);
    std::shared_ptr<ClipGraphMapping>& mapping = m_graphMappings[id];
    if (!mapping) {
        const ledra::PropertyValue& value = reference.StaticValue();
        const ledra::PropertyValueRange range =
            manager->HasRange(property) ? reference.Range() : ledra::PropertyValueRange(value, value);
        const auto project = model->Project();
        mapping = ClipGraphMapping::Create(value, range,
                                           project ? project->Settings().ColorBitDepth() : ledra::BPC_8BitInteger);
    }
    // Set up before it joins its row, so that the scene takes it in once.
    auto* curve = new RowCurveItem(this, reference, mapping, nullptr);
    curve->SetClipToRange(true);
    curve->setData(kCurveObjectKey, QVariant::fromValue(id));
    curve->setEnabled(m_currentTool == SequenceCommon::SelectionTool);
    curve->setZValue(kCurveZ);
    // It joins the row when its visibility is first set (PlaceCurve).
    curve->SetRow(parent);
    m_curveItems[id] = curve;
    UpdateCurveGeometry(id);
    RefreshCurve(id);
    connect(curve, &ValueGraphCurveGraphicsItem::EditStaticValue, this,
            [this, id](const ledra::PropertyValue& value) { OnEditStaticValue(id, value); });
    connect(curve, &ValueGraphCurveGraphicsItem::EditKeyFrameValue, this,
            [this, id](const ledra::KeyFramePtr& keyFrame, const ledra::PropertyValue& value) {
                OnEditKeyFrameValue(id, keyFrame, value);
            });
    connect(curve, &ValueGraphCurveGraphicsItem::InsertKeyFrame, this,
            [this, id](const ledra::KeyFramePtr& keyFrame) { OnInsertKeyFrame(id, keyFrame); });
    return curve;
}

ValueGraphCurveGraphicsItem* SequenceTimelineGpxView::CreateClipCurve(
    const std::shared_ptr<ledra::AbstractSequenceObject>& clip, const std::string& property, QGraphicsItem* parent,
    double scale)
{
    if (!clip)
        return nullptr;
    if (ValueGraphCurveGraphicsItem* curve = FindCurve(clip->ID()))
        return curve;
    int dataType = 0;
    switch (clip->ObjectKind()) {
    case ledra::AbstractSequenceObject::Visual: dataType = common::TypeVisualClip; break;
    case ledra::AbstractSequenceObject::Audio: dataType = common::TypeAudioClip; break;
    default: throw std::invalid_argument("Unknown object type");
    }
    const UnmadeCurve unmade{dataType, clip, property, parent};
    if (!CurveWanted(clip->ID(), unmade, scale))
        return nullptr;
    ValueGraphCurveGraphicsItem* curve = MakeCurve(clip->ID(), dataType, clip, property, parent);
    if (!curve)
        return nullptr;
    UpdateClipCurveVisibility(clip, scale);
    return curve;
}

ValueGraphCurveGraphicsItem* SequenceTimelineGpxView::CreateTrackCurve(
    const std::shared_ptr<ledra::AbstractSequenceTrack>& track, const std::string& property, QGraphicsItem* parent,
    double scale)
{
    if (!track)
        return nullptr;
    if (ValueGraphCurveGraphicsItem* curve = FindCurve(track->ID()))
        return curve;
    int dataType = 0;
    switch (track->Type()) {
    case ledra::AbstractSequenceTrack::Video: dataType = common::TypeVideoTrack; break;
    case ledra::AbstractSequenceTrack::Audio: dataType = common::TypeAudioTrack; break;
    default: throw std::invalid_argument("Unknown track type");
    }
    const UnmadeCurve unmade{dataType, track, property, parent};
    if (!CurveWanted(track->ID(), unmade, scale))
        return nullptr;
    ValueGraphCurveGraphicsItem* curve = MakeCurve(track->ID(), dataType, track, property, parent);
    if (!curve)
        return nullptr;
    UpdateTrackCurveVisibility(track, scale);
    return curve;
}

bool SequenceTimelineGpxView::CurveWanted(const qvtl::QvID& id, const UnmadeCurve& unmade, double scale)
{
    const auto model = Model();
    if (!model || !unmade.row)
        return false;
    const auto manager = common::DataUtilities::PropertyManager(unmade.dataType, unmade.object);
    // Tracks that carry their level under another name draw no curve.
    if (!manager || !manager->HasProperty(unmade.property))
        return false;
    // A curve with key frames carries their items: it is made at once. So is one that shows.
    if (manager->KeyFrames(unmade.property).Count() > 0 || m_pinnedCurves.count(id)
        || UnmadeCurveShows(unmade, scale, VideoPreviewSize(), AudioPreviewSize())) {
        m_unmadeCurves.erase(id);
        return true;
    }
    m_unmadeCurves[id] = unmade;
    return false;
}

bool SequenceTimelineGpxView::UnmadeCurveShows(const UnmadeCurve& unmade, double scale, int videoSize,
                                               int audioSize) const
{
    if (const auto* clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&unmade.object)) {
        if (!*clip || !ClipCurveShows(unmade.row, **clip, videoSize, audioSize))
            return false;
        // As UpdateCurveOpacity: wide enough and near the view. A view not shown, or one that
        // cannot tell what it shows, shows none yet: they are made once it can (showEvent,
        // RefreshHandleWindow).
        if (!isVisible() || !RowNearView(unmade.row))
            return false;
        const double width = ((*clip)->EndFrame() - (*clip)->StartFrame()) * UnitsPerFrame * scale;
        const HandleWindow& window = m_handleWindow;
        return width > kNarrowestCurve && window.valid && (*clip)->StartFrame() <= window.last
            && (*clip)->EndFrame() >= window.first;
    }
    if (const auto* track = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(&unmade.object))
        return *track && isVisible() && RowNearView(unmade.row) && TrackCurveShows(*track, audioSize);
    return false;
}

ValueGraphCurveGraphicsItem* SequenceTimelineGpxView::MakeUnmadeCurve(const qvtl::QvID& id)
{
    if (ValueGraphCurveGraphicsItem* curve = FindCurve(id))
        return curve;
    const auto found = m_unmadeCurves.find(id);
    if (found == m_unmadeCurves.end())
        return nullptr;
    const UnmadeCurve unmade = std::move(found->second);
    m_unmadeCurves.erase(found);
    const double scale = HorizontalScale();
    ValueGraphCurveGraphicsItem* curve = MakeCurve(id, unmade.dataType, unmade.object, unmade.property, unmade.row);
    if (!curve)
        return nullptr;
    if (const auto* clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&unmade.object)) {
        UpdateClipCurveVisibility(*clip, scale);
        for (const auto& keyFrame : curve->Reference().KeyFrameVector())
            CreateClipKeyFrameItems(keyFrame, *clip);
    } else if (const auto* track = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(&unmade.object)) {
        if (ValueGraphCurveGraphicsItem* own = FindCurve(id)) {
            own->setVisible(TrackCurveShows(*track, AudioPreviewSize()));
            UpdateCurveOpacity(own, scale);
        }
        for (const auto& keyFrame : curve->Reference().KeyFrameVector())
            CreateTrackKeyFrameItems(keyFrame, *track);
    }
    return curve;
}

ValueGraphCurveGraphicsItem* SequenceTimelineGpxView::CurveIfShown(const qvtl::QvID& id, double scale)
{
    if (ValueGraphCurveGraphicsItem* curve = FindCurve(id))
        return curve;
    const auto found = m_unmadeCurves.find(id);
    if (found == m_unmadeCurves.end()
        || !UnmadeCurveShows(found->second, scale, VideoPreviewSize(), AudioPreviewSize()))
        return nullptr;
    return MakeUnmadeCurve(id);
}

bool SequenceTimelineGpxView::RowNearView(const QGraphicsItem* row) const
{
    if (!row || !row->scene())
        return false;
    // What the view shows, widened by its own height above and below.
    const QRectF shown = mapToScene(viewport()->rect()).boundingRect();
    const QRectF rect = row->sceneBoundingRect();
    return rect.bottom() >= shown.top() - shown.height() && rect.top() <= shown.bottom() + shown.height();
}

void SequenceTimelineGpxView::ScheduleCurvesNearView()
{
    if (m_unmadeCurves.empty() || m_curvesNearViewDue)
        return;
    // Once the view has settled (a show lays it out and zooms it in several steps), or at the
    // next paint, whichever comes first.
    m_curvesNearViewDue = true;
    QTimer::singleShot(0, this, [this] {
        if (m_curvesNearViewDue)
            MakeCurvesNearView();
    });
}

void SequenceTimelineGpxView::MakeCurvesNearView()
{
    m_curvesNearViewDue = false;
    if (m_unmadeCurves.empty() || !isVisible())
        return;
    const double scale = HorizontalScale();
    const HandleWindow& window = m_handleWindow;
    for (const auto& [id, row] : m_tracks) {
        const auto track = row->Track();
        if (!track || !RowNearView(row))
            continue;
        CurveIfShown(track->ID(), scale);
        if (!window.valid)
            continue;
        // Most clips of the window have their curves already: only those still waiting are asked.
        for (const auto& clip : track->Objects().FindInRange(window.first, window.last + 1)) {
            if (clip && m_unmadeCurves.count(clip->ID()))
                CurveIfShown(clip->ID(), scale);
        }
    }
}

void SequenceTimelineGpxView::RemoveCurve(const qvtl::QvID& id)
{
    m_pinnedCurves.erase(id);
    m_unmadeCurves.erase(id);
    const auto found = m_curveItems.find(id);
    if (found == m_curveItems.end())
        return;
    ValueGraphCurveGraphicsItem* curve = found->second;
    // The key frames' items are the curve's children. They go first, each on its own: a point
    // takes its handles along when it is deleted, which it cannot do while its parent is going.
    KeyFrameItems doomed;
    const auto forget = [curve, &doomed](KeyFrameItemMap& map, const std::weak_ptr<ledra::KeyFrame>& keyFrame) {
        const auto entry = map.find(keyFrame);
        if (entry == map.end())
            return;
        KeyFrameItems& items = entry->second;
        const auto mine = std::stable_partition(items.begin(), items.end(),
                                                [curve](QGraphicsItem* item) { return item->parentItem() != curve; });
        doomed.insert(doomed.end(), mine, items.end());
        items.erase(mine, items.end());
        if (items.empty())
            map.erase(entry);
    };
    for (const ledra::KeyFramePtr& keyFrame : curve->Reference().KeyFrameVector())
        forget(m_keyFrameItems, keyFrame);
    for (auto it = m_draggedKeyFrameItems.begin(); it != m_draggedKeyFrameItems.end();) {
        const auto next = std::next(it);
        forget(m_draggedKeyFrameItems, it->first);
        it = next;
    }
    if (m_pressedItem == curve || (m_pressedItem && m_pressedItem->parentItem() == curve))
        m_pressedItem = nullptr;
    m_curveItems.erase(found);
    m_graphMappings.erase(id);
    for (ValueGraphKeyFrameGraphicsItem* item : doomed)
        delete item;
    // Points no map knew of any more (a key frame gone while its items were kept) as well.
    for (QGraphicsItem* child : curve->childItems()) {
        if (child->type() == ValueGraphKeyFrameGraphicsItem::Type)
            delete child;
    }
    delete curve;
}

void SequenceTimelineGpxView::RefreshCurve(const qvtl::QvID& id)
{
    ValueGraphCurveGraphicsItem* curve = FindCurve(id);
    const auto model = Model();
    if (!curve || !model)
        return;
    // The object's frames as the model gives them: a clip's own, a track's the whole sequence.
    // They are read from the object itself, which a view replaying a reset reaches before the
    // model's caches do.
    int start = 0;
    int end = model->Settings().FrameCount();
    if (const auto* clip =
            boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&curve->Reference().object)) {
        start = (*clip)->StartFrame();
        end = (*clip)->EndFrame();
    }
    // While a button is held the curve is sampled coarsely and repainted as it goes.
    curve->SetTimeRange(start, end, QGuiApplication::mouseButtons() != Qt::NoButton);
}

void SequenceTimelineGpxView::RefreshAllCurves()
{
    for (const auto& [id, curve] : m_curveItems)
        RefreshCurve(id);
}

void SequenceTimelineGpxView::UpdateCurveGeometry(const qvtl::QvID& id)
{
    ValueGraphCurveGraphicsItem* curve = FindCurve(id);
    const std::shared_ptr<ClipGraphMapping> mapping = GraphMapping(id);
    QGraphicsItem* parent = CurveRow(curve);
    if (!parent || !mapping)
        return;
    const QRectF row = parent->boundingRect();
    const double height = std::max(0.0, row.height() - kBand);
    curve->setPos(0, kBand);
    curve->SetStoredRect(QRectF(row.x(), row.y(), row.width(), height));
    // Values grow upwards; a hidden curve is laid out too, so that it is right when it shows.
    curve->setTransform(QTransform::fromTranslate(0, height).scale(1, -1));
    mapping->SetPixelExtent(1.0, std::max(1.0, height - 1.0));
    RefreshCurve(id);
    if (!m_keyFrameEditor)
        return;
    m_keyFrameEditor->SetGraphEditor(mapping);
    for (const ledra::KeyFramePtr& keyFrame : curve->Reference().KeyFrameVector())
        m_keyFrameEditor->LayoutKeyFrameItems(keyFrame, KeyFrameItemsOf(keyFrame));
}

void SequenceTimelineGpxView::UpdateCurveOpacity(ValueGraphCurveGraphicsItem* curve, double scale,
                                                 const qvtl::QvID& id) const
{
    const double width = (curve->EndFrame() - curve->StartFrame()) * UnitsPerFrame * scale;
    curve->setOpacity(width > kNarrowestCurve ? 1.0 : 0.0);
    // Near the view: the frames of the handle window, which holds what the view shows.
    const HandleWindow& window = m_handleWindow;
    const bool nearView = !window.valid || (curve->StartFrame() <= window.last && curve->EndFrame() >= window.first);
    // While a zoom runs, a curve near the view that turns transparent stays on its row (the
    // scene passes over it when it paints) and leaves once the zoom has settled: zooming back
    // and forth would otherwise take it off its row and put it back at every step.
    const bool mayLeave = !m_zoomSettle.isActive() || id.IsNull() || !nearView || curve->opacity() > 0.0;
    if (!PlaceCurve(curve, nearView, mayLeave))
        return;
    m_leavingCurves.emplace(id, true);
}

void SequenceTimelineGpxView::PlaceLeavingCurves()
{
    const double scale = HorizontalScale();
    const auto leaving = std::move(m_leavingCurves);
    m_leavingCurves.clear();
    for (const auto& [id, held] : leaving) {
        if (ValueGraphCurveGraphicsItem* curve = FindCurve(id))
            UpdateCurveOpacity(curve, scale);
    }
}

void SequenceTimelineGpxView::UpdateClipCurveVisibility(const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                                        double scale)
{
    const auto model = Model();
    if (!clip || !model)
        return;
    ValueGraphCurveGraphicsItem* curve = FindCurve(clip->ID());
    if (!curve) {
        // Not made yet: made (which gives it its visibility) once it shows.
        CurveIfShown(clip->ID(), scale);
        return;
    }
    curve->setVisible(ClipCurveShows(CurveRow(curve), *clip, VideoPreviewSize(), AudioPreviewSize()));
    UpdateCurveOpacity(curve, scale);
}

void SequenceTimelineGpxView::UpdateTrackCurveVisibility(const std::shared_ptr<ledra::AbstractSequenceTrack>& track,
                                                         double scale)
{
    if (!track)
        return;
    if (ValueGraphCurveGraphicsItem* curve = FindCurve(track->ID())) {
        curve->setVisible(TrackCurveShows(track, AudioPreviewSize()));
        UpdateCurveOpacity(curve, scale);
    } else {
        CurveIfShown(track->ID(), scale);
    }
    for (const auto& clip : track->Objects())
        UpdateClipCurveVisibility(clip, scale);
}

void SequenceTimelineGpxView::OnScaleChanged(double scale)
{
    const auto model = Model();
    if (!model)
        return;
    RefreshHandleWindow();
    // The preview sizes hold for the whole walk; each curve is at hand, not looked up again.
    const int videoSize = VideoPreviewSize();
    const int audioSize = AudioPreviewSize();
    for (const auto& [id, curve] : m_curveItems) {
        const boost::any& object = curve->Reference().object;
        if (const auto* clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&object)) {
            if (*clip) {
                curve->setVisible(ClipCurveShows(CurveRow(curve), **clip, videoSize, audioSize));
                UpdateCurveOpacity(curve, scale);
            }
        } else {
            // A track's rule covers its clips as well; here the track's own curve is enough.
            const auto& track = boost::any_cast<const std::shared_ptr<ledra::AbstractSequenceTrack>&>(object);
            if (ValueGraphCurveGraphicsItem* own = FindCurve(track->ID())) {
                own->setVisible(TrackCurveShows(track, audioSize));
                UpdateCurveOpacity(own, scale);
            }
        }
    }
    // Those not made yet that show at the new sizes are made once the view has settled.
    ScheduleCurvesNearView();
}

void SequenceTimelineGpxView::OnZoomed(double scale)
{
    if (!Model())
        return;
    m_zoomSettle.start();
    // A window that changed has given the curves of its clips their strength already.
    const bool clipsDone = RefreshHandleWindow();
    const HandleWindow& window = m_handleWindow;
    if (!window.valid) {
        OnScaleChanged(scale);
        return;
    }
    for (const auto& [id, row] : m_tracks) {
        const auto track = row->Track();
        if (!track)
            continue;
        if (ValueGraphCurveGraphicsItem* own = FindCurve(track->ID()))
            UpdateCurveOpacity(own, scale, track->ID());
        if (clipsDone)
            continue;
        for (const auto& clip : track->Objects().FindInRange(window.first, window.last + 1)) {
            if (ValueGraphCurveGraphicsItem* curve = clip ? FindCurve(clip->ID()) : nullptr)
                UpdateCurveOpacity(curve, scale, clip->ID());
        }
    }
    for (const qvtl::QvID& id : m_pinnedCurves) {
        if (ValueGraphCurveGraphicsItem* curve = FindCurve(id))
            UpdateCurveOpacity(curve, scale, id);
    }
    // Those not made yet that show at the new scale are made once the zoom has settled.
    ScheduleCurvesNearView();
}

void SequenceTimelineGpxView::UpdateAllCurves(double scale)
{
    for (const auto& [id, curve] : m_curveItems)
        UpdateCurveGeometry(id);
    OnScaleChanged(scale);
}

void SequenceTimelineGpxView::EnableGraphItems()
{
    const bool enabled = m_currentTool == SequenceCommon::SelectionTool;
    for (const auto& [id, curve] : m_curveItems)
        curve->setEnabled(enabled);
    for (const auto& [keyFrame, items] : m_keyFrameItems) {
        for (ValueGraphKeyFrameGraphicsItem* item : items)
            item->setEnabled(enabled);
    }
}

// Key-frame items.

bool SequenceTimelineGpxView::IsEditingKeyFrames() const { return m_keyFrameEditor && m_keyFrameEditor->IsEditing(); }

SequenceTimelineGpxView::KeyFrameItems SequenceTimelineGpxView::KeyFrameItemsOf(
    const std::shared_ptr<ledra::KeyFrame>& keyFrame) const
{
    const auto found = m_keyFrameItems.find(keyFrame);
    return found == m_keyFrameItems.end() ? KeyFrameItems{} : found->second;
}

int SequenceTimelineGpxView::DraggedKeyFrameItemCount() const
{
    int count = 0;
    for (const auto& [keyFrame, items] : m_draggedKeyFrameItems)
        count += static_cast<int>(items.size());
    return count;
}

SequenceTimelineGpxView::KeyFrameItems SequenceTimelineGpxView::CreateKeyFrameItemsFor(
    const std::shared_ptr<ledra::KeyFrame>& keyFrame, const qvtl::QvID& id,
    const std::function<void(ValueGraphKeyFrameGraphicsItem*)>& own)
{
    if (!keyFrame || !m_keyFrameEditor)
        return {};
    if (IsEditingKeyFrames()) {
        // The model took the key frame out and put it back during its own drag: the same items.
        const auto parked = m_draggedKeyFrameItems.find(keyFrame);
        if (parked != m_draggedKeyFrameItems.end()) {
            KeyFrameItems items = parked->second;
            m_draggedKeyFrameItems.erase(parked);
            for (ValueGraphKeyFrameGraphicsItem* item : items)
                item->setOpacity(1.0);
            KeyFrameItems& slot = m_keyFrameItems[keyFrame];
            slot.insert(slot.end(), items.begin(), items.end());
            return slot;
        }
    }
    ValueGraphCurveGraphicsItem* curve = FindCurve(id);
    if (!curve)
        return {};
    if (const auto existing = m_keyFrameItems.find(keyFrame); existing != m_keyFrameItems.end())
        return existing->second;
    m_keyFrameEditor->SetGraphEditor(m_graphMappings.at(id));
    // A curve with key frames' items stays on its row, its items with it.
    if (QGraphicsItem* row = CurveRow(curve); row && curve->parentItem() != row)
        curve->setParentItem(row);
    KeyFrameItems items = m_keyFrameEditor->CreateKeyFrameItems(keyFrame, {}, curve);
    for (ValueGraphKeyFrameGraphicsItem* item : items) {
        own(item);
        item->setEnabled(m_currentTool == SequenceCommon::SelectionTool);
    }
    m_keyFrameItems[keyFrame] = items;
    m_keyFrameEditor->LayoutKeyFrameItems(keyFrame, items);
    return items;
}

SequenceTimelineGpxView::KeyFrameItems SequenceTimelineGpxView::CreateClipKeyFrameItems(
    const std::shared_ptr<ledra::KeyFrame>& keyFrame, const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
{
    if (!clip)
        return {};
    const std::weak_ptr<ledra::AbstractSequenceObject> owner = clip;
    return CreateKeyFrameItemsFor(keyFrame, clip->ID(),
                                  [&owner](ValueGraphKeyFrameGraphicsItem* item) { item->SetOwner(owner); });
}

SequenceTimelineGpxView::KeyFrameItems SequenceTimelineGpxView::CreateTrackKeyFrameItems(
    const std::shared_ptr<ledra::KeyFrame>& keyFrame, const std::shared_ptr<ledra::AbstractSequenceTrack>& track)
{
    if (!track)
        return {};
    const std::weak_ptr<ledra::AbstractSequenceTrack> owner = track;
    return CreateKeyFrameItemsFor(keyFrame, track->ID(),
                                  [&owner](ValueGraphKeyFrameGraphicsItem* item) { item->SetOwner(owner); });
}

void SequenceTimelineGpxView::RemoveKeyFrameItems(const std::shared_ptr<ledra::KeyFrame>& keyFrame)
{
    const auto found = m_keyFrameItems.find(keyFrame);
    if (found == m_keyFrameItems.end())
        return;
    KeyFrameItems items = std::move(found->second);
    m_keyFrameItems.erase(found);
    if (IsEditingKeyFrames()) {
        for (ValueGraphKeyFrameGraphicsItem* item : items)
            item->setOpacity(0.0);
        KeyFrameItems& slot = m_draggedKeyFrameItems[keyFrame];
        slot.insert(slot.end(), items.begin(), items.end());
        return;
    }
    for (ValueGraphKeyFrameGraphicsItem* item : items) {
        if (m_pressedItem == item)
            m_pressedItem = nullptr;
        delete item;
    }
}

void SequenceTimelineGpxView::DeleteAllKeyFrameItems()
{
    DeleteDraggedKeyFrameItems();
    for (auto& [keyFrame, items] : m_keyFrameItems) {
        for (ValueGraphKeyFrameGraphicsItem* item : items)
            delete item;
    }
    m_keyFrameItems.clear();
}

void SequenceTimelineGpxView::DeleteDraggedKeyFrameItems()
{
    for (auto& [keyFrame, items] : m_draggedKeyFrameItems) {
        for (ValueGraphKeyFrameGraphicsItem* item : items) {
            if (m_pressedItem == item)
                m_pressedItem = nullptr;
            delete item;
        }
    }
    m_draggedKeyFrameItems.clear();
}

void SequenceTimelineGpxView::RelayoutKeyFrame(const std::shared_ptr<ledra::KeyFrame>& keyFrame, const qvtl::QvID& id)
{
    const std::shared_ptr<ClipGraphMapping> mapping = GraphMapping(id);
    if (!mapping || !m_keyFrameEditor || !keyFrame)
        return;
    m_keyFrameEditor->SetGraphEditor(mapping);
    m_keyFrameEditor->LayoutKeyFrameItems(keyFrame, KeyFrameItemsOf(keyFrame));
}

void SequenceTimelineGpxView::RelayoutObjectKeyFrames(const boost::any& object)
{
    qvtl::QvID id = qvtl::QvID::Null();
    if (const auto* clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&object))
        id = *clip ? (*clip)->ID() : id;
    else if (const auto* track = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(&object))
        id = *track ? (*track)->ID() : id;
    ValueGraphCurveGraphicsItem* curve = FindCurve(id);
    if (!curve)
        return;
    for (const ledra::KeyFramePtr& keyFrame : curve->Reference().KeyFrameVector())
        RelayoutKeyFrame(keyFrame, id);
}

void SequenceTimelineGpxView::RelayoutAllKeyFrames()
{
    for (const auto& [id, curve] : m_curveItems) {
        for (const ledra::KeyFramePtr& keyFrame : curve->Reference().KeyFrameVector())
            RelayoutKeyFrame(keyFrame, id);
    }
}

void SequenceTimelineGpxView::UpdateKeyFrameHandles()
{
    if (!scene())
        return;
    const QSignalBlocker block(scene());
    for (const auto& [keyFrame, items] : m_keyFrameItems) {
        for (ValueGraphKeyFrameGraphicsItem* item : items) {
            ShowHandle(item->IncomingHandle(), false);
            ShowHandle(item->OutgoingHandle(), false);
        }
    }
    for (QGraphicsItem* selected : scene()->selectedItems()) {
        if (selected->type() != ValueGraphKeyFrameGraphicsItem::Type)
            continue;
        auto* point = static_cast<ValueGraphKeyFrameGraphicsItem*>(selected);
        const ledra::KeyFramePtr keyFrame = point->KeyFrame();
        if (!keyFrame || m_draggedKeyFrameItems.count(keyFrame))
            continue;
        ShowHandle(point->IncomingHandle(), IsSet(keyFrame->TemporalIncomingControlPoint()));
        ShowHandle(point->OutgoingHandle(), IsSet(keyFrame->TemporalOutgoingControlPoint()));
        const auto* curve = dynamic_cast<const ValueGraphCurveGraphicsItem*>(point->parentItem());
        if (!curve)
            continue;
        ledra::KeyFramePtr previous;
        ledra::KeyFramePtr next;
        curve->Reference().KeyFrames().AdjacentKeyFrames(keyFrame->Time(), previous, next);
        point->SetNeighbours(previous, next);
        if (previous) {
            for (ValueGraphKeyFrameGraphicsItem* item : KeyFrameItemsOf(previous))
                ShowHandle(item->OutgoingHandle(), IsSet(previous->TemporalOutgoingControlPoint()));
        }
        if (next) {
            for (ValueGraphKeyFrameGraphicsItem* item : KeyFrameItemsOf(next))
                ShowHandle(item->IncomingHandle(), IsSet(next->TemporalIncomingControlPoint()));
        }
    }
}

// Tool tips.

QString SequenceTimelineGpxView::GraphToolTipText(const qvtl::QvID& id, const std::string& property, int frame,
                                                  const ledra::PropertyValue& value) const
{
    const auto model = Model();
    const std::shared_ptr<ClipGraphMapping> mapping = GraphMapping(id);
    if (!model || !mapping)
        return QString();
    const boost::any object = model->Object(id, common::TypeNone);
    QString name;
    if (const auto* clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&object))
        name = QString::fromStdWString((*clip)->Name());
    else if (const auto* track = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(&object))
        name = QString::fromStdWString((*track)->Name());
    QString label = QString::fromStdString(property);
    if (const auto row = model->ItemForKey(common::TreeItem::MakePropertyKey(id, property)))
        label = row->Label();
    const QString time = TimeFormat() == 1000 && FrameRate() > 0
        ? QString::fromStdWString(ledra::TimeCode::FromFrame(frame, FrameRate()).ToWideString())
        : tr("Frame: %1").arg(frame);
    QString values;
    const common::GraphEditor& editor = *mapping->Values();
    for (std::size_t i = 0; i < editor.ComponentCount(); ++i)
        values += QString::number(editor.ComponentValue(value, i), 'f', 2) + QLatin1Char(' ');
    return QStringLiteral("%1 > %2\n%3\n%4")
        .arg(fontMetrics().elidedText(name, Qt::ElideMiddle, 250), label, time, values);
}

void SequenceTimelineGpxView::ShowKeyFrameToolTip(ValueGraphKeyFrameGraphicsItem* item)
{
    const ledra::KeyFramePtr keyFrame = item ? item->KeyFrame() : nullptr;
    const auto* curve = keyFrame ? dynamic_cast<const ValueGraphCurveGraphicsItem*>(item->parentItem()) : nullptr;
    if (!curve)
        return;
    const qvtl::QvID id = CurveObjectID(curve);
    if (!m_graphMappings.count(id))
        throw std::out_of_range("invalid unordered_map<K, T> key");
    const QPoint at = mapFromScene(item->scenePos());
    const QString text = GraphToolTipText(id, curve->Reference().property, FrameAtViewX(at.x()), keyFrame->Value());
    if (!text.isEmpty())
        common::TipLabel::ShowText(viewport()->mapToGlobal(at), text, this);
}

void SequenceTimelineGpxView::ShowCurveToolTip(ValueGraphCurveGraphicsItem* item, const QPoint& viewPos)
{
    if (!item)
        return;
    const qvtl::QvID id = CurveObjectID(item);
    const ledra::PropertyValue value =
        item->Reference().ValueAtTime(MillisecondsAtViewX(viewPos.x(), item->StartFrame()));
    const QString text = GraphToolTipText(id, item->Reference().property, FrameAtViewX(viewPos.x()), value);
    if (!text.isEmpty())
        common::TipLabel::ShowText(viewport()->mapToGlobal(viewPos), text, this);
}

// Edits.

bool SequenceTimelineGpxView::KeyFrameTarget(const std::shared_ptr<ledra::KeyFrame>& keyFrame, int& dataType,
                                             boost::any& object, std::string& property, qvtl::QvID& id) const
{
    // The key frame's items hang under the curve of the property that holds it.
    KeyFrameItems items = KeyFrameItemsOf(keyFrame);
    if (items.empty()) {
        const auto parked = m_draggedKeyFrameItems.find(keyFrame);
        if (parked != m_draggedKeyFrameItems.end())
            items = parked->second;
    }
    const auto* curve =
        items.empty() ? nullptr : dynamic_cast<const ValueGraphCurveGraphicsItem*>(items.front()->parentItem());
    if (!curve)
        return false;
    const common::PropertyReference& reference = curve->Reference();
    dataType = reference.kind;
    object = reference.object;
    property = reference.property;
    id = CurveObjectID(curve);
    return true;
}

void SequenceTimelineGpxView::OnEditStaticValue(const qvtl::QvID& id, const ledra::PropertyValue& value)
{
    const auto model = Model();
    ValueGraphCurveGraphicsItem* curve = FindCurve(id);
    if (!model || !curve)
        return;
    try {
        const common::CommonModel::Observer::BlockGuard quiet(this);
        const common::PropertyReference& r = curve->Reference();
        common::CommonModel::Push(
            model, new common::MergePropertyCmd(model, r.kind, r.object, r.property, tr("Edit Graph Curve"), 0, value));
        RefreshCurve(id);
    } catch (const std::exception& error) {
        qWarning("Sequence timeline: %s", error.what());
    }
}

void SequenceTimelineGpxView::OnEditKeyFrameValue(const qvtl::QvID& id,
                                                  const std::shared_ptr<ledra::KeyFrame>& keyFrame,
                                                  const ledra::PropertyValue& value)
{
    const auto model = Model();
    ValueGraphCurveGraphicsItem* curve = FindCurve(id);
    if (!model || !curve || !keyFrame)
        return;
    try {
        const common::CommonModel::Observer::BlockGuard quiet(this);
        const common::PropertyReference& r = curve->Reference();
        common::CommonModel::Push(
            model, new common::MergeKeyFrameMovesCmd(model, r.kind, r.object, r.property, keyFrame, value));
        RefreshCurve(id);
        RelayoutKeyFrame(keyFrame, id);
    } catch (const std::exception& error) {
        qWarning("Sequence timeline: %s", error.what());
    }
}

void SequenceTimelineGpxView::OnInsertKeyFrame(const qvtl::QvID& id,
                                               const std::shared_ptr<ledra::KeyFrame>& newKeyFrame)
{
    const auto model = Model();
    ValueGraphCurveGraphicsItem* curve = FindCurve(id);
    if (!model || !curve || !newKeyFrame)
        return;
    try {
        const common::PropertyReference r = curve->Reference();
        common::CommonModel::Push(
            model, new common::InsertKeyFrameCmd(model, r.kind, r.object, r.property, newKeyFrame, nullptr, true));
        // The property tree shows the new key frame and its row, selected.
        QHash<int, QList<qvtl::QvID>> hash;
        hash[common::TypeKeyFrame].append(newKeyFrame->ID());
        if (const auto row = model->FindKeyFrameEntry(newKeyFrame))
            hash[common::TypePropertyRow].append(row->ID());
        common::SelectionChangedMsg select(hash, common::TypeNone, qvtl::QvID::Null(), 0, 2);
        model->Notify(select);
        common::ExpandMsg expand;
        expand.items = hash;
        model->Notify(expand);
    } catch (const std::exception& error) {
        qWarning("Sequence timeline: %s", error.what());
    }
}

void SequenceTimelineGpxView::OnKeyFrameValueChanged(const std::shared_ptr<ledra::KeyFrame>& keyFrame,
                                                     const ledra::PropertyValue& value)
{
    const auto model = Model();
    int dataType = 0;
    boost::any object;
    std::string property;
    qvtl::QvID id;
    if (!model || !keyFrame || !KeyFrameTarget(keyFrame, dataType, object, property, id))
        return;
    try {
        common::CommonModel::Push(model,
                                  new common::MergeKeyFrameMovesCmd(model, dataType, object, property, keyFrame,
                                                                    keyFrame->Time(), value, {}));
    } catch (const std::exception& error) {
        qWarning("Sequence timeline: %s", error.what());
    }
}

void SequenceTimelineGpxView::OnKeyFrameTimeChanged(const std::shared_ptr<ledra::KeyFrame>& keyFrame, int newTimeMs)
{
    const auto model = Model();
    int dataType = 0;
    boost::any object;
    std::string property;
    qvtl::QvID id;
    if (!model || !keyFrame || !KeyFrameTarget(keyFrame, dataType, object, property, id))
        return;
    try {
        common::CommonModel::Push(model,
                                  new common::MergeKeyFrameMovesCmd(model, dataType, object, property, keyFrame,
                                                                    newTimeMs, keyFrame->Value(),
                                                                    m_copyOnMoveKeyFrames));
    } catch (const std::exception& error) {
        qWarning("Sequence timeline: %s", error.what());
    }
    // Only the first step of a Ctrl drag leaves a copy behind.
    m_copyOnMoveKeyFrames.erase(keyFrame);
}

void SequenceTimelineGpxView::OnHandleItemsChanged(const std::shared_ptr<ledra::KeyFrame>& keyFrame,
                                                   const qvtl::matl::QvVector2_32f& incomingVector,
                                                   const qvtl::matl::QvVector2_32f& outgoingVector)
{
    const auto model = Model();
    int dataType = 0;
    boost::any object;
    std::string property;
    qvtl::QvID id;
    if (!model || !keyFrame || !KeyFrameTarget(keyFrame, dataType, object, property, id))
        return;
    try {
        common::CommonModel::Push(model,
                                  new common::SetKeyFrameTemporalControlPointsCmd(
                                      model, dataType, object, property, keyFrame, incomingVector, outgoingVector));
    } catch (const std::exception& error) {
        qWarning("Sequence timeline: %s", error.what());
    }
}

// Model messages.

void SequenceTimelineGpxView::OnGraphMessage(const common::Message& message)
{
    switch (message.Type()) {
    case common::MsgPropertyChange: {
        const auto& change = static_cast<const common::PropertyChangeMsg&>(message);
        RefreshCurve(change.id);
        break;
    }
    case common::MsgInsertKeyFrame:
    case common::MsgRemoveKeyFrame:
    case common::MsgMoveKeyFrame: {
        const auto& key = static_cast<const common::KeyFrameMsg&>(message);
        ValueGraphCurveGraphicsItem* curve = FindCurve(key.id);
        if (const auto unmade = m_unmadeCurves.find(key.id); !curve && message.Type() == common::MsgInsertKeyFrame
            && unmade != m_unmadeCurves.end() && unmade->second.property == key.property) {
            // The first key frame of a curve not made yet: it is made with its key frames' items.
            curve = MakeUnmadeCurve(key.id);
        }
        if (!curve || !key.keyFrame || curve->Reference().property != key.property)
            break;
        RefreshCurve(key.id);
        if (message.Type() == common::MsgRemoveKeyFrame) {
            const QSignalBlocker block(scene());
            RemoveKeyFrameItems(key.keyFrame);
        } else if (message.Type() == common::MsgMoveKeyFrame) {
            RelayoutKeyFrame(key.keyFrame, key.id);
        } else if (const auto* clip =
                       boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&curve->Reference().object)) {
            CreateClipKeyFrameItems(key.keyFrame, *clip);
        } else if (const auto* track =
                       boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(&curve->Reference().object)) {
            CreateTrackKeyFrameItems(key.keyFrame, *track);
        }
        break;
    }
    case common::MsgFieldChange: {
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        if (change.field < 4001 || change.field > 4005)
            break;
        const auto* held = boost::any_cast<ledra::KeyFramePtr>(&change.object);
        int dataType = 0;
        boost::any object;
        std::string property;
        qvtl::QvID id;
        if (!held || !*held || !KeyFrameTarget(*held, dataType, object, property, id))
            break;
        RefreshCurve(id);
        RelayoutKeyFrame(*held, id);
        for (ValueGraphKeyFrameGraphicsItem* item : KeyFrameItemsOf(*held))
            item->UpdateIcons();
        UpdateKeyFrameHandles();
        break;
    }
    default: break;
    }
}

} // namespace kesp::ui::sequence
