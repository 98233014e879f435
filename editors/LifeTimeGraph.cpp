/*
 * Draws a float property over particle life as an editable curve, life 0 to 1000 across and value
 * -10 to 10 upwards, and turns mouse gestures, menu actions and panel input into undoable
 * commands. An edit works on a draft: the selected keyframe is taken out of its list, a copy of it
 * and copies of its two neighbours are reshaped, and the commit compares the copies with the live
 * keyframes and pushes the differences. Whatever detaches a keyframe has to reattach it, whether
 * the edit is committed, fails or is abandoned. Messages about changes made elsewhere end a
 * running edit and refresh the copies. Drawing and hit testing share one pixel mapping that
 * depends on the size stored by the last resize.
 */
#include "editors/LifeTimeGraph.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/MoveKeyFrameCmd.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/SetKeyFrameDataCmd.h"
#include "common/CommandTransaction.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/MoveKeyFrameMsg.h"
#include "common/NearlyEqual.h"
#include "common/RemoveKeyFrameMsg.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "editors/OverlifeListModel.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMultiHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>
#include <stdexcept>

namespace kesp::ui::composition {

namespace {

using KeyFramePtr = std::shared_ptr<ledra::KeyFrame>;

// Life at which a property without keyframes shows its static value, as a stand-alone keyframe in
// the middle of the graph.
constexpr int StaticLocation = 500;

// Reads a keyframe's value as a float; a value of another type counts as 0 instead of throwing.
float FloatOf(const ledra::KeyFrame& keyFrame)
{
    const auto* value = boost::get<float>(&keyFrame.Value());
    return value ? *value : 0.0f;
}

// A control point of (0, 0) means that the keyframe has no handle on that side.
bool IsPresent(const ledra::KeyFrame::TemporalControlPoint& point) { return point.x != 0.0f || point.y != 0.0f; }

using Point = ledra::KeyFrame::TemporalControlPoint;

// Gives the handle opposite to `point`, so that both lie on one line through the keyframe: (-100,
// 2) becomes (100, -2).
Point Negated(const Point& point) { return Point{-point.x, -point.y}; }

/// Limits a life offset by a distance: the distance wins when it is shorter.
void LimitLife(Point& point, float distance)
{
    // The sign comes with the distance, so callers pass a negative one for an incoming handle: an
    // x of -150 with a distance of -100 becomes -100, while an x of -40 stays.
    if (std::fabs(distance) < std::fabs(point.x))
        point.x = distance;
}

/// The "Delete" command of the shortcut set.
constexpr quint32 DeleteCommand = 9;

// The pressed states turn into the moving ones once the pointer has left the press position by
// more than 2 pixels, so a plain click selects without editing. AddingKey turns into one of the
// pulling states in the same way, but releasing it without a move still adds the keyframe. Idle
// means that no gesture is running.
enum class DragState {
    None,
    Idle,
    KeyPressed,
    MovingKey,
    InHandlePressed,
    OutHandlePressed,
    MovingInHandle,
    MovingOutHandle,
    AddingKey,
    PullingInHandle,
    PullingOutHandle,
};

/// A keyframe of the drawn curve and its graph point.
struct Entry {
    // Can be a draft copy rather than the keyframe in the list.
    KeyFramePtr keyFrame;
    // In graph pixels, without the 3 pixel margin; drawing adds that offset.
    QPoint point;
};

} // namespace

// State of the graph. `selectedKeyFrame` is the keyframe being edited, `editedKeyFrame` the draft
// that is drawn and changed in its place. A selected keyframe comes with a draft, but a draft can
// exist alone while a new keyframe is being added.
struct LifeTimeGraph::Private {
    OverlifeTarget target;
    qvtl::QvID panelID = qvtl::QvID::Null();
    std::string propertyKey;
    QList<std::string> overlayKeys;
    QList<QColor> overlayColors;
    bool leftButtonDown = false;
    QPoint pressPosition{-10, -10};
    QPoint lastMousePosition{-10, -10};
    // Created together with `propertyKey` in SetProperty and cleared with it, so code that has
    // passed IsReady can dereference it.
    KeyFramePtr staticKeyFrame;
    KeyFramePtr editedKeyFrame;
    KeyFramePtr selectedKeyFrame;
    bool hoverKeyFrame = false;
    int hoverLocation = 0;
    float hoverValue = 0.0f;
    int hoverHandle = 0;
    QColor fillColor = Qt::blue;
    QColor borderColor = Qt::black;
    QColor lineColor = Qt::blue;
    QColor inactiveColor = Qt::black;
    QColor invalidColor = Qt::red;
    int graphWidth = 0;
    int graphHeight = 0;
    // Maps a pixel column to the life locations that fall into it; rebuilt on resize.
    QMultiHash<int, int> pixelLocations;
    DragState dragState = DragState::None;
    // The neighbours are copies with the identifier of their originals. Edits reshape the copies,
    // and CommitNeighbours carries the result over to the list.
    KeyFramePtr previousNeighbour;
    KeyFramePtr nextNeighbour;
    qvtl::QvID previousNeighbourID = qvtl::QvID::Null();
    qvtl::QvID nextNeighbourID = qvtl::QvID::Null();
    // Set by a right press on a keyframe and required by contextMenuEvent. The menu commands clear
    // it; otherwise the next press does.
    bool menuPending = false;
    /// Whether the selected keyframe is out of its list for an edit in progress.
    bool detached = false;
    // True until the first call of a panel edit of that kind, which detaches the keyframe; set
    // again by the commit or by AbandonEdit.
    bool locationEditStarting = true;
    bool valueEditStarting = true;
    QPointer<QMenu> menu;
    QAction* deleteAction = nullptr;
    QAction* smoothAction = nullptr;
    QAction* cornerAction = nullptr;
    QAction* resetAction = nullptr;
};

LifeTimeGraph::LifeTimeGraph(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    // Hover marks need move events while no button is held.
    setAttribute(Qt::WA_MouseTracking);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

LifeTimeGraph::~LifeTimeGraph() = default;

// The id is used when ModelChanged registers the delete action, which happens once, so it has to
// be set before the first model with a document arrives.
void LifeTimeGraph::SetPanelID(const qvtl::QvID& id) { d->panelID = id; }

namespace {

// Clears what belongs to one edited curve. The target, the panel id, the overlays, the colours,
// the graph size and the menu stay. A detached keyframe is not put back here, so AbandonEdit has
// to run first.
void ResetEditState(LifeTimeGraph::Private& d)
{
    d.propertyKey.clear();
    d.leftButtonDown = false;
    d.pressPosition = d.lastMousePosition = QPoint(-10, -10);
    d.staticKeyFrame.reset();
    d.editedKeyFrame.reset();
    d.selectedKeyFrame.reset();
    d.hoverKeyFrame = false;
    d.hoverLocation = 0;
    d.hoverValue = 0.0f;
    d.hoverHandle = 0;
    d.dragState = DragState::None;
    d.previousNeighbour.reset();
    d.nextNeighbour.reset();
    d.previousNeighbourID = d.nextNeighbourID = qvtl::QvID::Null();
    d.menuPending = false;
    d.detached = false;
    d.locationEditStarting = d.valueEditStarting = true;
}

// Precondition of the editing code: past this test the property list and the static keyframe can
// be dereferenced without further checks.
bool IsReady(const LifeTimeGraph::Private& d, bool hasModel)
{
    return hasModel && d.target && !d.propertyKey.empty() && OverlifeProperties(d.target);
}

} // namespace

void LifeTimeGraph::SetObject(const OverlifeTarget& target)
{
    // Must come before the reset and the new target: a detached keyframe can be put back only
    // while the old target and property key are still known.
    AbandonEdit();
    ResetEditState(*d);
    d->target = target;
}

// Switches the graph to another curve. A colour property or a key the object does not have leaves
// the current curve and any edit in progress as they are.
void LifeTimeGraph::SetProperty(const std::string& key)
{
    if (!Model() || !d->target || OverlifeListModel::IsColorProperty(key))
        return;
    const auto properties = OverlifeProperties(d->target);
    if (!properties || !properties->HasProperty(key))
        return;
    // The old property key is needed to return a detached keyframe to its list, so this comes
    // before the reset.
    AbandonEdit();
    ResetEditState(*d);
    d->propertyKey = key;
    const auto* value = boost::get<float>(&properties->StaticValue(key));
    d->staticKeyFrame = ledra::KeyFrame::Create(StaticLocation, ledra::PropertyValue(value ? *value : 0.0f), 1);
    update();
}

// Keys and colours are paired by index; painting stops at the end of the shorter list.
void LifeTimeGraph::SetOverlayCurves(const QList<std::string>& keys, const QList<QColor>& colors)
{
    if (!Model() || !d->target)
        return;
    d->overlayKeys = keys;
    d->overlayColors = colors;
    update();
}

// The colour setters below just store the value; the next paint picks it up, and they request none
// themselves.
QColor LifeTimeGraph::FillColor() const { return d->fillColor; }
void LifeTimeGraph::SetFillColor(const QColor& color) { d->fillColor = color; }
QColor LifeTimeGraph::LineColor() const { return d->lineColor; }
void LifeTimeGraph::SetLineColor(const QColor& color) { d->lineColor = color; }
QColor LifeTimeGraph::BorderColor() const { return d->borderColor; }
void LifeTimeGraph::SetBorderColor(const QColor& color) { d->borderColor = color; }
QColor LifeTimeGraph::InactiveColor() const { return d->inactiveColor; }
void LifeTimeGraph::SetInactiveColor(const QColor& color) { d->inactiveColor = color; }
QColor LifeTimeGraph::InvalidColor() const { return d->invalidColor; }
void LifeTimeGraph::SetInvalidColor(const QColor& color) { d->invalidColor = color; }

// Size of the graph without its margins, 0 until the first resize event.
int LifeTimeGraph::GraphWidth() const { return d->graphWidth; }
int LifeTimeGraph::GraphHeight() const { return d->graphHeight; }

// Maps life and value to graph pixels, with value 10 at the top and -10 at the bottom. In a graph
// of 200 x 100, life 500 and value 5 give x = 100 and, from f = 0.75, y = 25. Values outside the
// range give pixels outside the graph, which ClampHandleValue relies on.
QPoint LifeTimeGraph::ToPixel(int location, float value) const
{
    const float f = (value + 10.0f) / 20.0f;
    return QPoint(qRound(location / 1000.0 * d->graphWidth), qRound((1.0 - f) * d->graphHeight));
}

// Maps the end of a handle, given as an offset from its keyframe. The life is cut to a whole
// number before scaling: location 500 with dt = -100 is drawn at life 400.
QPoint LifeTimeGraph::HandlePixel(int location, float value, float dt, float dv) const
{
    const int n = static_cast<int>(static_cast<float>(location) + dt);
    const float f = ((value + dv) + 10.0f) / 20.0f;
    return QPoint(qRound(n / 1000.0 * d->graphWidth), qRound((1.0 - f) * d->graphHeight));
}

// Inverse of ToPixel for x, without the margin: in a graph 200 wide, x = 100 gives 500. The result
// is not limited to 0 to 1000, so mouse code first keeps x inside the graph. Without a width it is
// 0.
int LifeTimeGraph::LocationAt(int x) const
{
    return d->graphWidth > 0 ? qRound(static_cast<double>(x) / d->graphWidth * 1000) : 0;
}

// Inverse of ToPixel for y: in a graph 100 high, y = 25 gives 0.75 * 20 - 10 = 5.
float LifeTimeGraph::ValueAt(int y) const
{
    return d->graphHeight > 0 ? static_cast<float>((1.0 - static_cast<double>(y) / d->graphHeight) * 20 - 10) : 0.0f;
}

// Lists the locations drawn in the same pixel column as `location`. In a graph 200 wide, 500 falls
// into column 100 together with 498, 499, 501 and 502. Keyframes that close cannot be told apart
// with the mouse, so a commit treats them as colliding.
QList<int> LifeTimeGraph::LocationsInColumn(int location) const
{
    // Locations beyond the graph have no column in the map. Returning the location itself keeps
    // the result from being empty, which FindNeighbours depends on.
    if (location < 0 || location > 1000 || d->graphWidth <= 0)
        return {location};
    return d->pixelLocations.values(qRound(d->graphWidth * (location / 1000.0)));
}

namespace {

// Accepts the mouse up to 5 pixels from the centre of the marker in x and in y. The marker is 6 x
// 6 and starts at the keyframe's graph pixel, so with the margin of 3 its centre is at +3 and the
// range runs from -2 to +8.
bool KeyFrameHit(const QPoint& keyFramePoint, const QPoint& mouse)
{
    return keyFramePoint.x() - 2 <= mouse.x() && mouse.x() <= keyFramePoint.x() + 8
        && keyFramePoint.y() - 2 <= mouse.y() && mouse.y() <= keyFramePoint.y() + 8;
}

} // namespace

// Returns the location of the keyframe under `point`, or -1. Also returns -1 while the graph is
// not ready, so a result of 0 or more proves that it is.
int LifeTimeGraph::KeyFrameAtPoint(const QPoint& point) const
{
    if (!IsReady(*d, Model() != nullptr) || d->graphWidth <= 0 || d->graphHeight <= 0)
        return -1;
    // The draft goes first because during an edit it may be far from the selected keyframe, which
    // may not be in the list at all.
    if (d->editedKeyFrame && KeyFrameHit(ToPixel(d->editedKeyFrame->Time(), FloatOf(*d->editedKeyFrame)), point))
        return d->editedKeyFrame->Time();
    const ledra::KeyFrameList& list = OverlifeProperties(d->target)->KeyFrames(d->propertyKey);
    if (list.IsEmpty())
        return KeyFrameHit(ToPixel(StaticLocation, FloatOf(*d->staticKeyFrame)), point) ? StaticLocation : -1;
    for (const int location : list.Locations())
        if (KeyFrameHit(ToPixel(location, FloatOf(*list.At(location))), point))
            return location;
    return -1;
}

// Returns 1 for the incoming handle, 2 for the outgoing one and 0 for none. Where the two overlap
// the incoming one wins.
int LifeTimeGraph::HandleAtPoint(const QPoint& point) const
{
    const KeyFramePtr& key = d->editedKeyFrame;
    if (!key || key->TemporalType() != ledra::KeyFrame::TemporalManualBezier)
        return 0;
    const auto hits = [&](const ledra::KeyFrame::TemporalControlPoint& control) {
        if (!IsPresent(control))
            return false;
        // Handles are drawn centred at +3, so the range from -1 to +7 reaches 4 pixels to each
        // side.
        const QPoint h = HandlePixel(key->Time(), FloatOf(*key), control.x, control.y);
        return h.x() - 1 <= point.x() && point.x() <= h.x() + 7 && h.y() - 1 <= point.y() && point.y() <= h.y() + 7;
    };
    if (hits(key->TemporalIncomingControlPoint()))
        return 1;
    if (hits(key->TemporalOutgoingControlPoint()))
        return 2;
    return 0;
}

// Follows the draft, so during a drag it gives the place under the mouse, and it also answers for
// a keyframe still being added. Without a draft it is -1.
int LifeTimeGraph::SelectedLocation() const { return d->editedKeyFrame ? d->editedKeyFrame->Time() : -1; }

bool LifeTimeGraph::Ready() const { return IsReady(*d, Model() != nullptr); }

namespace {

// Needs a graph that is ready: neither the target nor its properties are tested here.
ledra::KeyFrameList& ListOf(const LifeTimeGraph::Private& d)
{
    return OverlifeProperties(d.target)->KeyFrames(d.propertyKey);
}

// Wraps the shared pointer held by the target in the form the keyframe commands take. The target
// must be set; both alternatives are tried, the second by the throwing form of boost::get.
boost::any ObjectOf(const OverlifeTarget& target)
{
    if (const auto* system = boost::get<std::shared_ptr<pyxa::ParticleSystem>>(&*target))
        return boost::any(*system);
    return boost::any(boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(*target));
}

qvtl::QvID TargetID(const OverlifeTarget& target)
{
    if (const auto* system = boost::get<std::shared_ptr<pyxa::ParticleSystem>>(&*target))
        return (*system)->ID();
    return boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(*target)->ID();
}

} // namespace

// Takes the selected keyframe out of the live list for the time of an edit, without a command. The
// searches for neighbours, for the first and last keyframe and for collisions then see the other
// keyframes alone. Each caller has to make sure that ReattachSelected or AbandonEdit follows.
void LifeTimeGraph::DetachSelected()
{
    // A second call during the same edit does nothing.
    if (!d->selectedKeyFrame || d->detached)
        return;
    ListOf(*d).Remove(d->selectedKeyFrame->ID());
    d->detached = true;
}

// Puts the selected keyframe back as it was before the edit; the draft's changes are not applied
// here.
void LifeTimeGraph::ReattachSelected()
{
    d->detached = false;
    if (!d->selectedKeyFrame)
        return;
    // The identifier is checked so that a keyframe still in the list is not added twice. A
    // selected static keyframe is in no list, so its first commit adds it here and makes it the
    // first real keyframe of the property.
    ledra::KeyFrameList& list = ListOf(*d);
    if (!list.Exists(d->selectedKeyFrame->ID()))
        list.Add(d->selectedKeyFrame);
}

// Ends an edit without committing it. The draft keeps its shape; callers replace or clear it where
// that matters.
void LifeTimeGraph::AbandonEdit()
{
    if (d->detached && d->target && OverlifeProperties(d->target) && !d->propertyKey.empty())
        ReattachSelected();
    d->detached = false;
    d->locationEditStarting = d->valueEditStarting = true;
    // With the state at Idle, the remaining moves of a drag change nothing and its release commits
    // nothing, even if the button is still down.
    if (d->dragState != DragState::None)
        d->dragState = DragState::Idle;
}

// Drops the `detached` flag without touching the list, so a detached keyframe has to be back in
// its list before this is called.
void LifeTimeGraph::ClearSelection()
{
    d->selectedKeyFrame.reset();
    d->editedKeyFrame.reset();
    d->previousNeighbour.reset();
    d->nextNeighbour.reset();
    d->previousNeighbourID = d->nextNeighbourID = qvtl::QvID::Null();
    d->dragState = DragState::None;
    d->detached = false;
}

// Finds the keyframes between which the draft sits, leaving out those in its own pixel column,
// since they will be removed on commit. In a graph 200 wide, a draft at 500 looks before 498 and
// after 502.
void LifeTimeGraph::FindNeighbours()
{
    const ledra::KeyFrameList& list = ListOf(*d);
    const QList<int> column = LocationsInColumn(d->editedKeyFrame->Time());
    // The column holds at least the draft's own location, so the iterator can be dereferenced.
    const int smallest = *std::min_element(column.begin(), column.end());
    const int largest = *std::max_element(column.begin(), column.end());
    KeyFramePtr previous, next, ignored;
    list.AdjacentKeyFrames(smallest, previous, ignored);
    list.AdjacentKeyFrames(largest, ignored, next);
    d->previousNeighbourID = previous ? previous->ID() : qvtl::QvID::Null();
    // A fresh copy is taken at each step of a drag, so a handle shortened at one position has its
    // full length again when the drag moves on, and the list stays unchanged until the commit.
    d->previousNeighbour = previous ? ledra::KeyFrame::Copy(previous, ledra::KeyFrame::CopyKeepIdentifier) : nullptr;
    d->nextNeighbourID = next ? next->ID() : qvtl::QvID::Null();
    d->nextNeighbour = next ? ledra::KeyFrame::Copy(next, ledra::KeyFrame::CopyKeepIdentifier) : nullptr;
}

// Limits the value offset of a handle so that its end stays inside the graph. In a graph 100 high,
// value 5 lies at y = 25; an offset of 8 would end at y = -15, so the result is 25 / 100 * 20 = 5,
// which ends at value 10.
float LifeTimeGraph::ClampHandleValue(float value, float offset) const
{
    const float height = static_cast<float>(d->graphHeight);
    const int k = ToPixel(0, value).y();
    const int h = ToPixel(0, value + offset).y();
    if (h < 0)
        return std::abs(k) / height * 20.0f;
    if (h > d->graphHeight)
        return -std::abs(d->graphHeight - k) / height * 20.0f;
    return offset;
}

// Fits the requested handles of the draft between its neighbours. A side without a neighbour gets
// no handle, and a side with a neighbour but no requested handle gets the mirror image of the
// other. Keyframes that are not of the manual Bezier type are left alone.
void LifeTimeGraph::ApplyHandles(Point in, Point out)
{
    ledra::KeyFrame& edited = *d->editedKeyFrame;
    if (edited.TemporalType() != ledra::KeyFrame::TemporalManualBezier)
        return;
    // Kept because `in` is limited first: the outgoing handle has to be mirrored from the request,
    // not from the shortened result.
    const Point requestedIn = in;
    const Point requestedOut = out;
    const float value = FloatOf(edited);
    if (d->previousNeighbour) {
        if (!IsPresent(requestedIn) && IsPresent(requestedOut))
            in = Negated(requestedOut);
        LimitLife(in, static_cast<float>(d->previousNeighbour->Time() - edited.Time()));
        in.y = ClampHandleValue(value, in.y);
    }
    if (d->nextNeighbour) {
        if (IsPresent(requestedIn) && !IsPresent(requestedOut))
            out = Negated(requestedIn);
        LimitLife(out, static_cast<float>(d->nextNeighbour->Time() - edited.Time()));
        out.y = ClampHandleValue(value, out.y);
    }
    if (d->previousNeighbour && d->nextNeighbour) {
        // Between two neighbours the handles must be exact opposites, so the shorter life and the
        // smaller value offset count for both. With the draft at 500, neighbours at 300 and 540
        // and a request of (-100, 2) and (100, -2), the outgoing life is cut to 40 and the result
        // is (-40, 2) and (40, -2).
        const float a = std::min(std::fabs(in.x), std::fabs(out.x));
        const float dv = std::fabs(in.y) <= std::fabs(out.y) ? in.y : -out.y;
        edited.SetTemporalIncomingControlPoint(Point{-a, dv});
        edited.SetTemporalOutgoingControlPoint(Point{a, -dv});
    } else if (d->previousNeighbour) {
        edited.SetTemporalIncomingControlPoint(in);
        edited.ClearTemporalOutgoingControlPoint();
    } else if (d->nextNeighbour) {
        edited.ClearTemporalIncomingControlPoint();
        edited.SetTemporalOutgoingControlPoint(out);
    } else {
        edited.ClearTemporalIncomingControlPoint();
        edited.ClearTemporalOutgoingControlPoint();
    }
}

// Shortens the outgoing handle of the previous neighbour so that it does not reach past the draft,
// and mirrors it to the incoming side. With the neighbour at 300, a handle of 150 and the draft at
// 400, the handle becomes 100. Works on the copy and needs it to exist.
void LifeTimeGraph::AdjustPreviousNeighbour()
{
    ledra::KeyFrame& previous = *d->previousNeighbour;
    if (previous.TemporalType() != ledra::KeyFrame::TemporalManualBezier)
        return;
    // A neighbour that was the last keyframe so far may have just an incoming handle; its mirror
    // image then starts the new segment.
    Point o = previous.TemporalOutgoingControlPoint();
    if (IsPresent(previous.TemporalIncomingControlPoint()) && !IsPresent(o))
        o = Negated(previous.TemporalIncomingControlPoint());
    LimitLife(o, static_cast<float>(d->editedKeyFrame->Time() - previous.Time()));
    o.y = ClampHandleValue(FloatOf(previous), o.y);
    // Nothing lies before the first keyframe, so it gets no incoming handle.
    const KeyFramePtr first = ListOf(*d).FirstByTime();
    if (first && first->ID() == d->previousNeighbourID)
        previous.ClearTemporalIncomingControlPoint();
    else
        previous.SetTemporalIncomingControlPoint(Negated(o));
    previous.SetTemporalOutgoingControlPoint(o);
}

// Counterpart of AdjustPreviousNeighbour: the incoming handle is limited, by a negative distance
// here, and mirrored to the outgoing side unless the neighbour is the last keyframe.
void LifeTimeGraph::AdjustNextNeighbour()
{
    ledra::KeyFrame& next = *d->nextNeighbour;
    if (next.TemporalType() != ledra::KeyFrame::TemporalManualBezier)
        return;
    Point i = next.TemporalIncomingControlPoint();
    if (!IsPresent(i) && IsPresent(next.TemporalOutgoingControlPoint()))
        i = Negated(next.TemporalOutgoingControlPoint());
    LimitLife(i, static_cast<float>(d->editedKeyFrame->Time() - next.Time()));
    i.y = ClampHandleValue(FloatOf(next), i.y);
    next.SetTemporalIncomingControlPoint(i);
    const KeyFramePtr last = ListOf(*d).LastByTime();
    if (last && last->ID() == d->nextNeighbourID)
        next.ClearTemporalOutgoingControlPoint();
    else
        next.SetTemporalOutgoingControlPoint(Negated(i));
}

// Removes both handles when either ends practically on its keyframe, where it could hardly be
// grabbed again. Run before a commit on the draft and on the neighbours that the edit has
// reshaped.
void LifeTimeGraph::DropCollapsedHandles(ledra::KeyFrame& key) const
{
    const QPoint p = ToPixel(key.Time(), FloatOf(key));
    // The 4 pixel shifts below push each handle outwards before the test, so along the life axis
    // just about one pixel counts as collapsed. In a graph 200 wide, a level incoming handle of -5
    // is 1 pixel long, lands on the left edge of the area and is dropped; one of -10 stays.
    const QRect area(QPoint(p.x() - 5, p.y() - 5), QPoint(p.x() + 4, p.y() + 4));
    const Point& in = key.TemporalIncomingControlPoint();
    const Point& out = key.TemporalOutgoingControlPoint();
    const QPoint pin = HandlePixel(key.Time(), FloatOf(key), in.x, in.y) - QPoint(4, 0);
    const QPoint pout = HandlePixel(key.Time(), FloatOf(key), out.x, out.y) + QPoint(4, 0);
    if ((IsPresent(in) && area.contains(pin)) || (IsPresent(out) && area.contains(pout))) {
        key.ClearTemporalIncomingControlPoint();
        key.ClearTemporalOutgoingControlPoint();
    }
}

// Value under the mouse, or the value of the neighbour nearer in life if its height is less than 5
// pixels away. At equal distance the previous neighbour is used. In a graph 100 high, y = 28 would
// give 4.4, but beside a neighbour of value 5, drawn at y = 25, it gives 5.
float LifeTimeGraph::SnapValue(int y, int location) const
{
    const ledra::KeyFrame* candidate = nullptr;
    if (d->previousNeighbour && d->nextNeighbour)
        candidate = location - d->previousNeighbour->Time() <= d->nextNeighbour->Time() - location
            ? d->previousNeighbour.get()
            : d->nextNeighbour.get();
    else if (d->previousNeighbour)
        candidate = d->previousNeighbour.get();
    else if (d->nextNeighbour)
        candidate = d->nextNeighbour.get();
    if (candidate && std::abs(y - ToPixel(0, FloatOf(*candidate)).y()) < 5)
        return FloatOf(*candidate);
    return ValueAt(y);
}

// Brings the live keyframe `id` to the state of `data` by pushing one command for each difference,
// so an unchanged keyframe leaves no command behind. The keyframe has to be in the list: a
// detached one is not found and nothing happens.
void LifeTimeGraph::CommitKeyFrame(const KeyFramePtr& data, const qvtl::QvID& id)
{
    const auto model = Model();
    const ledra::KeyFrameList& list = ListOf(*d);
    const KeyFramePtr live = list.GetByID(id);
    if (!model || !live)
        return;
    const BlockGuard block(this);
    const KeyFramePtr fresh = ledra::KeyFrame::Copy(data, ledra::KeyFrame::CopyKeepIdentifier);
    // Copied before the first push, so the old values handed to the later commands do not depend
    // on what the earlier ones have already changed.
    const KeyFramePtr old = ledra::KeyFrame::Copy(live, ledra::KeyFrame::CopyKeepIdentifier);
    const int kind = OverlifeTargetKind(d->target);
    const boost::any object = ObjectOf(d->target);
    const auto field = [&](int code, const boost::any& now, const boost::any& before) {
        common::CommonModel::Push(
            model, new common::SetKeyFrameDataCmd(model, nullptr, kind, object, d->propertyKey, id, code, now, before));
    };
    // The location has a command of its own; the other differences go through field codes: 4001
    // for the value, 4002 and 4003 for the incoming and outgoing handle, 4004 for the type.
    if (fresh->Time() != old->Time())
        common::CommonModel::Push(
            model,
            new common::MoveKeyFrameCmd(model, nullptr, kind, object, d->propertyKey, id, fresh->Time(), old->Time()));
    const float newValue = FloatOf(*fresh);
    const float oldValue = FloatOf(*old);
    // An exact comparison, unlike the tolerant one for the handles below, so the smallest change
    // of value is committed.
    if (!(newValue == oldValue))
        field(4001, boost::any(fresh->Value()), boost::any(old->Value()));
    if (fresh->TemporalType() != old->TemporalType())
        field(4004, boost::any(fresh->TemporalType()), boost::any(old->TemporalType()));
    const auto differs = [](const Point& a, const Point& b) {
        return !common::NearlyEqual(a.x, b.x) || !common::NearlyEqual(a.y, b.y);
    };
    if (differs(fresh->TemporalIncomingControlPoint(), old->TemporalIncomingControlPoint()))
        field(4002, boost::any(fresh->TemporalIncomingControlPoint()), boost::any(old->TemporalIncomingControlPoint()));
    if (differs(fresh->TemporalOutgoingControlPoint(), old->TemporalOutgoingControlPoint()))
        field(4003, boost::any(fresh->TemporalOutgoingControlPoint()), boost::any(old->TemporalOutgoingControlPoint()));
    // Comes last because it judges the keyframe with its new handles: a Bezier keyframe that has
    // become straight is turned into a linear one. This is how dropped handles and "Convert To
    // Corner" change the type.
    if (fresh->TemporalType() == ledra::KeyFrame::TemporalManualBezier && fresh->IsStraight())
        field(4004, boost::any(ledra::KeyFrame::TemporalLinear), boost::any(ledra::KeyFrame::TemporalManualBezier));
}

// Commits the draft to the selected keyframe. Reattaching comes first, as CommitKeyFrame finds its
// keyframe through the list.
void LifeTimeGraph::ApplyEdit()
{
    ReattachSelected();
    // Taken from the selected keyframe because a dragged draft is a newly created keyframe, not a
    // copy of it.
    const qvtl::QvID id = d->selectedKeyFrame->ID();
    CommitKeyFrame(d->editedKeyFrame, id);
    // The draft is taken anew from the live keyframe and so has its identifier and its final type
    // again.
    if (const KeyFramePtr live = ListOf(*d).GetByID(id))
        d->editedKeyFrame = ledra::KeyFrame::Copy(live, ledra::KeyFrame::CopyKeepIdentifier);
}

// Commits the reshaped neighbour copies. Runs before ApplyEdit, while a detached keyframe is still
// out of the list, so the first and last keyframe are looked up without it.
void LifeTimeGraph::CommitNeighbours()
{
    const ledra::KeyFrameList& list = ListOf(*d);
    const auto commit = [&](KeyFramePtr& copy, const qvtl::QvID& id, const KeyFramePtr& end, bool first) {
        // The outermost keyframe on this side loses its outward handle as well, since no segment
        // lies beyond it. If it is the neighbour itself, its copy is committed below instead.
        if (end && end->ID() != id && end->TemporalType() == ledra::KeyFrame::TemporalManualBezier) {
            const KeyFramePtr cleared = ledra::KeyFrame::Copy(end, ledra::KeyFrame::CopyKeepIdentifier);
            first ? cleared->ClearTemporalIncomingControlPoint() : cleared->ClearTemporalOutgoingControlPoint();
            CommitKeyFrame(cleared, cleared->ID());
        }
        CommitKeyFrame(copy, id);
        // Keeps the copy in step with what the commands have made of the live keyframe.
        if (const KeyFramePtr live = list.GetByID(id))
            copy = ledra::KeyFrame::Copy(live, ledra::KeyFrame::CopyKeepIdentifier);
    };
    if (d->previousNeighbour)
        commit(d->previousNeighbour, d->previousNeighbourID, list.FirstByTime(), true);
    if (d->nextNeighbour)
        commit(d->nextNeighbour, d->nextNeighbourID, list.LastByTime(), false);
}

// Removes the keyframes that share the pixel column of `location`, not just one at the same life.
// The edited keyframe must be out of the list at this point, or a move within its own column would
// delete it.
void LifeTimeGraph::RemoveCollidingKeyFrames(int location)
{
    const auto model = Model();
    const BlockGuard block(this);
    const ledra::KeyFrameList& list = ListOf(*d);
    QList<int> column = LocationsInColumn(location);
    // The hash returns the locations of a column in no useful order; sorting fixes the order of
    // the commands, latest life first.
    std::sort(column.begin(), column.end(), std::greater<int>());
    for (const int at : column)
        if (list.Exists(at))
            common::CommonModel::Push(model,
                                      new common::RemoveKeyFrameCmd(model, OverlifeTargetKind(d->target),
                                                                    ObjectOf(d->target), d->propertyKey, list.At(at),
                                                                    nullptr, false));
}

void LifeTimeGraph::InsertEditedKeyFrame()
{
    const auto model = Model();
    const BlockGuard block(this);
    // The list side gets its own copy, so later changes to the draft do not reach the keyframe
    // handed to the command. From here on the new keyframe is the selected one.
    d->selectedKeyFrame = ledra::KeyFrame::Copy(d->editedKeyFrame, ledra::KeyFrame::CopyKeepIdentifier);
    common::CommonModel::Push(model,
                              new common::InsertKeyFrameCmd(model, OverlifeTargetKind(d->target), ObjectOf(d->target),
                                                            d->propertyKey, d->selectedKeyFrame, nullptr, false));
}

void LifeTimeGraph::RemoveSelectedKeyFrame()
{
    const auto model = Model();
    const BlockGuard block(this);
    // The command has to find the keyframe in the list, so a detached one goes back first.
    ReattachSelected();
    common::CommonModel::Push(model,
                              new common::RemoveKeyFrameCmd(model, OverlifeTargetKind(d->target), ObjectOf(d->target),
                                                            d->propertyKey, d->selectedKeyFrame, nullptr, false));
    ClearSelection();
}

namespace {

/// Runs the commits of one gesture as one undo step; a command that fails leaves the keyframe
/// in its list and the step closed.
template <typename Work>
void InTransaction(const std::shared_ptr<common::CommonModel>& model, const QString& text, Work&& work)
{
    try {
        // Declared inside the try block: when `work` throws, the transaction is destroyed before
        // the handler runs. Exceptions not derived from std::exception are not caught here.
        const common::CommandTransaction step(model, text);
        work();
    } catch (const std::exception& error) {
        qWarning("%s: %s", qPrintable(text), error.what());
    }
}

} // namespace

// Works out what lies under the mouse, handles before keyframes. The selected keyframe gets no
// hover mark, and while the left button is down nothing does.
void LifeTimeGraph::UpdateHover(const QPoint& position)
{
    const int oldHandle = d->hoverHandle;
    const int oldLocation = d->hoverKeyFrame ? d->hoverLocation : -1;
    d->hoverKeyFrame = false;
    d->hoverHandle = 0;
    const bool onSelected =
        d->editedKeyFrame && KeyFrameHit(ToPixel(d->editedKeyFrame->Time(), FloatOf(*d->editedKeyFrame)), position);
    if (!onSelected && !d->leftButtonDown) {
        d->hoverHandle = HandleAtPoint(position);
        if (d->hoverHandle == 0) {
            const int location = KeyFrameAtPoint(position);
            if (location >= 0) {
                // KeyFrameAtPoint found something, so the graph is ready and the list can be read.
                const ledra::KeyFrameList& list = ListOf(*d);
                d->hoverKeyFrame = true;
                d->hoverLocation = location;
                d->hoverValue =
                    list.IsEmpty() || !list.At(location) ? FloatOf(*d->staticKeyFrame) : FloatOf(*list.At(location));
            }
        }
    }
    // Move events arrive for every pixel, so a repaint is requested only when the hovered item has
    // changed.
    if (oldHandle != d->hoverHandle || oldLocation != (d->hoverKeyFrame ? d->hoverLocation : -1))
        update();
}

// Picks the target of a gesture in this order: a handle of the selected keyframe, the selected
// keyframe, another keyframe, and for the left button an empty spot, where a new keyframe starts.
// Nothing is committed on press.
void LifeTimeGraph::mousePressEvent(QMouseEvent* event)
{
    if (!Ready())
        return;
    const Qt::MouseButton button = event->button();
    // The right button is ignored while a left drag runs: the dragged keyframe is out of its list.
    if ((button != Qt::LeftButton && button != Qt::RightButton) || (button == Qt::RightButton && d->leftButtonDown)) {
        event->ignore();
        return;
    }
    // The first press after a right press on a keyframe only clears the flag, unless a menu
    // command has done so already.
    if (d->menuPending) {
        d->menuPending = false;
        event->ignore();
        return;
    }
    const bool left = button == Qt::LeftButton;
    const QPoint pos = event->pos();
    if (left) {
        d->leftButtonDown = true;
        d->pressPosition = pos;
    }
    ledra::KeyFrameList& list = ListOf(*d);
    if (d->selectedKeyFrame) {
        if (d->editedKeyFrame->TemporalType() == ledra::KeyFrame::TemporalManualBezier) {
            // Handles are tested before the keyframes, because a handle may lie over another one.
            // A right press on a handle keeps the selection and does nothing else.
            const int handle = HandleAtPoint(pos);
            if (handle != 0) {
                if (left) {
                    d->dragState = handle == 1 ? DragState::InHandlePressed : DragState::OutHandlePressed;
                    update();
                }
                return;
            }
        }
        if (!KeyFrameHit(ToPixel(d->editedKeyFrame->Time(), FloatOf(*d->editedKeyFrame)), pos))
            ClearSelection();
    }
    if (!d->selectedKeyFrame) {
        if (list.IsEmpty()) {
            if (KeyFrameHit(ToPixel(StaticLocation, FloatOf(*d->staticKeyFrame)), pos)) {
                // Copies, so that dragging does not alter the static keyframe itself.
                d->selectedKeyFrame = ledra::KeyFrame::Copy(d->staticKeyFrame, ledra::KeyFrame::CopyKeepIdentifier);
                d->editedKeyFrame = ledra::KeyFrame::Copy(d->staticKeyFrame, ledra::KeyFrame::CopyKeepIdentifier);
            }
        } else {
            for (const int location : list.Locations()) {
                const KeyFramePtr key = list.At(location);
                if (KeyFrameHit(ToPixel(location, FloatOf(*key)), pos)) {
                    // The selection is the live keyframe from the list; the draft is a copy, so
                    // moving it leaves the list alone.
                    d->selectedKeyFrame = key;
                    d->editedKeyFrame = ledra::KeyFrame::Copy(key, ledra::KeyFrame::CopyKeepIdentifier);
                    break;
                }
            }
        }
    }
    if (d->selectedKeyFrame) {
        FindNeighbours();
        d->dragState = left ? DragState::KeyPressed : DragState::Idle;
        if (!left)
            d->menuPending = true;
        emit SignalSelectedKeyFrameChanged(d->editedKeyFrame->Time(), FloatOf(*d->editedKeyFrame));
    } else if (!left) {
        emit SignalSelectedKeyFrameChanged(-1, 0.0f);
    } else if (pos.x() >= 3 && pos.x() <= d->graphWidth + 3 && pos.y() >= 3 && pos.y() <= d->graphHeight + 3) {
        // A new keyframe needs a curve to join, so the static value first becomes a real keyframe
        // at life 500. This has to happen before FindNeighbours, which should find it as a
        // neighbour.
        if (list.IsEmpty())
            list.Add(ledra::KeyFrame::Copy(d->staticKeyFrame, ledra::KeyFrame::CopyWithNewIdentifier));
        d->dragState = DragState::AddingKey;
        // The press was checked to lie within the margins, so after taking off 3 pixels the
        // location is between 0 and 1000.
        const int location = LocationAt(pos.x() - 3);
        const float value = ValueAt(pos.y() - 3);
        // Just a draft for now: `selectedKeyFrame` stays empty until the release inserts it.
        d->editedKeyFrame = ledra::KeyFrame::Create(location, ledra::PropertyValue(value), 1);
        FindNeighbours();
        ApplyHandles(Point{}, Point{});
        if (d->previousNeighbour)
            AdjustPreviousNeighbour();
        if (d->nextNeighbour)
            AdjustNextNeighbour();
        emit SignalSelectedKeyFrameChanged(location, value);
    }
    d->hoverKeyFrame = false;
    update();
}

// Advances the gesture and reshapes the drafts; the commit waits for the release.
void LifeTimeGraph::mouseMoveEvent(QMouseEvent* event)
{
    if (!Ready())
        return;
    // Kept so that OnMessage can work out the hover again without a mouse event.
    d->lastMousePosition = event->pos();
    UpdateHover(event->pos());
    if (!d->editedKeyFrame || !d->leftButtonDown)
        return;
    const int w = d->graphWidth;
    const int h = d->graphHeight;
    const QPoint pos = event->pos();
    // Converted to graph pixels and held inside the graph, so a drag beyond the edge stops at life
    // 0 or 1000 and at value 10 or -10.
    const int cx = pos.x() < 3 ? 0 : (pos.x() > w + 3 ? w : pos.x() - 3);
    const int cy = pos.y() < 3 ? 0 : (pos.y() > h + 3 ? h : pos.y() - 3);
    // Measured from the press position. Once the state has advanced, coming back to that position
    // does not cancel the drag.
    const bool outside = std::abs(pos.x() - d->pressPosition.x()) > 2 || std::abs(pos.y() - d->pressPosition.y()) > 2;
    ledra::KeyFrameList& list = ListOf(*d);
    if (outside) {
        if (d->dragState == DragState::KeyPressed) {
            d->dragState = DragState::MovingKey;
            // With an empty list the static keyframe is being dragged, and there is nothing to
            // take out.
            if (!list.IsEmpty())
                DetachSelected();
        } else if (d->dragState == DragState::InHandlePressed || d->dragState == DragState::OutHandlePressed) {
            d->dragState =
                d->dragState == DragState::InHandlePressed ? DragState::MovingInHandle : DragState::MovingOutHandle;
            DetachSelected();
        }
    }
    const QPoint k = ToPixel(d->editedKeyFrame->Time(), FloatOf(*d->editedKeyFrame));
    switch (d->dragState) {
    case DragState::MovingKey: {
        const int location = LocationAt(cx);
        const float value = (event->modifiers() & Qt::AltModifier) ? SnapValue(cy, location) : ValueAt(cy);
        // The draft is rebuilt at each step from the handles of the selected keyframe, not from
        // the last draft. A handle cut short near a neighbour therefore grows back when the drag
        // moves away.
        d->editedKeyFrame =
            ledra::KeyFrame::Create(location, ledra::PropertyValue(value), d->selectedKeyFrame->TemporalType());
        FindNeighbours();
        ApplyHandles(d->selectedKeyFrame->TemporalIncomingControlPoint(),
                     d->selectedKeyFrame->TemporalOutgoingControlPoint());
        if (d->previousNeighbour)
            AdjustPreviousNeighbour();
        if (d->nextNeighbour)
            AdjustNextNeighbour();
        emit SignalSelectedKeyFrameChanged(location, value);
        update();
        return;
    }
    // The first real move after the press makes the new keyframe a Bezier one and decides which
    // handle the mouse pulls; the pulling starts with the next move.
    case DragState::AddingKey: {
        if (!outside)
            return;
        d->editedKeyFrame->SetTemporalType(ledra::KeyFrame::TemporalManualBezier);
        const KeyFramePtr first = list.FirstByTime();
        const KeyFramePtr last = list.LastByTime();
        const int time = d->editedKeyFrame->Time();
        // Movement to the left or up pulls the incoming handle, other movement the outgoing one,
        // as long as a keyframe exists on that side; otherwise the opposite handle is used. A
        // press at (100, 50) followed by (96, 51) counts as leftward.
        if (pos.x() <= d->pressPosition.x() + 2 && pos.y() <= d->pressPosition.y() + 2)
            d->dragState = first && first->Time() < time ? DragState::PullingInHandle : DragState::PullingOutHandle;
        else
            d->dragState = last && time < last->Time() ? DragState::PullingOutHandle : DragState::PullingInHandle;
        return;
    }
    case DragState::MovingInHandle:
    case DragState::PullingInHandle: {
        // Offset from the keyframe to the mouse; to the right of the keyframe the life part stays
        // 0. In a graph of 200 x 100 with the keyframe at (100, 50), the mouse at (80, 40) gives
        // (-100, 2).
        const Point in{cx < k.x() ? static_cast<float>(qRound((cx - k.x()) / static_cast<double>(w) * 1000)) : 0.0f,
                       static_cast<float>(k.y() - cy) / h * 20.0f};
        ApplyHandles(in, Negated(in));
        update();
        return;
    }
    case DragState::MovingOutHandle:
    case DragState::PullingOutHandle: {
        // The mouse holds the outgoing handle, but its mirror image is computed, and negating it
        // gives the handle under the mouse. With the keyframe at (100, 50), the mouse at (120, 40)
        // gives in = (-100, -2) and so an outgoing handle of (100, 2).
        const Point in{k.x() < cx ? static_cast<float>(qRound((k.x() - cx) / static_cast<double>(w) * 1000)) : 0.0f,
                       static_cast<float>(cy - k.y()) / h * 20.0f};
        ApplyHandles(in, Negated(in));
        update();
        return;
    }
    default: update(); return;
    }
}

// Commits the gesture as one undo step. The states of a mere click fall through to the default and
// change nothing.
void LifeTimeGraph::mouseReleaseEvent(QMouseEvent* event)
{
    if (!Ready())
        return;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    d->leftButtonDown = false;
    const auto model = Model();
    const DragState state = d->dragState;
    d->dragState = DragState::Idle;
    const auto dropAll = [&] {
        DropCollapsedHandles(*d->editedKeyFrame);
        if (d->previousNeighbour)
            DropCollapsedHandles(*d->previousNeighbour);
        if (d->nextNeighbour)
            DropCollapsedHandles(*d->nextNeighbour);
    };
    switch (state) {
    case DragState::MovingKey:
        dropAll();
        InTransaction(model, tr("Move Keyframe"), [&] {
            // The order matters: the neighbours and the collisions are handled while the dragged
            // keyframe is out of the list, and ApplyEdit then puts it back into a column that has
            // been cleared.
            CommitNeighbours();
            RemoveCollidingKeyFrames(d->editedKeyFrame->Time());
            ApplyEdit();
        });
        break;
    case DragState::MovingInHandle:
    case DragState::MovingOutHandle:
        DropCollapsedHandles(*d->editedKeyFrame);
        // The location does not change when a handle is moved, so neighbours and collisions need
        // no commit.
        InTransaction(model, tr("Edit Keyframe"), [&] { ApplyEdit(); });
        break;
    case DragState::AddingKey:
    case DragState::PullingInHandle:
    case DragState::PullingOutHandle:
        dropAll();
        InTransaction(model, tr("Add Keyframe"), [&] {
            CommitNeighbours();
            RemoveCollidingKeyFrames(d->editedKeyFrame->Time());
            InsertEditedKeyFrame();
        });
        break;
    default: break;
    }
    // Whatever failed above, the keyframe is never left out of its list.
    if (d->detached)
        ReattachSelected();
    update();
}

// Shows the menu for the selected keyframe. Other entries of the menu are disabled and hidden for
// the time it is open and restored afterwards. Without a preceding right press on a keyframe
// nothing opens.
void LifeTimeGraph::contextMenuEvent(QContextMenuEvent* event)
{
    if (!Ready() || !d->selectedKeyFrame || !d->menuPending || !d->menu)
        return;
    const int count = ListOf(*d).Count();
    // Record what is changed here, so an entry that was already disabled or hidden is not switched
    // on by the restoring loops.
    QList<QAction*> disabled;
    QList<QAction*> hidden;
    for (QAction* action : d->menu->actions())
        if (action->isEnabled()) {
            action->setEnabled(false);
            disabled.append(action);
        }
    const bool straight = d->editedKeyFrame->IsStraight();
    // The last keyframe of a property cannot be deleted, and DeleteSelectedKeyFrame makes the same
    // test for the shortcut.
    d->deleteAction->setEnabled(count > 1);
    d->smoothAction->setEnabled(count > 1 && straight);
    d->cornerAction->setEnabled(count > 1 && !straight);
    for (QAction* action : d->menu->actions())
        if (action->isVisible() && !action->isSeparator()) {
            action->setVisible(false);
            hidden.append(action);
        }
    // A straight keyframe is offered the smooth form; one with handles can lose them or have them
    // reset.
    if (straight) {
        d->smoothAction->setVisible(true);
    } else {
        d->cornerAction->setVisible(true);
        d->resetAction->setEnabled(true);
        d->resetAction->setVisible(true);
    }
    d->deleteAction->setVisible(true);
    for (QAction* action : d->menu->actions())
        if (action->isSeparator())
            action->setVisible(true);
    // exec() runs an event loop of its own in which the widget may be destroyed, so this is tested
    // before any member is touched again.
    const QPointer<LifeTimeGraph> alive(this);
    d->menu->exec(event->globalPos());
    if (!alive)
        return;
    // Also needed for the shortcuts: a disabled action does not react to its key.
    for (QAction* action : hidden)
        action->setVisible(true);
    for (QAction* action : disabled)
        action->setEnabled(true);
}

// Ends the edit in progress when the model is replaced, and drops the selection when there is no
// new one. The menu is built once, for the first model with a document, and kept for later models.
void LifeTimeGraph::ModelChanged(const std::shared_ptr<CompositionModel>& oldModel,
                                 const std::shared_ptr<CompositionModel>& newModel)
{
    if (oldModel && oldModel != newModel) {
        AbandonEdit();
        if (!newModel)
            ClearSelection();
    }
    if (!newModel || d->menu)
        return;
    const auto document = newModel->Document();
    if (!document)
        return;
    d->menu = new QMenu(this);
    d->deleteAction = new QAction(QObject::tr("Delete"), this);
    d->deleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(d->deleteAction, &QAction::triggered, this, &LifeTimeGraph::DeleteSelectedKeyFrame);
    // Adding the action to the widget makes its shortcut work without the menu being open.
    addAction(d->deleteAction);
    // The shortcut set decides on the key if the document has one; otherwise it is the Delete key.
    if (const auto& shortcuts = document->ShortcutsController())
        shortcuts->RegisterAction(DeleteCommand, d->deleteAction, d->panelID);
    else
        d->deleteAction->setShortcut(QKeySequence(Qt::Key_Delete));
    d->smoothAction = new QAction(QObject::tr("Convert To Smooth"), this);
    connect(d->smoothAction, &QAction::triggered, this, &LifeTimeGraph::ConvertToSmooth);
    addAction(d->smoothAction);
    d->cornerAction = new QAction(QObject::tr("Convert To Corner"), this);
    connect(d->cornerAction, &QAction::triggered, this, &LifeTimeGraph::ConvertToCorner);
    addAction(d->cornerAction);
    d->resetAction = new QAction(QObject::tr("Reset"), this);
    // Reset and "Convert To Smooth" share one slot, since both give the keyframe the standard
    // handles.
    connect(d->resetAction, &QAction::triggered, this, &LifeTimeGraph::ConvertToSmooth);
    addAction(d->resetAction);
    d->menu->addAction(d->cornerAction);
    d->menu->addAction(d->smoothAction);
    d->menu->addAction(d->resetAction);
    d->menu->addSeparator();
    d->menu->addAction(d->deleteAction);
}

// This action and the ones below are null until ModelChanged has built the menu.
QAction* LifeTimeGraph::DeleteAction() const { return d->deleteAction; }
QAction* LifeTimeGraph::SmoothAction() const { return d->smoothAction; }
QAction* LifeTimeGraph::CornerAction() const { return d->cornerAction; }
QAction* LifeTimeGraph::ResetAction() const { return d->resetAction; }

void LifeTimeGraph::DeleteSelectedKeyFrame()
{
    // A detached keyframe is missing from the count and added back here: with two keyframes and
    // one being edited, 1 + 1 still allows the deletion.
    if (!Ready() || !d->selectedKeyFrame || ListOf(*d).Count() + (d->detached ? 1 : 0) <= 1)
        return;
    d->menuPending = false;
    DetachSelected();
    const ledra::KeyFrameList& list = ListOf(*d);
    // With the selected keyframe out of the list, a neighbour may have become the last or the
    // first keyframe. It then loses the handle that pointed to the deleted one.
    if (d->previousNeighbour && list.LastByTime() && list.LastByTime()->ID() == d->previousNeighbourID
        && d->previousNeighbour->TemporalType() == ledra::KeyFrame::TemporalManualBezier)
        d->previousNeighbour->ClearTemporalOutgoingControlPoint();
    if (d->nextNeighbour && list.FirstByTime() && list.FirstByTime()->ID() == d->nextNeighbourID
        && d->nextNeighbour->TemporalType() == ledra::KeyFrame::TemporalManualBezier)
        d->nextNeighbour->ClearTemporalIncomingControlPoint();
    InTransaction(Model(), tr("Delete Keyframe"), [&] {
        CommitNeighbours();
        RemoveSelectedKeyFrame();
    });
    // Takes effect if a command failed before RemoveSelectedKeyFrame put the keyframe back.
    if (d->detached)
        ReattachSelected();
    emit SignalSelectedKeyFrameChanged(-1, 0.0f);
    update();
}

// Gives the keyframe level handles of 100 life to each side, shortened where a neighbour is
// nearer: at 500 with neighbours at 300 and 560, both become 60 long.
void LifeTimeGraph::ConvertToSmooth()
{
    if (!Ready() || !d->selectedKeyFrame)
        return;
    d->menuPending = false;
    DetachSelected();
    // Has to come first, as ApplyHandles ignores keyframes of another type.
    d->editedKeyFrame->SetTemporalType(ledra::KeyFrame::TemporalManualBezier);
    d->editedKeyFrame->SetTemporalIncomingControlPoint(Point{-100.0f, 0.0f});
    d->editedKeyFrame->SetTemporalOutgoingControlPoint(Point{100.0f, 0.0f});
    ApplyHandles(Point{-100.0f, 0.0f}, Point{100.0f, 0.0f});
    DropCollapsedHandles(*d->editedKeyFrame);
    InTransaction(Model(), tr("Edit Keyframe"), [&] { ApplyEdit(); });
    if (d->detached)
        ReattachSelected();
    update();
}

// Clears both handles; CommitKeyFrame then makes a Bezier keyframe that has become straight
// linear.
void LifeTimeGraph::ConvertToCorner()
{
    if (!Ready() || !d->selectedKeyFrame)
        return;
    d->menuPending = false;
    DetachSelected();
    d->editedKeyFrame->ClearTemporalIncomingControlPoint();
    d->editedKeyFrame->ClearTemporalOutgoingControlPoint();
    InTransaction(Model(), tr("Edit Keyframe"), [&] { ApplyEdit(); });
    if (d->detached)
        ReattachSelected();
    update();
}

// Common path for editing location and value from the panel. Calls without `commit` only change
// the preview; the one with `commit` makes the undo step. A single call that commits at once works
// too, since it starts and ends the edit itself. `starting` is the flag for that kind of edit in
// Private.
void LifeTimeGraph::PanelEdit(bool& starting, ledra::TimeMs location, const ledra::PropertyValue& value, bool moving,
                              bool commit)
{
    if (starting) {
        starting = false;
        d->dragState = DragState::MovingKey;
        if (!ListOf(*d).IsEmpty())
            DetachSelected();
    }
    // Built from the selected keyframe each time, so successive previews do not add up.
    d->editedKeyFrame = ledra::KeyFrame::Create(location, value, d->selectedKeyFrame->TemporalType());
    if (moving)
        FindNeighbours();
    ApplyHandles(d->selectedKeyFrame->TemporalIncomingControlPoint(),
                 d->selectedKeyFrame->TemporalOutgoingControlPoint());
    // Only a move changes which keyframes the edited one sits between.
    if (moving && d->previousNeighbour)
        AdjustPreviousNeighbour();
    if (moving && d->nextNeighbour)
        AdjustNextNeighbour();
    if (commit) {
        starting = true;
        d->dragState = DragState::Idle;
        DropCollapsedHandles(*d->editedKeyFrame);
        if (moving && d->previousNeighbour)
            DropCollapsedHandles(*d->previousNeighbour);
        if (moving && d->nextNeighbour)
            DropCollapsedHandles(*d->nextNeighbour);
        InTransaction(Model(), tr("Move Keyframe"), [&] {
            // A change of value keeps the location, so neighbours and collisions come into play
            // only for a move.
            if (moving) {
                CommitNeighbours();
                RemoveCollidingKeyFrames(static_cast<int>(location));
            }
            ApplyEdit();
        });
        if (d->detached)
            ReattachSelected();
    }
    update();
}

void LifeTimeGraph::SetSelectedKeyFrameLocation(int location, bool commit)
{
    if (!Ready() || !d->selectedKeyFrame)
        return;
    // The value comes from the selected keyframe, so a value previewed but not committed is not
    // carried along.
    PanelEdit(d->locationEditStarting, location, d->selectedKeyFrame->Value(), true, commit);
}

void LifeTimeGraph::SetSelectedKeyFrameValue(float value, bool commit)
{
    if (!Ready() || !d->selectedKeyFrame)
        return;
    PanelEdit(d->valueEditStarting, d->selectedKeyFrame->Time(), ledra::PropertyValue(value), false, commit);
}

// Computes the graph size and the column map that the pixel conversions depend on.
void LifeTimeGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The last pixel and a margin of 3 on each side are taken off: a widget 207 wide has a graph
    // of 200.
    d->graphWidth = (width() - 1) - 6;
    d->graphHeight = (height() - 1) - 6;
    // Cleared before the early return, so no columns of an older width remain.
    d->pixelLocations.clear();
    if (d->graphWidth <= 0)
        return;
    d->pixelLocations.reserve(1001);
    // Must round exactly as LocationsInColumn does; otherwise a lookup could miss its own location
    // and return an empty list.
    for (int i = 0; i <= 1000; ++i)
        d->pixelLocations.insert(qRound(d->graphWidth * (i / 1000.0)), i);
}

// Keeps the graph in step with changes to the keyframes of its object.
void LifeTimeGraph::OnMessage(const common::Message& message)
{
    const int type = message.Type();
    // The type range decides which message class the casts below assume, so a message type placed
    // between these two must fit one of them.
    if (type < common::MsgInsertKeyFrame || type > common::MsgKeyFrameFieldChange || !d->target
        || !OverlifeProperties(d->target))
        return;
    qvtl::QvID objectId = qvtl::QvID::Null();
    std::string key;
    qvtl::QvID keyFrameId = qvtl::QvID::Null();
    KeyFramePtr keyFrame;
    if (type == common::MsgKeyFrameFieldChange) {
        const auto& field = static_cast<const common::KeyFrameFieldChangeMsg&>(message);
        objectId = field.id;
        key = field.property;
        keyFrameId = field.keyframeId;
    } else {
        const auto& keyMessage = static_cast<const common::KeyFrameMsg&>(message);
        objectId = keyMessage.id;
        key = keyMessage.property;
        keyFrame = keyMessage.keyFrame;
        if (keyFrame)
            keyFrameId = keyFrame->ID();
    }
    if (objectId != TargetID(d->target) || !OverlifeListModel::IsOverlifeProperty(key)
        || OverlifeListModel::IsColorProperty(key))
        return;
    // Another property matters only if it is drawn as an overlay, and then a repaint is enough.
    if (key != d->propertyKey) {
        if (std::find(d->overlayKeys.begin(), d->overlayKeys.end(), key) != d->overlayKeys.end())
            update();
        return;
    }
    // Another editor, undo or redo changed the curve: an edit in progress ends without a commit.
    AbandonEdit();
    const bool selected = d->selectedKeyFrame && keyFrameId == d->selectedKeyFrame->ID();
    if (selected && type == common::MsgRemoveKeyFrame) {
        ClearSelection();
        emit SignalSelectedKeyFrameChanged(-1, 0.0f);
    } else if (selected && (type == common::MsgMoveKeyFrame || type == common::MsgKeyFrameFieldChange)) {
        // The list is asked for the keyframe again, since the object held so far may no longer be
        // the one in it. For a move, the keyframe in the message serves if the list has none.
        const KeyFramePtr live = ListOf(*d).GetByID(keyFrameId);
        if (type == common::MsgMoveKeyFrame && keyFrame)
            d->selectedKeyFrame = live ? live : keyFrame;
        else if (live)
            d->selectedKeyFrame = live;
        d->editedKeyFrame = ledra::KeyFrame::Copy(d->selectedKeyFrame, ledra::KeyFrame::CopyKeepIdentifier);
        emit SignalSelectedKeyFrameChanged(d->editedKeyFrame->Time(), FloatOf(*d->editedKeyFrame));
    }
    // The changed keyframe may be a neighbour even if it is not the selected one.
    if (d->editedKeyFrame)
        FindNeighbours();
    // Keyframes may have moved under a mouse that stands still.
    UpdateHover(d->lastMousePosition);
    update();
}

namespace {

/// The curve through `entries` in widget coordinates, and its start point.
QPainterPath BuildCurvePath(const LifeTimeGraph& graph, const std::vector<Entry>& entries, QPointF& start)
{
    // `entries` must not be empty and must be ordered by life.
    const int w = graph.GraphWidth();
    const auto curvePoint = [w](const QPoint& p) {
        // Adds the margin of 3, and one more pixel in x to keep clear of the left border; at the
        // right edge that extra pixel is left out.
        return p.x() == w ? QPointF(w + 3, p.y() + 3) : QPointF(p.x() + 4, p.y() + 3);
    };
    const auto handle = [&graph](const ledra::KeyFrame& key, const ledra::KeyFrame::TemporalControlPoint& control) {
        return QPointF(graph.HandlePixel(key.Time(), FloatOf(key), control.x, control.y) + QPoint(3, 3));
    };
    QPainterPath path;
    const Entry& first = entries.front();
    start = QPointF(4, first.point.y() + 3);
    path.moveTo(start);
    // Before the first keyframe and after the last one the value is constant, so flat lines extend
    // the curve to both edges. A single keyframe gives one horizontal line.
    if (first.point.x() > 0)
        path.lineTo(curvePoint(first.point));
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const Entry& a = entries[i - 1];
        const Entry& b = entries[i];
        // An absent handle is (0, 0), which puts the control point at its keyframe; with both
        // absent the segment is practically straight.
        path.cubicTo(handle(*a.keyFrame, a.keyFrame->TemporalOutgoingControlPoint()),
                     handle(*b.keyFrame, b.keyFrame->TemporalIncomingControlPoint()), curvePoint(b.point));
    }
    const Entry& last = entries.back();
    if (last.point.x() < w)
        path.lineTo(QPointF(w + 3, last.point.y() + 3));
    return path;
}

void DrawKeyMarker(QPainter& painter, const QPoint& point, const QColor& color)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // One pixel larger on each side than the plain 6 x 6 marker, which it covers.
    painter.fillRect(QRect(point.x() - 1, point.y() - 1, 8, 8), color);
}

} // namespace

// Paints from back to front: frame, filled area, curve, markers, hover mark, draft with its
// handles, overlays and zero line.
void LifeTimeGraph::paintEvent(QPaintEvent*)
{
    const int w = d->graphWidth;
    const int gh = d->graphHeight;
    // Below 8 x 8 pixels there is no graph to draw.
    if (!IsReady(*d, Model() != nullptr) || w <= 0 || gh <= 0)
        return;
    const auto properties = OverlifeProperties(d->target);
    const ledra::KeyFrameList& list = properties->KeyFrames(d->propertyKey);
    const int h = height();
    QPainter painter(this);

    // The frame: the sides mark life 0 and 1000, the tick life 500.
    QPen pen(d->borderColor);
    pen.setCosmetic(true);
    painter.setPen(pen);
    // The sides run 3 pixels below the bottom line at h - 4 and so form the end ticks.
    painter.drawLine(3, 3, 3, h - 1);
    painter.drawLine(3, 3, w + 3, 3);
    painter.drawLine(w + 3, 3, w + 3, h - 1);
    painter.drawLine(3, h - 4, w + 3, h - 4);
    painter.drawLine(w / 2 + 3, h - 4, w / 2 + 3, h - 1);

    // The pressed states are left out, because nothing has been reshaped yet and the live
    // neighbours are still right.
    const bool editing = d->dragState == DragState::MovingKey || d->dragState == DragState::AddingKey
        || d->dragState == DragState::PullingInHandle || d->dragState == DragState::PullingOutHandle
        || d->dragState == DragState::MovingInHandle || d->dragState == DragState::MovingOutHandle;
    std::vector<Entry> entries;
    std::vector<Entry> collisions;
    if (list.IsEmpty()) {
        // Without keyframes the static value is drawn, or its draft while it is being dragged.
        const KeyFramePtr& key = d->editedKeyFrame ? d->editedKeyFrame : d->staticKeyFrame;
        entries.push_back({key, ToPixel(key->Time(), FloatOf(*key))});
    } else {
        const QList<int> column = d->editedKeyFrame ? LocationsInColumn(d->editedKeyFrame->Time()) : QList<int>();
        for (const int location : list.Locations()) {
            KeyFramePtr key = list.At(location);
            // The draft is added below in its place.
            if (d->selectedKeyFrame && key->ID() == d->selectedKeyFrame->ID())
                continue;
            // While an edit runs the neighbours are drawn as they will be committed.
            if (editing && d->previousNeighbour && key->ID() == d->previousNeighbourID)
                key = d->previousNeighbour;
            else if (editing && d->nextNeighbour && key->ID() == d->nextNeighbourID)
                key = d->nextNeighbour;
            const Entry entry{key, ToPixel(location, FloatOf(*key))};
            // These keyframes would be removed if the edit were committed now, so they are kept
            // out of the curve and marked separately.
            if (d->editedKeyFrame && column.contains(location))
                collisions.push_back(entry);
            else
                entries.push_back(entry);
        }
        if (d->editedKeyFrame) {
            const Entry edited{d->editedKeyFrame, ToPixel(d->editedKeyFrame->Time(), FloatOf(*d->editedKeyFrame))};
            // Entries in the draft's own column went to `collisions`, so the first entry at or
            // beyond its x is the one that follows it.
            auto at = std::find_if(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return e.point.x() >= edited.point.x(); });
            entries.insert(at, edited);
        }
    }

    QPointF start;
    const QPainterPath curve = BuildCurvePath(*this, entries, start);
    QPainterPath area = curve;
    // Closes the curve along the bottom line to form the area to fill; `curve` itself stays open
    // for the stroke.
    area.lineTo(w + 3, h - 4);
    area.lineTo(4, h - 4);
    area.lineTo(start);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(area, d->fillColor);

    pen = QPen(d->lineColor);
    pen.setCosmetic(true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(curve, pen);

    painter.setRenderHint(QPainter::Antialiasing, false);
    // The draft is skipped here and drawn later with its handles and the larger marker.
    for (const Entry& entry : entries)
        if (!d->editedKeyFrame || entry.keyFrame->ID() != d->editedKeyFrame->ID())
            painter.fillRect(QRect(entry.point, QSize(6, 6)), d->inactiveColor);
    for (const Entry& entry : collisions)
        painter.fillRect(QRect(entry.point + QPoint(1, 1), QSize(4, 4)), d->invalidColor);

    if (d->hoverKeyFrame)
        DrawKeyMarker(painter, ToPixel(d->hoverLocation, d->hoverValue), d->lineColor);

    if (const KeyFramePtr& key = d->editedKeyFrame) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QPoint point = ToPixel(key->Time(), FloatOf(*key));
        const QPointF centre = point + QPointF(3, 3);
        const auto drawHandle = [&](const ledra::KeyFrame::TemporalControlPoint& control, bool active) {
            if (!IsPresent(control))
                return;
            // The same 3 pixel offset as the marker's centre, so the picture agrees with the
            // ranges in HandleAtPoint.
            const QPointF at = HandlePixel(key->Time(), FloatOf(*key), control.x, control.y) + QPointF(3, 3);
            QPen dotted(d->inactiveColor, 0, Qt::DotLine);
            dotted.setCosmetic(true);
            painter.setPen(dotted);
            painter.drawLine(centre, at);
            const QColor& color = active ? d->lineColor : d->inactiveColor;
            painter.setPen(QPen(color, 0));
            painter.setBrush(color);
            painter.drawEllipse(at, active ? 4 : 3, active ? 4 : 3);
        };
        drawHandle(key->TemporalIncomingControlPoint(), d->hoverHandle == 1);
        drawHandle(key->TemporalOutgoingControlPoint(), d->hoverHandle == 2);
        painter.setBrush(Qt::NoBrush);
        // Drawn after the handles, so it covers the ends of their lines.
        DrawKeyMarker(painter, point, d->lineColor);
    }

    // The background curves: other curve properties, dashed.
    for (int i = 0; i < d->overlayKeys.size() && i < d->overlayColors.size(); ++i) {
        const std::string& key = d->overlayKeys[i];
        // The edited curve is already drawn, and overlay keys may name properties that this object
        // lacks.
        if (key == d->propertyKey || OverlifeListModel::IsColorProperty(key) || !properties->HasProperty(key))
            continue;
        const ledra::KeyFrameList& other = properties->KeyFrames(key);
        std::vector<Entry> overlay;
        // As for the edited curve, a property without keyframes appears as a flat line at its
        // static value.
        if (other.IsEmpty()) {
            const auto* value = boost::get<float>(&properties->StaticValue(key));
            const KeyFramePtr pseudo =
                ledra::KeyFrame::Create(StaticLocation, ledra::PropertyValue(value ? *value : 0.0f), 1);
            overlay.push_back({pseudo, ToPixel(StaticLocation, FloatOf(*pseudo))});
        } else {
            for (const int location : other.Locations())
                overlay.push_back({other.At(location), ToPixel(location, FloatOf(*other.At(location)))});
        }
        QPointF ignored;
        QPen dashed(d->overlayColors[i]);
        dashed.setCosmetic(true);
        dashed.setDashPattern({6, 6});
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setOpacity(0.75);
        painter.strokePath(BuildCurvePath(*this, overlay, ignored), dashed);
        // Reset so that the next overlay starts from the full state of the painter.
        painter.setOpacity(1.0);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    // The zero line.
    const int m = (h - 2) / 2 + 1;
    // This height agrees with ToPixel: in a widget 107 high the graph is 100, so value 0 lies at
    // 50 plus the margin of 3, and (107 - 2) / 2 + 1 is 53 as well.
    pen = QPen(d->inactiveColor);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setOpacity(0.25);
    painter.drawLine(3, m, w + 4, m);
    painter.setOpacity(1.0);
}

} // namespace kesp::ui::composition
