/*
 * Shows the video or the audio tracks of one sequence as rows of clip bars in a graphics scene,
 * and turns mouse, key and drag input on them into model changes. The model is the source of
 * truth: its messages arrive at OnMessage, HandleMessage sorts them by kind, and the handlers
 * make, move or drop items that are looked up by object identifier. Input goes the other way, as
 * selection messages, tool actions or drag payloads, and the scene is corrected when the model
 * answers. Costly work is put off: clip changes gather until a zero-length timer fires, and edge
 * handles stand on a row only around the visible frames. Paint passes share one cache of assets,
 * labels and sizes that lasts for a single paint event. Rows own their child items, so the lookup
 * tables must lose their entries before or together with a row.
 */
#include "sequence/timeline/SequenceTimelineGpxView.h"

#include "commands/KeyFrameActions.h"
#include "commands/TrackCommands.h"
#include "common/AtID.h"
#include "common/ColorLabel.h"
#include "common/ColorLabelManager.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/Message.h"
#include "common/MimeFormat.h"
#include "common/MoveMsg.h"
#include "common/QvIDMetaType.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/TimelineItem.h"
#include "common/TovelPlaybackData.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/ColorPainting.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "projectio/MediaHandler.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceDropPreview.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "sequence/timeline/ClipGraphMapping.h"
#include "sequence/timeline/EdgePainting.h"
#include "sequence/timeline/SequenceObjectGpxItem.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "sequence/timeline/TimelineDragDelegate.h"
#include "sequence/timeline/TimelineDropDelegate.h"
#include "sequence/timeline/TransitionGpxItem.h"
#include "timeline/Snapping.h"
#include "timeline/TimelineModelFollower.h"
#include "timeline/TrackObjects.h"
#include "timeline/graph/ValueGraphCurveGraphicsItem.h"
#include "timeline/graph/ValueGraphKeyFrameEditor.h"
#include "timeline/graph/ValueGraphKeyFrameGraphicsItem.h"
#include "timeline/previews/ThumbnailManager.h"
#include "widgets/Drag.h"
#include "widgets/IndicatorGpxItem.h"

#include <boost/any.hpp>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDataStream>
#include <QDropEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace kesp::ui::sequence {

namespace {

// Row height used when there is no model yet, or when the model's height for the row cannot be
// worked out.
constexpr int kFallbackRowHeight = 48;

// Turns an exception from the height lookup into the default height, so that a layout pass over
// many rows still finishes. Both the creation of a row and the later re-layout take their height
// from here, which keeps a new row and its neighbours equally tall.
int RowHeight(const SequenceModel& model, int kind)
{
    try {
        return SequenceCommon::TrackHeight(model, kind);
    } catch (const std::exception&) {
        // A preview size the sequence does not know draws rows of the default height.
        return kFallbackRowHeight;
    }
}

// Declared ahead of its body because ShownAsset uses it before the definition, which stands
// further down beside the preview requests. Both declarations are in the unnamed namespace and
// name the same function.
std::shared_ptr<ledra::AbstractAsset> ItemAsset(const ledra::AbstractSequenceObject& clip,
                                                const ledra::AssetList& assets);

/// Warns of a failure once per text, so that a fault repeated by every message does not flood
/// the log.
void WarnOnce(const char* text)
{
    // Remembers each distinct text for the life of the process and is shared by every view, so the
    // same failure in the video and the audio view is logged a single time.
    static QSet<QString> warned;
    const QString message = QString::fromUtf8(text);
    if (warned.contains(message))
        return;
    warned.insert(message);
    qWarning("Sequence timeline: %s", text);
}

/// The kind of object an insert, remove or field change names; 0 for other messages.
int ObjectTypeOf(const common::Message& message)
{
    // The message's own type decides the cast, so each static_cast meets the class it names.
    // HandleMessage compares the result with the timeline item kind before its own switch; the 0
    // for other messages sends them on to that switch.
    switch (message.Type()) {
    case common::MsgInsert: return static_cast<const common::InsertMsg&>(message).type;
    case common::MsgRemove: return static_cast<const common::RemoveMsg&>(message).type;
    case common::MsgFieldChange: return static_cast<const common::FieldChangeMsg&>(message).type;
    default: return 0;
    }
}

/// The model's sequence; none without a model.
std::shared_ptr<ledra::EditorSequence> SequenceOf(const std::shared_ptr<SequenceModel>& model)
{
    return model ? model->Sequence() : nullptr;
}

} // namespace

// Keeps the clip by weak reference and its identifier by value, so the identifier can still be
// read for table lookups after the clip has gone. The item type is UserType plus the clip kind,
// and the hit tests in the view compare against exactly that sum before they cast to this class.
SequenceClipGpxItem::SequenceClipGpxItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, int kind,
                                         double height, SequenceTimelineGpxView* view, QGraphicsItem* parent)
    : QGraphicsRectItem(parent)
    , m_clip(clip)
    , m_id(clip ? clip->ID() : qvtl::QvID::Null())
    , m_type(QGraphicsItem::UserType + kind)
    , m_height(height)
    , m_view(view)
{
    setPen(Qt::NoPen);
    setZValue(3000);
    // Slot 100 carries the clip's identifier. HandlePress checks that the slot is valid before it
    // accepts an item as the start of a drag.
    setData(100, QVariant::fromValue(m_id));
    setFlag(QGraphicsItem::ItemIsSelectable);
    // The scene does not call paint for this item. The bar is drawn through PaintBar, in the
    // coordinates of its row, and a repaint is therefore asked of the row and not of the item.
    setFlag(QGraphicsItem::ItemHasNoContents);
    UpdateGeometry();
}

// Asks the row to repaint the place where the bar stood. Row answers null when the row itself is
// going down, and nothing is asked for then.
SequenceClipGpxItem::~SequenceClipGpxItem() { update(); }

// A bar hangs two levels below its row: its parent is a part item that groups clips, and the
// part's parent is the row. Callers must allow for null, both for a bar not filed on a row yet and
// during destruction.
SequenceTrackGpxItem* SequenceClipGpxItem::Row() const
{
    // While its part or row is being destroyed the part is no longer a part and the row no longer
    // a row (their types are the base one's): the item is on no row then.
    QGraphicsItem* part = parentItem();
    return SequenceTrackGpxItem::Of(part && part->type() == SequenceTrackGpxItem::ClipPartType ? part->parentItem()
                                                                                               : nullptr);
}

// Stands in for the base class's repaint: the bar's rectangle is mapped into the row and that area
// of the row is marked dirty. An empty rectangle, as before the first placement, asks for nothing.
void SequenceClipGpxItem::update()
{
    // Nothing is repainted while the row is being destroyed.
    SequenceTrackGpxItem* row = Row();
    if (!row || rect().isEmpty())
        return;
    row->update(row->mapRectFromItem(this, rect()));
}

QVariant SequenceClipGpxItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Selection, the enabled state and visibility all alter how the bar looks. Since the item has
    // no contents of its own, Qt's automatic repaint would not reach the row, so the row is told
    // here.
    if (change == ItemSelectedHasChanged || change == ItemEnabledHasChanged || change == ItemVisibleHasChanged)
        update();
    return QGraphicsRectItem::itemChange(change, value);
}

void SequenceClipGpxItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // An ignored press travels on to the items beneath, so an edge handle that can start a drag
    // gets it even though the bar covers the same point. The test goes through the view, because
    // handles keep their pixel size at every zoom.
    if (m_view && m_view->DraggableHandleAt(event->scenePos())) {
        event->ignore();
        return;
    }
    // A right press opens the context menu, which acts on the selection: taken here, it keeps
    // the scene from clearing the selection as it does for an unclaimed press.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QGraphicsRectItem::mousePressEvent(event);
}

// Works out, in pixels, how wide the zones at both ends of a bar are. The default is one second of
// frames, or a quarter of the bar when a second would take over half of it. For a bar of 203
// pixels w is 200; at 29.97 frames per second and scale 0.0625 a second is 29 * 40 * 0.0625 =
// 72.5, giving 72. At scale 0.125 it is 145, over 100, so the zone is 50.
void SequenceClipGpxItem::TransitionZoneWidths(const ledra::AbstractSequenceObject& clip, double frameRate,
                                               double scale, double barWidth, int& startWidth, int& endWidth)
{
    const double w = barWidth - 3.0;
    const double second = static_cast<double>(static_cast<int>(frameRate)) * 40.0 * scale;
    startWidth = endWidth = second > 0.5 * w ? static_cast<int>(0.25 * w) : static_cast<int>(second);
    // An existing transition replaces the default width by the part of it that lies inside this
    // clip. For a transition of 24 frames that starts 12 frames before the cut, the incoming side
    // covers -12 + 24 = 12 frames.
    if (const auto incoming = clip.IncomingTransition())
        startWidth = static_cast<int>((incoming->RelativeStartFrame() + incoming->Length()) * 40.0 * scale);
    // On the outgoing side the part inside the clip is what lies before the cut, so a relative
    // start of -12 gives 12 frames. A relative start of 0 takes the whole length instead.
    if (const auto outgoing = clip.OutgoingTransition()) {
        const double frames =
            outgoing->RelativeStartFrame() != 0 ? -outgoing->RelativeStartFrame() : outgoing->Length();
        endWidth = static_cast<int>(frames * 40.0 * scale);
    }
    // The floor of 20 pixels is applied last, so it also holds for very short transitions and far
    // zoomed out bars. On a narrow bar the two zones may therefore overlap.
    startWidth = std::max(startWidth, 20);
    endWidth = std::max(endWidth, 20);
}

// Places the bar from the clip's start and length, with one unit left free above and below: a row
// of 48 gives a bar from 1 to 47, 46 tall. RebuildTrackItems relies on that difference of 2 when
// it decides whether a bar needs a new height. When nothing moved the method returns early and
// neither repaints nor tells the row.
void SequenceClipGpxItem::UpdateGeometry()
{
    const auto clip = m_clip.lock();
    if (!clip)
        return;
    const double start = static_cast<double>(clip->StartFrame()) * common::AbstractTimelineGpxView::UnitsPerFrame;
    const double width = static_cast<double>(clip->Length()) * common::AbstractTimelineGpxView::UnitsPerFrame;
    const QRectF placed(start, 1, width, m_height - 2);
    if (placed == rect())
        return;
    // The old place and the new one are both repainted.
    update();
    setRect(placed);
    // The row keeps its own filing of clips by place, so it has to hear of a new rectangle after
    // it is set and before the final repaint. A bar that is not on a row yet skips this.
    if (SequenceTrackGpxItem* row = Row())
        row->ClipPlaced(this);
    update();
}

void SequenceClipGpxItem::SetHeight(double height)
{
    m_height = height;
    UpdateGeometry();
}

// Keeps three copies of a picture: the full one, one 55 pixels tall and one 23 pixels tall, the
// last scaled from the second. PaintBar picks the 55 copy for bars at least that tall and the 23
// copy otherwise, so no scaling happens while painting. A null image clears all three.
void SequenceClipGpxItem::SetFrameThumbnail(int which, const QImage& image)
{
    QPixmap* copies = which == 0 ? m_first : m_last;
    copies[0] = QPixmap::fromImage(image);
    copies[1] = copies[0].isNull() ? QPixmap() : copies[0].scaledToHeight(55, Qt::FastTransformation);
    copies[2] = copies[1].isNull() ? QPixmap() : copies[1].scaledToHeight(23, Qt::FastTransformation);
    update();
}

// Stores a film strip or waveform with the sequence frames it covers. A null pixmap or a negative
// frame clears the strip and sets both frames to -1; RefreshStrips uses that form to drop a
// picture that no longer fits.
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

std::uint64_t SequenceClipGpxItem::NextStackOrder()
{
    // Items are made on the GUI thread only.
    static std::uint64_t next = 0;
    // Numbers start at 1 and only grow, so a clip item made later has a higher number.
    // StandHandles sorts by these numbers to restore the stacking that creation order would have
    // given.
    return ++next;
}

void SequenceClipGpxItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) { }

// Draws the whole bar in view pixels. The painter arrives with the transform of the row, so the
// bar's own offset is put in front of it when there is one. The transform and opacity must be
// restored on every path that changes them; the early returns all come before the first change.
void SequenceClipGpxItem::PaintBar(QPainter* painter, const QWidget* widget) const
{
    // The pictures are drawn in view pixels, so that zooming never stretches them.
    const QTransform toView = painter->worldTransform();
    const QRectF bar =
        (pos().isNull() ? toView : QTransform::fromTranslate(pos().x(), pos().y()) * toView).mapRect(rect());
    // A bar without pictures is filled, and on a device of whole pixels a fill that is not
    // smoothed covers the pixels between its rounded edges: a bar whose edges round to the same
    // pixel covers none. Far zoomed out most bars are such.
    if (!painter->testRenderHint(QPainter::Antialiasing) && qRound(bar.left()) == qRound(bar.right())
        && painter->device() && painter->device()->devicePixelRatioF() == 1.0 && m_strip.isNull() && m_first[0].isNull()
        && m_last[0].isNull())
        return;
    const auto clip = m_clip.lock();
    // A clip that has gone paints nothing.
    if (!clip || !m_view)
        return;
    const bool small = (m_type == QGraphicsItem::UserType + common::TypeVisualClip ? m_view->VideoPreviewSize()
                                                                                   : m_view->AudioPreviewSize())
        == ledra::EditorSequence::PreviewSize_Small;
    // Everything below is drawn in view pixels. A zoomed-out row paints hundreds of bars, and a
    // save and restore of the painter would be paid by each of them: the transform and the
    // strength are put back by hand at the end instead; the pen and brush stay as the bar left
    // them, which the scene allows an item's paint.
    const double opacity = painter->opacity();
    // Under the track's own value graph the audio clips step back to half their strength.
    if (OnTrackGraphRow())
        painter->setOpacity(0.5 * opacity);
    // From here on coordinates are device pixels. The saved transform is still needed for two
    // things: its horizontal factor tells PaintBody how many pixels a unit takes, and the strip's
    // first frame is mapped through it.
    painter->resetTransform();
    PaintBody(painter, *clip, bar, toView.m11(), small);
    // While the zoom moves, the strips of the old scale are not shown.
    const auto* view = widget ? qobject_cast<const SequenceTimelineGpxView*>(widget->parentWidget()) : nullptr;
    const bool zooming = view && view->IsZooming();
    // Saving the painter is paid for only when a picture is really drawn. Small previews show no
    // pictures, and a strip is left out while the zoom is moving; the clip rectangle keeps a strip
    // wider than the bar from spilling over its neighbours.
    if (!small && ((!m_strip.isNull() && !zooming) || !m_first[0].isNull() || !m_last[0].isNull())) {
        painter->save();
        painter->setClipRect(bar);
        if (!m_strip.isNull() && !zooming) {
            const double left =
                toView.map(QPointF(pos().x() + m_stripFirst * common::AbstractTimelineGpxView::UnitsPerFrame, 0)).x();
            painter->drawPixmap(QPointF(std::floor(left), bar.top() + (bar.height() - m_strip.height()) / 2.0),
                                m_strip);
        } else if (m_strip.isNull()) {
            const int copy = bar.height() >= 55 ? 1 : 2;
            const QPixmap& first = m_first[copy];
            const QPixmap& last = m_last[copy];
            const double top = bar.top() + (bar.height() - (first.isNull() ? last.height() : first.height())) / 2.0;
            if (!first.isNull())
                painter->drawPixmap(QPointF(bar.left(), top), first);
            // The closing picture is drawn only if both fit side by side. With two pictures of 80
            // pixels the bar must be wider than 160; otherwise the opening picture stands alone,
            // cut at the bar's edge.
            if (!last.isNull() && bar.width() > first.width() + last.width())
                painter->drawPixmap(QPointF(bar.right() - last.width(), top), last);
        }
        painter->restore();
    }
    // A bar is disabled along with its row when the track is locked. The tint goes over everything
    // drawn so far, pictures included, and before the opacity is put back.
    if (!isEnabled())
        painter->fillRect(bar, m_view->LockedTrackBrush());
    if (painter->opacity() != opacity)
        painter->setOpacity(opacity);
    painter->setWorldTransform(toView);
}

// Tells whether this is an audio clip on a track that currently shows the track's own value graph.
// Visual clips and clips without an audio row answer false at once, before any shared pointer
// cast.
bool SequenceClipGpxItem::OnTrackGraphRow() const
{
    if (m_type != QGraphicsItem::UserType + common::TypeAudioClip)
        return false;
    const SequenceTrackGpxItem* row = Row();
    if (row && row->type() != QGraphicsItem::UserType + common::TypeAudioTrack)
        row = nullptr;
    const auto track = row ? std::dynamic_pointer_cast<ledra::AudioTrack>(row->Track()) : nullptr;
    return track && track->GraphMode() == ledra::AudioTrack::TrackGraph;
}

// Paints everything except pictures and the lock tint: body, hatching, title, marks and the colour
// swatch. The order matters, since each step covers part of the one before. The painter must
// already be in pixel coordinates, and pixelsPerUnit converts transition lengths to them.
void SequenceClipGpxItem::PaintBody(QPainter* painter, const ledra::AbstractSequenceObject& clip, const QRectF& bar,
                                    double pixelsPerUnit, bool small) const
{
    const bool audio = m_type == QGraphicsItem::UserType + common::TypeAudioClip;
    QRectF r = bar;
    if (audio)
        r.translate(0, 0.5);
    const QColor label = LabelColor();
    QBrush brush = isSelected() ? m_view->ObjectItemSelectedBrush()
                                : (audio ? m_view->AudioObjectItemBrush() : m_view->VideoObjectItemBrush());
    if (label.isValid()) {
        // Unselected, a label is shown softened: half its saturation, lighter when it is dark.
        brush = QBrush(isSelected() ? label
                                    : QColor::fromHsl(label.hslHue(), int(0.5 * label.hslSaturation()),
                                                      label.lightness() < 128 ? 150 : 80, 255));
    }
    // Below 3 pixels there is no room for a border or text, so a plain fill ends the work. On a
    // zoomed out timeline this spares the asset lookup and text measuring for those bars.
    if (r.width() < 3) {
        painter->fillRect(QRectF(r.x(), r.y() + 1, r.width(), r.height() - 1), brush);
        return;
    }
    DrawEdgedRect(painter, r, m_view->ObjectItemBorderColor(), brush);
    const std::shared_ptr<ledra::AbstractAsset> asset = Asset(clip);
    // The frames past the end of the clip's source are hatched.
    const int mediaEnd = MediaEndFrame(clip, asset.get());
    // The hatching starts where the source runs out, in proportion to the bar. A clip of 50 frames
    // drawn 100 pixels wide whose source covers 30 of them is hatched from pixel 60. A source that
    // covers the whole clip gives c equal to the width, and nothing is drawn.
    if (mediaEnd >= 0 && clip.Length() > 0) {
        const double c = mediaEnd * r.width() / static_cast<double>(clip.Length());
        if (c < r.width())
            painter->fillRect(QRectF(r.x() + c, r.y(), r.width() - c, r.height()),
                              QBrush(m_view->ObjectItemBorderColor(), Qt::BDiagPattern));
    }
    // The title row: the clip's name, elided on the right, none without 30 pixels of room; a
    // linked clip and a clip of a template shot's copy keep room for their marks after the name.
    // The name starts past the end of the transition into the clip, which covers the row's start.
    double d = 5;
    if (const auto incoming = clip.IncomingTransition()) {
        const double frames = static_cast<double>(incoming->RelativeStartFrame() + incoming->Length());
        d += std::max(0, static_cast<int>(frames * common::AbstractTimelineGpxView::UnitsPerFrame * pixelsPerUnit));
    }
    // The title has 5 pixels free at the right and d at the left. A bar of 100 pixels without an
    // incoming transition has 90 left; a linked clip gives 26 of them to its mark, and the
    // remaining 64 are over the 30 needed to show text.
    QRectF title(r.x() + d, r.y(), r.width() - 5 - d, 24);
    const bool linkDue = !clip.LinkedObjectID().IsNull() && title.width() > 26;
    const bool templateDue = IsTemplate(asset.get()) && title.width() > 42;
    title.setWidth(title.width() - (linkDue ? 26 : 0) - (templateDue ? 26 : 0));
    double x = d;
    if (title.width() > 30) {
        // Measuring and eliding the title is the dearest part of a bar: the title is measured
        // again only when the text or the font changes, and elided again when the room changes,
        // except to its own width, which is kept.
        const QString text = Title(clip, asset.get());
        const int room = int(title.width());
        DrawnTitle& drawn = m_drawnTitle;
        // The cached measurements belong to one text and one font. When either changes, the
        // natural width is measured again and room is set to -1, which no real width equals here,
        // so the block after it must elide again.
        if (drawn.text != text || drawn.font != painter->font() || drawn.room < 0) {
            drawn.text = text;
            drawn.font = painter->font();
            drawn.natural = QFontMetrics(drawn.font).boundingRect(text).width() + 5;
            drawn.naturalElidedKnown = false;
            drawn.room = -1;
        }
        if (drawn.room != room) {
            drawn.room = room;
            // The drawn width is the smaller of room and natural width. With a natural width of
            // 80, a room of 64 elides the text to 64, while rooms of 100 and 200 both use the same
            // result elided to 80, which is why that one is kept apart and computed once.
            drawn.width = std::min(room, drawn.natural);
            if (room < drawn.natural) {
                drawn.elided = QFontMetrics(drawn.font).elidedText(text, Qt::ElideRight, drawn.width);
            } else {
                if (!drawn.naturalElidedKnown) {
                    drawn.naturalElided = QFontMetrics(drawn.font).elidedText(text, Qt::ElideRight, drawn.natural);
                    drawn.naturalElidedKnown = true;
                }
                drawn.elided = drawn.naturalElided;
            }
        }
        const int width = drawn.width;
        QColor textColor = isSelected() ? m_view->SelectedTextColor() : m_view->TextColor();
        if (label.isValid()) {
            // Weighted brightness of the label colour chooses black or white text on a selected
            // bar. Pure green, 0.587 * 255, is about 150 and gets black; pure blue, about 29, gets
            // white. Unselected text keeps the label's hue and takes the opposite lightness to the
            // softened body.
            const double luma = 0.299 * label.red() + 0.587 * label.green() + 0.114 * label.blue();
            textColor = isSelected()
                ? (luma > 127 ? QColor(Qt::black) : QColor(Qt::white))
                : QColor::fromHsl(label.hslHue(), label.hsvSaturation(), label.lightness() < 128 ? 80 : 150, 255);
        }
        painter->setPen(textColor);
        painter->drawText(QRectF(title.x(), title.y(), width, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          drawn.elided);
        x = int(d + width);
    }
    // Each mark follows the one before it; over a label's colour a mark inverts what lies under
    // it, so it reads on any label.
    const auto paintMark = [&](const QString& hover, const QString& plain) {
        const QPixmap mark =
            common::KespApplication::LoadPixmap(isSelected() ? hover : plain, m_view->devicePixelRatioF());
        if (label.isValid())
            painter->setCompositionMode(QPainter::CompositionMode_Difference);
        painter->drawPixmap(QPointF(r.x() + x + 5, r.y() + 5), mark);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Advances by the mark's logical width, its pixel count divided by the pixel ratio.
        // Without the division a mark loaded for a screen of ratio 2 would push the next one twice
        // as far.
        x += mark.width() / mark.devicePixelRatioF();
    };
    // Room is tested again here although the title already set some aside, because x has moved
    // past the text actually drawn and, for the second mark, past the first one.
    if (linkDue && r.width() - x >= 26)
        paintMark(QStringLiteral(":/images/images/linked-hover.png"), QStringLiteral(":/images/images/linked.png"));
    if (templateDue && r.width() - x >= 26)
        paintMark(QStringLiteral(":/images/images/template-hover.png"), QStringLiteral(":/images/images/template.png"));
    // A plane's colour fills the bar below the title row; the squares show through a colour that
    // is not opaque.
    const QColor plane = small ? QColor() : PlaneColor(asset.get());
    const QRectF swatch(r.x() + 2, r.y() + 24, r.width() - 4, r.height() - 26);
    if (plane.isValid() && swatch.width() > 2 && swatch.height() > 0) {
        if (plane.alpha() < 255)
            kivo::ColorPainting::PaintCheckerboard(swatch.toAlignedRect(), *painter, CheckerLight(), CheckerDark());
        DrawEdgedRect(painter, swatch, plane, plane);
    }
}

// Goes through the view so that, during a paint pass, bars of the same asset share a single
// lookup.
std::shared_ptr<ledra::AbstractAsset> SequenceClipGpxItem::Asset(const ledra::AbstractSequenceObject& clip) const
{
    return m_view ? m_view->ShownAsset(clip) : nullptr;
}

QColor SequenceClipGpxItem::PlaneColor() const
{
    const auto clip = m_clip.lock();
    return clip ? PlaneColor(Asset(*clip).get()) : QColor();
}

// The type is checked before the cast, so dynamic_cast runs only for compositions and the many
// other assets are turned away cheaply. A null asset answers false.
bool SequenceClipGpxItem::IsTemplate(const ledra::AbstractAsset* asset)
{
    const auto* shot = asset && asset->Type() == ledra::AssetType_Composition
        ? dynamic_cast<const ledra::CompositionAsset*>(asset)
        : nullptr;
    return shot && shot->IsTemplate();
}

// Gives an invalid colour for anything but a solid, which PaintBody takes as no swatch. Components
// are clamped to the range 0 to 1 because QColor::fromRgbF does not accept values outside it as an
// ordinary colour; a component of 1.4 is shown as 1.
QColor SequenceClipGpxItem::PlaneColor(const ledra::AbstractAsset* asset)
{
    if (!asset || asset->Type() != ledra::AssetType_Solid)
        return QColor();
    const ledra::KespColor& color = static_cast<const ledra::SolidAsset&>(*asset).Color();
    return QColor::fromRgbF(std::clamp(double(color.R(false)), 0.0, 1.0), std::clamp(double(color.G(false)), 0.0, 1.0),
                            std::clamp(double(color.B(false)), 0.0, 1.0), std::clamp(double(color.A()), 0.0, 1.0));
}

// The name alone decides between title and placeholder; the offline mark is then added to either.
// The result is rebuilt for every paint with room for text, and it is compared with the cached
// text, so a rename shows without any further notice.
QString SequenceClipGpxItem::Title(const ledra::AbstractSequenceObject& clip, const ledra::AbstractAsset* asset) const
{
    const QString name = QString::fromStdWString(clip.Name());
    QString title = name.isEmpty() ? QStringLiteral("<No Title>") : name;
    if (asset && asset->IsOffline())
        title += QCoreApplication::translate("SequenceObjectGpxItem", " [Offline]");
    return title;
}

int SequenceClipGpxItem::MediaEndFrame() const
{
    const auto clip = m_clip.lock();
    return clip ? MediaEndFrame(*clip, Asset(*clip).get()) : -1;
}

// Counts how many frames of the clip are backed by source material, or -1 when the question does
// not apply. The instance's end is inclusive: start 10, end 59 and a source of 40 frames give
// min(60, 40) - 10 = 30. A clip that begins at or past the source's end gives 0, so the whole bar
// is hatched.
int SequenceClipGpxItem::MediaEndFrame(const ledra::AbstractSequenceObject& clip,
                                       const ledra::AbstractAsset* asset) const
{
    const auto instance = clip.AssetInstance();
    if (!asset || !m_view || !instance
        || (asset->Type() != ledra::AssetType_Media && asset->Type() != ledra::AssetType_Composition))
        return -1;
    // The clip's source length, from the asset already found.
    const auto length = ledra::AssetSourceLength(*asset, m_view->SequenceFrameRate(), clip.Speed());
    // A length that is zero, negative or at least INT_MAX counts as unknown or unlimited and turns
    // hatching off. It also keeps the result within an int.
    if (length <= 0 || length >= INT_MAX)
        return -1;
    const qint64 first = instance->InstanceStart();
    const qint64 last = instance->InstanceEnd();
    if (first >= length)
        return 0;
    return static_cast<int>(std::min<qint64>(last + 1, length) - first);
}

// An invalid colour means no label, and the painting code tests for exactly that. The manager
// comes from ShownLabels, which answers from the paint pass when one is running.
QColor SequenceClipGpxItem::LabelColor() const
{
    const auto clip = m_clip.lock();
    const auto labels = clip && m_view ? m_view->ShownLabels() : nullptr;
    const auto label = labels ? labels->LabelForSequenceObject(clip) : nullptr;
    return label ? label->Color() : QColor();
}

QString SequenceClipGpxItem::DisplayTitle() const
{
    const auto clip = m_clip.lock();
    return clip ? Title(*clip, Asset(*clip).get()) : QString();
}

// Sets up one view for one kind of clip; the kind decides which tracks, messages and properties it
// reacts to for its whole life. The drop manager filters the viewport's events and works through
// the two delegates, which must outlive it.
SequenceTimelineGpxView::SequenceTimelineGpxView(int kind, QWidget* parent)
    : AbstractTimelineGpxView(EdgeMargins | RubberBandSelection | MiddleButtonPan | HorizontalAutoScroll, parent)
    , m_kind(kind)
    , m_updateTimer(new QTimer(this))
{
    qRegisterMetaType<qvtl::QvID>();
    SetContentItem();
    m_updateTimer->setSingleShot(true);
    // An interval of zero fires when control returns to the event loop, so a burst of messages
    // handled in one go ends in a single RefreshClips.
    m_updateTimer->setInterval(0);
    // A zoom has settled half a second after its last step, as the film strips take it.
    m_zoomSettle.setSingleShot(true);
    m_zoomSettle.setInterval(500);
    connect(&m_zoomSettle, &QTimer::timeout, this, &SequenceTimelineGpxView::PlaceLeavingCurves);
    connect(m_updateTimer, &QTimer::timeout, this, &SequenceTimelineGpxView::RefreshClips);
    m_dragDelegate = std::make_unique<TimelineDragDelegate>(this);
    m_dropDelegate = std::make_unique<TimelineDropDelegate>(this);
    m_dropManager = new common::DropManager(qvtl::QvID::Null(), m_dragDelegate.get(), m_dropDelegate.get(), this);
    viewport()->setAcceptDrops(true);
    viewport()->installEventFilter(m_dropManager);
    connect(m_dropManager, &common::DropManager::SignalDragEnter, this, &SequenceTimelineGpxView::OnDragEnter);
    connect(m_dropManager, &common::DropManager::SignalDragMoved, this, &SequenceTimelineGpxView::OnDragMoved);
    connect(m_dropManager, &common::DropManager::SignalDragAccepted, this, &SequenceTimelineGpxView::OnDragAccepted);
    connect(m_dropManager, &common::DropManager::SignalDragRejected, this, &SequenceTimelineGpxView::OnDragRejected);
    connect(m_dropManager, &common::DropManager::SignalDrop, this, &SequenceTimelineGpxView::OnDrop);
    if (scene())
        connect(scene(), &QGraphicsScene::selectionChanged, this, &SequenceTimelineGpxView::OnSceneSelectionChanged);
    connect(this, &AbstractTimelineGpxView::DragModeChanged, this, &SequenceTimelineGpxView::OnDragModeChanged);
    m_keyFrameEditor = common::ValueGraphKeyFrameEditor::Create(this, nullptr);
    common::ValueGraphKeyFrameEditor* editor = m_keyFrameEditor.get();
    connect(editor, &common::ValueGraphKeyFrameEditor::KeyFrameValueWasChanged, this,
            &SequenceTimelineGpxView::OnKeyFrameValueChanged);
    connect(editor, &common::ValueGraphKeyFrameEditor::KeyFrameTimeWasChanged, this,
            [this](const ledra::KeyFramePtr& keyFrame, ledra::RelativeTime ms) {
                OnKeyFrameTimeChanged(keyFrame, static_cast<int>(ms));
            });
    connect(editor, &common::ValueGraphKeyFrameEditor::HandleItemsWereChanged, this,
            &SequenceTimelineGpxView::OnHandleItemsChanged);
    // Exceptions are stopped inside this handler, as they must not travel through Qt's signal
    // delivery.
    connect(this, &AbstractTimelineGpxView::ScaleValueDidChange, this, [this] {
        try {
            OnZoomed(HorizontalScale());
        } catch (const std::exception& error) {
            WarnOnce(error.what());
        }
    });
    // The filter sits on the application so that Ctrl and Shift are noticed whichever widget has
    // the focus. eventFilter therefore sees the events of the whole program and has to return
    // quickly for those it does not need.
    qApp->installEventFilter(this);
}

// Panning by hand counts as the drag tool for as long as it lasts. The tool in use is stored when
// the hand mode begins and put back when the mode returns to no drag; the rubber band mode changes
// nothing.
void SequenceTimelineGpxView::OnDragModeChanged(QGraphicsView::DragMode mode)
{
    const auto model = Model();
    if (!model)
        return;
    if (mode == QGraphicsView::ScrollHandDrag) {
        m_savedTool = model->TimelineTool();
        model->SetTimelineTool(SequenceCommon::DragTool);
    } else if (mode == QGraphicsView::NoDrag) {
        model->SetTimelineTool(m_savedTool);
    }
}

// Watches keys only and hands each event on to the base class, so nothing is swallowed here. It
// serves two hints: Ctrl switches the curves to inserting with the selection tool, and Shift swaps
// the cursor of the track select tools.
bool SequenceTimelineGpxView::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (key && m_currentTool == SequenceCommon::SelectionTool && !m_curveItems.empty()) {
        // Ctrl turns the curves into key-frame inserters while it is held.
        const auto* keyEvent = static_cast<const QKeyEvent*>(event);
        // On a press the modifiers must be Ctrl and nothing else, so Ctrl with Shift does not
        // switch the curves. On release the key itself is looked at, and only curves still in
        // insert mode are put back.
        if (event->type() == QEvent::KeyPress && keyEvent->modifiers() == Qt::ControlModifier) {
            for (const auto& [id, curve] : m_curveItems)
                curve->SetMode(common::ValueGraphCurveGraphicsItem::InsertMode);
        } else if (event->type() == QEvent::KeyRelease && keyEvent->key() == Qt::Key_Control) {
            for (const auto& [id, curve] : m_curveItems) {
                if (curve->GetMode() == common::ValueGraphCurveGraphicsItem::InsertMode)
                    curve->SetMode(common::ValueGraphCurveGraphicsItem::ValueMode);
            }
        }
    }
    if (key
        && (m_currentTool == SequenceCommon::TrackSelectTool || m_currentTool == SequenceCommon::TrackSelectBackTool)
        && Model()) {
        const auto* keyEvent = static_cast<const QKeyEvent*>(event);
        // The event's own modifiers: the application's may not have caught up with it yet.
        if (event->type() == QEvent::KeyPress && keyEvent->modifiers() == Qt::ShiftModifier)
            viewport()->setCursor(ToolCursor(m_currentTool, devicePixelRatioF(), keyEvent->modifiers()));
        else if (event->type() == QEvent::KeyRelease && keyEvent->key() == Qt::Key_Shift)
            viewport()->setCursor(
                ToolCursor(m_currentTool, devicePixelRatioF(), keyEvent->modifiers() & ~Qt::ShiftModifier));
    }
    return AbstractTimelineGpxView::eventFilter(watched, event);
}

namespace {

/// Curves on a row go with it; those waiting outside the scene (hidden or transparent, with no
/// key frames) are deleted here.
template <typename Curves>
void DeleteCurvesOutsideTheScene(const Curves& curves)
{
    for (const auto& [id, curve] : curves) {
        if (!curve->parentItem())
            delete curve;
    }
}

} // namespace

// Takes things down in order of dependence: the drop manager before its delegates, signal
// connections before the items whose removal would fire them, a running key-frame drag before its
// points, and the tables before the scene's items. Changing the order would let a late callback
// find a pointer to a deleted item.
SequenceTimelineGpxView::~SequenceTimelineGpxView()
{
    // The manager calls the delegates: it goes first.
    viewport()->removeEventFilter(m_dropManager);
    delete m_dropManager;
    // Set to null because ModelChanged and scrollContentsBy test this pointer, and both could
    // otherwise still reach a deleted manager while the view is being torn down.
    m_dropManager = nullptr;
    if (scene())
        disconnect(scene(), nullptr, this, nullptr);
    m_thumbnails.reset();
    if (m_keyFrameEditor)
        m_keyFrameEditor->EndDrag();
    DeleteAllKeyFrameItems();
    DeleteCurvesOutsideTheScene(m_curveItems);
    m_curveItems.clear();
    m_unmadeCurves.clear();
    m_pinnedCurves.clear();
    m_leavingCurves.clear();
    m_graphMappings.clear();
    // Transitions on a row are deleted with that row. Those without one have no parent to delete
    // them and are deleted here.
    for (auto& [id, item] : m_transitions) {
        if (!item->parentItem())
            delete item;
    }
    m_transitions.clear();
    m_clips.Clear();
    m_handles.Clear();
    m_indicators.clear();
    m_tracks.clear();
    m_rowItems.clear();
    m_pressedItem = nullptr;
    m_proxy = nullptr;
    // The rows go with the rest of the scene, whose clear empties the scene's index first: a row
    // deleted on its own has each of its items looked up and taken out of the index, which costs
    // every item the size of the index.
    DeleteItems();
    SetModel(nullptr);
}

// Deletes the rows of a model that is being left, while the content item, the proxy row and the
// view's other fixtures survive. Tables that point at the rows' children are left for the caller
// to clear.
void SequenceTimelineGpxView::DeleteTrackRows()
{
    if (m_tracks.empty())
        return;
    QGraphicsRectItem* content = ContentItem();
    QGraphicsScene* items = scene();
    // Without a content item in this scene the quick way below does not apply, and the rows are
    // deleted one at a time.
    if (!content || !items || content->scene() != items) {
        for (auto& [id, row] : m_tracks)
            delete row;
        m_tracks.clear();
        return;
    }
    // A row deleted in the scene has each of its items looked up and taken out of the scene's
    // index, which costs every item the size of the index. The rows are taken off the content
    // item instead, the content item (with the proxy row and the auto-scroll item) leaves the
    // scene, and the scene's clear, which empties its index first, deletes the rows. The content
    // item then comes back as it was.
    for (auto& [id, row] : m_tracks)
        row->setParentItem(nullptr);
    m_tracks.clear();
    items->removeItem(content);
    // Clearing deletes whatever is still in the scene, so by now it may hold nothing that is to be
    // kept or that someone else will delete. ModelChanged deletes the transitions without a row
    // before it calls this method for that reason.
    items->clear();
    items->addItem(content);
}

// Swaps the whole scene from one model to another. First the old previews, connections, curves,
// transitions and rows go, then the tables are emptied, and only then is the new model applied.
// With a null model the method stops after the clearing and leaves an empty timeline.
void SequenceTimelineGpxView::ModelChanged(const std::shared_ptr<SequenceModel>&,
                                           const std::shared_ptr<SequenceModel>& newModel)
{
    m_thumbnails.reset();
    disconnect(m_mediaActiveConnection);
    disconnect(m_waveformConnection);
    // A remembered press would point at an item about to be deleted, and the next mouse move would
    // use it.
    m_pressedItem = nullptr;
    if (m_dropManager)
        m_dropManager->SetModel(newModel);
    // The curves and key frames' items go with their rows.
    if (m_keyFrameEditor)
        m_keyFrameEditor->EndDrag();
    DeleteAllKeyFrameItems();
    DeleteCurvesOutsideTheScene(m_curveItems);
    m_curveItems.clear();
    m_unmadeCurves.clear();
    m_pinnedCurves.clear();
    m_graphMappings.clear();
    m_copyOnMoveKeyFrames.clear();
    // The rows and clips of the previous model go; the new model's reset replays its own.
    for (auto& [id, item] : m_transitions) {
        if (!item->parentItem())
            delete item;
    }
    m_transitions.clear();
    DeleteTrackRows();
    m_clips.Clear();
    m_handles.Clear();
    m_indicators.clear();
    m_rowItems.clear();
    if (newModel) {
        common::ApplyTimelineModel(*this, *newModel);
        // Made before the clips, since CreateClipItem asks for opening pictures at once and
        // RequestClipFrames does nothing while there is no thumbnail manager.
        m_thumbnails = std::make_shared<ThumbnailManager>(newModel->Document(), this);
        if (const auto document = newModel->Document(); document && document->MediaHandler()) {
            common::MediaHandler* handler = document->MediaHandler().get();
            m_mediaActiveConnection =
                connect(handler, &common::MediaHandler::MediaActive, this, &SequenceTimelineGpxView::OnMediaActive);
            m_waveformConnection =
                connect(handler, &common::MediaHandler::WaveformPreviewAvailable, this,
                        [this](const ledra::MediaAssetPtr& asset) { OnWaveformPreviewAvailable(asset); });
        }
        // A view attached to a model that has already been reset builds the same scene.
        if (const auto sequence = newModel->Sequence()) {
            // The clip and handle tables take every clip without growing on the way.
            std::size_t clips = 0;
            const auto count = [&clips](const std::shared_ptr<ledra::AbstractSequenceTrack>& track) {
                if (track)
                    clips += track->Objects().Items().size();
            };
            if (m_kind == common::TypeVisualClip) {
                for (const auto& track : sequence->VideoTracks())
                    count(track);
            } else {
                for (const auto& track : sequence->AudioTracks())
                    count(track);
                count(sequence->AudioMasterTrack());
            }
            m_clips.Reserve(clips);
            m_handles.Reserve(clips);
            // The row has to come first: a clip item is not created without one, and a transition
            // is placed by looking its clip's row up in the table. CreateClipItem and
            // CreateTransitionItem both tolerate objects already shown, so inserts replayed later
            // do no harm.
            const auto add = [this](const std::shared_ptr<ledra::AbstractSequenceTrack>& track) {
                SequenceTrackGpxItem* row = CreateTrackRowItem(track);
                for (const auto& clip : track->Objects())
                    CreateClipItem(clip, row);
                for (const auto& transition : track->Transitions())
                    CreateTransitionItem(transition);
            };
            if (m_kind == common::TypeVisualClip) {
                for (const auto& track : sequence->VideoTracks())
                    add(track);
            } else {
                for (const auto& track : sequence->AudioTracks())
                    add(track);
                if (const auto& master = sequence->AudioMasterTrack())
                    add(master);
            }
        }
    }
}

// Returns the existing row when the track already has one, so a repeated insert makes no second
// row. It does not stack the new row among the others; RebuildTrackItems does that and must follow
// when the set of tracks changes.
SequenceTrackGpxItem* SequenceTimelineGpxView::CreateTrackRowItem(
    const std::shared_ptr<ledra::AbstractSequenceTrack>& track)
{
    if (!track || !ContentItem())
        return nullptr;
    if (SequenceTrackGpxItem* row = TrackRowItem(track->ID()))
        return row;
    const int height = Model() ? RowHeight(*Model(), m_kind) : kFallbackRowHeight;
    auto* row = new SequenceTrackGpxItem(
        track, m_kind == common::TypeVisualClip ? common::TypeVideoTrack : common::TypeAudioTrack, this, ContentItem());
    row->setRect(0, 0, std::max(0, FrameCount()) * UnitsPerFrame, height);
    // Disabling the row carries over to its child items, which is how a locked track refuses
    // selection and how its bars come to be tinted.
    row->setEnabled(!track->IsLocked());
    m_tracks[track->ID()] = row;
    if (m_kind == common::TypeAudioClip) {
        // The track's level: in decibels, or the linear gain of tracks that carry that instead
        // (the mixer reads the same one).
        const auto& properties = track->Properties();
        const char* level = properties && !properties->HasProperty("audioLevel") && properties->HasProperty("volume")
            ? "volume"
            : "audioLevel";
        // The points of the key frames are placed on a curve, so they are made only when the curve
        // was created. Tracks of the video view carry no curve of their own and skip this block.
        if (CreateTrackCurve(track, level, row, HorizontalScale())) {
            for (const auto& keyFrame : FindCurve(track->ID())->Reference().KeyFrameVector())
                CreateTrackKeyFrameItems(keyFrame, track);
        }
    }
    return row;
}

// Takes a row out together with everything that stands on it. The children are deleted by Qt with
// the row, so their table entries are only erased and not deleted; deleting them here as well
// would free them twice. The row is deleted last, because the loops above still ask the items
// which row they are on.
void SequenceTimelineGpxView::RemoveTrackRowItem(const qvtl::QvID& trackId)
{
    const auto found = m_tracks.find(trackId);
    if (found == m_tracks.end())
        return;
    SequenceTrackGpxItem* row = found->second;
    m_pressedItem = nullptr;
    RemoveCurve(trackId);
    // The clips' items go with their row.
    std::vector<qvtl::QvID> leaving;
    // The identifiers are collected first and erased in a second loop, so the clip table is not
    // altered while ForEach walks it.
    m_clips.ForEach([row, &leaving](SequenceClipGpxItem* item) {
        if (item->Row() == row)
            leaving.push_back(item->ID());
    });
    for (const qvtl::QvID& id : leaving) {
        RemoveCurve(id);
        m_handles.Erase(id);
        m_clips.Erase(id);
    }
    for (auto it = m_indicators.begin(); it != m_indicators.end();) {
        if (it->second->parentItem() == row)
            it = m_indicators.erase(it);
        else
            ++it;
    }
    for (auto it = m_transitions.begin(); it != m_transitions.end();) {
        if (it->second->parentItem() == row)
            it = m_transitions.erase(it);
        else
            ++it;
    }
    // The ordered list of rows is separate from the table by identifier and must lose the pointer
    // too, as hit testing and layout walk it.
    m_rowItems.erase(std::remove(m_rowItems.begin(), m_rowItems.end(), row), m_rowItems.end());
    m_tracks.erase(found);
    delete row;
}

SequenceTrackGpxItem* SequenceTimelineGpxView::TrackRowItem(const qvtl::QvID& trackId) const
{
    const auto found = m_tracks.find(trackId);
    return found == m_tracks.end() ? nullptr : found->second;
}

// Makes the bar, the edge handles, the curve with its points, and the request for the first
// picture, in that order. A null clip, a missing row or a clip already shown makes the call do
// nothing, so callers may pass the result of a row lookup straight in.
void SequenceTimelineGpxView::CreateClipItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                             SequenceTrackGpxItem* row)
{
    if (!clip || !row || ClipItem(clip->ID()))
        return;
    const double height = row->rect().height();
    // Each item is made whole before it joins the row: set up inside the scene, every flag and
    // place would be announced to the scene on its own.
    auto* item = new SequenceClipGpxItem(clip, m_kind, height, this, nullptr);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    item->setEnabled(row->isEnabled());
    row->FileClip(item);
    m_clips[clip->ID()] = item;
    auto* handles = new SequenceObjectGpxItem(clip, this, height, nullptr);
    // The handles share the bar's creation number. StandHandles compares these numbers, and a
    // newly made clip has the highest, so appending it to the standing list keeps that list
    // sorted.
    handles->SetStandOrder(item->StackOrder());
    // The newest clip's handles stand last on the row, which keeps the row's order. A clip far
    // from what the view shows has its edges made when its handles first stand on the row.
    if (InHandleWindow(*clip)) {
        handles->setParentItem(row);
        row->StandingHandles().push_back(handles);
        MakeEdges(handles);
    } else {
        handles->setParentItem(row->HandleStore(handles->StandOrder()));
    }
    m_handles[clip->ID()] = handles;
    if (CreateClipCurve(clip, m_kind == common::TypeVisualClip ? "opacity" : "audioLevel", row, HorizontalScale())) {
        for (const auto& keyFrame : FindCurve(clip->ID())->Reference().KeyFrameVector())
            CreateClipKeyFrameItems(keyFrame, clip);
    }
    if (m_kind == common::TypeVisualClip)
        RequestClipFrames(0, item);
}

// Removes all that shows one clip: curve, handles, then bar. The row is reached through the bar,
// which is why the handles are dealt with while the bar still exists. An identifier without items
// is accepted and changes nothing for it.
void SequenceTimelineGpxView::RemoveClipItem(const qvtl::QvID& clipId)
{
    RemoveCurve(clipId);
    // Each item leaves its table before it goes: what its deletion sets off finds it no more.
    if (auto* found = m_handles.Find(clipId)) {
        SequenceObjectGpxItem* handles = found->value;
        m_handles.Erase(found);
        const auto* bar = m_clips.Find(clipId);
        if (auto* row = bar ? bar->value->Row() : nullptr) {
            // The list of standing handles holds plain pointers, so the entry goes before the
            // handles are deleted; StandHandles would otherwise read freed memory at its next
            // sort.
            auto& standing = row->StandingHandles();
            standing.erase(std::remove(standing.begin(), standing.end(), handles), standing.end());
        }
        delete handles;
    }
    if (auto* found = m_clips.Find(clipId)) {
        SequenceClipGpxItem* item = found->value;
        m_clips.Erase(found);
        // Tested against the bar only at the moment it goes. Without it a removal that comes
        // between press and move would leave HandleMove with a dangling pointer.
        if (m_pressedItem == item)
            m_pressedItem = nullptr;
        delete item;
    }
}

// Moves a clip to the row of the track it now belongs to by deleting and creating its items. A
// clip whose new track has no row in this view loses its items, and one that already stands on the
// right row is left alone.
void SequenceTimelineGpxView::ReparentClipItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
{
    SequenceTrackGpxItem* row = TrackRowItem(clip->ParentTrackID());
    SequenceClipGpxItem* item = ClipItem(clip->ID());
    if (!item)
        return;
    if (!row) {
        RemoveClipItem(clip->ID());
        return;
    }
    if (item->Row() == row)
        return;
    // The handles are made for their row's height, so they are made again.
    RemoveClipItem(clip->ID());
    CreateClipItem(clip, row);
}

bool SequenceTimelineGpxView::IsTransitionOfView(const ledra::Transition& transition) const
{
    return transition.PluginType()
        == (m_kind == common::TypeVisualClip ? ledra::Transition::VideoTransition : ledra::Transition::AudioTransition);
}

TransitionGpxItem* SequenceTimelineGpxView::TransitionItem(const qvtl::QvID& transitionId) const
{
    const auto found = m_transitions.find(transitionId);
    return found == m_transitions.end() ? nullptr : found->second;
}

// Shows a transition once. If it is already shown it is merely placed again, so an insert that
// arrives twice is harmless, and one of the other view's kind is passed over.
void SequenceTimelineGpxView::CreateTransitionItem(const std::shared_ptr<ledra::Transition>& transition)
{
    if (!transition || !IsTransitionOfView(*transition))
        return;
    if (TransitionGpxItem* shown = TransitionItem(transition->ID())) {
        PlaceTransition(shown, true);
        return;
    }
    // A transition that joins nothing is not shown.
    if (transition->FromObjectID().IsNull() && transition->ToObjectID().IsNull())
        return;
    auto* item = new TransitionGpxItem(transition, nullptr, this);
    // The box names the plug-in that plays the transition; one the document does not know keeps
    // the item's "<No Title>".
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    const auto plugins = document ? document->PluginManager() : nullptr;
    if (const auto plugin = plugins ? plugins->FindPlugin(transition->PluginID()) : nullptr)
        item->SetTitle(QString::fromStdWString(plugin->Name()));
    m_transitions[transition->ID()] = item;
    PlaceTransition(item, true);
}

// Finds the row and first frame from whichever neighbours exist. With both clips, an outgoing clip
// that ends at 100 and a relative start of -12 put the box at 88. With only the outgoing clip a
// length of 24 puts it at 100 - 24 = 76, and with only the incoming clip it sits on that clip's
// first frame.
void SequenceTimelineGpxView::PlaceTransition(TransitionGpxItem* item, bool inserting)
{
    const auto model = Model();
    const auto transition = item->Transition();
    if (!model || !transition)
        return;
    // The clips as the sequence holds them now; ones it does not hold count as absent.
    const auto sequence = model->Sequence();
    const auto clipOf = [&sequence](const qvtl::QvID& id) {
        return id.IsNull() || !sequence ? nullptr : sequence->FindSequenceObjectByID(id);
    };
    const auto from = clipOf(transition->FromObjectID());
    const auto to = clipOf(transition->ToObjectID());
    int placement = TransitionGpxItem::AtStart;
    int start = 0;
    QGraphicsItem* row = nullptr;
    if (from && to) {
        placement = TransitionGpxItem::AcrossCut;
        start = from->EndFrame() + transition->RelativeStartFrame();
        row = TrackRowItem(from->ParentTrackID());
    } else if (from) {
        placement = TransitionGpxItem::AtEnd;
        start = from->EndFrame() - static_cast<int>(transition->Length());
        row = TrackRowItem(from->ParentTrackID());
    } else if (to) {
        placement = TransitionGpxItem::AtStart;
        start = to->StartFrame();
        row = TrackRowItem(to->ParentTrackID());
    } else if (inserting) {
        // Neighbours the model does not hold: an item without a row, before the first frame.
        placement = TransitionGpxItem::AcrossCut;
        start = -1;
    }
    // Giving an item a parent also brings it into the parent's scene. Without a row nothing does
    // that, so the item is added to the scene by hand; an item already there is not added again.
    if (item->parentItem() != row) {
        item->setParentItem(row);
        if (!row && scene() && item->scene() != scene())
            scene()->addItem(item);
    } else if (!row && scene() && !item->scene()) {
        scene()->addItem(item);
    }
    item->Place(placement, start);
}

// Called after a clip's ends or track change, since the box of a transition is computed from its
// clips and holds no place of its own. Null transitions and those without an item are skipped.
void SequenceTimelineGpxView::RepositionClipTransitions(const ledra::AbstractSequenceObject& clip)
{
    for (const auto& transition : {clip.IncomingTransition(), clip.OutgoingTransition()}) {
        if (TransitionGpxItem* item = transition ? TransitionItem(transition->ID()) : nullptr)
            PlaceTransition(item, false);
    }
}

void SequenceTimelineGpxView::RemoveTransitionItem(const qvtl::QvID& transitionId)
{
    const auto found = m_transitions.find(transitionId);
    if (found == m_transitions.end())
        return;
    if (m_pressedItem == found->second)
        m_pressedItem = nullptr;
    // Deleting an item may fire the scene's selection signal; the pressed item was forgotten just
    // before, so nothing reached from there can use it.
    delete found->second;
    m_transitions.erase(found);
}

// Inserts are announced for clips of any sequence, and OnInsert uses this to pass over those that
// belong to another one. Without a sequence the answer is false.
bool SequenceTimelineGpxView::IsClipOfView(const ledra::AbstractSequenceObject& clip) const
{
    const auto sequence = SequenceOf(Model());
    return sequence && clip.ParentSequenceID() == sequence->ID();
}

// Walks the laid out rows, so a point over the proxy row or between rows finds no track. With the
// scene starting at 0, a point at x = 4 is looked up at 24, which makes the narrow strip in front
// of the first frame count as part of its row.
std::shared_ptr<ledra::AbstractSequenceTrack> SequenceTimelineGpxView::TrackAtScenePoint(const QPointF& scenePos) const
{
    QPointF point = scenePos;
    // A point at the very left edge of the scene finds the row just right of it.
    if (point.x() - sceneRect().left() < 10.0)
        point.rx() += 20.0;
    for (const QGraphicsRectItem* row : m_rowItems) {
        if (row->isVisible() && row->sceneBoundingRect().contains(point))
            return static_cast<const SequenceTrackGpxItem*>(row)->Track();
    }
    return nullptr;
}

// Emits the change signal only on a real change, so listeners are not called for each step of a
// drag. Stacking the rows anew is left to the caller.
void SequenceTimelineGpxView::SetProxyTrackVisible(bool visible)
{
    if (!m_proxy || m_proxy->isVisible() == visible)
        return;
    m_proxy->setVisible(visible);
    emit ProxyTrackVisibilityChanged(visible);
}

// Brings the list of rows into the order of the sequence's tracks, gives each its size, makes the
// proxy row on first need and stacks them. It creates no track rows: a track without one is passed
// over, so CreateTrackRowItem has to run first.
void SequenceTimelineGpxView::RebuildTrackItems()
{
    const auto model = Model();
    const auto sequence = SequenceOf(model);
    QGraphicsRectItem* content = ContentItem();
    if (!sequence || !content)
        return;
    // A reset in progress sends its inserts locally; the panel lays the rows out after it.
    if (model->DispatchMode() == common::CommonModel::DispatchLocal)
        return;
    const int height = RowHeight(*model, m_kind);
    const double width = std::max(0, FrameCount()) * UnitsPerFrame;
    m_rowItems.clear();
    bool resized = false;
    const auto addRow = [&](const std::shared_ptr<ledra::AbstractSequenceTrack>& track) {
        SequenceTrackGpxItem* row = track ? TrackRowItem(track->ID()) : nullptr;
        if (!row)
            return;
        // Remembers whether a row really changed size before the new size is set. The curves are
        // laid out again at the end only in that case, as that touches each of them.
        resized = resized || row->rect() != QRectF(0, 0, width, height);
        row->setRect(0, 0, width, height);
        for (SequenceClipGpxItem* item : row->ClipItems()) {
            if (item->rect().height() != height - 2)
                item->SetHeight(height);
        }
        m_rowItems.push_back(row);
    };
    if (m_kind == common::TypeVisualClip) {
        for (const auto& track : sequence->VideoTracks())
            addRow(track);
    } else {
        for (const auto& track : sequence->AudioTracks())
            addRow(track);
        addRow(sequence->AudioMasterTrack());
    }
    if (!m_proxy) {
        m_proxy = new ProxyTrackGpxItem(
            m_kind == common::TypeVisualClip ? common::TypeVideoTrack : common::TypeAudioTrack, content);
        m_proxy->setPen(QPen(m_dropTrackItemBorderColor));
        m_proxy->setBrush(m_dropTrackItemBrush);
        emit ProxyTrackVisibilityChanged(false);
    }
    m_proxy->setRect(0, 0, width, height);
    StackTrackRows();
    if (resized)
        UpdateAllCurves(HorizontalScale());
}

// Hands the rows to the layout with the proxy last, in both views; the video view uses the
// reversed layout. The proxy must exist by now: RebuildTrackItems makes it before calling, and
// UpdateProxyVisibility returns early without it.
void SequenceTimelineGpxView::StackTrackRows()
{
    std::vector<QGraphicsItem*> rows(m_rowItems.begin(), m_rowItems.end());
    rows.push_back(m_proxy);
    if (m_kind == common::TypeVisualClip)
        LayoutRowsReversed(rows);
    else
        LayoutRows(rows);
    // Rows that moved into sight have their curves made.
    ScheduleCurvesNearView();
}

// Takes the topmost hit that belongs to a clip, walking from the front to the back. Transitions,
// curves and rows in front are passed over, so a click on a transition box still finds the clip
// under it.
std::shared_ptr<ledra::AbstractSequenceObject> SequenceTimelineGpxView::ClipAtScenePoint(const QPointF& scenePos) const
{
    for (QGraphicsItem* item : scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        if (item->type() == QGraphicsItem::UserType + m_kind)
            return static_cast<SequenceClipGpxItem*>(item)->Clip();
        // An edge handle counts as its clip.
        if (item->type() == common::TrackObjectHandleItem::Type) {
            if (const auto* owner = dynamic_cast<const SequenceObjectGpxItem*>(
                    static_cast<common::TrackObjectHandleItem*>(item)->Owner()))
                return owner->Clip();
        }
    }
    return nullptr;
}

SequenceClipGpxItem* SequenceTimelineGpxView::ClipItem(const qvtl::QvID& id) const
{
    const auto* found = m_clips.Find(id);
    return found ? found->value : nullptr;
}

QRectF SequenceTimelineGpxView::ClipSceneRect(const qvtl::QvID& id) const
{
    const SequenceClipGpxItem* item = ClipItem(id);
    return item ? item->sceneBoundingRect() : QRectF();
}

// A keep of 1 leaves the present strips on show until new ones arrive; any other value clears them
// at once, as is wanted after a change of row height.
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
    return m_kind == common::TypeVisualClip ? ThumbnailClient::VideoTimelineKind : ThumbnailClient::AudioTimelineKind;
}

const ledra::AssetList* SequenceTimelineGpxView::PreviewAssets() const
{
    const auto model = Model();
    return model && model->Project() ? &model->Project()->Assets() : nullptr;
}

// Outside a paint pass the asset is looked up afresh. Inside one, the answer is taken from the
// pass: first the asset found last, then the table by identifier, and only then the project.
std::shared_ptr<ledra::AbstractAsset> SequenceTimelineGpxView::ShownAsset(
    const ledra::AbstractSequenceObject& clip) const
{
    if (!m_pass.running) {
        const ledra::AssetList* assets = PreviewAssets();
        return assets ? ItemAsset(clip, *assets) : nullptr;
    }
    if (!m_pass.assets)
        return nullptr;
    const auto instance = clip.AssetInstance();
    // Filters out clips that ItemAsset could not answer for. If they reached the table, a null
    // would be stored under their asset's identifier and then given to other clips that do show
    // that asset.
    if (!instance
        || (!dynamic_cast<const ledra::AssetVisualObject*>(&clip)
            && !dynamic_cast<const ledra::AssetAudioObject*>(&clip)))
        return nullptr;
    const qvtl::QvID id = instance->AssetID();
    // Neighbouring bars mostly show one asset: the last one found answers them at once.
    if (m_pass.last && id == m_pass.lastID)
        return m_pass.last;
    // A missing asset is stored as null, so a project with a lost asset is searched once per pass
    // and not once per bar. The shortcut above needs a non-null asset, so these answers come from
    // the table.
    auto found = m_pass.byID.find(id);
    if (found == m_pass.byID.end())
        found = m_pass.byID.emplace(id, ItemAsset(clip, *m_pass.assets)).first;
    m_pass.lastID = id;
    m_pass.last = found->second;
    return found->second;
}

std::shared_ptr<common::ColorLabelManager> SequenceTimelineGpxView::ShownLabels() const
{
    if (m_pass.running)
        return m_pass.labels;
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    return document ? document->ColorLabelManager() : nullptr;
}

// Fills the pass cache before the base class paints. The getters used for filling answer from the
// cache when the pass is running, so the running flag is set last; set earlier, they would return
// the cache's own empty values.
void SequenceTimelineGpxView::paintEvent(QPaintEvent* event)
{
    // The pass looks each asset and the colour labels up once; whatever it found is dropped when it ends, however it
    // ends, so the next pass sees the project as it is then.
    struct PassScope {
        PaintPass& pass;
        ~PassScope() { pass = PaintPass(); }
    } scope{m_pass};
    // Curves that show and are not made yet are made before the view is drawn.
    if (m_curvesNearViewDue)
        MakeCurvesNearView();
    m_pass = PaintPass();
    m_pass.assets = PreviewAssets();
    m_pass.labels = ShownLabels();
    m_pass.videoPreviewSize = VideoPreviewSize();
    m_pass.audioPreviewSize = AudioPreviewSize();
    m_pass.frameRate = SequenceFrameRate();
    m_pass.running = true;
    AbstractTimelineGpxView::paintEvent(event);
}

// Falls back to the small size when there is no sequence, and the small size in turn switches
// pictures off in the request methods.
int SequenceTimelineGpxView::VideoPreviewSize() const
{
    if (m_pass.running)
        return m_pass.videoPreviewSize;
    const auto sequence = SequenceOf(Model());
    return sequence ? sequence->SequenceVideoTrackPreviewSize() : ledra::EditorSequence::PreviewSize_Small;
}

int SequenceTimelineGpxView::AudioPreviewSize() const
{
    if (m_pass.running)
        return m_pass.audioPreviewSize;
    const auto sequence = SequenceOf(Model());
    return sequence ? sequence->SequenceAudioTrackPreviewSize() : ledra::EditorSequence::PreviewSize_Small;
}

int SequenceTimelineGpxView::PreviewMode() const
{
    const auto sequence = SequenceOf(Model());
    return sequence ? sequence->SequenceTrackPreviewMode() : ledra::EditorSequence::PreviewMode_None;
}

// Gives 0 without a sequence. Callers hand the rate on to preview requests, which they have
// guarded by checks that need a project and a clip.
double SequenceTimelineGpxView::SequenceFrameRate() const
{
    if (m_pass.running)
        return m_pass.frameRate;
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

// First source frame of a visual or audio clip, and 0 for other kinds, so that the arithmetic in
// VisiblePart stays defined for them.
int SourceStartOf(const ledra::AbstractSequenceObject& clip)
{
    if (const auto* visual = dynamic_cast<const ledra::AssetVisualObject*>(&clip))
        return visual->SourceStart();
    if (const auto* audio = dynamic_cast<const ledra::AssetAudioObject*>(&clip))
        return audio->SourceStart();
    return 0;
}

} // namespace

// Asks for the still picture of one clip. Media and compositions have stills only in the start and
// end mode, because the full mode gives them a strip. Images have one in both modes, as a still
// shows all there is of them. Other assets have none, and nothing is asked for during playback.
void SequenceTimelineGpxView::RequestClipFrames(int which, SequenceClipGpxItem* item)
{
    const ledra::AssetList* assets = PreviewAssets();
    if (!m_thumbnails || !item || !assets || VideoPreviewSize() == ledra::EditorSequence::PreviewSize_Small
        || IsPlaybackRunning())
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
        || PreviewMode() == ledra::EditorSequence::PreviewMode_None || IsPlaybackRunning())
        return;
    // Requests still waiting belong to the state before the change, so they are dropped before
    // every clip is asked for again.
    m_thumbnails->Cancel();
    m_clips.ForEach([this](SequenceClipGpxItem* item) { RequestClipFrames(0, item); });
}

// Reports which frames of a clip can be seen and how many pixels they take. It returns false, with
// the outputs unset or partly set, when there is no clip or 20 scene units or less are in view, so
// callers must check the result before using them.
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
    // Keeps the first frame from falling before source frame 0. A clip that starts at 100 and
    // shows its source from frame 30 has source frame 0 at sequence frame 70, which is the lowest
    // value allowed.
    first = std::max(first, clip->StartFrame() - SourceStartOf(*clip));
    const int viewLeft = mapFromScene(content->mapToScene(QPointF(first * UnitsPerFrame, 0))).x();
    const int viewRight = mapFromScene(content->mapToScene(QPointF(last * UnitsPerFrame, 0))).x();
    // Both end pixels belong to the picture: from pixel 100 to pixel 149 the width is 50.
    width = viewRight - viewLeft + 1;
    startX = int(part.left() - clipRect.left());
    return width > 0;
}

// Asks for a film strip of the visible part of a clip and tells whether a request went out. Only
// media assets have strips, and only in the full mode; small previews and a running playback
// refuse it.
bool SequenceTimelineGpxView::RequestClipStrip(SequenceClipGpxItem* item)
{
    const ledra::AssetList* assets = PreviewAssets();
    if (!m_thumbnails || !item || !assets || VideoPreviewSize() == ledra::EditorSequence::PreviewSize_Small
        || PreviewMode() != ledra::EditorSequence::PreviewMode_Full || IsPlaybackRunning())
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

// The audio counterpart of the strip request. A waveform is shown in any preview mode except none,
// and the height comes from the audio preview size and not the video one.
bool SequenceTimelineGpxView::RequestClipWaveform(SequenceClipGpxItem* item)
{
    const ledra::AssetList* assets = PreviewAssets();
    if (!m_thumbnails || !item || !assets || AudioPreviewSize() == ledra::EditorSequence::PreviewSize_Small
        || PreviewMode() == ledra::EditorSequence::PreviewMode_None || IsPlaybackRunning())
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

// Renews the strips of the clips in view. Clips outside it are not asked for, and scrolling or a
// refresh brings them in later. The work is refused under the same mode and size rules as the
// single requests, so nothing is cancelled or cleared when no new strip could follow.
void SequenceTimelineGpxView::RefreshStrips(int keep)
{
    if (!m_thumbnails || !scene())
        return;
    const bool video = m_kind == common::TypeVisualClip;
    const int size = video ? VideoPreviewSize() : AudioPreviewSize();
    const int mode = PreviewMode();
    if (size == ledra::EditorSequence::PreviewSize_Small
        || (video ? mode != ledra::EditorSequence::PreviewMode_Full : mode == ledra::EditorSequence::PreviewMode_None)
        || IsPlaybackRunning())
        return;
    // Older requests may be for another zoom or scroll position. They are stopped before new ones
    // are queued, so that a late result does not replace a newer strip.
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

// Each link from the model to the playback engine may be absent, and any gap counts as not
// playing.
bool SequenceTimelineGpxView::IsPlaybackRunning() const
{
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    const std::shared_ptr<tovel::Tovel> tovel = document ? document->Tovel() : nullptr;
    const auto& engine = tovel ? tovel->Playback() : nullptr;
    return engine && engine->IsPlaying();
}

// The media engine going idle stops pending pictures; its return asks for them again. The video
// view renews both stills and strips, and the strips already shown stay until their replacements
// come.
void SequenceTimelineGpxView::OnMediaActive(bool active)
{
    if (!m_thumbnails)
        return;
    if (!active) {
        m_thumbnails->Cancel();
        return;
    }
    if (m_kind == common::TypeVisualClip) {
        UpdateClipFrames();
        UpdateVideoThumbnails(1);
    } else {
        UpdateAudioWaveforms(1);
    }
}

// A waveform has become available for a media asset, so the clips that show it are asked for
// again. The asset may be the audio of a proxy, which is not listed in the project; then the media
// that owns the proxy is searched for and its clips are used.
void SequenceTimelineGpxView::OnWaveformPreviewAvailable(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    const auto model = Model();
    const auto& project = model ? model->Project() : nullptr;
    const auto sequence = model ? model->Sequence() : nullptr;
    if (m_kind != common::TypeAudioClip || !asset || !project || !sequence)
        return;
    std::shared_ptr<ledra::AbstractAsset> owner = project->Assets().GetByID(asset->ID());
    if (!owner) {
        // A proxy's audio is not in the project: its clips are those of the media it belongs to.
        for (const auto& candidate : project->Assets().All()) {
            if (!candidate || candidate->Type() != ledra::AssetType_Media)
                continue;
            const auto& proxy = static_cast<const ledra::MediaAsset&>(*candidate).Proxy();
            if (proxy && proxy->AudioAsset() == asset && asset->HasAudio()) {
                owner = candidate;
                break;
            }
        }
    }
    if (!owner)
        return;
    for (SequenceClipGpxItem* item : ClipItemsOfAsset(*owner))
        RequestClipWaveform(item);
}

// Goes from an asset to its clips through the asset's list of instances, which avoids a walk over
// the whole sequence. Instances in other sequences and of the other view's kind are left out, as
// are clips that have no item here.
std::vector<SequenceClipGpxItem*> SequenceTimelineGpxView::ClipItemsOfAsset(const ledra::AbstractAsset& asset) const
{
    std::vector<SequenceClipGpxItem*> items;
    const auto sequence = SequenceOf(Model());
    if (!sequence)
        return items;
    // Visual clips on the video view, audio clips on the audio view.
    const int kind = m_kind == common::TypeAudioClip ? 1 : 0;
    asset.Instances().ForEach([&](const std::shared_ptr<ledra::AbstractAssetInstance>& instance) {
        const auto clipInstance = std::dynamic_pointer_cast<ledra::SequenceAssetInstance>(instance);
        if (!clipInstance || clipInstance->InstanceKind() != kind || clipInstance->ParentTimelineID() != sequence->ID())
            return;
        if (SequenceClipGpxItem* item = ClipItem(clipInstance->Clip().ID()))
            items.push_back(item);
    });
    return items;
}

void SequenceTimelineGpxView::OnFrameExtracted(const qvtl::QvID& clipID, VisualPreviewActiveObject::FrameType type,
                                               const QImage& image, int first, int last)
{
    const auto model = Model();
    SequenceClipGpxItem* item = ClipItem(clipID);
    // Pictures are made in the background and can arrive after their clip was removed or the model
    // changed. Both the item and the model's object must still exist, otherwise the result is
    // dropped.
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

QCursor SequenceTimelineGpxView::ToolCursor(int tool, double ratio, Qt::KeyboardModifiers modifiers)
{
    // Shift limits the track select tools to one track, and the cursor announces it. The numbers
    // after each pixmap are its hot spot, so they have to fit the drawing in the image file.
    const bool single = modifiers & Qt::ShiftModifier;
    if (tool == SequenceCommon::TrackSelectTool) {
        return QCursor(common::KespApplication::LoadPixmap(
                           single ? QStringLiteral(":/images/images/cursor-single-track-forward.png")
                                  : QStringLiteral(":/images/images/cursor-all-track-forward.png"),
                           ratio),
                       30, 10);
    }
    if (tool == SequenceCommon::TrackSelectBackTool) {
        return QCursor(common::KespApplication::LoadPixmap(
                           single ? QStringLiteral(":/images/images/cursor-single-track-backward.png")
                                  : QStringLiteral(":/images/images/cursor-all-track-backward.png"),
                           ratio),
                       1, 10);
    }
    return QCursor(Qt::ArrowCursor);
}

QCursor SequenceTimelineGpxView::ToolCursor(int tool, double ratio)
{
    return ToolCursor(tool, ratio, QGuiApplication::keyboardModifiers());
}

// Carries a change of tool through the view: drag mode, cursor, handles, curves and the scrolling
// options. The current tool is stored first because ShowHandlesForTool reads it for every clip
// further down.
void SequenceTimelineGpxView::ApplyTool(int tool)
{
    m_currentTool = tool;
    kivo::CursorUtilities::RevertMouseCursor();
    setInteractive(true);
    // The hand tool pans the view and leaves the items alone.
    setDragMode(tool == SequenceCommon::DragTool ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
    setInteractive(tool != SequenceCommon::DragTool);
    const double ratio = devicePixelRatioF();
    const auto centred = [ratio](const char* path) {
        // A hot spot of -1, -1 makes Qt use the centre of the pixmap, so these cursors act at
        // their middle.
        return QCursor(common::KespApplication::LoadPixmap(QString::fromLatin1(path), ratio), -1, -1);
    };
    switch (tool) {
    case SequenceCommon::DragTool: break; // the hand drag sets its own cursor
    case SequenceCommon::SliceTool: viewport()->setCursor(centred(":/images/images/cursor-slice.png")); break;
    case SequenceCommon::SlipTool: viewport()->setCursor(centred(":/images/images/cursor-slip-invalid.png")); break;
    case SequenceCommon::SlideTool: viewport()->setCursor(centred(":/images/images/cursor-slide-invalid.png")); break;
    case SequenceCommon::TrackSelectTool:
    case SequenceCommon::TrackSelectBackTool: viewport()->setCursor(ToolCursor(tool, ratio)); break;
    default:
        if (tool >= SequenceCommon::SelectionTool && tool <= SequenceCommon::TrackSelectBackTool)
            viewport()->unsetCursor();
        break;
    }
    m_handles.ForEach([this](SequenceObjectGpxItem* handles) { ShowHandlesForTool(handles); });
    EnableGraphItems();
    int options = Options();
    // Only the selection tool may open a rubber band. The slip tool moves a clip's content under a
    // bar that stays put, so scrolling at the view's edges is turned off for it and on for the
    // others.
    options = tool == SequenceCommon::SelectionTool ? options | RubberBandSelection : options & ~RubberBandSelection;
    options = tool == SequenceCommon::SlipTool ? options & ~(HorizontalAutoScroll | VerticalAutoScroll)
                                               : options | HorizontalAutoScroll | VerticalAutoScroll;
    SetOptions(options);
}

void SequenceTimelineGpxView::ShowHandlesForTool(SequenceObjectGpxItem* handles) const
{
    // Slip and slide take the clip by its body; every other tool by its edges.
    const bool body = m_currentTool == SequenceCommon::SlipTool || m_currentTool == SequenceCommon::SlideTool;
    // The body handle is made when a tool first needs it.
    if (auto* handle = body ? handles->BodyHandle() : handles->BuiltBodyHandle())
        handle->setVisible(body);
    // The edges may not exist yet for a clip outside the handle window. MakeEdges calls this
    // method again once they do, so they come up with the right visibility.
    for (common::TrackObjectHandleItem* edge : {handles->StartHandle(), handles->EndHandle()}) {
        if (edge)
            edge->setVisible(!body);
    }
}

// Applies a moved or trimmed clip at once to itself and its two neighbours, without waiting for
// the timer. A neighbour that the clip has moved away from is no longer adjacent and is reached by
// the span recorded in ScheduleClipRefresh.
void SequenceTimelineGpxView::UpdateEdgeModesAround(const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
{
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence || !clip)
        return;
    std::shared_ptr<ledra::AbstractSequenceObject> previous;
    std::shared_ptr<ledra::AbstractSequenceObject> next;
    SequenceCommon::AdjacentObjects(*sequence, clip, previous, next);
    for (const auto& touched : {clip, previous, next}) {
        if (SequenceObjectGpxItem* handles = touched ? FindHandles(touched->ID()) : nullptr)
            handles->UpdateEdgeModes();
    }
}

// Records a stretch of a track whose clips need another look and starts the timer unless it is
// already running. Restarting it for each message is not needed, since all spans gathered so far
// are taken together.
void SequenceTimelineGpxView::ScheduleClipRefresh(const qvtl::QvID& track, ledra::FrameNumber first,
                                                  ledra::FrameNumber end)
{
    m_changedSpans.push_back({track, first, end});
    // One refresh for a whole burst of clip changes.
    if (!m_updateTimer->isActive())
        m_updateTimer->start();
}

void SequenceTimelineGpxView::ScheduleClipRefresh(const ledra::AbstractSequenceObject& clip)
{
    ScheduleClipRefresh(clip.ParentTrackID(), clip.StartFrame(), clip.EndFrame());
}

// Uses the bar and not the clip, because by the time a change is announced the clip already has
// its new place and the bar still shows the old one. It must therefore be called before
// UpdateGeometry or removal. Rounding outward makes sure that no touched frame is lost.
void SequenceTimelineGpxView::ScheduleClipRefresh(const SequenceClipGpxItem& item)
{
    const SequenceTrackGpxItem* row = item.Row();
    const auto track = row ? row->Track() : nullptr;
    if (!track)
        return;
    // The bar spans the clip's frames as it was last placed (see UpdateGeometry).
    const QRectF bar = item.rect();
    const auto first = static_cast<ledra::FrameNumber>(std::floor(bar.left() / UnitsPerFrame));
    const auto end = static_cast<ledra::FrameNumber>(std::ceil(bar.right() / UnitsPerFrame));
    ScheduleClipRefresh(track->ID(), first, end);
}

void SequenceTimelineGpxView::RefreshClips()
{
    ++m_clipRefreshes;
    std::vector<ClipSpan> spans;
    // The list is taken over before any work is done, so a change reported while the refresh runs
    // starts a new list and is neither lost nor added to the vector being walked.
    spans.swap(m_changedSpans);
    int looked = 0;
    // Clips added, removed, moved or trimmed change which edges touch a neighbour, and the
    // transitions of a clip follow its ends. A clip's edges depend on the clips that touch or
    // overlap it alone, so the clips at and beside each changed place are all that can change.
    const auto refresh = [this, &looked](const ledra::AbstractSequenceObject& clip) {
        ++looked;
        if (SequenceObjectGpxItem* handles = FindHandles(clip.ID()))
            handles->UpdateEdgeModes();
        RepositionClipTransitions(clip);
    };
    // A burst that touched many places (a model reset, a ripple over the sequence) goes over
    // every clip once instead.
    if (spans.size() * 8 > m_clips.Size()) {
        m_clips.ForEach([&refresh](SequenceClipGpxItem* item) {
            if (const auto clip = item->Clip())
                refresh(*clip);
        });
    } else {
        std::unordered_set<qvtl::QvID, qvtl::QvID::Hash> done;
        for (const ClipSpan& span : spans) {
            SequenceTrackGpxItem* row = TrackRowItem(span.track);
            const auto track = row ? row->Track() : nullptr;
            if (!track)
                continue;
            // One frame more on each side takes in the clips that end where the span starts
            // and those that start where it ends.
            for (const auto& clip : track->Objects().FindInRange(span.first - 1, span.end + 1))
                if (clip && ClipItem(clip->ID()) && done.insert(clip->ID()).second)
                    refresh(*clip);
        }
    }
    m_clipsLastRefreshed = looked;
    RefreshStrips(1);
}

void SequenceTimelineGpxView::OnMessage(const common::Message& message)
{
    // The model's dispatch calls in from Qt's event loop: what a handler raises ends here, with
    // one warning per text, and leaves the items as they are.
    try {
        HandleMessage(message);
    } catch (const std::exception& error) {
        WarnOnce(error.what());
    }
}

// Sorts messages by type. Timeline items are sent off first, since their inserts, removes and
// field changes share the message types of clips and tracks. A field change goes to the items
// first and then to the value graph, so the graph sees bars that are already in place.
void SequenceTimelineGpxView::HandleMessage(const common::Message& message)
{
    const auto model = Model();
    if (!model)
        return;
    if (ObjectTypeOf(message) == common::TypeTimelineItem) {
        OnTimelineItemMessage(message);
        return;
    }
    switch (message.Type()) {
    case common::MsgInsert: OnInsert(message); break;
    case common::MsgRemove: OnRemove(message); break;
    case common::MsgMove: {
        const auto& move = static_cast<const common::MoveMsg&>(message);
        if (move.type == (m_kind == common::TypeVisualClip ? common::TypeVideoTrack : common::TypeAudioTrack))
            RebuildTrackItems();
        break;
    }
    case common::MsgFieldChange:
        OnFieldChange(message);
        OnGraphMessage(message);
        break;
    case common::MsgSelectionChanged:
        MirrorSelection();
        UpdateKeyFrameHandles();
        break;
    case common::MsgPropertyChange:
    case common::MsgInsertKeyFrame:
    case common::MsgRemoveKeyFrame:
    case common::MsgMoveKeyFrame: OnGraphMessage(message); break;
    default: break;
    }
}

void SequenceTimelineGpxView::MirrorSelection()
{
    const auto model = Model();
    if (!model || !scene())
        return;
    // The scene follows the model's selection without reporting it back.
    const bool blocked = scene()->blockSignals(true);
    scene()->clearSelection();
    for (const auto& clip : SequenceTools::SelectedSequenceObjects(*model)) {
        if (SequenceClipGpxItem* item = clip ? ClipItem(clip->ID()) : nullptr)
            item->setSelected(true);
        // The handles' owner too, so that a press on a selected clip's edge keeps the selection.
        if (SequenceObjectGpxItem* handles = clip ? FindHandles(clip->ID()) : nullptr)
            handles->setSelected(true);
    }
    for (const auto& keyFrame : common::TimelineSelection::KeyFrames(*model)) {
        for (common::ValueGraphKeyFrameGraphicsItem* item : KeyFrameItemsOf(keyFrame))
            item->setSelected(true);
    }
    scene()->blockSignals(blocked);
}

// Creates the item for a new track, clip, transition or effect of this view's kind. The payload is
// unpacked by value, so a payload of another type throws; OnMessage catches that and the items
// stay as they are.
void SequenceTimelineGpxView::OnInsert(const common::Message& message)
{
    const auto& insert = static_cast<const common::InsertMsg&>(message);
    const int trackType = m_kind == common::TypeVisualClip ? common::TypeVideoTrack : common::TypeAudioTrack;
    if (insert.type == trackType) {
        CreateTrackRowItem(boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(insert.object));
        RebuildTrackItems();
    } else if (insert.type == m_kind) {
        const auto clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(insert.object);
        if (!clip || !IsClipOfView(*clip))
            return;
        // If the track has no row yet nothing is created here. The span is recorded all the same,
        // since neighbours may now touch the new clip.
        CreateClipItem(clip, TrackRowItem(clip->ParentTrackID()));
        ScheduleClipRefresh(*clip);
    } else if (insert.type == common::TypeTransition) {
        CreateTransitionItem(boost::any_cast<std::shared_ptr<ledra::Transition>>(insert.object));
    } else if (insert.type == EffectTypeOfView()) {
        RepaintEffectsClip(boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(insert.object));
    }
}

int SequenceTimelineGpxView::EffectTypeOfView() const
{
    return m_kind == common::TypeVisualClip ? common::TypeVisualEffect : common::TypeAudioEffect;
}

// Effects have no item of their own on the timeline; adding or removing one shows on its clip,
// whose bar is repainted. An effect whose parent is not a clip of this view is ignored.
void SequenceTimelineGpxView::RepaintEffectsClip(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    if (SequenceClipGpxItem* item = effect ? ClipItem(effect->ParentID()) : nullptr)
        item->update();
}

void SequenceTimelineGpxView::OnRemove(const common::Message& message)
{
    const auto& remove = static_cast<const common::RemoveMsg&>(message);
    const int trackType = m_kind == common::TypeVisualClip ? common::TypeVideoTrack : common::TypeAudioTrack;
    if (remove.type == trackType) {
        RemoveTrackRowItem(remove.id);
        RebuildTrackItems();
    } else if (remove.type == m_kind) {
        const SequenceClipGpxItem* item = ClipItem(remove.id);
        if (!item)
            return;
        // The clips beside the place it leaves.
        ScheduleClipRefresh(*item);
        RemoveClipItem(remove.id);
        if (m_thumbnails)
            m_thumbnails->ClearClip(remove.id);
    } else if (remove.type == common::TypeTransition) {
        RemoveTransitionItem(remove.id);
    } else if (remove.type == EffectTypeOfView()) {
        RepaintEffectsClip(boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(remove.object));
    }
}

// Works down from the most specific change to the most general and returns after the first that
// fits, so the order of the tests matters. Playback state, track lock and graph mode come first,
// then assets, clips of this kind and transitions. What is left must concern the sequence itself.
void SequenceTimelineGpxView::OnFieldChange(const common::Message& message)
{
    const auto model = Model();
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    if (change.type == common::TypePlaybackControlsState && change.field == common::FieldPlaybackState) {
        // The playback bar's state: a start asked for cancels the pictures on their way, a stop
        // asks for them again.
        const auto* data = boost::any_cast<std::shared_ptr<timeline::TovelPlaybackData>>(&change.object);
        if (!data || !*data || !m_thumbnails)
            return;
        if ((*data)->state == 0)
            m_thumbnails->Cancel();
        else if ((*data)->state == 2)
            OnMediaActive(true);
        return;
    }
    if (change.field == common::FieldTrackLocked) {
        if (SequenceTrackGpxItem* row = TrackRowItem(change.id)) {
            const auto track = row->Track();
            // A row whose track has gone counts as unlocked. Disabling the row reaches its clips,
            // which then paint themselves with the lock tint.
            const bool enabled = !track || !track->IsLocked();
            row->setEnabled(enabled);
            row->update();
        }
        return;
    }
    if (change.field == common::FieldAudioTrackGraphMode && change.type == common::TypeAudioTrack) {
        // The clips of a track that shows its own value graph are drawn at half strength.
        if (SequenceTrackGpxItem* row = m_kind == common::TypeAudioClip ? TrackRowItem(change.id) : nullptr) {
            for (SequenceClipGpxItem* item : row->ClipItems())
                item->update();
            UpdateTrackCurveVisibility(row->Track(), HorizontalScale());
        }
        return;
    }
    // Asset kinds are tested as a range, so this relies on the asset constants standing next to
    // each other from media to composition, with no other kind between them.
    if (change.type >= common::TypeMediaAsset && change.type <= common::TypeCompositionAsset) {
        // An asset's change (a plane's colour, media reloaded or relinked, a shot's length)
        // shows on the bars of its clips.
        const auto& project = model->Project();
        const auto asset = project ? project->Assets().GetByID(change.id) : nullptr;
        if (asset) {
            for (SequenceClipGpxItem* item : ClipItemsOfAsset(*asset))
                item->update();
        }
        return;
    }
    if (change.type == m_kind) {
        SequenceClipGpxItem* item = ClipItem(change.id);
        if (!item)
            return;
        const auto clip = item->Clip();
        if (!clip)
            return;
        // A change of track needs new items, not a move of the old ones, because handles are built
        // for the height of their row. The span is recorded twice, before from the old bar and
        // after from the clip, to cover the neighbours on both rows.
        if (change.field == common::FieldClipParentTrack) {
            // The place it leaves on its old row and the place it takes on its new one.
            ScheduleClipRefresh(*item);
            ReparentClipItem(clip);
            RepositionClipTransitions(*clip);
            ScheduleClipRefresh(*clip);
            return;
        }
        const bool ends = change.field == common::FieldClipStartFrame || change.field == common::FieldClipEnd;
        if (ends)
            ScheduleClipRefresh(*item); // where the bar stood
        // Brings the parts of a clip up to date in the order they depend on each other: the bar
        // first, then the curve along it, then the points on the curve, and last the handles.
        item->UpdateGeometry();
        item->update();
        RefreshCurve(change.id);
        RelayoutObjectKeyFrames(clip);
        UpdateClipCurveVisibility(clip, HorizontalScale());
        // Handles under the mouse are left alone. Refreshing them in the middle of a drag would
        // move them away from the pointer that is driving the change.
        if (SequenceObjectGpxItem* handles = FindHandles(change.id); handles && !IsDragging(handles)) {
            handles->Refresh();
            // Moved or trimmed into the window: the handles join the row.
            SequenceTrackGpxItem* row = item->Row();
            if (row && handles->parentItem() != row && InHandleWindow(*clip))
                StandHandles(row);
        }
        if (ends) {
            // The clip and the clips it touches now place their edge handles at once; those it
            // has left, and the transitions, follow with the deferred refresh.
            UpdateEdgeModesAround(clip);
            ScheduleClipRefresh(*clip);
        }
        return;
    }
    if (change.type == common::TypeTransition) {
        TransitionGpxItem* item = TransitionItem(change.id);
        if (!item)
            return;
        PlaceTransition(item, false);
        item->update();
        return;
    }
    if (change.type != common::TypeSequence)
        return;
    if (change.field == common::FieldSequenceTimelineTool) {
        // The tool is read from the model and not from the message, so every view of the sequence
        // ends up with the same one.
        ApplyTool(model->TimelineTool());
        return;
    }
    if ((change.field == common::FieldSequenceVideoTrackPreviewSize && m_kind == common::TypeVisualClip)
        || (change.field == common::FieldSequenceAudioTrackPreviewSize && m_kind == common::TypeAudioClip)) {
        // Rows of a new height lay their curves out again themselves; the size's rule for which
        // curves show is applied to all of them here.
        RebuildTrackItems();
        OnScaleChanged(HorizontalScale());
        if (m_kind == common::TypeVisualClip)
            UpdateVideoThumbnails(2);
        else
            UpdateAudioWaveforms(2);
        return;
    }
    // Applies fields common to all timelines and reports which it was. Only a change of length
    // needs more work here, as the rows must be made as wide as the sequence is long.
    if (common::ApplyTimelineField(*this, *model, change.field) == common::TimelineField::Length) {
        const double width = std::max(0, FrameCount()) * UnitsPerFrame;
        bool resized = false;
        for (QGraphicsRectItem* row : m_rowItems) {
            resized = resized || row->rect().width() != width;
            row->setRect(0, 0, width, row->rect().height());
        }
        if (m_proxy)
            m_proxy->setRect(0, 0, width, m_proxy->rect().height());
        // The curves span their rows: laid out again only when the rows' width changed.
        if (resized)
            UpdateAllCurves(HorizontalScale());
    }
}

bool SequenceTimelineGpxView::IsItemInteractive(QGraphicsItem* item)
{
    // A handle that starts no drag with the present tool passes the press on to its clip.
    return item
        && (item->type() == QGraphicsItem::UserType + m_kind || item->type() == common::TrackObjectHandleItem::Type
            || item->type() == common::ValueGraphCurveGraphicsItem::Type
            || item->type() == common::ValueGraphKeyFrameGraphicsItem::Type
            || item->type() == common::ValueGraphHandleGraphicsItem::Type);
}

// Plain lookup that leaves the handles where they are. Code inside the view uses this one;
// HandlesItem has a side effect.
SequenceObjectGpxItem* SequenceTimelineGpxView::FindHandles(const qvtl::QvID& id) const
{
    const auto* found = m_handles.Find(id);
    return found ? found->value : nullptr;
}

// Hands the handles to a caller outside the view's own bookkeeping. They are pinned, which makes
// StandHandles keep them on the row even when their clip is far from the visible frames, and they
// are brought onto the row if they were in the store.
SequenceObjectGpxItem* SequenceTimelineGpxView::HandlesItem(const qvtl::QvID& id) const
{
    SequenceObjectGpxItem* handles = FindHandles(id);
    if (handles && !handles->IsPinned()) {
        // The caller may look at the handles or their row as it pleases.
        handles->SetPinned(true);
        const SequenceClipGpxItem* bar = ClipItem(id);
        if (SequenceTrackGpxItem* row = bar ? bar->Row() : nullptr; row && handles->parentItem() != row)
            const_cast<SequenceTimelineGpxView*>(this)->StandHandles(row, handles);
    }
    return handles;
}

// Converts the viewport, widened by 100 pixels on both sides, to a range of frames rounded
// outward. It fails without a content item or scene, and also for values that are not finite or
// beyond 1e15, which could not be turned into whole numbers reliably.
bool SequenceTimelineGpxView::ShownFrames(std::int64_t& first, std::int64_t& last) const
{
    const QGraphicsRectItem* content = ContentItem();
    if (!content || !scene())
        return false;
    // Handles keep their size in pixels and reach past their clips' ends by at most their width.
    constexpr int kPad = 100;
    const QRect area = viewport()->rect().adjusted(-kPad, 0, kPad, 0);
    const double left = content->mapFromScene(mapToScene(area.topLeft())).x() / UnitsPerFrame;
    const double right = content->mapFromScene(mapToScene(area.topRight())).x() / UnitsPerFrame;
    const double lowest = std::floor(std::min(left, right));
    const double highest = std::ceil(std::max(left, right));
    constexpr double kLimit = 1e15;
    if (!std::isfinite(lowest) || !std::isfinite(highest) || lowest < -kLimit || highest > kLimit)
        return false;
    first = static_cast<std::int64_t>(lowest);
    last = static_cast<std::int64_t>(highest);
    return true;
}

// Keeps a window of frames three times as wide as what is shown and reports whether it changed.
// Shown frames 1000 to 1099 give a span of 100 and a window from 900 to 1199, so short scrolls
// change nothing. Without a usable range the window is marked invalid, which counts as covering
// everything.
bool SequenceTimelineGpxView::UpdateHandleWindow()
{
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (!ShownFrames(first, last)) {
        const bool changed = m_handleWindow.valid;
        m_handleWindow = HandleWindow();
        return changed;
    }
    const std::int64_t span = last - first + 1;
    HandleWindow& window = m_handleWindow;
    // The last condition shrinks the window after zooming in. A window from 900 to 1199 is 299
    // wide; with 30 frames shown the limit is 240, so it is made anew, while with 40 shown the
    // limit is 320 and it stays.
    if (window.valid && first >= window.first && last <= window.last && window.last - window.first < 8 * span)
        return false;
    window.valid = true;
    window.first = first - span;
    window.last = last + span;
    return true;
}

// Moves the handles and curves along with the window. It does nothing while the shown frames stay
// within the present window, so it can be called for every scroll step.
bool SequenceTimelineGpxView::RefreshHandleWindow()
{
    const HandleWindow before = m_handleWindow;
    if (!UpdateHandleWindow())
        return false;
    for (const auto& [id, row] : m_tracks)
        StandHandles(row);
    // The curves of clips the window left or reached stand on their row or leave it; a track's
    // curve spans the window whatever it is.
    const double scale = HorizontalScale();
    // If either window was invalid there is no range to compare, and all curves are checked.
    if (!before.valid || !m_handleWindow.valid) {
        for (const auto& [id, curve] : m_curveItems)
            UpdateCurveOpacity(curve, scale);
        ScheduleCurvesNearView();
        return true;
    }
    for (const auto& [id, row] : m_tracks) {
        const auto track = row->Track();
        if (!track)
            continue;
        // Clips in the old window may have to lose their curve and clips in the new one may gain
        // theirs, so both ranges are walked. A clip in both is simply updated twice.
        for (const HandleWindow* window : {&before, static_cast<const HandleWindow*>(&m_handleWindow)}) {
            for (const auto& clip : track->Objects().FindInRange(window->first, window->last + 1)) {
                if (common::ValueGraphCurveGraphicsItem* curve = clip ? FindCurve(clip->ID()) : nullptr)
                    UpdateCurveOpacity(curve, scale, clip->ID());
            }
        }
    }
    // The clips the window reached have their curves made once they show.
    ScheduleCurvesNearView();
    return true;
}

// Works the window out on first use, so clips created before the view was shown or resized are
// judged as well. A clip that only touches the window's first or last frame counts as inside.
bool SequenceTimelineGpxView::InHandleWindow(const ledra::AbstractSequenceObject& clip)
{
    if (!m_handleWindow.valid)
        UpdateHandleWindow();
    const HandleWindow& window = m_handleWindow;
    return !window.valid || (clip.StartFrame() <= window.last && clip.EndFrame() >= window.first);
}

// Decides which handles stand on a row and which wait in its store. Wanted are those of clips in
// the window, those pinned or being dragged, and an extra one named by the caller. Handles
// belonging to another row are refused by onRow.
void SequenceTimelineGpxView::StandHandles(SequenceTrackGpxItem* row, SequenceObjectGpxItem* extra)
{
    const auto track = row ? row->Track() : nullptr;
    if (!track)
        return;
    const auto onRow = [row](const SequenceObjectGpxItem* handles) {
        return handles->parentItem() == row || row->IsStored(handles);
    };
    const auto byOrder = [](const SequenceObjectGpxItem* a, const SequenceObjectGpxItem* b) {
        return a->StandOrder() < b->StandOrder();
    };
    std::vector<SequenceObjectGpxItem*>& standing = row->StandingHandles();
    std::vector<SequenceObjectGpxItem*> wanted;
    const HandleWindow& window = m_handleWindow;
    const auto clips = window.valid
        ? track->Objects().FindInRange(window.first, window.last + 1)
        : std::vector<ledra::SequenceObjectPtr>(track->Objects().begin(), track->Objects().end());
    wanted.reserve(clips.size() + 1);
    for (const auto& clip : clips) {
        if (SequenceObjectGpxItem* handles = clip ? FindHandles(clip->ID()) : nullptr; handles && onRow(handles))
            wanted.push_back(handles);
    }
    for (SequenceObjectGpxItem* handles : standing) {
        if (handles->IsPinned() || IsDragging(handles))
            wanted.push_back(handles);
    }
    if (extra && onRow(extra))
        wanted.push_back(extra);
    // The set operations below need both lists sorted by standing order. The standing list is
    // sorted because it is the result of the last run, or was extended with a newer clip in
    // CreateClipItem.
    std::sort(wanted.begin(), wanted.end(), byOrder);
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    // The scene stacks siblings of one z in the order they joined their parent, so a newcomer is
    // put behind every standing one made after it: those leave and join again after it.
    std::vector<SequenceObjectGpxItem*> leaving;
    std::vector<SequenceObjectGpxItem*> coming;
    std::set_difference(standing.begin(), standing.end(), wanted.begin(), wanted.end(), std::back_inserter(leaving),
                        byOrder);
    std::set_difference(wanted.begin(), wanted.end(), standing.begin(), standing.end(), std::back_inserter(coming),
                        byOrder);
    // With 2, 5 and 9 standing and 2, 4 and 9 wanted, 5 leaves and 4 comes. As 9 was made after 4
    // it also leaves and comes again, so the row is joined by 4 and then 9 and the order becomes
    // 2, 4, 9.
    if (!coming.empty()) {
        const std::uint64_t first = coming.front()->StandOrder();
        for (SequenceObjectGpxItem* handles : standing) {
            if (handles->StandOrder() > first && std::binary_search(wanted.begin(), wanted.end(), handles, byOrder)) {
                leaving.push_back(handles);
                coming.push_back(handles);
            }
        }
        std::sort(coming.begin(), coming.end(), byOrder);
    }
    // All departures come before the arrivals, since handles in both lists must have left the row
    // for their return to place them last.
    for (SequenceObjectGpxItem* handles : leaving)
        handles->setParentItem(row->HandleStore(handles->StandOrder()));
    for (SequenceObjectGpxItem* handles : coming) {
        handles->setParentItem(row);
        MakeEdges(handles);
    }
    standing = std::move(wanted);
}

// Builds the edge handles once; an existing start handle shows that it has been done. New handles
// are visible by default, so the present tool's rule is applied right away.
void SequenceTimelineGpxView::MakeEdges(SequenceObjectGpxItem* handles) const
{
    if (handles->StartHandle())
        return;
    // Made on the row, after their owner: they stack as they would had they stood there always.
    handles->CreateHandles();
    ShowHandlesForTool(handles);
}

// Asks for the body handle only if it was already built, so that the question does not create one.
bool SequenceTimelineGpxView::IsDragging(const SequenceObjectGpxItem* handles)
{
    for (const common::TrackObjectHandleItem* handle :
         {handles->StartHandle(), handles->BuiltBodyHandle(), handles->EndHandle()}) {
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

// An item tied to a clip belongs to the view of that clip's kind, and one that is tied to neither
// kind is shown in both. Other items name their lane directly.
bool SequenceTimelineGpxView::IsTimelineItemOfView(const common::TimelineItem& item) const
{
    if (item.Kind() == common::TimelineItem::ClipItem)
        return m_kind == common::TypeVisualClip ? item.ObjectKind() != common::TypeAudioClip
                                                : item.ObjectKind() != common::TypeVisualClip;
    return item.Lane() == TimelineKind();
}

int SequenceTimelineGpxView::TrackCount() const
{
    const auto sequence = SequenceOf(Model());
    if (!sequence)
        return 0;
    return static_cast<int>(m_kind == common::TypeVisualClip ? sequence->VideoTracks().size()
                                                             : sequence->AudioTracks().size());
}

// Finds the row an indicator stands on. For the three kinds listed the track index counts; for the
// others the row of the clip with the item's identifier is tried first and the index is the
// fallback.
QGraphicsItem* SequenceTimelineGpxView::IndicatorParent(const common::TimelineItem& item, bool inserting)
{
    const int kind = item.Kind();
    const bool byIndex = kind == 1002 || kind == 1003 || kind == 1006;
    const auto sequence = SequenceOf(Model());
    if (!sequence)
        return nullptr;
    if (!byIndex) {
        // The row of the track that holds the item's clip.
        if (const auto clip = sequence->FindSequenceObjectByID(item.ID()))
            return TrackRowItem(clip->ParentTrackID());
        const auto index = item.TrackIndex();
        return index >= 0 && index < static_cast<std::int64_t>(m_rowItems.size())
            ? m_rowItems[static_cast<std::size_t>(index)]
            : nullptr;
    }
    const auto index = item.TrackIndex();
    const int count = TrackCount();
    // With three tracks the indices 0 to 2 find their rows and 3 finds the proxy row, which stands
    // for a track yet to be made. When an indicator is being inserted, any other index also goes
    // to the proxy row, so the indicator always has a parent to begin with.
    if (index >= 0 && index < count) {
        const auto& track = m_kind == common::TypeVisualClip
            ? std::static_pointer_cast<ledra::AbstractSequenceTrack>(sequence->VideoTracks()[std::size_t(index)])
            : std::static_pointer_cast<ledra::AbstractSequenceTrack>(sequence->AudioTracks()[std::size_t(index)]);
        return TrackRowItem(track->ID());
    }
    // Past the last track the item stands for a new track: the proxy row.
    if (inserting || index == count)
        return m_proxy;
    return nullptr;
}

// Shows the proxy row while at least one visible indicator stands on it. The item's own visibility
// is asked, because an indicator on a hidden row counts as hidden in Qt whatever its item says,
// and the row would then never appear.
void SequenceTimelineGpxView::UpdateProxyVisibility()
{
    if (!m_proxy)
        return;
    bool shown = false;
    for (const auto& [id, indicator] : m_indicators) {
        if (indicator->parentItem() == m_proxy && indicator->Item() && indicator->Item()->IsVisible())
            shown = true;
    }
    // Called for every indicator change of a drag: the rows move only when the proxy row comes
    // or goes, and their sizes never change here.
    if (m_proxy->isVisible() == shown)
        return;
    SetProxyTrackVisible(shown);
    StackTrackRows();
}

// Keeps the drop and preview indicators in step with the model's timeline items. An insert that is
// already known or belongs to the other view is ignored. The proxy row is made first if it is
// missing, since the indicator may have to stand on it.
void SequenceTimelineGpxView::OnTimelineItemMessage(const common::Message& message)
{
    if (message.Type() == common::MsgInsert) {
        const auto& insert = static_cast<const common::InsertMsg&>(message);
        const auto* held = boost::any_cast<std::shared_ptr<common::TimelineItem>>(&insert.object);
        if (!held || !*held || !IsTimelineItemOfView(**held) || Indicator((*held)->ID()))
            return;
        const auto& item = *held;
        if (!m_proxy)
            RebuildTrackItems();
        QGraphicsItem* parent = IndicatorParent(*item, true);
        if (!parent)
            return;
        auto* indicator = new common::IndicatorGpxItem(item, parent);
        indicator->SetStartFrame(item->StartFrame());
        m_indicators[item->ID()] = indicator;
        if (parent == m_proxy) {
            SetProxyTrackVisible(true);
            RebuildTrackItems();
        }
    } else if (message.Type() == common::MsgRemove) {
        const auto& remove = static_cast<const common::RemoveMsg&>(message);
        const auto found = m_indicators.find(remove.id);
        if (found == m_indicators.end())
            return;
        delete found->second;
        m_indicators.erase(found);
    } else if (message.Type() == common::MsgFieldChange) {
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        common::IndicatorGpxItem* indicator = Indicator(change.id);
        if (!indicator || !indicator->Item())
            return;
        const auto& item = indicator->Item();
        switch (change.field) {
        case 5650: indicator->SetStartFrame(item->StartFrame()); break;
        case 5651: indicator->LengthChanged(); break;
        case 5652: indicator->setVisible(item->IsVisible()); break;
        case 5653: {
            // When no row fits the new track index, the indicator keeps its old parent and is
            // hidden. It stays in the table, so a later index that does fit brings it back.
            QGraphicsItem* parent = IndicatorParent(*item, false);
            if (parent)
                indicator->setParentItem(parent);
            indicator->setVisible(parent && item->IsVisible());
            indicator->SetStartFrame(item->StartFrame());
            break;
        }
        default: break;
        }
        // Runs for unlisted fields too: a repaint is cheap, and any change may have altered
        // whether the proxy row is needed.
        indicator->update();
        UpdateProxyVisibility();
    }
}

void SequenceTimelineGpxView::SetTrackItemBorderColor(const QColor& color)
{
    m_trackItemBorderColor = color;
    RestyleItems();
}

void SequenceTimelineGpxView::SetTrackItemBrush(const QBrush& brush)
{
    m_trackItemBrush = brush;
    RestyleItems();
}

void SequenceTimelineGpxView::SetDropTrackItemBorderColor(const QColor& color)
{
    m_dropTrackItemBorderColor = color;
    RestyleItems();
}

void SequenceTimelineGpxView::SetDropTrackItemBrush(const QBrush& brush)
{
    m_dropTrackItemBrush = brush;
    RestyleItems();
}

void SequenceTimelineGpxView::SetObjectItemBorderColor(const QColor& color)
{
    m_objectItemBorderColor = color;
    RestyleItems();
}

void SequenceTimelineGpxView::SetVideoObjectItemBrush(const QBrush& brush)
{
    m_videoObjectItemBrush = brush;
    RestyleItems();
}

void SequenceTimelineGpxView::SetAudioObjectItemBrush(const QBrush& brush)
{
    m_audioObjectItemBrush = brush;
    RestyleItems();
}

void SequenceTimelineGpxView::SetObjectItemSelectedBrush(const QBrush& brush)
{
    m_objectItemSelectedBrush = brush;
    RestyleItems();
}

void SequenceTimelineGpxView::SetTextColor(const QColor& color)
{
    m_textColor = color;
    RestyleItems();
}

void SequenceTimelineGpxView::SetSelectedTextColor(const QColor& color)
{
    m_selectedTextColor = color;
    RestyleItems();
}

// Bars read their colours from the view while they paint, so a repaint is enough for them. The
// proxy row holds copies of its pen and brush, which have to be set again.
void SequenceTimelineGpxView::RestyleItems()
{
    if (m_proxy) {
        m_proxy->setPen(QPen(m_dropTrackItemBorderColor));
        m_proxy->setBrush(m_dropTrackItemBrush);
    }
    viewport()->update();
}

// The kind given here fixes the view to visual clips: video tracks, opacity curves and film
// strips.
VideoTimelineGpxView::VideoTimelineGpxView(QWidget* parent)
    : SequenceTimelineGpxView(common::TypeVisualClip, parent)
{
}

// The kind given here fixes the view to audio clips: audio tracks with the master track, level
// curves and waveforms.
AudioTimelineGpxView::AudioTimelineGpxView(QWidget* parent)
    : SequenceTimelineGpxView(common::TypeAudioClip, parent)
{
}

// Mouse input, the timeline's own drags and the drags passing over the view.

namespace {

constexpr int kFieldNone = 0;

bool IsClipItemType(int type, int kind) { return type == QGraphicsItem::UserType + kind; }

/// The selection message kind of a clip: 1203 visual, 1204 audio.
int ClipDataType(const ledra::AbstractSequenceObject& clip)
{
    // Any kind other than visual and audio throws. The callers run inside handlers that catch it
    // and log it, so no selection with a wrong kind is posted.
    switch (clip.ObjectKind()) {
    case ledra::AbstractSequenceObject::Visual: return common::TypeVisualClip;
    case ledra::AbstractSequenceObject::Audio: return common::TypeAudioClip;
    default: throw std::invalid_argument("Unknown object type");
    }
}

// Replaces the model's selection as a whole, so a caller has to include all that should stay
// selected. An empty table clears it.
void PostSelection(const std::shared_ptr<SequenceModel>& model, const QHash<int, QList<qvtl::QvID>>& selection,
                   int primaryKind, const qvtl::QvID& primary)
{
    common::SelectionChangedMsg message(selection, primaryKind, primary, 0, 0);
    message.broadcast = true;
    model->Notify(message);
}

} // namespace

// Rounds to the nearest frame, with halves going up on both sides of zero. Converting to int cuts
// toward zero, so negative values are first shifted: for -2.3 a is -3, the rest 0.7 plus 0.5 is
// cut to 1, and the result is -2. For -2.5 the result is also -2.
int SequenceTimelineGpxView::RoundedFrame(double frames)
{
    if (frames >= 0)
        return static_cast<int>(frames + 0.5);
    const int a = static_cast<int>(frames - 1);
    return a + static_cast<int>(frames - a + 0.5);
}

std::shared_ptr<ledra::Transition> SequenceTimelineGpxView::TransitionAtViewPoint(const QPoint& viewPos) const
{
    for (QGraphicsItem* item : items(viewPos)) {
        if (item->type() == TransitionGpxItem::Type)
            return static_cast<TransitionGpxItem*>(item)->Transition();
    }
    return nullptr;
}

// Asks the view and not the scene for the items at the point. The view applies its own transform,
// which items that ignore the zoom need to be hit where they are seen.
bool SequenceTimelineGpxView::DraggableHandleAt(const QPointF& scenePos) const
{
    if (!scene())
        return false;
    // The view's lookup: handles keep their size in pixels whatever the zoom.
    for (QGraphicsItem* item : items(mapFromScene(scenePos))) {
        if (item->type() == common::TrackObjectHandleItem::Type && item->isVisible()
            && static_cast<common::TrackObjectHandleItem*>(item)->IsDraggable())
            return true;
    }
    return false;
}

// Frame under a view position, counted from the content item and not from the scene's origin.
// Points left of the first frame give negative frames, which RoundedFrame handles.
int SequenceTimelineGpxView::FrameAtViewPoint(const QPoint& viewPos) const
{
    const QPointF scenePoint = mapToScene(viewPos);
    const QPointF content = ContentItem() ? ContentItem()->mapFromScene(scenePoint) : scenePoint;
    return RoundedFrame(std::trunc(content.x()) / UnitsPerFrame);
}

namespace {

using SnapHits = QList<std::shared_ptr<ledra::AbstractSequenceObject>>;

/// The flags of an object's far edge after a clip-edge snap: 4 when one of the clips snapped to
/// lines up with the whole object, then the playhead, in and out point at the far edge.
int FarEdgeFlags(const ledra::EditorSequence& sequence, int farEdge, bool anyAligned)
{
    int flags = anyAligned ? common::Snapping::SnapClipEdge : 0;
    if (farEdge == sequence.CurrentFrame())
        flags |= common::Snapping::SnapPlayhead;
    if (farEdge == sequence.InPoint())
        flags |= common::Snapping::SnapInPoint;
    if (farEdge == sequence.OutPoint())
        flags |= common::Snapping::SnapOutPoint;
    return flags;
}

void StoreSnapObjects(common::AbstractTimelineGpxView::SnapRecord& record, int frame, const SnapHits& objects)
{
    record.frame = frame;
    record.objects.assign(objects.begin(), objects.end());
    record.targets.clear();
}

} // namespace

// Snaps the start of an object and shows the snap lines. It returns the flags of what was met, or
// 0, and writes the snapped frame only when there is a snap. The reach is one over the scale, so
// it stays the same on screen at every zoom.
int SequenceTimelineGpxView::SnapObjectStart(int frame, int start, int end, int* snapped, bool resizing)
{
    ShowObjectEndSnap(0, 0);
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence || sequence->TimelineSnapMode() == ledra::SnapMode_Off) {
        ShowObjectStartSnap(0, 0);
        return 0;
    }
    int frameSnapped = frame;
    SnapHits hits;
    const int flags = common::Snapping::SequenceSnap(sequence, 1.0 / HorizontalScale(), frame, &frameSnapped, &hits);
    // While resizing, a start that snaps onto the object's own end would leave it no length, so
    // that counts as no snap.
    if (flags == 0 || (resizing && frameSnapped == end)) {
        ShowObjectStartSnap(0, 0);
        ShowObjectEndSnap(0, 0);
        return 0;
    }
    if (snapped)
        *snapped = frameSnapped;
    StoreSnapObjects(StartSnap(), frameSnapped, hits);
    ShowObjectStartSnap(flags, frameSnapped);
    if (flags & common::Snapping::SnapClipEdge) {
        // When the start meets a clip's edge, the other end may line up as well. An object from
        // 100 to 150 moved to 200 ends at 250, and a clip that starts at 200 with length 50
        // matches it on both sides. In a resize the end stays: a start snapped to 120 leaves 150
        // and a length of 30.
        const int farEdge = resizing ? end : frameSnapped + (end - start);
        const int length = resizing ? end - frameSnapped : end - start;
        SnapHits aligned;
        for (const auto& hit : hits)
            if (hit && hit->StartFrame() == frameSnapped && hit->Length() == length)
                aligned.append(hit);
        const int farFlags = FarEdgeFlags(*sequence, farEdge, !aligned.isEmpty());
        if (farFlags != 0) {
            StoreSnapObjects(EndSnap(), farEdge, aligned);
            ShowObjectEndSnap(farFlags, farEdge);
        }
    }
    return flags;
}

// Mirror image of SnapObjectStart for the trailing edge. An object of 50 frames whose end snaps to
// 250 has its far edge at 200, and the clips compared are those that end at 250 with the same
// length.
int SequenceTimelineGpxView::SnapObjectEnd(int frame, int start, int end, int* snapped, bool resizing)
{
    ShowObjectStartSnap(0, 0);
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence || sequence->TimelineSnapMode() == ledra::SnapMode_Off) {
        ShowObjectEndSnap(0, 0);
        return 0;
    }
    int frameSnapped = frame;
    SnapHits hits;
    const int flags = common::Snapping::SequenceSnap(sequence, 1.0 / HorizontalScale(), frame, &frameSnapped, &hits);
    if (flags == 0 || (resizing && frameSnapped == start)) {
        ShowObjectStartSnap(0, 0);
        ShowObjectEndSnap(0, 0);
        return 0;
    }
    if (snapped)
        *snapped = frameSnapped;
    StoreSnapObjects(EndSnap(), frameSnapped, hits);
    ShowObjectEndSnap(flags, frameSnapped);
    if (flags & common::Snapping::SnapClipEdge) {
        const int farEdge = resizing ? start : frameSnapped - (end - start);
        const int length = resizing ? frameSnapped - start : end - start;
        SnapHits aligned;
        for (const auto& hit : hits)
            if (hit && hit->EndFrame() == frameSnapped && hit->Length() == length)
                aligned.append(hit);
        const int farFlags = FarEdgeFlags(*sequence, farEdge, !aligned.isEmpty());
        if (farFlags != 0) {
            StoreSnapObjects(StartSnap(), farEdge, aligned);
            ShowObjectStartSnap(farFlags, farEdge);
        }
    }
    return flags;
}

// Finds the frame for a drop: the start may snap first, then the end, and failing both the clamped
// frame is used. For a drop at 95 with length 50 whose start meets nothing, an end at 145 that
// snaps to 150 gives 100. Snap lines drawn by a refused attempt are taken down before the clamped
// frame is returned.
int SequenceTimelineGpxView::SnapDropFrame(int frame, int start, int end, int length)
{
    const auto model = Model();
    const int maxFrame = model ? SequenceCommon::MaxFrameCount(*model) : 0;
    const int clamped = std::clamp(frame, 0, std::max(0, maxFrame - 1));
    // A snap that would put the start before the sequence or past its ten hours is not taken.
    const auto inRange = [&](int value) { return value >= 0 && value < std::max(1, maxFrame); };
    int snapped = clamped;
    if (SnapObjectStart(clamped, start, end, &snapped, false) != 0 && inRange(snapped))
        return snapped;
    if (SnapObjectEnd(clamped + length, start, end, &snapped, false) != 0 && inRange(snapped - length))
        return snapped - length;
    ShowObjectStartSnap(0, 0);
    ShowObjectEndSnap(0, 0);
    return clamped;
}

void SequenceTimelineGpxView::mousePressEvent(QMouseEvent* event)
{
    const auto model = Model();
    if (!model || !model->Sequence()) {
        AbstractTimelineGpxView::mousePressEvent(event);
        return;
    }
    bool baseRan = false;
    try {
        baseRan = HandlePress(event, model);
    } catch (const std::exception& error) {
        // An item whose object has gone, or an object of a kind the model does not know.
        WarnOnce(error.what());
        if (!baseRan)
            AbstractTimelineGpxView::mousePressEvent(event);
    }
}

// Acts on a press according to the tool and returns once it has been dealt with. Slicing and track
// selection are finished here; the edit tools note the pressed item, so that a later move can turn
// it into a drag; everything else ends in the base class, which handles selection.
bool SequenceTimelineGpxView::HandlePress(QMouseEvent* event, const std::shared_ptr<SequenceModel>& model)
{
    if (event->button() != Qt::LeftButton) {
        AbstractTimelineGpxView::mousePressEvent(event);
        return true;
    }
    m_pressPosition = event->pos();
    const int tool = model->TimelineTool();
    const QPointF scenePos = mapToScene(event->pos());
    const int frame = FrameAtViewX(event->pos().x());
    const auto document = model->Document();
    if (const auto reporter = document ? document->AnalyticsReporter() : nullptr)
        reporter->ReportToolUsed(tool, frame);
    const auto sequence = model->Sequence();
    switch (tool) {
    case SequenceCommon::SliceTool: {
        const auto clip = ClipAtScenePoint(scenePos);
        // A slice outside any clip, or on a locked or unknown track, is used up without effect and
        // does not fall through to a selection.
        if (!clip)
            return true;
        const auto track = model->CachedTrack(clip->ParentTrackID());
        if (!track || track->IsLocked())
            return true;
        int snapped = -1;
        QList<std::shared_ptr<ledra::AbstractSequenceObject>> hits;
        common::Snapping::SequenceSnap(sequence, 1.0 / HorizontalScale(), frame, &snapped, &hits);
        // A snap onto the clip's own start or end is not used, because a cut there would split off
        // nothing. For a clip from 100 to 200, a press at 103 that snaps to 100 is cut at 103
        // after all, while a snap to a playhead at 105 is taken.
        const int slice =
            snapped == -1 || snapped == clip->StartFrame() || snapped == clip->EndFrame() ? frame : snapped;
        if (QApplication::keyboardModifiers() & Qt::AltModifier)
            SequenceTools::SliceAllClips(model, slice, {});
        else
            SequenceTools::SliceClip(model, clip, slice);
        return true;
    }
    case SequenceCommon::TrackSelectTool:
    case SequenceCommon::TrackSelectBackTool: {
        const auto track = TrackAtScenePoint(scenePos);
        if (!track)
            return true;
        const auto modifiers = QApplication::keyboardModifiers();
        // Alt leaves linked clips out and Shift keeps the selection to the pressed track. The
        // modifiers are read at the moment of the press.
        const bool includeLinked = !(modifiers & Qt::AltModifier);
        const bool after = tool == SequenceCommon::TrackSelectTool;
        if (modifiers & Qt::ShiftModifier) {
            if (after)
                SequenceTools::SelectTrackClipsAfter(model, track, frame, includeLinked);
            else
                SequenceTools::SelectTrackClipsBefore(model, track, frame, includeLinked);
        } else if (after) {
            SequenceTools::SelectClipsAfter(model, frame, includeLinked);
        } else {
            SequenceTools::SelectClipsBefore(model, frame, includeLinked);
        }
        return true;
    }
    case SequenceCommon::SelectionTool:
    case SequenceCommon::RippleEditTool:
    case SequenceCommon::RollEditTool:
    case SequenceCommon::RateStretchTool: {
        QGraphicsItem* item = itemAt(event->pos());
        m_pressedItem = nullptr;
        if (item && item->type() == common::ValueGraphKeyFrameGraphicsItem::Type) {
            // The base class runs first because it updates the scene's selection, which is read a
            // few lines on to find the points that move along.
            AbstractTimelineGpxView::mousePressEvent(event);
            auto* point = static_cast<common::ValueGraphKeyFrameGraphicsItem*>(item);
            const ledra::KeyFramePtr keyFrame = point->KeyFrame();
            const auto found = keyFrame ? m_keyFrameItems.find(keyFrame) : m_keyFrameItems.end();
            if (found == m_keyFrameItems.end())
                throw std::out_of_range("invalid map<K, T> key");
            const bool alt = QApplication::keyboardModifiers() == Qt::AltModifier;
            std::set<common::ValueGraphKeyFrameGraphicsItem*> dragged{point};
            for (QGraphicsItem* selected : scene()->selectedItems()) {
                if (selected->type() == common::ValueGraphKeyFrameGraphicsItem::Type)
                    dragged.insert(static_cast<common::ValueGraphKeyFrameGraphicsItem*>(selected));
            }
            // A key frame may be drawn by more than one point, and all of them must move together,
            // whether or not they are selected.
            dragged.insert(found->second.begin(), found->second.end());
            if (QApplication::keyboardModifiers() == Qt::ControlModifier) {
                m_copyOnMoveKeyFrames = common::TimelineSelection::KeyFrames(*model);
                m_copyOnMoveKeyFrames.insert(keyFrame);
            }
            const auto* curve = dynamic_cast<const common::ValueGraphCurveGraphicsItem*>(point->parentItem());
            // Slot 101 of a curve carries the identifier of the clip or track that owns it. The
            // mapping for that owner translates mouse positions to times and values; an owner
            // without a mapping throws and the press is given up.
            const qvtl::QvID owner = curve ? curve->data(101).value<qvtl::QvID>() : qvtl::QvID::Null();
            m_keyFrameEditor->SetGraphEditor(m_graphMappings.at(owner));
            m_keyFrameEditor->BeginKeyFrameDrag(point, dragged, alt);
            m_pressedItem = point;
            return true;
        }
        if (item && item->type() == common::ValueGraphHandleGraphicsItem::Type) {
            auto* handle = static_cast<common::ValueGraphHandleGraphicsItem*>(item);
            common::ValueGraphKeyFrameGraphicsItem* point = handle->Point();
            const auto* curve =
                point ? dynamic_cast<const common::ValueGraphCurveGraphicsItem*>(point->parentItem()) : nullptr;
            if (curve)
                m_keyFrameEditor->SetGraphEditor(m_graphMappings.at(curve->data(101).value<qvtl::QvID>()));
            m_keyFrameEditor->BeginHandleDrag(handle);
            // Grabbing a handle selects its point alone, so the edit and the selection agree on
            // which key frame is meant.
            if (point && !point->isSelected()) {
                scene()->clearSelection();
                point->setSelected(true);
            }
            AbstractTimelineGpxView::mousePressEvent(event);
            return true;
        }
        if (item && item->type() == common::ValueGraphCurveGraphicsItem::Type) {
            m_pressedItem = item;
            AbstractTimelineGpxView::mousePressEvent(event);
            return true;
        }
        // A press that an edge handle could use is not remembered, as otherwise the next move
        // would start a clip drag in place of the trim. Remembering alone does not end the press:
        // it goes on to the selection code below.
        if (item && item->data(100).isValid()
            && (IsClipItemType(item->type(), m_kind) || item->type() == TransitionGpxItem::Type)
            && !DraggableHandleAt(scenePos))
            m_pressedItem = item;
        break;
    }
    default: break;
    }
    // The drag, slip and slide tools, and the tools above on anything else.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == (Qt::ControlModifier | Qt::AltModifier)) {
        if (const auto clip = ClipAtScenePoint(scenePos)) {
            SelectLabel(model, *clip);
            return true;
        }
        AbstractTimelineGpxView::mousePressEvent(event);
        return true;
    }
    if (modifiers != Qt::NoModifier) {
        AbstractTimelineGpxView::mousePressEvent(event);
        return true;
    }
    // Each view's scene knows its own kind of clip only. A press on an empty row or on nothing
    // clears this scene, but clips selected in the other view would stay selected, so an empty
    // selection is posted to the model first.
    QGraphicsItem* item = itemAt(event->pos());
    const bool audioSelected = !SequenceTools::SelectedAudioObjects(*model).empty();
    const bool visualSelected = !SequenceTools::SelectedVisualObjects(*model).empty();
    const int type = item ? item->type() - QGraphicsItem::UserType : 0;
    const bool clearOther = (type == common::TypeVideoTrack && audioSelected)
        || (type == common::TypeAudioTrack && visualSelected)
        || (!item && m_kind == common::TypeVisualClip && audioSelected)
        || (!item && m_kind == common::TypeAudioClip && visualSelected);
    if (clearOther)
        PostSelection(model, {}, common::TypeNone, qvtl::QvID::Null());
    AbstractTimelineGpxView::mousePressEvent(event);
    return true;
}

// Selects the clips on all video and audio tracks whose label equals that of the pressed clip, in
// both views at once. No primary object is named, as none of them stands out.
void SequenceTimelineGpxView::SelectLabel(const std::shared_ptr<SequenceModel>& model,
                                          const ledra::AbstractSequenceObject& clip)
{
    const auto sequence = model->Sequence();
    QHash<int, QList<qvtl::QvID>> selection;
    const auto label = clip.Label();
    const auto add = [&](const auto& tracks) {
        for (const auto& track : tracks) {
            for (const auto& other : track->Objects()) {
                if (other->Label() == label)
                    selection[ClipDataType(*other)].append(other->ID());
            }
        }
    };
    add(sequence->VideoTracks());
    add(sequence->AudioTracks());
    PostSelection(model, selection, common::TypeNone, qvtl::QvID::Null());
}

void SequenceTimelineGpxView::mouseMoveEvent(QMouseEvent* event)
{
    const auto model = Model();
    // A drag mode other than none means that the view is panning or drawing a rubber band; such
    // moves belong to the base class.
    if (!model || !model->Sequence() || dragMode() != QGraphicsView::NoDrag) {
        AbstractTimelineGpxView::mouseMoveEvent(event);
        return;
    }
    try {
        HandleMove(event, model);
    } catch (const std::exception& error) {
        WarnOnce(error.what());
        // Forgotten after a failure so that the next move does not try the same drag again and
        // fail in the same way.
        m_pressedItem = nullptr;
        AbstractTimelineGpxView::mouseMoveEvent(event);
    }
}

// Decides whether a move shows a tip, starts a drag or is only passed on. A pressed curve or point
// keeps the move even when the pointer has left it, because the pressed item is preferred over the
// one under the mouse.
void SequenceTimelineGpxView::HandleMove(QMouseEvent* event, const std::shared_ptr<SequenceModel>& model)
{
    const int tool = model->TimelineTool();
    const bool leftOnly = event->buttons() == Qt::LeftButton;
    // Over a key frame or a curve, or dragging one: the value graph's own move and its tip.
    QGraphicsItem* graphItem = m_pressedItem ? m_pressedItem : itemAt(event->pos());
    if (graphItem
        && (graphItem->type() == common::ValueGraphKeyFrameGraphicsItem::Type
            || graphItem->type() == common::ValueGraphCurveGraphicsItem::Type)) {
        AbstractTimelineGpxView::mouseMoveEvent(event);
        if (leftOnly && !m_pressedItem)
            return;
        if (graphItem->type() == common::ValueGraphKeyFrameGraphicsItem::Type)
            ShowKeyFrameToolTip(static_cast<common::ValueGraphKeyFrameGraphicsItem*>(graphItem));
        else
            ShowCurveToolTip(static_cast<common::ValueGraphCurveGraphicsItem*>(graphItem), event->pos());
        return;
    }
    if (tool == SequenceCommon::SelectionTool || tool == SequenceCommon::RippleEditTool
        || tool == SequenceCommon::RollEditTool || tool == SequenceCommon::RateStretchTool) {
        if (leftOnly && m_pressedItem) {
            if (m_pressedItem->type() == TransitionGpxItem::Type) {
                // A transition waits until the pointer has gone the platform's drag distance, so a
                // slightly shaky click does not start a drag. The pressed item is dropped before
                // the drag begins, since the item may be deleted while the drag runs.
                if ((m_pressPosition - event->pos()).manhattanLength() >= QApplication::startDragDistance()) {
                    const auto transition = static_cast<TransitionGpxItem*>(m_pressedItem)->Transition();
                    if (!transition)
                        throw std::bad_weak_ptr();
                    m_pressedItem = nullptr;
                    StartTransitionDrag(model, *transition);
                    return;
                }
            } else if (!SequenceTools::SelectedSequenceObjects(*model).empty()) {
                StartClipDrag(model);
                return;
            }
        }
    } else if ((tool == SequenceCommon::TrackSelectTool || tool == SequenceCommon::TrackSelectBackTool) && leftOnly
               && !SequenceTools::SelectedSequenceObjects(*model).empty()) {
        StartTrackSelectDrag(model);
        return;
    }
    AbstractTimelineGpxView::mouseMoveEvent(event);
}

// Drags all selected clips with the pressed one first in the payload. The pressed clip is taken
// out of the list before it goes to the front, so it is not there twice, and it goes along even if
// the selection does not contain it.
void SequenceTimelineGpxView::StartClipDrag(const std::shared_ptr<SequenceModel>& model)
{
    QList<std::shared_ptr<ledra::AbstractSequenceObject>> objects;
    for (const auto& clip : SequenceTools::SelectedSequenceObjects(*model))
        objects.append(clip);
    m_dragTrackOffset = 0;
    const auto pressed = static_cast<SequenceClipGpxItem*>(m_pressedItem)->Clip();
    if (!pressed)
        throw std::bad_weak_ptr();
    m_pressedItem = nullptr;
    // The pressed clip always leads the payload.
    objects.removeAll(pressed);
    objects.prepend(pressed);
    RunObjectDrag(model, objects, false);
}

// Drags the selection made by a track select tool, which has no pressed clip to lead it. Visual
// clips go to the front and audio clips to the back, and a press on an audio track moves the last
// one to the front. The selection must not be empty, which HandleMove has checked.
void SequenceTimelineGpxView::StartTrackSelectDrag(const std::shared_ptr<SequenceModel>& model)
{
    QList<std::shared_ptr<ledra::AbstractSequenceObject>> objects;
    for (const auto& clip : SequenceTools::SelectedSequenceObjects(*model)) {
        if (clip->ObjectKind() == ledra::AbstractSequenceObject::Visual)
            objects.prepend(clip);
        else
            objects.append(clip);
    }
    m_dragTrackOffset = 0;
    const auto sequence = model->Sequence();
    if (const auto pressedTrack = TrackAtScenePoint(mapToScene(m_pressPosition))) {
        const auto p = static_cast<int>(common::TrackCommands::FindTrackIndex(*sequence, pressedTrack));
        const bool video = pressedTrack->Type() == ledra::AbstractSequenceTrack::Video;
        if (!video)
            objects.prepend(objects.takeLast());
        const qvtl::QvID firstTrack = objects.front()->ParentTrackID();
        const auto find = [&](const auto& tracks) {
            std::unordered_map<qvtl::QvID, int> indexOf;
            indexOf.reserve(tracks.size());
            for (std::size_t i = 0; i < tracks.size(); ++i)
                indexOf.emplace(tracks[i]->ID(), static_cast<int>(i));
            // A first object whose track is not among these tracks leaves the offset at 0.
            try {
                // The offset is the leading clip's track index less that of the pressed track. If
                // the clip is on track 2 and the press was on track 0, it is 2, so the drop can
                // keep the clips as far from the pointer as they were.
                m_dragTrackOffset = common::AtID(indexOf, firstTrack) - p;
            } catch (const std::invalid_argument&) {
            }
        };
        if (video)
            find(sequence->VideoTracks());
        else
            find(sequence->AudioTracks());
    }
    RunObjectDrag(model, objects, true);
}

// Packs the objects and runs the drag until the drop. The grab offset is the pressed frame less
// the earliest start: a press at 130 on clips that begin at 100 gives 30, and the drop can put the
// clips back by that much under the pointer.
void SequenceTimelineGpxView::RunObjectDrag(const std::shared_ptr<SequenceModel>& model,
                                            const QList<std::shared_ptr<ledra::AbstractSequenceObject>>& objects,
                                            bool trackSelect)
{
    const int grab = FrameAtViewPoint(m_pressPosition) - SequenceCommon::EarliestStart(objects);
    QByteArray payload;
    {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        // Count and grab offset come before the objects, and whoever reads the payload has to take
        // them in that order and with the same 32-bit widths.
        stream << qint32(objects.size()) << qint32(grab);
        // Each object by its identifier: the drop takes the clips from the model.
        for (const auto& clip : objects)
            SequenceCommon::SerializeAssets(*model, clip, stream, 11);
    }
    auto* mime = new QMimeData;
    mime->setData(common::MimeFormat::SequenceObject(), payload);
    auto* drag = new common::Drag(this);
    drag->setMimeData(mime);
    m_clipDragRunning = true;
    // Does not return before the drag has ended. Model messages are still handled meanwhile, so
    // items may be gone afterwards; nothing after this line uses an item. The flag marks the time
    // in which the view's own clips are in the air.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    m_clipDragRunning = false;
    // The drag loop showed its own cursors over the viewport: the tool's comes back.
    if (trackSelect)
        viewport()->setCursor(ToolCursor(model->TimelineTool(), devicePixelRatioF()));
    EmitDragComplete(model);
}

// Drags one transition by identifier. The format tells audio from visual transitions, so a target
// can refuse the wrong kind without reading the data, and copying is not offered.
void SequenceTimelineGpxView::StartTransitionDrag(const std::shared_ptr<SequenceModel>& model,
                                                  const ledra::Transition& transition)
{
    const QString kind = transition.PluginType() == 3 ? QStringLiteral("audio-transition-object")
                                                      : QStringLiteral("visual-transition-object");
    auto* mime = new QMimeData;
    mime->setData(common::DropManager::Format(kind),
                  common::MimeFormat::WriteTaggedIdentifier(QString::fromStdString(transition.ID().ToStdString())));
    auto* drag = new common::Drag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    EmitDragComplete(model);
}

void SequenceTimelineGpxView::EmitDragComplete(const std::shared_ptr<SequenceModel>& model) const
{
    const auto document = model ? model->Document() : nullptr;
    if (const auto controller = document ? document->SignalSlotController() : nullptr)
        emit controller->SignalExternalDragComplete();
}

// Ends whatever the press began. A key-frame drag is closed with the scene's signals blocked, as
// its points are deleted then and each selected one would otherwise report a changed selection.
// The base class runs last and sees the view at rest.
void SequenceTimelineGpxView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_keyFrameEditor && m_keyFrameEditor->IsEditing()) {
        const QSignalBlocker block(scene());
        m_keyFrameEditor->EndDrag();
        DeleteDraggedKeyFrameItems();
        m_copyOnMoveKeyFrames.clear();
    }
    m_pressedItem = nullptr;
    ShowObjectStartSnap(0, 0);
    ShowObjectEndSnap(0, 0);
    AbstractTimelineGpxView::mouseReleaseEvent(event);
}

// Opens a clip on a double click, whether its body or one of its edge handles was hit. A handle
// lies above the bar and would otherwise hide the clip from the test.
void SequenceTimelineGpxView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const auto model = Model();
    if (model && (event->buttons() & Qt::LeftButton)) {
        QGraphicsItem* item = itemAt(event->pos());
        if (item && item->type() == common::ValueGraphKeyFrameGraphicsItem::Type) {
            // A key frame moves the playhead onto itself, and nothing else happens.
            event->accept();
            if (const ledra::KeyFramePtr keyFrame =
                    static_cast<common::ValueGraphKeyFrameGraphicsItem*>(item)->KeyFrame()) {
                try {
                    common::KeyFrameActions::MovePlayheadToKeyFrame(model, keyFrame);
                } catch (const std::exception& error) {
                    WarnOnce(error.what());
                }
            }
            return;
        }
        if (item && IsClipItemType(item->type(), m_kind))
            emit SignalObjectDoubleClicked(static_cast<SequenceClipGpxItem*>(item)->ID());
        else if (item && item->type() == common::TrackObjectHandleItem::Type) {
            if (const auto* owner = dynamic_cast<const SequenceObjectGpxItem*>(
                    static_cast<common::TrackObjectHandleItem*>(item)->Owner()))
                if (const auto clip = owner->Clip())
                    emit SignalObjectDoubleClicked(clip->ID());
        }
    }
    AbstractTimelineGpxView::mouseDoubleClickEvent(event);
}

// A key frame gets the general timeline menu, other places the menu for the frame, track, clip and
// transition under the pointer. Those may be null, so a click on empty space still opens a menu.
// The event is accepted up front, so a failure does not pass it to a parent widget.
void SequenceTimelineGpxView::contextMenuEvent(QContextMenuEvent* event)
{
    const auto model = Model();
    const auto actions = model ? model->Actions() : nullptr;
    if (!model || !model->Sequence() || !actions) {
        AbstractTimelineGpxView::contextMenuEvent(event);
        return;
    }
    event->accept();
    try {
        if (QGraphicsItem* item = itemAt(event->pos());
            item && item->type() == QGraphicsItem::UserType + common::TypeKeyFrame) {
            if (QMenu* menu = actions->BuildTimelineMenu())
                menu->exec(event->globalPos());
            return;
        }
        const QPointF scenePos = mapToScene(event->pos());
        const auto transition = TransitionAtViewPoint(event->pos());
        const auto clip = ClipAtScenePoint(scenePos);
        const auto track = TrackAtScenePoint(scenePos);
        actions->ShowTimelineContextMenu(FrameAtViewPoint(event->pos()), track, clip, transition, event->globalPos());
    } catch (const std::exception& error) {
        WarnOnce(error.what());
    }
}

// Reports the scene's selection to the model. Signals are blocked while it does, and restored at
// the end even after an exception, because the catch lies inside.
void SequenceTimelineGpxView::OnSceneSelectionChanged()
{
    const auto model = Model();
    // An edge handle taking its drag rearranges the scene's selection for its looks only: the
    // model's selection decides what the drag takes along.
    if (!model || !scene() || (AutoScroll() && AutoScroll()->Handle()))
        return;
    const bool blocked = scene()->blockSignals(true);
    try {
        const common::CommonModel::Observer::BlockGuard guard(this);
        const bool ctrl = QApplication::keyboardModifiers() == Qt::ControlModifier;
        SequenceTools::ObjectSet clips;
        SequenceTools::ObjectSet kept;
        std::set<std::shared_ptr<ledra::Transition>> transitions;
        // This scene holds only its own kind of clip, so with Ctrl the other kind's selection is
        // fetched from the model and merged in. Without Ctrl the new selection replaces both.
        if (ctrl) {
            kept = m_kind == common::TypeVisualClip ? SequenceTools::SelectedAudioObjects(*model)
                                                    : SequenceTools::SelectedVisualObjects(*model);
            transitions = SequenceTools::SelectedTransitions(*model);
        }
        std::unordered_set<qvtl::QvID, qvtl::QvID::Hash> clipIds;
        std::set<ledra::KeyFramePtr> keyFrames;
        for (QGraphicsItem* item : scene()->selectedItems()) {
            const auto* handles = dynamic_cast<const SequenceObjectGpxItem*>(item);
            if (handles || IsClipItemType(item->type(), m_kind)) {
                const auto clip = handles ? handles->Clip() : static_cast<SequenceClipGpxItem*>(item)->Clip();
                if (!clip)
                    continue;
                clips.insert(clip);
                clipIds.insert(clip->ID());
                // With Ctrl, selecting a clip takes its linked partner along, provided the model
                // knows the partner.
                if (ctrl && !clip->LinkedObjectID().IsNull() && model->IsSequenceObjectCached(clip->LinkedObjectID())) {
                    const auto linked = model->CachedSequenceObject(clip->LinkedObjectID());
                    clips.insert(linked);
                    clipIds.insert(linked->ID());
                }
            } else if (item->type() == TransitionGpxItem::Type) {
                if (const auto transition = static_cast<TransitionGpxItem*>(item)->Transition())
                    transitions.insert(transition);
            } else if (item->type() == common::ValueGraphKeyFrameGraphicsItem::Type) {
                if (const auto keyFrame = static_cast<common::ValueGraphKeyFrameGraphicsItem*>(item)->KeyFrame())
                    keyFrames.insert(keyFrame);
            }
        }
        // A kept clip of the other kind stays if it has no partner or its partner is still
        // selected. If a video clip is deselected with Ctrl, its linked audio clip is dropped here
        // as well, so the pair leaves together.
        for (const auto& clip : kept) {
            if (clip->LinkedObjectID().IsNull() || clipIds.count(clip->LinkedObjectID()))
                clips.insert(clip);
        }
        QHash<int, QList<qvtl::QvID>> selection;
        for (const auto& clip : clips)
            selection[ClipDataType(*clip)].append(clip->ID());
        for (const auto& transition : transitions)
            selection[common::TypeTransition].append(transition->ID());
        std::unordered_set<qvtl::QvID, qvtl::QvID::Hash> rows;
        for (const auto& keyFrame : keyFrames) {
            selection[common::TypeKeyFrame].append(keyFrame->ID());
            // The property row that holds a selected key frame is selected too, once per row
            // however many of its key frames there are.
            if (const auto row = model->FindKeyFrameEntry(keyFrame); row && !rows.count(row->ID())) {
                rows.insert(row->ID());
                selection[common::TypePropertyRow].append(row->ID());
            }
        }
        int primaryKind = common::TypeNone;
        qvtl::QvID primary = qvtl::QvID::Null();
        // A primary object is named only when exactly one clip is selected; with several there is
        // no single one to show details for.
        if (clips.size() == 1) {
            primaryKind = ClipDataType(**clips.begin());
            primary = (*clips.begin())->ID();
        }
        PostSelection(model, selection, primaryKind, primary);
        UpdateKeyFrameHandles();
    } catch (const std::exception& error) {
        WarnOnce(error.what());
    }
    scene()->blockSignals(blocked);
}

// Undoes what a drag has shown: preview items, the viewer's mode, snap lines and the tip. The
// preview is reset after the viewer's mode is restored, since resetting it first could lose the
// mode to go back to. It also works without a model and then clears the lines and the tip.
void SequenceTimelineGpxView::ClearDropPreview(const std::shared_ptr<SequenceModel>& model)
{
    if (model) {
        SequenceDropPreview& preview = model->DropPreview();
        preview.RemoveItems();
        preview.RestoreViewerMode();
        preview.Reset();
    }
    ShowObjectStartSnap(0, 0);
    ShowObjectEndSnap(0, 0);
    QToolTip::hideText();
}

void SequenceTimelineGpxView::OnDragEnter(const common::DropManager::DropData& data) { OnDragMoved(data); }

// Follows a drag over the view. While the format is known and the place accepted, the preview and
// the tip are updated; otherwise both are cleared, so they vanish as soon as the pointer reaches a
// place that refuses the drop.
void SequenceTimelineGpxView::OnDragMoved(const common::DropManager::DropData& data)
{
    const auto model = Model();
    if (!model)
        return;
    try {
        if (m_dragDelegate->FormatsAccepted() && m_dropManager->DragAccepted()) {
            SequenceDropPreview& preview = model->DropPreview();
            // The mode is worked out from the formats once, at the first accepted step, and kept
            // until the preview is reset.
            if (preview.mode == SequenceCommon::DropNothing)
                preview.mode = SequenceCommon::DropModeFromMime(data.formats);
            preview.Update(data);
            SequenceCommon::ClipDropState state;
            state.formats = data.formats;
            state.startFrame = data.dropFrame;
            state.length = data.dropLength;
            state.trackIndex = static_cast<int>(data.dropIndex);
            state.objectUnderCursor = data.targetIDs[0];
            state.draggedItemCount = data.sequenceObjectIDs.size();
            const QString tip = SequenceCommon::ClipToolTip(*model, state);
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(data.globalPos, tip, viewport(), viewport()->rect());
        } else {
            ClearDropPreview(model);
        }
    } catch (const std::exception& error) {
        WarnOnce(error.what());
    }
    if (data.event && data.event->type() == QEvent::DragMove) {
        // Ctrl held turns a move into a copy, and letting go turns it back, at any time during the
        // drag. Other drop actions are left as they are.
        if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
            if (data.event->dropAction() == Qt::MoveAction)
                data.event->setDropAction(Qt::CopyAction);
        } else if (data.event->dropAction() == Qt::CopyAction) {
            data.event->setDropAction(Qt::MoveAction);
        }
        data.event->accept();
    }
}

void SequenceTimelineGpxView::OnDragAccepted()
{
    // Scrolling is started once, and only if the present tool allows it; ApplyTool takes both
    // scroll options away for the slip tool.
    if (!Scroller()->IsActive() && (Options() & (HorizontalAutoScroll | VerticalAutoScroll)))
        Scroller()->StartScrolling();
    QToolTip::hideText();
}

void SequenceTimelineGpxView::OnDragRejected() { ClearDropPreview(Model()); }

void SequenceTimelineGpxView::OnDrop()
{
    QToolTip::hideText();
    // The dropped clips' places are committed now; their previews go.
    ClearDropPreview(Model());
}

// The visible frames are known for certain only once the view has its place on screen, so the
// handle window is checked again after the base class has run.
void SequenceTimelineGpxView::showEvent(QShowEvent* event)
{
    AbstractTimelineGpxView::showEvent(event);
    RefreshHandleWindow();
    // The curves filed while the view was hidden that show now are made.
    ScheduleCurvesNearView();
}

void SequenceTimelineGpxView::resizeEvent(QResizeEvent* event)
{
    AbstractTimelineGpxView::resizeEvent(event);
    RefreshHandleWindow();
    ScheduleCurvesNearView();
}

// The base class scrolls first, so the frames worked out afterwards are the new ones. Only a
// sideways scroll changes which frames show, and only an up or down scroll brings other rows into
// sight.
void SequenceTimelineGpxView::scrollContentsBy(int dx, int dy)
{
    AbstractTimelineGpxView::scrollContentsBy(dx, dy);
    if (dx != 0)
        RefreshHandleWindow();
    // Rows scrolled into sight have their curves made.
    if (dy != 0)
        ScheduleCurvesNearView();
    // During a drag the content moves under a pointer that may be still, so no move event would
    // come. The drag state is worked out again here to keep the drop frame and the preview in step
    // with the scroll.
    if (m_dropManager && m_dropManager->DragAccepted())
        m_dropManager->RefreshDragState();
}

} // namespace kesp::ui::sequence
