/*
 * Draws a layer's bar and turns drags of its handles into edits of the whole selection. A drag
 * starts in BeginEdit, which works out how far the selection may travel and opens an edit in the
 * model's LayerManager. The Constrain and Snap methods then adjust the proposed frames, the
 * Changed and Moved hooks send each step to the manager, and the Committed hooks finish it.
 * EndEdit clears the drag state and reads the layer again. Outside a drag, Refresh and
 * OnFieldChanged keep the stored frames, label and lock state in step with the layer.
 */
#include "composition/layertimeline/LayerBarGpxItem.h"

#include "common/ColorLabel.h"
#include "common/ColorLabelManager.h"
#include "common/DataUtilities.h"
#include "common/QvIDMetaType.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/CompositionModelPrivate.h"
#include "composition/layertimeline/LayerManager.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <QtGlobal>

#include <algorithm>
#include <exception>

namespace kesp::ui::composition {

namespace {

constexpr int kRateStretchTool = 1007;

/// The colour with its HSL lightness moved by `delta`, kept within 0..255, opaque.
QColor Lightened(const QColor& color, int delta)
{
    // Lightness 245 moved by 20 stops at 255, and 10 moved by -20 stops at 0.
    const QColor hsl = color.toHsl();
    return QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), std::clamp(hsl.lightness() + delta, 0, 255));
}

/// Runs a step of a drag inside a Qt event handler, which no exception may leave: a failure is
/// told once in the log and the step does nothing more.
template <class Work>
void Guarded(Work&& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        // The flag belongs to one instantiation of the template, so BeginEdit and Edit each log
        // their first failure separately.
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning("A layer bar edit failed: %s", error.what());
        }
    }
}

} // namespace

// Layer, model and label are held weakly, so a bar does not keep them alive and has to cope with
// any of them being gone.
struct LayerBarGpxItem::Private {
    std::weak_ptr<ledra::AbstractLayer> layer;
    std::weak_ptr<CompositionModel> model;
    QPointer<LayerTimelineGpxView> view;
    // Nonzero while a drag step runs; Refresh and OnFieldChanged then leave the stored frames
    // alone.
    int editing = 0;
    bool highlighted = false;
    int waveformBlend = 0;
    // Frames the drag may travel to either side of the saved position, shared by the whole
    // selection.
    int limitLeft = 0;
    int limitRight = 0;
    // Earliest start and latest end in the selection when the drag began; SnapMove treats them as
    // one block.
    int firstStart = 0;
    int lastEnd = 0;
    std::weak_ptr<common::ColorLabel> label;
};

LayerBarGpxItem::LayerBarGpxItem(const std::shared_ptr<ledra::AbstractLayer>& layer, LayerTimelineGpxView* view,
                                 QGraphicsItem* rowItem)
    : AbstractTrackObject(view, Editable, rowItem)
    , d(std::make_unique<Private>())
{
    d->layer = layer;
    // Stays empty when the view shows another kind of model; edits then fail inside Guarded and
    // painting goes without an edit mode.
    d->model = std::dynamic_pointer_cast<CompositionModel>(view->Model());
    d->view = view;
    setFlag(ItemIsSelectable);
    setFlag(ItemUsesExtendedStyleOption);
    setZValue(3);
    setData(100, QVariant::fromValue(layer->ID()));
}

LayerBarGpxItem::~LayerBarGpxItem() = default;

int LayerBarGpxItem::type() const
{
    const auto layer = d->layer.lock();
    return UserType + common::DataUtilities::LayerDataType(layer ? layer->Type() : 0);
}

std::shared_ptr<ledra::AbstractLayer> LayerBarGpxItem::Layer() const { return d->layer.lock(); }
void LayerBarGpxItem::SetHighlighted(bool highlighted) { d->highlighted = highlighted; }
bool LayerBarGpxItem::IsHighlighted() const { return d->highlighted; }
int LayerBarGpxItem::LimitLeft() const { return d->limitLeft; }
int LayerBarGpxItem::LimitRight() const { return d->limitRight; }

void LayerBarGpxItem::CreateHandles()
{
    AbstractTrackObject::CreateHandles();
    // Over the bar; the edges over the body, which spans the whole bar.
    BodyHandle()->setZValue(4);
    StartHandle()->setZValue(4.5);
    EndHandle()->setZValue(4.5);
}

void LayerBarGpxItem::ConstrainStart(int& frame)
{
    // With a saved start of 40, 10 frames to the left and 25 to the right, the result lies in
    // 30..65. Both limits at 0 pin the bar to its saved start, which is how a drag without a valid
    // edit stays put.
    frame = std::clamp(frame, SavedStartFrame() - d->limitLeft, SavedStartFrame() + d->limitRight);
}

void LayerBarGpxItem::ConstrainEnd(int& frame)
{
    frame = std::clamp(frame, SavedEndFrame() - d->limitLeft, SavedEndFrame() + d->limitRight);
}

// A move keeps the length, so limiting the start limits the end as well.
void LayerBarGpxItem::ConstrainMove(int& startFrame) { ConstrainStart(startFrame); }

bool LayerBarGpxItem::SnapStart(int frame, int* snappedFrame)
{
    return d->view && d->view->SnapLayerStart(frame, SavedStartFrame(), SavedEndFrame(), snappedFrame, true) != 0;
}

bool LayerBarGpxItem::SnapEnd(int frame, int* snappedFrame)
{
    return d->view && d->view->SnapLayerEnd(frame, SavedStartFrame(), SavedEndFrame(), snappedFrame, true) != 0;
}

bool LayerBarGpxItem::SnapMove(int frame, int* snappedFrame)
{
    if (!d->view)
        return false;
    // The grabbed bar need not be the first of the block. If it was saved at 50 and the selection
    // spans 20..120, offset is 30 and span 100. Dragged to 57, the block would start at 27; a snap
    // to 25 puts the bar at 55.
    const int offset = SavedStartFrame() - d->firstStart;
    const int span = d->lastEnd - d->firstStart;
    int s = 0;
    if (d->view->SnapLayerStart(frame - offset, d->firstStart, d->lastEnd, &s, false)) {
        *snappedFrame = s + offset;
        return true;
    }
    // Tried only when the start found nothing. In the same example the block's end would be at
    // 127; a snap to 125 gives 125 + 30 - 100 = 55 for the bar.
    if (d->view->SnapLayerEnd(frame - offset + span, d->firstStart, d->lastEnd, &s, false)) {
        *snappedFrame = s + offset - span;
        return true;
    }
    return false;
}

void LayerBarGpxItem::BeginEdit(int handleKind)
{
    AbstractTrackObject::BeginEdit(handleKind);
    Guarded([&] { Begin(handleKind); });
}

void LayerBarGpxItem::Begin(int handleKind)
{
    // Throws when the model is gone, unlike lock(). Guarded catches it and the travel limits stay
    // at 0.
    const auto model = std::shared_ptr<CompositionModel>(d->model);
    const bool stretch = model->TimelineTool() == kRateStretchTool;
    int mode = LayerEditNone;
    switch (handleKind) {
    case common::TrackObjectHandleItem::StartHandle:
        mode = stretch ? LayerEditRateStretchStart : LayerEditResizeStart;
        break;
    case common::TrackObjectHandleItem::BodyHandle:
        // The rate stretch tool does not move bars.
        if (stretch)
            return;
        mode = LayerEditMove;
        break;
    case common::TrackObjectHandleItem::EndHandle: mode = stretch ? LayerEditRateStretchEnd : LayerEditResizeEnd; break;
    default: break;
    }
    // The set is ordered by pointer, not by time. That does no harm, since the limits and the
    // block are built from minima and maxima.
    const std::set<std::shared_ptr<ledra::AbstractLayer>> selected = CompositionTools::SelectedLayers(*model);
    const QList<std::shared_ptr<ledra::AbstractLayer>> list(selected.begin(), selected.end());
    const LayerEditRange range = LayerEditLimits(*model, list, mode);
    d->limitLeft = range.maxEarlier;
    d->limitRight = range.maxLater;
    d->firstStart = 0;
    d->lastEnd = 0;
    // The first layer seeds both values, as starting from 0 would wrongly pull the block's start
    // to 0. An empty selection leaves both at 0.
    for (int i = 0; i < list.size(); ++i) {
        d->firstStart = i == 0 ? list[i]->StartFrame() : std::min(d->firstStart, list[i]->StartFrame());
        d->lastEnd = i == 0 ? list[i]->EndFrame() : std::max(d->lastEnd, list[i]->EndFrame());
    }
    // Opened last, so that a failure in the steps above does not start an edit in the manager.
    model->LayerEdits().BeginEdit(Layer(), mode);
}

void LayerBarGpxItem::EndEdit(int handleKind)
{
    AbstractTrackObject::EndEdit(handleKind);
    if (d->view) {
        d->view->ShowObjectStartSnap(0, 0);
        d->view->ShowObjectEndSnap(0, 0);
    }
    d->limitLeft = d->limitRight = d->firstStart = d->lastEnd = 0;
    // A drag that came back to its first frame commits nothing; its edit is dropped here so that
    // the mode and the key-frame times it recorded do not outlive it.
    if (const auto model = d->model.lock()) {
        // A finished edit has already set the mode back to none, so a mode still set here means
        // that nothing was committed.
        if (model->LayerEdits().EditMode() != LayerEditNone)
            model->LayerEdits().CancelEdit();
    }
    // Steps of the drag skipped the re-reading, so the bar takes over the layer's final frames
    // now.
    Refresh();
}

void LayerBarGpxItem::Edit(bool finish)
{
    // The guard keeps the field changes of this very step from re-reading the frames.
    const int previous = d->editing;
    d->editing = 1;
    // Puts the earlier value back rather than 0, so a nested step does not end the guard of the
    // outer one.
    struct Restore {
        Private* d;
        int previous;
        ~Restore() { d->editing = previous; }
    } restore{d.get(), previous};
    Guarded([this, finish] {
        LayerManager& edits = std::shared_ptr<CompositionModel>(d->model)->LayerEdits();
        // Finishing passes no frames: the manager reads them from the grabbed layer, which the
        // previous updates have already moved. An update passes this bar's frames, and the manager
        // applies them to the other selected layers by offset.
        if (finish)
            edits.FinishEdit();
        else
            edits.UpdateEdit(StartFrame(), EndFrame());
    });
}

void LayerBarGpxItem::Update() { Edit(false); }
void LayerBarGpxItem::Finish() { Edit(true); }

void LayerBarGpxItem::StartChanged() { Update(); }
void LayerBarGpxItem::EndChanged() { Update(); }
void LayerBarGpxItem::Moved() { Update(); }
void LayerBarGpxItem::StartCommitted() { Finish(); }
void LayerBarGpxItem::EndCommitted() { Finish(); }
void LayerBarGpxItem::MoveCommitted() { Finish(); }

void LayerBarGpxItem::Refresh()
{
    // Done before the editing check, so the handles get their size during a drag too.
    for (common::TrackObjectHandleItem* handle : {StartHandle(), EndHandle()}) {
        if (handle)
            handle->SetSize(HandleWidth, HandleHeight);
    }
    if (d->editing)
        return;
    const auto layer = Layer();
    if (!layer)
        return;
    StoreStartFrame(layer->StartFrame());
    StoreEndFrame(layer->EndFrame());
    UpdateGeometry();
    // Cleared first, so that a layer without a label, or a model without a document, falls back to
    // the view's colours in paint.
    d->label.reset();
    if (const auto model = d->model.lock()) {
        if (const auto document = model->Document())
            if (const auto& labels = document->ColorLabelManager())
                d->label = labels->LabelForLayer(layer, model->Internal().Assets());
    }
    // Qt sends no mouse events to a disabled item, so a locked bar cannot be dragged; paint also
    // lays the lock brush over it.
    setEnabled(!layer->IsLocked());
    update();
}

void LayerBarGpxItem::OnFieldChanged(int fieldId)
{
    if (d->editing)
        return;
    const auto layer = Layer();
    if (!layer)
        return;
    switch (fieldId) {
    // These leave the bar's frames as they are. A repaint is enough because paint asks
    // ContentFrames anew for the place where the hatching starts.
    case 2501:
    case 2601:
    case 2604:
    case 2801:
        if (layer->Type() == ledra::LayerType_Asset)
            update();
        break;
    case 3003:
        setEnabled(!layer->IsLocked());
        update();
        break;
    case 3005:
        StoreStartFrame(layer->StartFrame());
        UpdateGeometry();
        break;
    case 3006:
        StoreEndFrame(layer->EndFrame());
        UpdateGeometry();
        break;
    // Reads everything again, including the colour label, which the other cases leave as it was.
    case 3014: Refresh(); break;
    default: break;
    }
}

int LayerBarGpxItem::ContentFrames() const
{
    const auto layer = Layer();
    const auto model = d->model.lock();
    if (!layer || !model || layer->Type() != ledra::LayerType_Asset)
        return 0;
    // The cast relies on the type check above.
    const auto& assetLayer = static_cast<const ledra::AssetLayer&>(*layer);
    const auto asset = model->Internal().Assets().GetByID(assetLayer.AssetID());
    if (!asset || (asset->Type() != ledra::AssetType_Media && asset->Type() != ledra::AssetType_Composition))
        return 0;
    // The frames the asset still has from the layer's in frame.
    return std::max(0, assetLayer.MaxLength(model->Internal().Assets(), model->Settings().FrameRate(), false));
}

void LayerBarGpxItem::SetWaveformBlend(int blend)
{
    if (d->waveformBlend == blend)
        return;
    d->waveformBlend = blend;
    update();
}

int LayerBarGpxItem::WaveformBlend() const { return d->waveformBlend; }

void LayerBarGpxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (!d->view)
        return;
    painter->save();
    painter->setClipRect(option->exposedRect);
    QRectF r = boundingRect().translated(0, -0.5);
    // A very narrow bar is drawn 1 wide; its fill is one less and so vanishes, leaving just the
    // outline.
    if (r.width() < 2)
        r.setWidth(1);
    const double scale = sceneTransform().m11();
    // Starts as the full width, which means no hatching; this also covers layers for which
    // ContentFrames gives 0.
    double contentEnd = r.width();
    if (const int content = ContentFrames(); content > 0)
        contentEnd = content * common::AbstractTimelineGpxView::UnitsPerFrame * scale;
    QPen pen = painter->pen();
    pen.setCosmetic(true);
    pen.setColor(d->view->LayerItemBorderColor());
    const auto label = d->label.lock();
    QColor fill;
    // Selection always lightens, by 20. Otherwise a label colour is darkened by 20, so selected
    // and unselected bars with one label differ, while the view's plain colour is used unchanged.
    if (isSelected() || d->highlighted)
        fill = Lightened(label ? label->Color() : d->view->LayerItemSelectedColor(), 20);
    else
        fill = label ? Lightened(label->Color(), -20) : d->view->LayerItemColor();
    painter->setOpacity(0.85);
    if (d->waveformBlend == 1)
        painter->setCompositionMode(QPainter::CompositionMode_Plus);
    else if (d->waveformBlend == 2)
        painter->setCompositionMode(QPainter::CompositionMode_Multiply);
    painter->fillRect(QRectF(r.x(), r.y(), r.width() - 1, r.height()), fill);
    // Only the fill blends with the waveform; lock pattern, outline and hatching are drawn
    // normally on top.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!isEnabled())
        painter->fillRect(QRectF(r.x() + 1, r.y(), r.width() - 2, r.height() - 1), d->view->LockBrush());
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    const auto model = d->model.lock();
    const int mode = model ? model->LayerEdits().EditMode() : LayerEditNone;
    // A bar of 50 frames with 30 frames of content has its last 20 hatched. During a rate stretch
    // the speed is not changed until the edit finishes, so the content end would still be that of
    // the old speed and the hatching is left out.
    if (mode != LayerEditRateStretchStart && mode != LayerEditRateStretchEnd && contentEnd < r.width())
        painter->fillRect(QRectF(r.x() + contentEnd, r.y(), r.width() - contentEnd, r.height()),
                          QBrush(pen.color(), Qt::BDiagPattern));
    painter->restore();
}

} // namespace kesp::ui::composition
