/*
 * Graphs the value of one animated property over time and lets its curve, key frames and handles
 * be edited with the mouse. A model selection of exactly one property row leads to ShowProperty,
 * which builds a graph editor, a curve and a set of items per key frame; Clear takes them down
 * again. Drags run through the key frame editor, whose signals are turned into commands pushed on
 * the model, and the model's messages then bring the items up to date. While a drag runs, zooming
 * to fit is put off until the mouse release, and items of removed key frames are parked instead of
 * deleted. Scene signals are blocked wherever the code itself changes the selection, so that only
 * the user's selections reach the model.
 */
#include "timeline/ValueGraphGraphicsView.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/KeyFrameActions.h"
#include "commands/MergeKeyFrameMovesCmd.h"
#include "commands/MergePropertyCmd.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/ExpandMsg.h"
#include "common/FieldChangeMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/Message.h"
#include "common/PropertyChangeMsg.h"
#include "common/PropertyReference.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/WheelEventSteps.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "timeline/GraphEditor.h"
#include "timeline/TimelineModelFollower.h"
#include "timeline/graph/SetKeyFrameTemporalControlPointsCmd.h"
#include "timeline/graph/ValueGraphCurveGraphicsItem.h"
#include "timeline/graph/ValueGraphGridGraphicsItem.h"
#include "timeline/graph/ValueGraphKeyFrameEditor.h"
#include "timeline/graph/ValueGraphKeyFrameGraphicsItem.h"
#include "widgets/TipLabel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <QtDebug>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace kesp::ui::common {

namespace {

// VerticalAutoScroll is left out here because SetAutoZoom adds and removes it.
constexpr int kValueGraphOptions = AutoScrollingGpxView::EdgeMargins | AutoScrollingGpxView::RubberBandSelection
    | AutoScrollingGpxView::MiddleButtonPan | AutoScrollingGpxView::HorizontalAutoScroll;
// A share, not pixels: of the viewport height when zooming, of the value range when padding a fit.
constexpr double kFitMargin = 0.1;
// The scene reaches this many times the bounds' span beyond either end: bounds of 0 to 100 give a
// scene from -200 to 300.
constexpr double kBoundsMargin = 2.0;
// Upper limit of the vertical zoom, applied in SetVerticalScale.
constexpr double kMaxPixelsPerUnit = 4000.0;

using Items = std::vector<ValueGraphKeyFrameGraphicsItem*>;
using ItemMap = std::map<std::weak_ptr<ledra::KeyFrame>, Items, std::owner_less<std::weak_ptr<ledra::KeyFrame>>>;
using Range = ValueGraphGraphicsView::Range;

bool IsFinite(const Range& r) { return std::isfinite(r.first) && std::isfinite(r.second); }

// A control point at exactly (0, 0) counts as absent, and its handle is not shown.
bool IsSet(const ledra::KeyFrame::TemporalControlPoint& c) { return c.x != 0.0f || c.y != 0.0f; }

/// Whether a row graphs the third component of a 3D value.
bool Is3DRow(const TreeItem& row)
{
    // The pointer form of any_cast gives null on another type instead of throwing, so the editor
    // types can be tried in turn.
    if (const auto* point = boost::any_cast<Point3DEditor>(&row.Editor()))
        return point->showZ != 0;
    if (const auto* scale = boost::any_cast<kivo::Scale3DLinkedEditor>(&row.Editor()))
        return scale->is3D;
    // Rows with neither of these editors are passed on as 3D.
    return true;
}

// Narrows a top-level object to the kinds that can own key frame items. The caller has to test
// *hasItems, since the default owner returned for the other kinds is still a valid value.
KeyFrameOwner OwnerOf(const TopLevelObject& owner, bool* hasItems)
{
    *hasItems = true;
    if (const auto* object = std::get_if<std::shared_ptr<ledra::AbstractSequenceObject>>(&owner))
        return std::weak_ptr<ledra::AbstractSequenceObject>(*object);
    if (const auto* track = std::get_if<std::shared_ptr<ledra::AbstractSequenceTrack>>(&owner))
        return std::weak_ptr<ledra::AbstractSequenceTrack>(*track);
    if (const auto* layer = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&owner))
        return std::weak_ptr<ledra::AbstractLayer>(*layer);
    *hasItems = false;
    return {};
}

// Selection and expansion in OnInsertKeyFrame share this hash. Without a row it holds the key
// frame alone.
QHash<int, QList<qvtl::QvID>> KeyAndRowHash(const ledra::KeyFramePtr& keyFrame, const std::shared_ptr<TreeItem>& row)
{
    QHash<int, QList<qvtl::QvID>> hash;
    hash[TypeKeyFrame].append(keyFrame->ID());
    if (row)
        hash[TypePropertyRow].append(row->ID());
    return hash;
}

} // namespace

// State of the shown property. The graph editor, reference, curve and key frame editor are made
// together in ShowProperty and dropped together in Clear; the grid stays for the life of the view.
struct ValueGraphGraphicsView::Private {
    ValueGraphGridGraphicsItem* grid = nullptr;
    // Weak, so the row can vanish while the graph is up; IsShown then turns false although the
    // reference is still set.
    std::weak_ptr<TreeItem> shownRow;
    // Ordered by owner, so entries stay findable and the order stays valid even after a key frame
    // has expired.
    ItemMap itemMap;
    // Items of key frames removed during a drag. They are transparent, go back to itemMap when
    // their key frame is inserted again, and are deleted at the mouse release.
    ItemMap parkedItemMap;
    std::shared_ptr<GraphEditor> graphEditor;
    // Starts out different from the constructor's 0 to 100, otherwise SetValueRange would take
    // that first call for a repeat and leave the scene without its rectangle.
    Range valueBounds{0.0, 0.0};
    // The range that auto zoom returns to on a resize. It can be stored without zooming, see
    // StoreFitRange.
    Range fitRange{0.0, 100.0};
    bool autoZoom = true;
    int wheelRemainder = 0;
    std::unique_ptr<PropertyReference> reference;
    std::shared_ptr<ValueGraphKeyFrameEditor> keyFrameEditor;
    ValueGraphCurveGraphicsItem* curve = nullptr;
    // The model's selected key frames at the time of the press. It is compared against during the
    // drag and emptied at the release.
    std::set<ledra::KeyFramePtr> pressSelection;
    // Key frames a Ctrl drag has still to copy; each leaves the set after its first move.
    std::set<ledra::KeyFramePtr> copySet;
    // While set, a selection under another top-level item does not replace the shown property.
    bool selectionLocked = false;
    QPoint pressPosition;
    // The curve or point under the press. Tool tips stay with it during the drag, so it has to be
    // reset whenever that item is deleted.
    QGraphicsItem* pressedItem = nullptr;
    // Limits the log to one warning per view, however often a message fails.
    bool warned = false;

    /// The least and greatest finite graph value of the key frames; none when none is finite.
    std::optional<Range> RangeOfKeyFrames(const std::vector<ledra::KeyFramePtr>& keyFrames) const
    {
        std::optional<Range> range;
        for (const ledra::KeyFramePtr& keyFrame : keyFrames) {
            // Key frames are asked for one at a time so that a single non-finite value drops out
            // alone: ranges 0 to 10, NaN and 5 to 40 give 0 to 40.
            const Range one = graphEditor->RangeOfKeyFrames({keyFrame});
            if (!IsFinite(one))
                continue;
            range = range ? Range{std::min(range->first, one.first), std::max(range->second, one.second)} : one;
        }
        return range;
    }
};

// The order matters: the grid has to exist before SetValueRange resizes it, and the scene needs
// its height before any zoom is worked out from it.
ValueGraphGraphicsView::ValueGraphGraphicsView(QWidget* parent)
    : AbstractTimelineGpxView(kValueGraphOptions, parent)
    , d(std::make_unique<Private>())
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // Item rectangles follow the value range; an index would keep stale ones.
    scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    d->grid = new ValueGraphGridGraphicsItem;
    SetContentItem(d->grid);
    SetValueRange(0.0, 100.0, kBoundsMargin);
    d->fitRange = {0.0, 100.0};
    ZoomToValueRange(-10.0, 110.0, kFitMargin);
    SetAutoZoom(true);
    // Connected last, after the setup calls, so the slot cannot run on a half-built view.
    connect(scene(), &QGraphicsScene::selectionChanged, this, &ValueGraphGraphicsView::OnSceneSelectionChanged);
    // Installed on the application so that Ctrl switches the curve to insert mode even while
    // another widget has the keyboard focus.
    qApp->installEventFilter(this);
}

ValueGraphGraphicsView::~ValueGraphGraphicsView()
{
    // The filter reads the private state, so it has to be gone before that state is destroyed.
    qApp->removeEventFilter(this);
    // Deleting selected items changes the scene's selection; without this the slot would run, and
    // post to the model, in the middle of the destruction.
    disconnect(scene(), nullptr, this, nullptr);
    ClearKeyFrameItems();
}

ValueGraphGridGraphicsItem* ValueGraphGraphicsView::Grid() const { return d->grid; }
ValueGraphCurveGraphicsItem* ValueGraphGraphicsView::Curve() const { return d->curve; }
const std::shared_ptr<GraphEditor>& ValueGraphGraphicsView::Editor() const { return d->graphEditor; }
const std::shared_ptr<ValueGraphKeyFrameEditor>& ValueGraphGraphicsView::KeyFrameEditor() const
{
    return d->keyFrameEditor;
}
const PropertyReference* ValueGraphGraphicsView::Reference() const { return d->reference.get(); }
std::shared_ptr<TreeItem> ValueGraphGraphicsView::ShownRow() const { return d->shownRow.lock(); }
// Both halves are needed: the row may have expired, and the reference is dereferenced by code that
// checks only this.
bool ValueGraphGraphicsView::IsShown() const { return !d->shownRow.expired() && d->reference; }
bool ValueGraphGraphicsView::IsEditing() const { return d->keyFrameEditor && d->keyFrameEditor->IsEditing(); }
bool ValueGraphGraphicsView::AutoZoom() const { return d->autoZoom; }
Range ValueGraphGraphicsView::FitRange() const { return d->fitRange; }
Range ValueGraphGraphicsView::ValueBounds() const { return d->valueBounds; }
// The stored scale is negative, because SetVerticalScale turns the value axis upwards.
double ValueGraphGraphicsView::VerticalScale() const { return std::abs(transform().m22()); }
void ValueGraphGraphicsView::SetSelectionLocked(bool locked) { d->selectionLocked = locked; }

QColor ValueGraphGraphicsView::GridColor() const { return d->grid->LineColor(); }
void ValueGraphGraphicsView::SetGridColor(const QColor& color) { d->grid->SetLineColor(color); }
QColor ValueGraphGraphicsView::TextColor() const { return d->grid->LabelColor(); }
void ValueGraphGraphicsView::SetTextColor(const QColor& color) { d->grid->SetLabelColor(color); }

// Vertical range and zoom.

void ValueGraphGraphicsView::SetVerticalScale(double pixelsPerUnit)
{
    const double height = viewport()->height();
    const double sceneHeight = sceneRect().height();
    // Never zooms out so far that the scene is lower than the viewport: at 400 pixels and a scene
    // of 500 units the floor is 0.8, so a request for 0.5 becomes 0.8. The cap below is applied
    // afterwards and wins over this floor.
    double s = sceneHeight > 0.0 ? std::max(pixelsPerUnit, height / sceneHeight) : pixelsPerUnit;
    // A scene without height makes ZoomToValueRange divide by zero; the infinite result ends here
    // and the old scale stays.
    if (!std::isfinite(s) || s <= 0.0)
        return;
    if (s * 0.01 > kMaxPixelsPerUnit * 0.01)
        s = kMaxPixelsPerUnit;
    // The horizontal scale belongs to the time axis and is carried over the reset. The minus sign
    // puts greater values higher up, as scene y otherwise grows downwards.
    const double horizontal = transform().m11();
    resetTransform();
    scale(horizontal, -s);
}

// Scales and scrolls so that low to high fills the viewport less the inset. With 400 pixels, an
// inset of 0.1 and -10 to 110, the usable 360 pixels over 120 units give 3 pixels per unit.
void ValueGraphGraphicsView::ZoomToValueRange(double low, double high, double inset)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        return;
    const double height = viewport()->height();
    const double usable = height - height * inset;
    const double range = high - low;
    const double sceneHeight = sceneRect().height();
    // A range of zero would divide by zero, so the whole scene is fitted instead; SetVerticalScale
    // then lifts the result to its floor.
    const double s = (range == 0.0 || range == sceneHeight) ? usable / sceneHeight : usable / range;
    // Changing the transform re-centres the view about its anchor, which would shift the time
    // axis; the old scroll position is put back afterwards.
    const int x = horizontalScrollBar()->value();
    SetVerticalScale(s);
    horizontalScrollBar()->setValue(x);
    // Scroll values are transformed scene coordinates. In the example above the middle value 50
    // maps to y = -150, and taking off half the viewport, 200, gives -350, which puts 50 at
    // mid-height.
    verticalScrollBar()->setValue(
        static_cast<int>(transform().map(QPointF(0.0, low + range / 2.0)).y() - height / 2.0));
}

// Sets the limits of the value axis, and with them the scene and grid rectangles, then shows the
// full extent. The horizontal extent of both rectangles is left as it is.
void ValueGraphGraphicsView::SetValueRange(double minimum, double maximum, double margin)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    // Repeated bounds keep the current zoom and fit range, so a caller that wants a fit has to ask
    // for one separately.
    if (d->valueBounds == Range{minimum, maximum})
        return;
    d->valueBounds = {minimum, maximum};
    const double m = (maximum - minimum) * margin;
    const QRectF s = sceneRect();
    scene()->setSceneRect(s.x(), minimum - m, s.width(), maximum - minimum + 2.0 * m);
    const QRectF g = d->grid->rect();
    d->grid->setRect(g.x(), minimum - m, g.width(), maximum - minimum + 2.0 * m);
    d->fitRange = {minimum, maximum};
    ZoomToValueRange(minimum - m, maximum + m, kFitMargin);
}

// Remembers the range as the one to fit and, with apply set, zooms to it plus a margin. Non-finite
// ends change nothing.
void ValueGraphGraphicsView::FitVerticalRange(double low, double high, double margin, bool apply)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        return;
    // True when the ends are equal or differ by next to nothing for their size; a margin taken
    // from such a range would vanish. It holds for 0 to 0 as well, as 0 >= 0.
    if (std::min(std::abs(low), std::abs(high)) >= std::abs(low - high) * 1e12) {
        // The padding comes from the bounds instead, with at most 100 units counted: a constant 50
        // within 0 to 100 gives 10, so 40 to 60 is shown.
        const double pad = margin * std::min(100.0, d->valueBounds.second - d->valueBounds.first);
        const Range padded{low - pad, high + pad};
        if (padded == d->fitRange)
            return;
        d->fitRange = padded;
        if (apply)
            ZoomToValueRange(padded.first, padded.second, kFitMargin);
        return;
    }
    d->fitRange = {low, high};
    if (apply) {
        // For 20 to 70 the padding is 5, so 15 to 75 is zoomed to, while the stored range stays 20
        // to 70.
        const double p = (high - low) * margin;
        ZoomToValueRange(low - p, high + p, kFitMargin);
    }
}

// Keeps the range for a later fit without zooming now, so the graph does not move under the mouse
// while a value is being dragged.
void ValueGraphGraphicsView::StoreFitRange(const Range& range)
{
    FitVerticalRange(range.first, range.second, kFitMargin, false);
}

void ValueGraphGraphicsView::FitToKeyFrames(const std::vector<ledra::KeyFramePtr>& keyFrames, bool apply)
{
    if (!d->graphEditor)
        return;
    // When no key frame has a finite value there is no range, and the earlier fit stays.
    if (const std::optional<Range> range = d->RangeOfKeyFrames(keyFrames))
        FitVerticalRange(range->first, range->second, kFitMargin, apply);
}

// With auto zoom on, the fit alone decides the value axis, so the vertical scroll bar and vertical
// auto-scrolling are turned off. Turning it off keeps the current zoom and hands the axis to the
// user.
void ValueGraphGraphicsView::SetAutoZoom(bool on)
{
    d->autoZoom = on;
    if (on)
        ZoomToValueRange(d->fitRange.first, d->fitRange.second, kFitMargin);
    verticalScrollBar()->setEnabled(!on);
    SetOptions(on ? Options() & ~VerticalAutoScroll : Options() | VerticalAutoScroll);
    ThrottledUpdate();
}

// The base class goes first. Without auto zoom the same scale is set again, because the lowest
// permitted scale grows with the viewport: for a scene of 500 units, going from 400 to 1000 pixels
// raises it from 0.8 to 2.
void ValueGraphGraphicsView::resizeEvent(QResizeEvent* event)
{
    AbstractTimelineGpxView::resizeEvent(event);
    if (d->autoZoom)
        ZoomToValueRange(d->fitRange.first, d->fitRange.second, kFitMargin);
    else
        SetVerticalScale(std::abs(transform().m22()));
}

void ValueGraphGraphicsView::showEvent(QShowEvent* event)
{
    AbstractTimelineGpxView::showEvent(event);
    if (d->graphEditor) {
        LayoutAllKeyFrames();
        UpdateGraph();
    }
}

void ValueGraphGraphicsView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(30, 30, 30));
    AbstractTimelineGpxView::drawBackground(painter, rect);
}

// Showing a property.

void ValueGraphGraphicsView::ShowProperty(const std::shared_ptr<TreeItem>& row)
{
    // Removing old items and selecting new ones would otherwise count as a selection by the user
    // and be posted back to the model.
    const QSignalBlocker block(scene());
    // A row already shown is left alone, so a caller that needs a rebuild has to call Clear first.
    if (!row || row == d->shownRow.lock())
        return;
    const boost::any& descriptor = row->Editor();
    // Buttons and labels have no value to graph; the property shown before stays.
    if (boost::any_cast<kivo::ButtonEditor>(&descriptor) || boost::any_cast<kivo::LabelEditor>(&descriptor))
        return;
    // From here on the old graph is gone, and an early return below leaves the view empty.
    if (IsShown())
        Clear();
    const std::shared_ptr<TimelineModel> model = Model();
    const std::shared_ptr<TreeItem> objectRow = model ? model->ItemForObject(row->OwnerID()) : nullptr;
    if (!objectRow)
        return;
    const boost::any object = model->Object(objectRow->ID(), objectRow->Kind());
    const auto manager = DataUtilities::PropertyManager(objectRow->Kind(), object);
    if (!manager || !manager->HasProperty(row->PropertyKey()))
        return;
    d->reference = std::make_unique<PropertyReference>(model->Project(), static_cast<DataType>(objectRow->Kind()),
                                                       object, row->PropertyKey());
    const PropertyReference& reference = *d->reference;
    const ledra::PropertyValue& value = reference.StaticValue();
    // A property without a range stands in with its own value as both ends.
    const ledra::PropertyValueRange range =
        manager->HasRange(row->PropertyKey()) ? reference.Range() : ledra::PropertyValueRange(value, value);
    const auto project = model->Project();
    // Motion paths and integer lists get a graph editor that is told they are not editable.
    const bool editable =
        !boost::any_cast<MotionPathEditor>(&descriptor) && !boost::any_cast<kivo::IntegerListEditor>(&descriptor);
    d->graphEditor = GraphEditor::Create(
        value, range, Is3DRow(*row), project ? project->Settings().ColorBitDepth() : ledra::BPC_8BitInteger, editable);
    d->shownRow = row;

    // The curve is handed the reference and the graph editor, so both have to exist by now.
    d->curve = new ValueGraphCurveGraphicsItem(this, reference, d->graphEditor, d->grid);
    connect(d->curve, &ValueGraphCurveGraphicsItem::EditStaticValue, this, &ValueGraphGraphicsView::OnEditStaticValue);
    connect(d->curve, &ValueGraphCurveGraphicsItem::EditKeyFrameValue, this,
            &ValueGraphGraphicsView::OnEditKeyFrameValue);
    connect(d->curve, &ValueGraphCurveGraphicsItem::InsertKeyFrame, this, &ValueGraphGraphicsView::OnInsertKeyFrame);
    // The editor reports what a drag changed through these signals, and the slots at the end push
    // the matching commands.
    d->keyFrameEditor = ValueGraphKeyFrameEditor::Create(this, d->graphEditor);
    ValueGraphKeyFrameEditor* editor = d->keyFrameEditor.get();
    connect(editor, &ValueGraphKeyFrameEditor::KeyFrameValueWasChanged, this,
            &ValueGraphGraphicsView::OnKeyFrameValueWasChanged);
    connect(editor, &ValueGraphKeyFrameEditor::KeyFrameTimeWasChanged, this,
            &ValueGraphGraphicsView::OnKeyFrameTimeWasChanged);
    connect(editor, &ValueGraphKeyFrameEditor::HandleItemsWereChanged, this,
            &ValueGraphGraphicsView::OnHandleItemsWereChanged);
    connect(editor, &ValueGraphKeyFrameEditor::UpdateGraph, this, &ValueGraphGraphicsView::UpdateGraph);

    // Bounds come before the fit: they set the scene height that limits the zoom and the span from
    // which a constant value is padded.
    const Range bounds = d->graphEditor->RangeOfBounds(range);
    SetValueRange(bounds.first, bounds.second, kBoundsMargin);
    const std::vector<ledra::KeyFramePtr> keyFrames = reference.KeyFrameVector();
    // Without key frames the static value is fitted and there are no points to make.
    if (keyFrames.empty()) {
        const Range of = d->graphEditor->RangeOfValue(value);
        FitVerticalRange(of.first, of.second, kFitMargin, true);
        UpdateGraph();
        return;
    }
    FitToKeyFrames(keyFrames, true);
    const TopLevelObject owner = FindTopLevelObject(*model, row);
    // The signals are blocked, so selection is carried over by hand: points of key frames the
    // model already has selected start out selected.
    const std::set<ledra::KeyFramePtr> selected = TimelineSelection::KeyFrames(*model);
    for (const ledra::KeyFramePtr& keyFrame : keyFrames) {
        CreateKeyFrameItems(keyFrame, owner);
        if (selected.count(keyFrame)) {
            for (ValueGraphKeyFrameGraphicsItem* item : KeyFrameItems(keyFrame))
                item->setSelected(true);
        }
    }
    LayoutAllKeyFrames();
    UpdateGraph();
}

// Takes the graph down to an empty 0 to 100 axis. Items and curve go first, while the editor and
// reference they were made with still exist.
void ValueGraphGraphicsView::Clear()
{
    const QSignalBlocker block(scene());
    ClearKeyFrameItems();
    d->keyFrameEditor.reset();
    d->graphEditor.reset();
    d->shownRow.reset();
    d->reference.reset();
    d->pressedItem = nullptr;
    SetValueRange(0.0, 100.0, kBoundsMargin);
    // Needed besides SetValueRange, which returns early when the old property had bounds of 0 to
    // 100 too and would leave the old fit in place.
    FitVerticalRange(0.0, 100.0, kFitMargin, true);
}

// The pool of key-frame items.

std::vector<ValueGraphKeyFrameGraphicsItem*> ValueGraphGraphicsView::KeyFrameItems(
    const ledra::KeyFramePtr& keyFrame) const
{
    // Returns a copy, empty for a key frame without items here, so callers can loop without a
    // check and even change the map meanwhile.
    const auto found = d->itemMap.find(keyFrame);
    return found == d->itemMap.end() ? Items{} : found->second;
}

void ValueGraphGraphicsView::CreateKeyFrameItems(const ledra::KeyFramePtr& keyFrame, const TopLevelObject& owner)
{
    // A key frame that already has items is skipped, so an insert message for one that is already
    // shown makes no duplicates.
    if (!d->keyFrameEditor || d->itemMap.count(keyFrame))
        return;
    // A drag step can take a key frame off its list and put it back. Its parked items are used
    // again, since the drag was begun with those very pointers.
    if (IsEditing()) {
        const auto parked = d->parkedItemMap.find(keyFrame);
        if (parked != d->parkedItemMap.end()) {
            Items items = parked->second;
            d->parkedItemMap.erase(parked);
            for (ValueGraphKeyFrameGraphicsItem* item : items)
                item->setOpacity(1.0);
            d->itemMap.emplace(keyFrame, std::move(items));
            return;
        }
    }
    bool hasItems = false;
    const KeyFrameOwner itemOwner = OwnerOf(owner, &hasItems);
    if (!hasItems)
        return;
    d->itemMap.emplace(keyFrame, d->keyFrameEditor->CreateKeyFrameItems(keyFrame, itemOwner, d->grid));
}

// Takes the items out of the map, then parks them during a drag or deletes them otherwise.
void ValueGraphGraphicsView::ReleaseKeyFrameItems(const ledra::KeyFramePtr& keyFrame)
{
    const auto found = d->itemMap.find(keyFrame);
    if (found == d->itemMap.end())
        return;
    Items items = found->second;
    d->itemMap.erase(found);
    // Made transparent, not hidden: hiding would cost an item its selection and its mouse grab,
    // and so break the drag.
    if (IsEditing()) {
        for (ValueGraphKeyFrameGraphicsItem* item : items)
            item->setOpacity(0.0);
        auto& slot = d->parkedItemMap[keyFrame];
        // A key frame may already have parked items; those not among the new ones would be lost
        // when the slot is overwritten, so they are deleted.
        for (ValueGraphKeyFrameGraphicsItem* old : slot) {
            if (std::find(items.begin(), items.end(), old) == items.end())
                delete old;
        }
        slot = std::move(items);
        return;
    }
    for (ValueGraphKeyFrameGraphicsItem* item : items) {
        // Mouse moves read this pointer, so it must not outlive the item.
        if (d->pressedItem == item)
            d->pressedItem = nullptr;
        delete item;
    }
}

// Parked items are deleted too, as a property can be cleared in the middle of a drag. The map
// entries are dropped along with them, leaving no dangling pointers.
void ValueGraphGraphicsView::ClearKeyFrameItems()
{
    for (ItemMap* map : {&d->itemMap, &d->parkedItemMap}) {
        for (auto& [keyFrame, items] : *map) {
            for (ValueGraphKeyFrameGraphicsItem* item : items)
                delete item;
        }
        map->clear();
    }
    delete d->curve;
    d->curve = nullptr;
    d->pressedItem = nullptr;
}

void ValueGraphGraphicsView::LayoutKeyFrame(const ledra::KeyFramePtr& keyFrame)
{
    if (d->keyFrameEditor)
        d->keyFrameEditor->LayoutKeyFrameItems(keyFrame, KeyFrameItems(keyFrame));
}

void ValueGraphGraphicsView::LayoutAllKeyFrames()
{
    // The reference is only followed while the row is alive.
    if (!IsShown())
        return;
    for (const ledra::KeyFramePtr& keyFrame : d->reference->KeyFrameVector())
        LayoutKeyFrame(keyFrame);
}

// Redraws the curve over the time span of the object that owns the row. Does nothing once the row,
// the curve or the model is gone.
void ValueGraphGraphicsView::UpdateGraph()
{
    const std::shared_ptr<TreeItem> row = d->shownRow.lock();
    const std::shared_ptr<TimelineModel> model = Model();
    if (!row || !d->curve || !model)
        return;
    const TimelineModel::ObjectTimes span = model->ObjectTimeRange(row->OwnerID());
    d->curve->SetTimeRange(span.startFrame, span.endFrame, IsEditing());
    viewport()->update();
}

// Shows the handles of the selected points and those of their neighbours that face them. With key
// frames A, B and C and only B selected, these are both of B's, the outgoing one of A and the
// incoming one of C, each only if its control point is set.
void ValueGraphGraphicsView::UpdateHandleVisibility()
{
    const QSignalBlocker block(scene());
    const auto setVisible = [](QGraphicsItem* handle, bool visible) {
        // A handle that is currently movable keeps its visibility, whatever the selection says.
        if (!(handle->flags() & QGraphicsItem::ItemIsMovable))
            handle->setVisible(visible);
    };
    const ledra::KeyFrameList* list = IsShown() ? &d->reference->KeyFrames() : nullptr;
    // First pass: refresh the neighbours and hide everything. It has to finish before the second
    // pass, which reads those neighbours and shows handles on items that may come earlier in the
    // map.
    for (auto& [weak, items] : d->itemMap) {
        const ledra::KeyFramePtr keyFrame = weak.lock();
        ledra::KeyFramePtr previous;
        ledra::KeyFramePtr next;
        if (keyFrame && list)
            list->AdjacentKeyFrames(keyFrame->Time(), previous, next);
        for (ValueGraphKeyFrameGraphicsItem* item : items) {
            item->SetNeighbours(previous, next);
            setVisible(item->IncomingHandle(), false);
            setVisible(item->OutgoingHandle(), false);
        }
    }
    for (QGraphicsItem* selected : scene()->selectedItems()) {
        if (selected->type() != ValueGraphKeyFrameGraphicsItem::Type)
            continue;
        auto* point = static_cast<ValueGraphKeyFrameGraphicsItem*>(selected);
        const ledra::KeyFramePtr keyFrame = point->KeyFrame();
        // Parked points stay in the scene and can still be selected, but their key frame is off
        // the list.
        if (!keyFrame || d->parkedItemMap.count(keyFrame))
            continue;
        setVisible(point->IncomingHandle(), IsSet(keyFrame->TemporalIncomingControlPoint()));
        setVisible(point->OutgoingHandle(), IsSet(keyFrame->TemporalOutgoingControlPoint()));
        if (const ledra::KeyFramePtr previous = point->PreviousKeyFrame()) {
            for (ValueGraphKeyFrameGraphicsItem* item : KeyFrameItems(previous))
                setVisible(item->OutgoingHandle(), IsSet(previous->TemporalOutgoingControlPoint()));
        }
        if (const ledra::KeyFramePtr next = point->NextKeyFrame()) {
            for (ValueGraphKeyFrameGraphicsItem* item : KeyFrameItems(next))
                setVisible(item->IncomingHandle(), IsSet(next->TemporalIncomingControlPoint()));
        }
    }
}

// The same rule as UpdateHandleVisibility, applied during a time drag with the key frames selected
// at the press in place of the scene's selection.
void ValueGraphGraphicsView::UpdateHandleVisibilityAfterTimeChange()
{
    if (!IsShown())
        return;
    const ledra::KeyFrameList& list = d->reference->KeyFrames();
    for (const ledra::KeyFramePtr& keyFrame : d->reference->KeyFrameVector()) {
        const bool in = IsSet(keyFrame->TemporalIncomingControlPoint());
        const bool out = IsSet(keyFrame->TemporalOutgoingControlPoint());
        bool showIn = in;
        bool showOut = out;
        if (!d->pressSelection.count(keyFrame)) {
            ledra::KeyFramePtr previous;
            ledra::KeyFramePtr next;
            // Neighbours are looked up anew because a drag can carry key frames past each other.
            // With A, B, C and B dragged beyond C, C now shows its outgoing handle and no longer
            // its incoming one.
            list.AdjacentKeyFrames(keyFrame->Time(), previous, next);
            showIn = in && previous && d->pressSelection.count(previous);
            showOut = out && next && d->pressSelection.count(next);
        }
        for (ValueGraphKeyFrameGraphicsItem* item : KeyFrameItems(keyFrame)) {
            if (!(item->IncomingHandle()->flags() & QGraphicsItem::ItemIsMovable))
                item->IncomingHandle()->setVisible(showIn);
            if (!(item->OutgoingHandle()->flags() & QGraphicsItem::ItemIsMovable))
                item->OutgoingHandle()->setVisible(showOut);
        }
    }
}

// Mirrors the model's selection onto the points. The caller has to block the scene's signals, or
// each change here would be posted back.
void ValueGraphGraphicsView::SelectKeyFramesOfModel()
{
    const std::shared_ptr<TimelineModel> model = Model();
    scene()->clearSelection();
    if (!model)
        return;
    // Selected key frames of other properties have no items in this view and drop out in the inner
    // loop.
    for (const ledra::KeyFramePtr& keyFrame : TimelineSelection::KeyFrames(*model)) {
        for (ValueGraphKeyFrameGraphicsItem* item : KeyFrameItems(keyFrame))
            item->setSelected(true);
    }
}

// Model messages.

void ValueGraphGraphicsView::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                          const std::shared_ptr<TimelineModel>& newModel)
{
    // The shown row belongs to the old model, so the graph is emptied before the new one is looked
    // at, also when there is none.
    Clear();
    if (!newModel)
        return;
    ApplyTimelineModel(*this, *newModel);
    d->grid->SetFrameRate(newModel->Settings().FrameRate());
}

// Brings the graph up to date with changes to the model. Messages about other properties are
// filtered out by comparing the row they concern with the shown one.
void ValueGraphGraphicsView::OnMessage(const Message& message)
{
    try {
        switch (message.Type()) {
        case MsgFieldChange: OnFieldChange(message); break;
        case MsgPropertyChange: {
            const auto& change = static_cast<const PropertyChangeMsg&>(message);
            const auto model = Model();
            // IsShown is tested before the comparison, so an unknown key, which finds no row,
            // cannot match a missing shown row.
            if (!model || !IsShown() || IsEditing()
                || model->ItemForKey(TreeItem::MakePropertyKey(change.id, change.property)) != ShownRow())
                break;
            const Range of = d->graphEditor->RangeOfValue(d->reference->StaticValue());
            FitVerticalRange(of.first, of.second, kFitMargin, d->autoZoom);
            UpdateGraph();
            break;
        }
        case MsgRemove: {
            const auto& removed = static_cast<const RemoveMsg&>(message);
            const std::shared_ptr<TreeItem> row = ShownRow();
            if (!row)
                break;
            // The shown property's object, or the layer or clip it belongs to.
            const std::shared_ptr<TreeItem> top = TreeItem::TopLevelItem(row);
            if (removed.id == row->OwnerID() || (top && (removed.id == top->ID() || removed.id == top->OwnerID())))
                Clear();
            break;
        }
        case MsgSelectionChanged: OnSelectionChanged(); break;
        case MsgInsertKeyFrame: {
            const auto& inserted = static_cast<const KeyFrameMsg&>(message);
            const auto model = Model();
            const std::shared_ptr<TreeItem> row = ShownRow();
            if (!model || !row || !inserted.keyFrame || model->FindKeyFrameEntry(inserted.keyFrame) != row)
                break;
            const bool editing = IsEditing();
            // During a drag the new range is only stored; the zoom follows at the release.
            FitToKeyFrames(d->reference->KeyFrameVector(), d->autoZoom && !editing);
            CreateKeyFrameItems(inserted.keyFrame, FindTopLevelObject(*model, row));
            LayoutKeyFrame(inserted.keyFrame);
            UpdateGraph();
            // A dragged key frame that was taken out and inserted again is added back to the
            // model's selection.
            if (editing && d->pressSelection.count(inserted.keyFrame))
                TimelineSelection::PostWithKeyFrameAdded(*model, inserted.keyFrame);
            break;
        }
        case MsgRemoveKeyFrame: {
            const auto& removed = static_cast<const KeyFrameMsg&>(message);
            // Having items here is the test for belonging to the shown property, as the key frame
            // is already off its list.
            if (!IsShown() || !removed.keyFrame || !d->itemMap.count(removed.keyFrame))
                break;
            // Deleting a selected point would otherwise post a shrunken selection to the model.
            const QSignalBlocker block(scene());
            ReleaseKeyFrameItems(removed.keyFrame);
            const std::vector<ledra::KeyFramePtr> remaining = d->reference->KeyFrameVector();
            if (!remaining.empty()) {
                FitToKeyFrames(remaining, d->autoZoom && !IsEditing());
                UpdateGraph();
            }
            break;
        }
        case MsgMoveKeyFrame: {
            const auto& moved = static_cast<const KeyFrameMsg&>(message);
            const auto model = Model();
            // While dragging, points are placed by the editor, so laying them out here would
            // interfere.
            if (!model || !IsShown() || IsEditing()
                || model->ItemForKey(TreeItem::MakePropertyKey(moved.id, moved.property)) != ShownRow())
                break;
            LayoutKeyFrame(moved.keyFrame);
            UpdateGraph();
            break;
        }
        default: break;
        }
    } catch (const std::exception& error) {
        // A damaged project or a row whose object went away: the graph keeps what it shows.
        if (!d->warned)
            qWarning("value graph: %s", error.what());
        d->warned = true;
    }
}

void ValueGraphGraphicsView::OnFieldChange(const Message& message)
{
    const auto& change = static_cast<const FieldChangeMsg&>(message);
    const auto model = Model();
    if (!model)
        return;
    // Changes to the timeline itself come first. Those that ApplyTimelineField does not recognise
    // fall through to the cases for the shown row.
    if (change.id == model->ID()) {
        const TimelineField field = ApplyTimelineField(*this, *model, change.field);
        // A new frame rate changes where times fall on the frame axis, so every point is placed
        // again.
        if (field == TimelineField::Rate) {
            d->grid->SetFrameRate(model->Settings().FrameRate());
            LayoutAllKeyFrames();
            UpdateGraph();
        }
        if (field != TimelineField::None)
            return;
    }
    const std::shared_ptr<TreeItem> row = ShownRow();
    switch (change.field) {
    case 1101:
        if (row) {
            // Clear has to come first, as ShowProperty ignores a row that is already shown. The
            // local pointer keeps the row alive in between.
            Clear();
            ShowProperty(row);
            UpdateHandleVisibility();
        }
        return;
    case 3005:
    case 3007: {
        // Only the layer that the shown row belongs to, within this timeline, matters. One of the
        // two fields needs just a new layout, the other a full rebuild.
        const auto* layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&change.object);
        if (!row || !layer || !*layer || (*layer)->ParentCompositionID() != model->ID()
            || model->GetLayer(row->ID(), TypeNone) != *layer)
            return;
        if (change.field == 3005) {
            LayoutAllKeyFrames();
            UpdateGraph();
        } else {
            Clear();
            ShowProperty(row);
        }
        return;
    }
    case 5607: {
        const auto* item = boost::any_cast<std::shared_ptr<TreeItem>>(&change.object);
        if (row && item && *item == row)
            d->grid->setEnabled(row->IsEnabled());
        return;
    }
    default: break;
    }
    // The remaining cases concern key frames, and only those of the shown row get past the checks
    // below.
    if (change.field < 4001 || change.field > 4009 || !row)
        return;
    const auto* held = boost::any_cast<ledra::KeyFramePtr>(&change.object);
    const ledra::KeyFramePtr keyFrame = held ? *held : nullptr;
    if (!keyFrame || model->FindKeyFrameEntry(keyFrame) != row)
        return;
    const bool editing = IsEditing();
    switch (change.field) {
    case 4001:
        // During a drag the refit and redraw wait for the mouse release.
        if (!editing) {
            FitToKeyFrames(d->reference->KeyFrameVector(), d->autoZoom);
            LayoutKeyFrame(keyFrame);
            UpdateGraph();
        }
        break;
    case 4002:
    case 4003:
        if (!d->keyFrameEditor)
            break;
        // Handles follow their control points even during a drag; only the curve, the visibility
        // and the fit wait.
        for (ValueGraphKeyFrameGraphicsItem* item : KeyFrameItems(keyFrame))
            d->keyFrameEditor->UpdateHandlePositions(item);
        if (!editing) {
            UpdateGraph();
            UpdateHandleVisibility();
            FitToKeyFrames(d->reference->KeyFrameVector(), d->autoZoom);
        }
        break;
    case 4004:
    case 4005:
        for (ValueGraphKeyFrameGraphicsItem* item : KeyFrameItems(keyFrame))
            item->UpdateIcons();
        // Both fields change the icons, but only this one also redraws the curve.
        if (change.field == 4004 && !editing)
            UpdateGraph();
        break;
    case 4006:
        if (!editing)
            UpdateGraph();
        break;
    case 4008:
    case 4009:
        if (!editing) {
            UpdateGraph();
            FitToKeyFrames(d->reference->KeyFrameVector(), d->autoZoom);
        }
        break;
    default: break;
    }
}

// Follows the model's selection: one selected property row is shown, or its points are selected if
// it is shown already. With several rows selected, or none that is a property, the graph stays.
void ValueGraphGraphicsView::OnSelectionChanged()
{
    const auto model = Model();
    if (!model)
        return;
    const QSignalBlocker block(scene());
    const auto& selection = model->Selection();
    // The selection can hold kinds whose lists are empty, so every list is checked, not just the
    // number of kinds.
    const bool empty = std::all_of(selection.begin(), selection.end(), [](const auto& ids) { return ids.isEmpty(); });
    if (empty) {
        scene()->clearSelection();
        UpdateHandleVisibility();
        return;
    }
    const std::set<std::shared_ptr<TreeItem>> rows = TimelineSelection::PropertyItems(*model);
    if (rows.size() != 1 || (*rows.begin())->Kind() != TypePropertyRow)
        return;
    const std::shared_ptr<TreeItem> row = *rows.begin();
    const std::shared_ptr<TreeItem> shown = ShownRow();
    // The lock compares top-level items: another property under the same one still replaces the
    // graph.
    if (d->selectionLocked && shown && TreeItem::TopLevelItem(row) != TreeItem::TopLevelItem(shown))
        return;
    // ShowProperty would return at once for the shown row, so its points are selected here; for a
    // new row it selects them itself.
    if (row == shown)
        SelectKeyFramesOfModel();
    else
        ShowProperty(row);
    UpdateHandleVisibility();
}

// Input.

void ValueGraphGraphicsView::mousePressEvent(QMouseEvent* event)
{
    d->pressPosition = event->pos();
    // Other buttons, and a view without a property, count as no item and leave panning and rubber
    // bands to the base class.
    QGraphicsItem* item = d->graphEditor && event->button() == Qt::LeftButton ? itemAt(event->pos()) : nullptr;
    if (!item) {
        AbstractTimelineGpxView::mousePressEvent(event);
        return;
    }
    switch (item->type()) {
    case ValueGraphHandleGraphicsItem::Type: {
        auto* handle = static_cast<ValueGraphHandleGraphicsItem*>(item);
        d->keyFrameEditor->BeginHandleDrag(handle);
        // The handles of an unselected neighbour are visible too, so a press on one selects its
        // point first.
        if (ValueGraphKeyFrameGraphicsItem* point = handle->Point(); point && !point->isSelected()) {
            scene()->clearSelection();
            point->setSelected(true);
        }
        AbstractTimelineGpxView::mousePressEvent(event);
        return;
    }
    case ValueGraphCurveGraphicsItem::Type:
        if (item == d->curve) {
            d->pressedItem = item;
            AbstractTimelineGpxView::mousePressEvent(event);
            return;
        }
        break;
    case ValueGraphKeyFrameGraphicsItem::Type: {
        // The base class goes first here, so that the click has changed the scene's selection
        // before the dragged points are collected from it.
        AbstractTimelineGpxView::mousePressEvent(event);
        auto* point = static_cast<ValueGraphKeyFrameGraphicsItem*>(item);
        const ledra::KeyFramePtr keyFrame = point->KeyFrame();
        const auto model = Model();
        if (!keyFrame || !model)
            return;
        std::set<ValueGraphKeyFrameGraphicsItem*> items;
        for (QGraphicsItem* selected : scene()->selectedItems()) {
            if (selected->type() == ValueGraphKeyFrameGraphicsItem::Type)
                items.insert(static_cast<ValueGraphKeyFrameGraphicsItem*>(selected));
        }
        // A key frame can have several items; all of those under the press take part, whichever
        // was hit.
        for (ValueGraphKeyFrameGraphicsItem* each : KeyFrameItems(keyFrame))
            items.insert(each);
        d->pressSelection = TimelineSelection::KeyFrames(*model);
        // Exactly Ctrl: together with another modifier no copy is made. The pressed key frame is
        // added in case the selection does not contain it.
        if (event->modifiers() == Qt::ControlModifier) {
            d->copySet = d->pressSelection;
            d->copySet.insert(keyFrame);
        }
        d->keyFrameEditor->BeginKeyFrameDrag(point, items, event->modifiers() == Qt::AltModifier);
        d->pressedItem = point;
        return;
    }
    default: break;
    }
    AbstractTimelineGpxView::mousePressEvent(event);
}

// Handles panning, then dragging, then tool tips. Tips appear with the left button or none held,
// and outside pans and rubber bands.
void ValueGraphGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragMode() == QGraphicsView::ScrollHandDrag) {
        if (d->autoZoom) {
            // The pan moves the time axis only: the value axis follows the fit.
            QMouseEvent flat(event->type(), QPointF(event->localPos().x(), d->pressPosition.y()), event->windowPos(),
                             event->screenPos(), event->button(), event->buttons(), event->modifiers());
            QGraphicsView::mouseMoveEvent(&flat);
        } else {
            AbstractTimelineGpxView::mouseMoveEvent(event);
        }
        return;
    }
    AbstractTimelineGpxView::mouseMoveEvent(event);
    if (dragMode() != QGraphicsView::NoDrag || (event->buttons() & ~Qt::LeftButton) || !d->graphEditor)
        return;
    // The pressed item wins over the one under the cursor, so the tip stays with a dragged point
    // even when the mouse runs ahead of it.
    QGraphicsItem* item = d->pressedItem ? d->pressedItem : itemAt(event->pos());
    if (item && item == d->curve)
        ShowCurveToolTip(d->curve, event->pos());
    else if (item && item->type() == ValueGraphKeyFrameGraphicsItem::Type)
        ShowKeyFrameToolTip(static_cast<ValueGraphKeyFrameGraphicsItem*>(item));
    else
        TipLabel::HideText();
}

// Finishes a drag and makes up for what was put off during it: parked items are deleted and the
// fit is applied.
void ValueGraphGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (d->graphEditor) {
        d->pressedItem = nullptr;
        if (IsEditing()) {
            const QSignalBlocker block(scene());
            // The drag has to end before the parked items are deleted, as the editor may still
            // have them among the items given to it at the press.
            d->keyFrameEditor->EndDrag();
            for (auto& [keyFrame, items] : d->parkedItemMap) {
                for (ValueGraphKeyFrameGraphicsItem* item : items)
                    delete item;
            }
            d->parkedItemMap.clear();
            d->pressSelection.clear();
            d->copySet.clear();
            FitToKeyFrames(d->reference->KeyFrameVector(), d->autoZoom);
            UpdateGraph();
        }
    }
    AbstractTimelineGpxView::mouseReleaseEvent(event);
}

// A double click on a point moves the playhead to its key frame. On a handle or on empty ground it
// does nothing.
void ValueGraphGraphicsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QGraphicsItem* item = itemAt(event->pos());
    if (!item)
        return;
    if (item->type() == ValueGraphHandleGraphicsItem::Type)
        return;
    if (item->type() == ValueGraphKeyFrameGraphicsItem::Type) {
        const auto model = Model();
        const ledra::KeyFramePtr keyFrame = static_cast<ValueGraphKeyFrameGraphicsItem*>(item)->KeyFrame();
        if (model && keyFrame)
            KeyFrameActions::MovePlayheadToKeyFrame(model, keyFrame);
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void ValueGraphGraphicsView::wheelEvent(QWheelEvent* event)
{
    // Under auto zoom the value axis follows the fit, and with a button held a drag may be
    // running, so the wheel is swallowed.
    if (d->autoZoom || event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    // Holding Ctrl for a zoom has switched the curve to insert mode; the wheel shows that no
    // insertion was meant.
    if (d->curve && d->curve->GetMode() == ValueGraphCurveGraphicsItem::InsertMode)
        d->curve->SetMode(ValueGraphCurveGraphicsItem::ValueMode);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        const int steps = WheelEventSteps(d->wheelRemainder, *event);
        const double f = std::abs(transform().m22());
        // Each step adds a tenth of the current scale: three steps at 2 pixels per unit give 2.6.
        // Ten steps down at once would give 0, which SetVerticalScale raises to its floor.
        SetVerticalScale(f + steps * 0.1 * f);
        event->accept();
    } else if (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier) {
        // Calls the scroll area directly, so the wheel merely scrolls and the timeline's own wheel
        // handling is bypassed.
        QAbstractScrollArea::wheelEvent(event);
    } else {
        event->accept();
    }
}

// Sees the key events of the whole application. Ctrl alone turns insert mode on, and releasing
// whichever key ends it; the event itself goes on to its receiver.
bool ValueGraphGraphicsView::eventFilter(QObject* watched, QEvent* event)
{
    if (d->curve) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() == Qt::ControlModifier)
                d->curve->SetMode(ValueGraphCurveGraphicsItem::InsertMode);
        } else if (event->type() == QEvent::KeyRelease
                   && d->curve->GetMode() == ValueGraphCurveGraphicsItem::InsertMode) {
            d->curve->SetMode(ValueGraphCurveGraphicsItem::ValueMode);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Passes the user's selection of points to the model.
void ValueGraphGraphicsView::OnSceneSelectionChanged()
{
    const auto model = Model();
    if (!model)
        return;
    // Selecting the sibling items below would call this slot again.
    const QSignalBlocker block(scene());
    // Keeps the view from reacting to the selection message it is about to cause itself.
    const CommonModel::Observer::BlockGuard quiet(this);
    std::set<ledra::KeyFramePtr> keyFrames;
    std::set<std::shared_ptr<TreeItem>> rows;
    // The shown row stays selected even when no point is, so clicking empty ground does not
    // deselect the property.
    if (const auto shown = ShownRow())
        rows.insert(shown);
    for (QGraphicsItem* item : scene()->selectedItems()) {
        if (item->type() != ValueGraphKeyFrameGraphicsItem::Type)
            continue;
        const ledra::KeyFramePtr keyFrame = static_cast<ValueGraphKeyFrameGraphicsItem*>(item)->KeyFrame();
        if (!keyFrame)
            continue;
        keyFrames.insert(keyFrame);
        if (const auto row = model->FindKeyFrameEntry(keyFrame))
            rows.insert(row);
        // All items of a key frame are selected together, so a click on one component's point
        // takes the others with it.
        for (ValueGraphKeyFrameGraphicsItem* each : KeyFrameItems(keyFrame)) {
            if (!each->isSelected())
                each->setSelected(true);
        }
    }
    TimelineSelection::PostKeyFramesAndRows(*model, keyFrames, rows);
    UpdateHandleVisibility();
}

// Tool tips.

QString ValueGraphGraphicsView::ToolTipText(int frame, const ledra::PropertyValue& value) const
{
    const auto model = Model();
    const auto row = ShownRow();
    if (!model || !row || !d->graphEditor)
        return QString();
    const std::shared_ptr<TreeItem> objectRow = model->ItemForObject(row->OwnerID());
    // A missing object row gives an empty name; a long one is shortened in the middle to 250
    // pixels.
    const QString object = fontMetrics().elidedText(objectRow ? objectRow->Label() : QString(), Qt::ElideMiddle, 250);
    const QString time = TimeFormat() == 1000 && FrameRate() > 0
        ? QString::fromStdWString(ledra::TimeCode::FromFrame(frame, FrameRate()).ToWideString())
        : tr("Frame: %1").arg(frame);
    QString values;
    // Two decimals and a trailing space for each component: 12.5 and 3 become "12.50 3.00 ".
    for (std::size_t i = 0; i < d->graphEditor->ComponentCount(); ++i)
        values += QString::number(d->graphEditor->ComponentValue(value, i), 'f', 2) + QLatin1Char(' ');
    // The four-argument form replaces all the markers in one pass, so a label that itself contains
    // "%1" is left intact.
    return QStringLiteral("%1 > %2\n%3\n%4").arg(object, row->Label(), time, values);
}

QString ValueGraphGraphicsView::KeyFrameToolTipText(const ValueGraphKeyFrameGraphicsItem& point) const
{
    const ledra::KeyFramePtr keyFrame = point.KeyFrame();
    if (!keyFrame)
        return QString();
    // The frame comes from where the point stands in the view, so the tip follows it while it is
    // dragged.
    return ToolTipText(FrameAtViewX(mapFromScene(point.scenePos()).x()), keyFrame->Value());
}

void ValueGraphGraphicsView::ShowKeyFrameToolTip(ValueGraphKeyFrameGraphicsItem* point)
{
    const QString text = KeyFrameToolTipText(*point);
    if (text.isEmpty())
        return;
    TipLabel::ShowText(viewport()->mapToGlobal(mapFromScene(point->scenePos())), text, this);
}

void ValueGraphGraphicsView::ShowCurveToolTip(ValueGraphCurveGraphicsItem* curve, QPoint viewportPos)
{
    const int frame = FrameAtViewX(viewportPos.x());
    const ledra::PropertyValue value =
        curve->Reference().ValueAtTime(MillisecondsAtViewX(viewportPos.x(), curve->StartFrame()));
    const QString text = ToolTipText(frame, value);
    if (!text.isEmpty())
        TipLabel::ShowText(viewport()->mapToGlobal(viewportPos), text, this);
}

// Edits.

void ValueGraphGraphicsView::OnEditStaticValue(const ledra::PropertyValue& newPropertyValue)
{
    const auto model = Model();
    if (!model || !d->reference)
        return;
    // The view's own change message would refit and zoom while the curve is being dragged. What is
    // needed of it is done by hand below, with the range only stored.
    const CommonModel::Observer::BlockGuard quiet(this);
    const PropertyReference& r = *d->reference;
    CommonModel::Push(
        model, new MergePropertyCmd(model, r.kind, r.object, r.property, tr("Edit Graph Curve"), 0, newPropertyValue));
    StoreFitRange(d->graphEditor->RangeOfValue(newPropertyValue));
    UpdateGraph();
    scene()->update();
}

// Like OnEditStaticValue, for a single key frame: the command runs with this view's observer
// silenced, then the point and the curve are refreshed here.
void ValueGraphGraphicsView::OnEditKeyFrameValue(const ledra::KeyFramePtr& keyFrame,
                                                 const ledra::PropertyValue& newPropertyValue)
{
    const auto model = Model();
    if (!model || !d->reference)
        return;
    const CommonModel::Observer::BlockGuard quiet(this);
    const PropertyReference& r = *d->reference;
    CommonModel::Push(model,
                      new MergeKeyFrameMovesCmd(model, r.kind, r.object, r.property, keyFrame, newPropertyValue));
    if (const std::optional<Range> range = d->RangeOfKeyFrames({keyFrame}))
        StoreFitRange(*range);
    LayoutKeyFrame(keyFrame);
    UpdateGraph();
}

// The observer is not silenced here, because the insert message is what creates the new points.
void ValueGraphGraphicsView::OnInsertKeyFrame(const ledra::KeyFramePtr& newKeyFrame)
{
    const auto model = Model();
    if (!model || !d->reference)
        return;
    const PropertyReference& r = *d->reference;
    CommonModel::Push(model, new InsertKeyFrameCmd(model, r.kind, r.object, r.property, newKeyFrame, nullptr, true));
    // The row can only be found after the push, once the key frame is on its list. Selecting and
    // expanding come last, when there are items to select.
    const QHash<int, QList<qvtl::QvID>> hash = KeyAndRowHash(newKeyFrame, model->FindKeyFrameEntry(newKeyFrame));
    SelectionChangedMsg select(hash, TypeNone, qvtl::QvID::Null(), 0, 2);
    model->Notify(select);
    ExpandMsg expand;
    expand.items = hash;
    model->Notify(expand);
}

// Called for a value drag. No refresh is needed here, as the editor moves the points and the
// release refits the graph.
void ValueGraphGraphicsView::OnKeyFrameValueWasChanged(const ledra::KeyFramePtr& keyFrame,
                                                       const ledra::PropertyValue& newPropertyValue)
{
    const auto model = Model();
    if (!model || !d->reference)
        return;
    const PropertyReference& r = *d->reference;
    CommonModel::Push(model,
                      new MergeKeyFrameMovesCmd(model, r.kind, r.object, r.property, keyFrame, newPropertyValue));
}

void ValueGraphGraphicsView::OnKeyFrameTimeWasChanged(const ledra::KeyFramePtr& keyFrame, ledra::RelativeTime newTimeMs)
{
    const auto model = Model();
    if (!model || !d->reference)
        return;
    const PropertyReference& r = *d->reference;
    CommonModel::Push(model,
                      new MergeKeyFrameMovesCmd(model, r.kind, r.object, r.property, keyFrame, newTimeMs,
                                                keyFrame->Value(), d->copySet));
    // The set passed to the command still held this key frame; taking it out now means that later
    // steps of the same drag move it without copying it again.
    d->copySet.erase(keyFrame);
    UpdateHandleVisibilityAfterTimeChange();
}

// Both control points go into one command, so a change to the two handles of a key frame is never
// half applied.
void ValueGraphGraphicsView::OnHandleItemsWereChanged(const ledra::KeyFramePtr& keyFrame,
                                                      const qvtl::matl::QvVector2_32f& incoming,
                                                      const qvtl::matl::QvVector2_32f& outgoing)
{
    const auto model = Model();
    if (!model || !d->reference)
        return;
    const PropertyReference& r = *d->reference;
    CommonModel::Push(
        model,
        new SetKeyFrameTemporalControlPointsCmd(model, r.kind, r.object, r.property, keyFrame, incoming, outgoing));
}

} // namespace kesp::ui::common
