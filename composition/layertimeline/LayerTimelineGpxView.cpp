/*
 * Shows a composite shot's layers as bars on timeline rows, with strips carrying audio waveforms
 * behind the bars of asset layers. Model messages arrive in OnMessage and update bars, strips and
 * rows; selection made in the scene travels back through SceneSelectionChanged, and signal and
 * observer blocking keeps the two directions from echoing each other. Bars and strips are found
 * through the row item of their layer, so a row has to exist before its bar, and the bar before
 * its strip. Waveform requests cover just the visible part and are mostly gathered by a
 * zero-interval timer. During drags, SnapEdge fills the two snap records, from which ShowSnap
 * feeds the overlay.
 */
#include "composition/layertimeline/LayerTimelineGpxView.h"

#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/Message.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelineSelection.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "composition/layertimeline/AssetLayerGraphicsItem.h"
#include "composition/layertimeline/LayerBarGpxItem.h"
#include "composition/layertimeline/LayerManager.h"
#include "composition/layertimeline/LayerWaveformManager.h"
#include "composition/layertimeline/TimelineDropDelegates.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/AssetInstanceList.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "projectio/MediaHandler.h"
#include "timeline/Snapping.h"
#include "timeline/TrackObjects.h"

#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"
#include "timeline/TreeItemTrackGraphicsItem.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <boost/any.hpp>

#include <cmath>
#include <unordered_set>

namespace kesp::ui::composition {

LayerTimelineGpxView::LayerTimelineGpxView(QWidget* parent)
    : TreeItemTimelineGraphicsView(parent)
    , m_dragDelegate(std::make_unique<TimelineDragDelegate>(this))
    , m_dropDelegate(std::make_unique<TimelineDropDelegate>(this))
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The two delegates are passed as raw pointers and stay owned by the view's unique pointers;
    // the manager itself is a Qt child of the view.
    m_dropManager = new common::DropManager(qvtl::QvID::Null(), m_dragDelegate.get(), m_dropDelegate.get(), this);
    // In a scroll area drag and drop events go to the viewport, so the filter sits there and sees
    // them before the view's own handlers do.
    viewport()->installEventFilter(m_dropManager);
    connect(m_dropManager, &common::DropManager::SignalDragAccepted, this, &LayerTimelineGpxView::SignalDragAccepted);
    // The indicators are placed before the signal is passed on, so a listener already finds the
    // view in its new state.
    connect(m_dropManager, &common::DropManager::SignalDragMoved, this,
            [this](const common::DropManager::DropData& data) {
                ShowDrop(data);
                emit SignalDragMoved(data);
            });
    // Flags 0 with frame 0 is the "no snap" state, so a rejected drag leaves neither indicators
    // nor snap marks behind.
    connect(m_dropManager, &common::DropManager::SignalDragRejected, this, [this] {
        HideDropIndicators();
        ShowObjectStartSnap(0, 0);
        ShowObjectEndSnap(0, 0);
        QToolTip::hideText();
        emit SignalDragRejected();
    });
    connect(m_dropManager, &common::DropManager::SignalDrop, this, [this] {
        HideDropIndicators();
        QToolTip::hideText();
        emit SignalDrop();
    });
    // A single shot with interval 0 fires once control is back in the event loop. Several starts
    // within one event, such as a resize that also moves both scroll bars, thus end in one
    // refresh, which measures the settled geometry.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    // Requests still running were made for the previous visible range, so they are cancelled
    // before every strip asks again for the range it shows now.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_waveforms)
            m_waveforms->CancelAll(false);
        for (const auto& layer : StripLayers())
            RefreshWaveform(layer, false);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_refreshTimer.start(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_refreshTimer.start(); });
    // Cached images fit one ratio of frames to pixels, so a zoom empties the cache, while plain
    // scrolling keeps it. The new requests wait for the timer and so run after the code that
    // emitted this signal has returned.
    connect(this, &AbstractTimelineGpxView::ScaleWillChange, this, [this] {
        if (m_waveforms) {
            m_waveforms->CancelAll(false);
            m_waveforms->ClearCache();
        }
        m_refreshTimer.start();
    });
    // The overlay is a child of the view, not of the viewport, so its geometry is the viewport's
    // rectangle in view coordinates. It has to be set again whenever the viewport changes, which
    // resizeEvent and showEvent do.
    m_overlay = new common::SnappingOverlayWidget(this);
    m_overlay->setGeometry(viewport()->geometry());
    connect(this, &AbstractTimelineGpxView::SignalObjectStartSnap, this,
            [this](const QPoint& point) { ShowSnap(true, point); });
    connect(this, &AbstractTimelineGpxView::SignalObjectEndSnap, this,
            [this](const QPoint& point) { ShowSnap(false, point); });
}

// The base class goes first, so that the viewport geometry copied to the overlay is the one after
// the resize.
void LayerTimelineGpxView::resizeEvent(QResizeEvent* event)
{
    TreeItemTimelineGraphicsView::resizeEvent(event);
    if (m_overlay)
        m_overlay->setGeometry(viewport()->geometry());
    // Another width shows another part of the strips.
    m_refreshTimer.start();
}

void LayerTimelineGpxView::showEvent(QShowEvent* event)
{
    TreeItemTimelineGraphicsView::showEvent(event);
    if (m_overlay) {
        m_overlay->setGeometry(viewport()->geometry());
        m_overlay->raise();
    }
    m_refreshTimer.start();
}

namespace {

// Compared with the model's TimelineTool() in mousePressEvent; the value belongs to the tool
// numbers and is unrelated to the layer edit modes that share its range.
constexpr int kSliceTool = 1002;

using LayerList = QList<std::shared_ptr<ledra::AbstractLayer>>;

// The pointers lose their type but still share ownership. SnapMarkers casts them back to
// AbstractLayer without a check, so a snap record's objects may hold nothing else.
std::vector<std::shared_ptr<void>> AsObjects(const LayerList& layers)
{
    return std::vector<std::shared_ptr<void>>(layers.begin(), layers.end());
}

} // namespace

int LayerTimelineGpxView::SnapLayerStart(int frame, int start, int end, int* snappedFrame, bool resizing)
{
    return SnapEdge(true, frame, start, end, snappedFrame, resizing);
}

int LayerTimelineGpxView::SnapLayerEnd(int frame, int start, int end, int* snappedFrame, bool resizing)
{
    return SnapEdge(false, frame, start, end, snappedFrame, resizing);
}

// Snaps one edge of a dragged bar and returns the snap flags, 0 for no snap. *snappedFrame is
// written only when a snap is accepted, so the caller has to put a usable value there first. As
// used here, flag 8 stands for layers, 16 for the playhead, 32 for the in point and 64 for the out
// point.
int LayerTimelineGpxView::SnapEdge(bool startEdge, int frame, int start, int end, int* snappedFrame, bool resizing)
{
    // The other edge's record is cleared first; it is filled again below when that edge meets
    // layers too.
    if (startEdge)
        ShowObjectEndSnap(0, 0);
    else
        ShowObjectStartSnap(0, 0);
    // Clears the record of the edge being snapped; with the opposite edge cleared just above, an
    // early exit leaves no mark of an earlier step on screen.
    const auto clear = [this, startEdge] {
        if (startEdge)
            ShowObjectStartSnap(0, 0);
        else
            ShowObjectEndSnap(0, 0);
    };
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    const auto shot = model ? model->Composition() : nullptr;
    if (!shot || shot->TimelineSnapMode() == ledra::SnapMode_Off) {
        clear();
        return 0;
    }
    // The dragged layers never snap to themselves.
    const QList<qvtl::QvID> excluded =
        common::TimelineSelection::ItemsOfTypes(model->Selection(), {1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507});
    LayerList atSnap;
    int snapped = frame;
    // The inverse of the content item's horizontal scale tells how many item units one scene unit
    // covers: a scale of 0.5 gives 2.0. Without it the snap search would not follow the zoom.
    const int flags = common::Snapping::LayerSnap(shot, 1.0 / ContentItem()->sceneTransform().m11(), frame, &snapped,
                                                  &atSnap, excluded);
    // A trimmed edge may not land on the bar's other edge.
    if (!flags || (resizing && snapped == (startEdge ? end : start))) {
        // For a bar from 10 to 50 whose start is trimmed, a snap at 50 would leave no length. It
        // is refused, both records are cleared and the caller's frame stays as it was.
        ShowObjectStartSnap(0, 0);
        ShowObjectEndSnap(0, 0);
        return 0;
    }
    *snappedFrame = snapped;
    // Objects and frame go into the record before the ShowObject call, because ShowSnap reads the
    // whole record when the snap signal arrives.
    SnapRecord& record = startEdge ? StartSnap() : EndSnap();
    record.objects = AsObjects(atSnap);
    record.frame = snapped;
    if (startEdge)
        ShowObjectStartSnap(flags, snapped);
    else
        ShowObjectEndSnap(flags, snapped);
    // A moved bar keeps its length, a trimmed one keeps its other edge. Moving 10 to 50 so that
    // the start snaps to 100 checks the end at 140 with length 40; trimming that start to 20
    // checks the end at 50 with length 30.
    if (flags & 8) {
        const int length = end - start;
        if (startEdge)
            RecordOppositeEdge(true, resizing ? end : snapped + length, resizing ? end - snapped : length, atSnap);
        else
            RecordOppositeEdge(false, resizing ? start : snapped - length, resizing ? snapped - start : length, atSnap);
    }
    return flags;
}

// Fills the record of the edge that was not snapped, when that edge happens to meet something as
// well. SnapEdge calls this after it has found a model and cleared the opposite record, so the
// model is used unchecked and a return without flags leaves that record cleared.
void LayerTimelineGpxView::RecordOppositeEdge(bool startSnapped, int other, int length, const LayerList& atSnap)
{
    const auto model = Model();
    LayerList meeting;
    // Only layers already met at the snapped edge are candidates, and they must match in both
    // length and far edge. A layer from 100 to 140 meets a bar dropped on 100 to 140; one from 100
    // to 160 does not.
    for (const auto& layer : atSnap) {
        const int edge = startSnapped ? layer->EndFrame() : layer->StartFrame();
        if (edge == other && layer->Length() == length)
            meeting.push_back(layer);
    }
    int flags = 0;
    // These three frames are compared exactly, without any snap distance: the opposite edge is not
    // pulled anywhere, it is just reported where it already lies.
    if (other == model->PlayheadFrame())
        flags |= 16;
    if (!meeting.isEmpty())
        flags |= 8;
    if (other == model->InPoint())
        flags |= 32;
    if (other == model->OutPoint())
        flags |= 64;
    if (!flags)
        return;
    SnapRecord& record = startSnapped ? EndSnap() : StartSnap();
    record.objects = AsObjects(meeting);
    record.frame = other;
    if (startSnapped)
        ShowObjectEndSnap(flags, other);
    else
        ShowObjectStartSnap(flags, other);
}

// Turns a snap record into carets for the overlay: kind 0 sits at a bar's top, kind 1 at its
// bottom. Positions are in the view's coordinates, hence the viewport offset added to each mapped
// value. A layer without a bar is skipped, and the playhead flag 16 gives no caret.
QList<common::SnapMarker> LayerTimelineGpxView::SnapMarkers(const SnapRecord& record) const
{
    QList<common::SnapMarker> markers;
    const QSize caret = m_overlay ? m_overlay->caretSize : QSize();
    const QRect shown = viewport()->geometry();
    if (record.flags & 8) {
        for (const std::shared_ptr<void>& object : record.objects) {
            const auto layer = std::static_pointer_cast<ledra::AbstractLayer>(object);
            const LayerBarGpxItem* bar = BarOf(layer);
            if (!bar)
                continue;
            // The caret belongs on whichever edge of the met layer lies at the snapped frame. With
            // the record at 100, a layer from 60 to 100 is marked at its end; a layer with neither
            // edge there any more is passed over.
            int x = 0;
            if (layer->StartFrame() == record.frame)
                x = static_cast<int>(ViewXOfFrame(layer->StartFrame()));
            else if (layer->EndFrame() == record.frame)
                x = static_cast<int>(ViewXOfFrame(layer->EndFrame()));
            else
                continue;
            x += viewport()->x();
            const int top = mapFromScene(bar->scenePos()).y() + viewport()->y();
            const int bottom = top + static_cast<int>(bar->boundingRect().height());
            // The caret is centred on the edge and shifted right by one pixel: with x at 200 and a
            // caret 10 pixels wide its left side is at 196.
            const QPoint down(x - caret.width() / 2 + 1, top + 1);
            const QPoint up(x - caret.width() / 2 + 1, bottom - caret.height());
            bool placed = false;
            if (shown.contains(down)) {
                markers.push_back({0, down.x(), down.y()});
                placed = true;
            }
            if (shown.contains(up)) {
                markers.push_back({1, up.x(), up.y()});
                placed = true;
            }
            if (placed)
                continue;
            // The bar lies outside the view: one caret at the edge it lies beyond.
            if (shown.bottom() > down.y() && shown.bottom() > up.y())
                markers.push_back({1, down.x(), shown.top()});
            else if (shown.top() < down.y() && shown.top() < up.y())
                markers.push_back({0, down.x(), shown.bottom() - caret.height()});
        }
    }
    const auto model = Model();
    if (model && (record.flags & 32))
        markers.push_back(
            {1, static_cast<int>(ViewXOfFrame(model->InPoint())) + viewport()->x() - caret.width() / 2, 0});
    if (model && (record.flags & 64))
        markers.push_back(
            {1, static_cast<int>(ViewXOfFrame(model->OutPoint())) + viewport()->x() - caret.width() / 2, 0});
    return markers;
}

// Copies one edge's record to the overlay. The marker list is rebuilt from nothing each time, so a
// record with flags 0 also removes the carets of the step before.
void LayerTimelineGpxView::ShowSnap(bool start, const QPoint& globalPoint)
{
    if (!m_overlay)
        return;
    const SnapRecord& record = start ? StartSnap() : EndSnap();
    (start ? m_overlay->startFlags : m_overlay->endFlags) = record.flags;
    auto& markers = start ? m_overlay->startMarkers : m_overlay->endMarkers;
    markers.clear();
    for (const common::SnapMarker& marker : SnapMarkers(record))
        markers.push_back(std::make_shared<common::SnapMarker>(marker));
    QPoint& line = start ? m_overlay->startPoint : m_overlay->endPoint;
    // The guide line is drawn for layers and for the in and out points; a snap to the playhead
    // alone gets a null point instead. If a layer and an in or out point are met together, blue
    // wins over red.
    if (record.flags & (8 | 32 | 64)) {
        line = m_overlay->parentWidget()->mapFromGlobal(globalPoint);
        (start ? m_overlay->startColor : m_overlay->endColor) =
            (record.flags & (32 | 64)) ? QColor(0, 0, 255) : QColor(255, 0, 0);
    } else {
        line = QPoint();
    }
    m_overlay->raise();
    m_overlay->update();
}

LayerTimelineGpxView::~LayerTimelineGpxView() = default;

// The old model's edit signal is cut before the new one is connected, otherwise a drag ended in
// the old shot would still refresh bars here. The root item has to be set before SyncBars, which
// walks its children and hangs the bars on their rows. Without a composition model
// ConnectWaveforms just tears down.
void LayerTimelineGpxView::ModelChanged(const std::shared_ptr<common::TimelineModel>& oldModel,
                                        const std::shared_ptr<common::TimelineModel>& newModel)
{
    TreeItemTimelineGraphicsView::ModelChanged(oldModel, newModel);
    if (const auto old = std::dynamic_pointer_cast<CompositionModel>(oldModel))
        disconnect(&old->LayerEdits(), nullptr, this, nullptr);
    m_dropManager->SetModel(newModel);
    if (newModel) {
        SetRootItem(newModel->PropertyTreeModel().RootItem());
        SyncBars();
    }
    if (const auto shot = std::dynamic_pointer_cast<CompositionModel>(newModel))
        connect(&shot->LayerEdits(), &LayerManager::FinishedEditing, this,
                &LayerTimelineGpxView::OnLayersFinishedEditing);
    ConnectWaveforms(std::dynamic_pointer_cast<CompositionModel>(newModel));
}

// Replaces the waveform manager for a new model; a null model, or one without a project, leaves
// the view without one. Connections to the document's objects are recorded so they can be cut at
// the next change, since those objects may outlive this model's turn in the view. Those made on
// the manager end when it is destroyed.
void LayerTimelineGpxView::ConnectWaveforms(const std::shared_ptr<CompositionModel>& model)
{
    for (const QMetaObject::Connection& connection : m_waveformConnections)
        disconnect(connection);
    m_waveformConnections.clear();
    if (m_waveforms)
        m_waveforms->CancelAll(false);
    m_waveforms.reset();
    if (!model || !model->Project())
        return;
    m_waveforms = std::make_shared<LayerWaveformManager>(model->Project(), model->Composition(), this);
    m_waveforms->SetWaveformColor(m_waveformColor);
    m_waveforms->SetBackgroundColor(m_waveformBackgroundColor);
    // A preview arrives later than its request, so the strip is looked up anew rather than
    // captured: the row may have been rebuilt or the layer removed by then, and the result is
    // dropped.
    connect(m_waveforms.get(), &LayerWaveformManager::WaveformPreviewIsReady, this,
            [this](const ledra::AssetLayerPtr& layer, const LayerWaveformManager::LayerWaveformPreview& preview) {
                if (AssetLayerGraphicsItem* strip = StripOf(layer))
                    strip->SetPreview(QPixmap::fromImage(preview.image), preview.firstFrame, preview.frameCount);
            });
    connect(m_waveforms.get(), &LayerWaveformManager::Error, this,
            [this](const ledra::AssetLayerPtr& layer, const QString& message) {
                if (AssetLayerGraphicsItem* strip = StripOf(layer))
                    strip->SetError(tr("Error generating preview: '%1'").arg(message));
            });
    if (const auto document = model->Document()) {
        // Cached images were drawn in the old style, so a style change needs the same treatment as
        // a zoom: cancel, empty the cache, ask again.
        if (const auto& hub = document->Signals())
            m_waveformConnections.append(
                connect(hub.get(), &common::KespSignals::AudioWaveformStyleChanged, this, [this] {
                    if (m_waveforms) {
                        m_waveforms->CancelAll(false);
                        m_waveforms->ClearCache();
                    }
                    m_refreshTimer.start();
                }));
        if (const auto& media = document->MediaHandler())
            m_waveformConnections.append(
                connect(media.get(), &common::MediaHandler::WaveformPreviewAvailable, this,
                        [this](const ledra::MediaAssetPtr& asset) { OnWaveformPreviewAvailable(asset); }));
    }
    m_refreshTimer.start();
}

// Picks the shot's layers that have a strip in the scene, in the shot's own order; without a
// composite shot the list is empty.
std::vector<std::shared_ptr<ledra::AbstractLayer>> LayerTimelineGpxView::StripLayers() const
{
    std::vector<std::shared_ptr<ledra::AbstractLayer>> layers;
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    if (!model || !model->Composition())
        return layers;
    for (const auto& layer : model->Composition()->Layers())
        if (StripOf(layer))
            layers.push_back(layer);
    return layers;
}

// The strip is searched among the row item's children instead of being kept in a map, so nothing
// has to be updated when rows are rebuilt. Other layer types return early, before the row is
// looked up.
AssetLayerGraphicsItem* LayerTimelineGpxView::StripOf(const std::shared_ptr<ledra::AbstractLayer>& layer) const
{
    const auto model = Model();
    if (!layer || !model || layer->Type() != ledra::LayerType_Asset)
        return nullptr;
    const common::TreeItemTrackGraphicsItem* row = RowItem(model->ItemForObject(layer->ID()));
    if (!row)
        return nullptr;
    for (QGraphicsItem* child : row->childItems())
        if (auto* strip = dynamic_cast<AssetLayerGraphicsItem*>(child))
            return strip;
    return nullptr;
}

// Gives an asset layer its strip, or returns the one it has, so repeated calls add no second one.
// rowItem must be the row of this very layer: RefreshAssetStrip finds the new strip through
// StripOf, which looks there. The row item owns the strip as its graphics parent.
AssetLayerGraphicsItem* LayerTimelineGpxView::CreateStrip(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                          QGraphicsItem* rowItem)
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    if (!model || !model->Project() || !layer || !rowItem || layer->Type() != ledra::LayerType_Asset)
        return nullptr;
    if (AssetLayerGraphicsItem* strip = StripOf(layer))
        return strip;
    const auto& assetLayer = static_cast<const ledra::AssetLayer&>(*layer);
    const auto asset = model->Project()->Assets().GetByID(assetLayer.AssetID());
    if (!asset || (asset->Type() != ledra::AssetType_Media && asset->Type() != ledra::AssetType_Composition))
        return nullptr;
    auto* strip = new AssetLayerGraphicsItem(rowItem);
    strip->SetBrush(m_assetBarBrush);
    RefreshAssetStrip(layer, false);
    return strip;
}

// Length of the layer's source in shot frames, or -1 when the asset is missing or has no usable
// length. Example: 240 frames at 24 fps in a 30 fps shot give 300; at speed 2 the layer can show
// 150. The result may be fractional, so callers round it up.
double LayerTimelineGpxView::LayerContentLength(const ledra::AssetLayer& layer, const ledra::AssetList& assets,
                                                double frameRate)
{
    const auto asset = assets.GetByID(layer.AssetID());
    if (!asset)
        return -1.0;
    double length = -1.0;
    if (asset->Type() == ledra::AssetType_Media) {
        const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
        if (media.HasVideo() && media.FrameCount() > 0 && media.FrameRate() > 0.0)
            length = std::round(media.FrameCount() * frameRate / media.FrameRate());
        // With both picture and sound the shorter one counts. Next to 300 frames of picture, 9.5
        // seconds of sound at 30 fps give 285, so 285 is used; media with sound alone takes the
        // sound's length.
        if (const auto stream = media.AudioStream(); stream && stream->DurationSeconds() * frameRate > 0.0) {
            const double sound = stream->DurationSeconds() * frameRate;
            length = length < 0.0 ? sound : std::min(length, sound);
        }
    } else if (asset->Type() == ledra::AssetType_Composition) {
        const auto& nested = static_cast<const ledra::CompositionAsset&>(*asset);
        const double rate = nested.Settings().FrameRate();
        if (rate > 0.0)
            length = std::round(nested.Settings().FrameCount() * frameRate / rate);
    }
    if (length < 0.0)
        return -1.0;
    return length / layer.Speed();
}

// Updates the strip's extent first and its waveform second, then repaints the bar, whose blend
// with the waveform may have changed. A content length of -1 survives the rounding up and reaches
// SetContent as -1.
void LayerTimelineGpxView::RefreshAssetStrip(const std::shared_ptr<ledra::AbstractLayer>& layer, bool force)
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    AssetLayerGraphicsItem* strip = StripOf(layer);
    if (!model || !model->Project() || !strip)
        return;
    const auto& assetLayer = static_cast<const ledra::AssetLayer&>(*layer);
    const double rate = model->Settings().FrameRate();
    const int length = int(std::ceil(LayerContentLength(assetLayer, model->Project()->Assets(), rate)));
    strip->SetContent(length, int(layer->StartFrame()), int(assetLayer.InstanceStart()), rate);
    RefreshWaveform(layer, force);
    if (LayerBarGpxItem* bar = BarOf(layer))
        bar->update();
}

// Requests the waveform for the part of the strip that is on screen; the image comes back later
// through WaveformPreviewIsReady. Many conditions end the call early. Some clear the preview
// because nothing should be shown, others leave the present image in place.
void LayerTimelineGpxView::RefreshWaveform(const std::shared_ptr<ledra::AbstractLayer>& layer, bool force)
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    AssetLayerGraphicsItem* strip = StripOf(layer);
    if (!model || !model->Project() || !strip || !m_waveforms)
        return;
    const auto assetLayer = std::static_pointer_cast<ledra::AssetLayer>(layer);
    LayerBarGpxItem* bar = BarOf(layer);
    // The blend is reset before any early return and set again only after a request has been made,
    // so a bar without a waveform request is painted plainly.
    if (bar)
        bar->SetWaveformBlend(0);
    // Used when the sound itself has changed: both the manager's images for this layer and the
    // strip's current one show the old sound, so neither may be kept while the new one is made.
    if (force) {
        m_waveforms->Forget(assetLayer);
        strip->ClearPreview();
    }
    if (!assetLayer->WaveformIsVisible()) {
        strip->ClearPreview();
        return;
    }
    std::shared_ptr<ledra::AbstractAsset> asset = model->Project()->Assets().GetByID(assetLayer->AssetID());
    if (!asset || asset->Type() != ledra::AssetType_Media)
        return;
    auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
    // When a proxy carries sound, its audio asset replaces the media for the availability test
    // below. The content length is still worked out from the layer's own asset.
    if (const auto& proxy = media->Proxy(); proxy && proxy->HasAudio())
        media = proxy->AudioAsset();
    if (!media->AudioStream() || !media->AudioStream()->WaveformPreviewAvailable())
        return;
    const double rate = model->Settings().FrameRate();
    const int length = int(std::ceil(LayerContentLength(*assetLayer, model->Project()->Assets(), rate)));
    if (length <= 0) {
        strip->ClearPreview();
        return;
    }
    // The part of the strip on screen, in shot frames.
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect().translated(-10, 0);
    // Taking the scene positions of frames 0 and 1 gives the origin and the width of one frame at
    // the current zoom, which turn the visible rectangle into shot frames.
    const double originX = SceneXOfFrame(0);
    const double perFrame = SceneXOfFrame(1) - originX;
    const QRectF stripScene = strip->sceneBoundingRect();
    if (perFrame <= 0.0 || stripScene.bottom() < visible.top() || stripScene.top() > visible.bottom())
        return;
    // The shot frame at which the source's first frame would lie. A layer starting at 100 with an
    // instance start of 30 gives 70; with 200 frames of content the waveform can span 70 to 270,
    // and a view showing frames 0 to 150 narrows that to 70 to 150.
    const int contentStart = int(layer->StartFrame()) - int(assetLayer->InstanceStart());
    const double left = std::max((visible.left() - originX) / perFrame, double(contentStart));
    const double right = std::min((visible.right() - originX) / perFrame, double(contentStart + length));
    // A part of 20 pixels or less is not worth a request. The test also catches content lying
    // wholly to the left or right of the view, where right falls below left and the difference is
    // negative.
    if (ViewXOfFrame(right) - ViewXOfFrame(left) <= 20)
        return;
    // The range is widened to whole frames and then held within the content: 80.4 to 149.2 becomes
    // 80 to 150. The image width is measured from these rounded frames, so image and frame range
    // agree.
    const int first = std::max(int(std::floor(left)), contentStart);
    const int last = std::min(int(std::ceil(right)), contentStart + length);
    const QSize size(int(std::lround(ViewXOfFrame(last) - ViewXOfFrame(first))),
                     int(strip->boundingRect().height()) - 1);
    m_waveforms->RequestWaveformPreview(assetLayer, size, first, double(last),
                                        tovel::WaveformPreview::Style(common::KespUserPref::AudioWaveformStyle()),
                                        tovel::WaveformPreview::Scale(common::KespUserPref::WaveformScaleType()),
                                        devicePixelRatioF());
    // Bars over a waveform let it show: added on a dark style, multiplied on a light one.
    if (bar)
        bar->SetWaveformBlend(m_borderColor.lightness() < 128 ? 1 : 2);
}

void LayerTimelineGpxView::RefreshStripsOfAsset(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    if (!model || !asset)
        return;
    for (const auto& layer : model->Composition()->Layers())
        if (layer->Type() == ledra::LayerType_Asset
            && static_cast<const ledra::AssetLayer&>(*layer).AssetID() == asset->ID())
            RefreshAssetStrip(layer, false);
}

// A null asset ends the call at once, which lets OnMessage pass on the result of GetByID without a
// check of its own.
void LayerTimelineGpxView::RefreshWaveformsOfAsset(const std::shared_ptr<ledra::AbstractAsset>& asset, bool force)
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    if (!model || !asset)
        return;
    // Only this shot's layers; layers of other shots are passed over, not an end of the walk.
    for (const auto& layer : model->Composition()->Layers())
        if (layer->Type() == ledra::LayerType_Asset
            && static_cast<const ledra::AssetLayer&>(*layer).AssetID() == asset->ID())
            RefreshWaveform(layer, force);
}

// The media handler may report an asset of the project or the audio asset of a proxy, which the
// project's list need not contain. For the latter the media owning that proxy is searched, since
// layers refer to the media's ID. Nothing is forced: cached images stay valid.
void LayerTimelineGpxView::OnWaveformPreviewAvailable(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    if (!model || !model->Project() || !asset)
        return;
    const ledra::AssetList& assets = model->Project()->Assets();
    if (assets.GetByID(asset->ID())) {
        RefreshWaveformsOfAsset(asset, false);
        return;
    }
    // The sound of a proxy: the media it stands for.
    for (const auto& candidate : assets.GetByType(ledra::AssetType_Media)) {
        const auto& proxy = std::static_pointer_cast<ledra::MediaAsset>(candidate)->Proxy();
        if (proxy && proxy->HasAudio() && proxy->AudioAsset() == asset) {
            RefreshWaveformsOfAsset(candidate, false);
            return;
        }
    }
}

// Runs when LayerManager ends a drag. OnMessage drops key-frame moves while a start is trimmed or
// stretched, so the marks of every animated property are put right here from the keys' present
// state.
void LayerTimelineGpxView::OnLayersFinishedEditing(const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    // The key-frame moves held back while a start was dragged are caught up here, once.
    for (const auto& layer : layers) {
        if (LayerBarGpxItem* bar = BarOf(layer))
            bar->Refresh();
        boost::any object = layer;
        common::DataUtilities::ForEachChild(
            common::DataUtilities::LayerDataType(layer->Type()), object,
            [this](int, boost::any&, const std::shared_ptr<ledra::PropertyManager>& properties) {
                if (!properties)
                    return;
                // Static properties are skipped, as they are not animated and have no key-frame
                // marks to move.
                for (const std::string& name : properties->PropertyNames()) {
                    if (properties->IsStatic(name))
                        continue;
                    for (const ledra::KeyFramePtr& key : properties->KeyFrames(name))
                        UpdateKeyFrameItem(key);
                }
            });
    }
}

// Finds the row under a point by walking the items there from the topmost down. A key frame leads
// to its own entry and a bar's handle to its layer's row; a bar itself matches none of the tests,
// and the walk goes on to the row beneath it. Reaching the content item means empty space.
std::shared_ptr<common::TreeItem> LayerTimelineGpxView::RowItemAt(const QPoint& pos) const
{
    const auto model = Model();
    if (!model)
        return nullptr;
    for (QGraphicsItem* item : items(pos)) {
        if (item == ContentItem())
            return nullptr;
        if (item->type() == common::TimelineKeyFrameGraphicsItem::Type)
            return model->FindKeyFrameEntry(static_cast<common::TimelineKeyFrameGraphicsItem*>(item)->KeyFrame());
        if (item->type() == common::TrackObjectHandleItem::Type) {
            const auto* owner = static_cast<common::TrackObjectHandleItem*>(item)->Owner();
            // The type range has to be checked before the cast below: only items numbered 1500 to
            // 1507 above UserType are layer bars, and a handle of any other object is passed over.
            if (!owner || owner->type() < QGraphicsItem::UserType + 1500
                || owner->type() > QGraphicsItem::UserType + 1507)
                continue;
            if (const auto layer = static_cast<const LayerBarGpxItem*>(owner)->Layer())
                return model->ItemForObject(layer->ID());
            continue;
        }
        if (item->type() == common::TreeItemTrackGraphicsItem::Type)
            return static_cast<common::TreeItemTrackGraphicsItem*>(item)->Row();
    }
    return nullptr;
}

// Only rows directly below the root stand for layers, so a point on a property row or a key frame
// inside a layer gives null, not the layer around it.
std::shared_ptr<ledra::AbstractLayer> LayerTimelineGpxView::LayerAt(const QPointF& scenePos) const
{
    const auto model = Model();
    const auto row = RowItemAt(mapFromScene(scenePos));
    if (!model || !row || !row->Parent() || row->Parent() != RootItem())
        return nullptr;
    return model->ObjectAs<ledra::AbstractLayer>(row->ID(), 1000);
}

void LayerTimelineGpxView::mousePressEvent(QMouseEvent* event)
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    if (model && event->button() == Qt::LeftButton && model->TimelineTool() == kSliceTool) {
        // The slice tool cuts and neither selects nor drags.
        const auto layer = LayerAt(mapToScene(event->pos()));
        // With the slice tool active, a press on empty space or on a locked layer stops here and
        // is not handed to the base class, so it has no effect on the selection.
        if (!layer || layer->IsLocked())
            return;
        const int raw = FrameAtViewX(event->pos().x());
        int frame = raw;
        // Nothing is excluded from this search, so the clicked layer's own edges can be found too.
        // A click at 12 on a layer starting at 10 may snap to 10; the test below then goes back to
        // 12.
        const int flags = common::Snapping::LayerSnap(model->Composition(), 1.0 / ContentItem()->sceneTransform().m11(),
                                                      raw, &frame, nullptr, {});
        // A snap onto the layer's own edge would cut nothing: the raw frame is used then.
        if (!flags || frame == layer->StartFrame() || frame == layer->EndFrame())
            frame = raw;
        try {
            // Alt counts if either the event or the application's keyboard state reports it. The
            // transaction object lives to the end of its branch and so spans every cut made there.
            if ((event->modifiers() | QGuiApplication::keyboardModifiers()) & Qt::AltModifier) {
                common::CommandTransaction transaction(model, tr("Slice All Layers"));
                CompositionTools::SliceAllLayers(model, frame);
            } else {
                common::CommandTransaction transaction(model, tr("Slice Layer"));
                CompositionTools::SliceLayer(model, layer, frame);
            }
        } catch (const std::exception& error) {
            // An exception must not travel out into Qt's event handling, so it stops here. The
            // static flag limits the log to the first failure of the run; later ones pass
            // silently, and the press is still accepted.
            static bool warned = false;
            if (!warned) {
                warned = true;
                qWarning("Slicing a layer failed: %s", error.what());
            }
        }
        event->accept();
        return;
    }
    if (model && event->button() == Qt::LeftButton && event->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
        // Every layer of the clicked layer's colour label.
        if (const auto clicked = LayerAt(mapToScene(event->pos()))) {
            // The selection message groups layer IDs by data type, so layers of the same label but
            // of different kinds end up under different keys.
            QHash<int, QList<qvtl::QvID>> selection;
            for (const auto& layer : model->Composition()->Layers()) {
                if (layer && layer->Label() == clicked->Label())
                    selection[common::DataUtilities::LayerDataType(layer->Type())].push_back(layer->ID());
            }
            common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
            model->Notify(message);
        }
    }
    // Reached after a label selection as well: the base class still handles that Ctrl+Alt press.
    TreeItemTimelineGraphicsView::mousePressEvent(event);
}

// Accepts fractional frames, and the content item's transform brings in the current zoom, so the
// result changes with every scale change and should not be stored.
double LayerTimelineGpxView::SceneXOfFrame(double frame) const
{
    return ContentItem()->mapToScene(QPointF(frame * UnitsPerFrame, 0)).x();
}

// Looks only at the topmost item, unlike RowItemAt, which searches everything under the point.
// Empty space returns the Hit as it was constructed.
LayerTimelineGpxView::Hit LayerTimelineGpxView::HitTest(const QPoint& pos) const
{
    Hit hit;
    QGraphicsItem* item = itemAt(pos);
    const auto model = Model();
    if (!item || item == ContentItem() || !model)
        return hit;
    // Key frames are tested before the climb through the parents, which would otherwise end at the
    // surrounding row and report that row's kind instead of 2300.
    if (item->type() == common::TimelineKeyFrameGraphicsItem::Type) {
        hit.dataType = 2300;
        hit.row = model->FindKeyFrameEntry(static_cast<common::TimelineKeyFrameGraphicsItem*>(item)->KeyFrame());
        return hit;
    }
    // Bars, handles and strips are descendants of a row item, so climbing the parents reaches the
    // row from any of them. A row item without a tree item reports 1000.
    for (; item; item = item->parentItem()) {
        if (item->type() == common::TreeItemTrackGraphicsItem::Type) {
            hit.row = static_cast<common::TreeItemTrackGraphicsItem*>(item)->Row();
            hit.dataType = hit.row ? hit.row->Kind() : 1000;
            return hit;
        }
    }
    return hit;
}

void LayerTimelineGpxView::drawForeground(QPainter* painter, const QRectF& rect)
{
    TreeItemTimelineGraphicsView::drawForeground(painter, rect);
}

LayerBarGpxItem* LayerTimelineGpxView::BarOf(const std::shared_ptr<ledra::AbstractLayer>& layer) const
{
    return layer ? BarOfID(layer->ID()) : nullptr;
}

// Works from the ID alone, so it can also be asked about a layer the shot no longer holds. The
// type range check is what makes the static cast below valid.
LayerBarGpxItem* LayerTimelineGpxView::BarOfID(const qvtl::QvID& id) const
{
    const auto model = Model();
    if (!model)
        return nullptr;
    const common::TreeItemTrackGraphicsItem* row = RowItem(model->ItemForObject(id));
    if (!row)
        return nullptr;
    for (QGraphicsItem* child : row->childItems()) {
        if (child->type() >= QGraphicsItem::UserType + 1500 && child->type() <= QGraphicsItem::UserType + 1507)
            return static_cast<LayerBarGpxItem*>(child);
    }
    return nullptr;
}

// Gives every layer row that already has a graphics item its bar. Since CreateBar returns an
// existing bar, calling this again adds no duplicates.
void LayerTimelineGpxView::SyncBars()
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    const auto root = RootItem();
    if (!model || !root)
        return;
    for (const std::shared_ptr<common::TreeItem>& row : root->Children()) {
        if (row->Kind() < 1500 || row->Kind() > 1507)
            continue;
        common::TreeItemTrackGraphicsItem* rowItem = RowItem(row);
        if (!rowItem)
            continue;
        CreateBar(model->ObjectAs<ledra::AbstractLayer>(row->ID(), 1000));
    }
}

// Returns the layer's bar, making it if needed; null when the layer has no row item yet. The bar
// is made before the strip because the strip's refresh looks the bar up to set its blend and
// repaint it.
LayerBarGpxItem* LayerTimelineGpxView::CreateBar(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    common::TreeItemTrackGraphicsItem* rowItem = model && layer ? RowItem(model->ItemForObject(layer->ID())) : nullptr;
    if (!rowItem)
        return nullptr;
    if (LayerBarGpxItem* bar = BarOf(layer))
        return bar;
    auto* bar = new LayerBarGpxItem(layer, this, rowItem);
    bar->CreateHandles();
    bar->Refresh();
    CreateStrip(layer, rowItem);
    // Selecting the new bar would make the scene report a selection change, which
    // SceneSelectionChanged would send back to the model; here the bar merely takes over what the
    // model already has.
    const QSignalBlocker block(scene());
    bar->setSelected(
        model->Selection().value(common::DataUtilities::LayerDataType(layer->Type())).contains(layer->ID()));
    return bar;
}

bool LayerTimelineGpxView::IsItemInteractive(QGraphicsItem* item)
{
    if (item && item->type() >= QGraphicsItem::UserType + 1500 && item->type() <= QGraphicsItem::UserType + 1507)
        return true;
    return TreeItemTimelineGraphicsView::IsItemInteractive(item);
}

// Brings the view in line with a change in the model. The base class handles the message first,
// since CreateBar depends on the row existing. Key-frame moves during a start trim (1001) or start
// stretch (1004) are dropped, not queued, and OnLayersFinishedEditing makes up for them.
void LayerTimelineGpxView::OnMessage(const common::Message& message)
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    // While a start is dragged the key frames move with it live; the marks catch up at its end.
    if (model && message.Type() == common::MsgMoveKeyFrame
        && (model->LayerEdits().EditMode() == LayerEditResizeStart
            || model->LayerEdits().EditMode() == LayerEditRateStretchStart))
        return;
    TreeItemTimelineGraphicsView::OnMessage(message);
    if (!model)
        return;
    // A message naming an object the shot no longer holds changes no bar; it never leaves the
    // model's notification.
    try {
        switch (message.Type()) {
        case common::MsgInsert: {
            // Only the inserted layer's bar: a shot's reset inserts every layer one by one.
            const auto& insert = static_cast<const common::InsertMsg&>(message);
            if (insert.type >= 1500 && insert.type <= 1507)
                CreateBar(model->ObjectAs<ledra::AbstractLayer>(insert.id, 1000));
            break;
        }
        case common::MsgFieldChange: {
            const auto& change = static_cast<const common::FieldChangeMsg&>(message);
            if (change.type == 1404 || change.type == 1600) {
                // The shot's own fields reach every bar.
                for (const auto& layer : model->Composition()->Layers()) {
                    if (LayerBarGpxItem* bar = BarOf(layer))
                        bar->OnFieldChanged(change.field);
                    if (StripOf(layer))
                        RefreshAssetStrip(layer, false);
                }
                break;
            }
            // This test comes before the layer range check because the message names a media
            // asset, whose ID is looked up in the project's assets instead of among the layers.
            if (change.field == common::FieldMediaAudioStream && model->Project()) {
                // Another sound for the media: its layers' waveforms are drawn again.
                RefreshWaveformsOfAsset(model->Project()->Assets().GetByID(change.id), true);
                break;
            }
            if (change.type < 1500 || change.type > 1507)
                break;
            const auto layer = model->ObjectAs<ledra::AbstractLayer>(change.id, 1000);
            // The lookup may yield a layer of another shot; its fields do not concern the bars
            // shown here.
            if (!layer || layer->ParentCompositionID() != model->ID())
                break;
            if (change.field == common::FieldLayerDimensions || change.field == common::FieldLayerAlignment
                || change.field == common::FieldLightLayerType) {
                // These change which rows the layer has: its rows are made again from its tree item.
                bool changed = false;
                if (const auto row = model->ItemForObject(layer->ID()))
                    AddRows(row, &changed);
                // A new layout is scheduled only if AddRows really changed something, so setting a
                // field to an equivalent value does not rebuild the arrangement.
                if (changed)
                    ScheduleRelayout();
            }
            if (LayerBarGpxItem* bar = BarOf(layer))
                bar->OnFieldChanged(change.field);
            if (StripOf(layer)) {
                if (AssetLayerGraphicsItem* strip = StripOf(layer))
                    strip->SetBrush(m_assetBarBrush);
                RefreshAssetStrip(layer, false);
            }
            break;
        }
        case common::MsgSelectionChanged: SelectBarsOfModel(); break;
        default: break;
        }
    } catch (const std::exception& error) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning("The layer timeline skipped a change it could not follow: %s", error.what());
        }
    }
}

// Carries the model's selection over to the bars. Scene signals are blocked for the whole pass,
// otherwise each setSelected could send a half-updated selection back to the model.
void LayerTimelineGpxView::SelectBarsOfModel()
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    if (!model || !scene())
        return;
    const QSignalBlocker block(scene());
    // Read by identifier: a selection may still name a layer the shot no longer holds.
    using namespace common;
    std::unordered_set<qvtl::QvID> selected;
    for (const int kind : {TypeAssetLayer, TypeEffect3DLayer, TypeCameraLayer, TypeLightLayer, TypeGradeLayer,
                           TypePointLayer, TypeTextLayer, TypeModel3DLayer})
        for (const qvtl::QvID& id : model->Selection().value(kind))
            selected.insert(id);
    std::unordered_set<qvtl::QvID> highlighted;
    for (const auto& layer : model->SelectionLayers())
        highlighted.insert(layer->ID());
    // Only a bar that is or was selected or highlighted can change: the bars marked by the last
    // pass, those the scene holds selected, and those the new selection names.
    std::vector<qvtl::QvID> candidates(m_markedBars.begin(), m_markedBars.end());
    for (QGraphicsItem* item : scene()->selectedItems()) {
        if (item->type() >= QGraphicsItem::UserType + 1500 && item->type() <= QGraphicsItem::UserType + 1507)
            if (const auto layer = static_cast<LayerBarGpxItem*>(item)->Layer())
                candidates.push_back(layer->ID());
    }
    candidates.insert(candidates.end(), selected.begin(), selected.end());
    candidates.insert(candidates.end(), highlighted.begin(), highlighted.end());
    std::unordered_set<qvtl::QvID> done;
    // The old marks were copied to the candidates above, so the set can be emptied and built anew.
    // If A was marked and B is now selected, both are visited: A is cleared, and B alone is left
    // in the set.
    m_markedBars.clear();
    for (const qvtl::QvID& id : candidates) {
        // One ID can come from several sources, for example marked before and selected again, but
        // its bar is updated once.
        if (!done.insert(id).second)
            continue;
        LayerBarGpxItem* bar = BarOfID(id);
        if (!bar)
            continue;
        const bool isSelected = selected.count(id) > 0;
        const bool isHighlighted = highlighted.count(id) > 0;
        bar->setSelected(isSelected);
        bar->SetHighlighted(isHighlighted);
        bar->update();
        if (isSelected || isHighlighted)
            m_markedBars.insert(id);
    }
}

// The opposite direction of SelectBarsOfModel: collects what is selected in the scene and posts it
// to the model as one message.
void LayerTimelineGpxView::SceneSelectionChanged()
{
    const auto model = Model();
    // Bars of selected layers joining the scene during a relayout already show the model's
    // selection: posting it back would redo every selection-dependent state once per bar.
    if (!model || !scene() || AttachingRows())
        return;
    const QSignalBlocker block(scene());
    // Keeps this view from receiving the message it is about to send, which would make OnMessage
    // apply the same selection to the scene again.
    const common::CommonModel::Observer::BlockGuard quiet(this);
    QHash<int, QList<qvtl::QvID>> selection;
    for (QGraphicsItem* item : scene()->selectedItems()) {
        if (item->type() >= QGraphicsItem::UserType + 1500 && item->type() <= QGraphicsItem::UserType + 1507) {
            // Subtracting UserType turns a bar's item type into the layer's data type: UserType +
            // 1502 is filed under 1502, the same numbering SelectBarsOfModel reads.
            if (const auto layer = static_cast<LayerBarGpxItem*>(item)->Layer())
                selection[item->type() - QGraphicsItem::UserType].push_back(layer->ID());
        } else if (item->type() == common::TimelineKeyFrameGraphicsItem::Type) {
            if (const auto keyFrame = static_cast<common::TimelineKeyFrameGraphicsItem*>(item)->KeyFrame()) {
                selection[2300].push_back(keyFrame->ID());
                // A selected key also selects the row it belongs to, filed under 2111. Two keys of
                // one row add that row once.
                if (const auto row = model->FindKeyFrameEntry(keyFrame))
                    if (!selection[2111].contains(row->ID()))
                        selection[2111].push_back(row->ID());
            }
        }
    }
    if (selection.contains(2111) && selection[2111].isEmpty())
        selection.remove(2111);
    common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
}

// Shows where a drop would land. Earlier indicators are removed first, so a drag that changes from
// an insert to another drop mode leaves no lines behind.
void LayerTimelineGpxView::ShowDrop(const common::DropManager::DropData& data)
{
    HideDropIndicators();
    // The indicator position arrives in global coordinates, while the indicators are placed in the
    // viewport's.
    const QPoint mark = viewport()->mapFromGlobal(data.indicatorPos);
    if (m_dragDelegate->DropMode() == 1) {
        // An insert: where the new layers go in the list and in time.
        ShowHorizontalDropIndicator(mark.y());
        ShowVerticalDropIndicator(mark.x());
        QToolTip::showText(data.globalPos + QPoint(16, 16),
                           tr("Index: ") + QString::number(data.dropIndex) + QLatin1Char('\n') + tr("Time: ")
                               + QString::number(data.dropFrame),
                           viewport());
    }
}

} // namespace kesp::ui::composition
