/*
 * Turns drags of key frame points and their handles into change signals, and places those items
 * from the key frames. A drag starts with `BeginKeyFrameDrag` or `BeginHandleDrag`, which record
 * the starting state and make the grabbed item movable. While it runs, a validate slot corrects
 * the wanted position in place and a commit slot emits the resulting times, values or control
 * points; the key frames are not written here. `EndDrag` drops the state. The movable flag also
 * tells the layout methods which item the mouse holds, so that they leave it alone.
 */
#include "timeline/graph/ValueGraphKeyFrameEditor.h"

#include "common/PropertyReference.h"
#include "common/TimelineTime.h"
#include "timeline/AbstractTimelineGpxView.h"
#include "timeline/GraphEditor.h"
#include "timeline/graph/ValueGraphKeyFrameGraphicsItem.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

using timeline::SnapMsToFrame;
using timeline::TimelineTime;

constexpr double kUnitsPerFrame = 40.0;

// The tolerance grows with the numbers: 1e-12 up to a size of 1, but 1e-9 at 1000, where doubles
// are spaced further apart.
bool Near(double a, double b)
{
    const double scale = std::max(std::abs(a), std::abs(b));
    return std::abs(a - b) <= (scale > 1.0 ? scale * 1e-12 : 1e-12);
}

} // namespace

std::shared_ptr<ValueGraphKeyFrameEditor> ValueGraphKeyFrameEditor::Create(AbstractTimelineGpxView* view,
                                                                           std::shared_ptr<GraphEditor> editor)
{
    return std::shared_ptr<ValueGraphKeyFrameEditor>(new ValueGraphKeyFrameEditor(view, std::move(editor)));
}

ValueGraphKeyFrameEditor::ValueGraphKeyFrameEditor(AbstractTimelineGpxView* view, std::shared_ptr<GraphEditor> editor)
    : m_view(view)
    , m_editor(std::move(editor))
{
}

ValueGraphKeyFrameEditor::~ValueGraphKeyFrameEditor() = default;

double ValueGraphKeyFrameEditor::FrameRate() const { return m_view ? m_view->FrameRate() : 25.0; }

// Makes one point per component, in channel order. The points get their owner and the current
// clamp setting here but no position; `LayoutKeyFrameItems` gives them that.
std::vector<ValueGraphKeyFrameGraphicsItem*> ValueGraphKeyFrameEditor::CreateKeyFrameItems(
    const ledra::KeyFramePtr& keyFrame, const KeyFrameOwner& owner, QGraphicsItem* parent)
{
    std::vector<ValueGraphKeyFrameGraphicsItem*> points;
    for (std::size_t channel = 0; channel < m_editor->ComponentCount(); ++channel) {
        auto* point = new ValueGraphKeyFrameGraphicsItem(m_view, keyFrame, channel, parent);
        point->SetOwner(owner);
        point->SetClampToOwner(m_clampToOwner);
        ConnectKeyFrameItem(point);
        points.push_back(point);
    }
    return points;
}

void ValueGraphKeyFrameEditor::ConnectKeyFrameItem(ValueGraphKeyFrameGraphicsItem* point)
{
    using Point = ValueGraphKeyFrameGraphicsItem;
    // The validate slots answer through the position reference, so they have to run directly
    // inside the emit; a queued call would come too late for the sender to read the result.
    connect(point, &Point::ValidateIncomingControlPointPosition, this,
            [this](Point* p, ValueGraphHandleGraphicsItem* h, QPointF& at) { OnValidateHandle(p, h, at, true); });
    connect(point, &Point::CommitIncomingControlPointPosition, this,
            [this](Point* p, ValueGraphHandleGraphicsItem* h) { OnCommitHandle(p, h, true); });
    connect(point, &Point::ValidateOutgoingControlPointPosition, this,
            [this](Point* p, ValueGraphHandleGraphicsItem* h, QPointF& at) { OnValidateHandle(p, h, at, false); });
    connect(point, &Point::CommitOutgoingControlPointPosition, this,
            [this](Point* p, ValueGraphHandleGraphicsItem* h) { OnCommitHandle(p, h, false); });
    connect(point, &Point::ValidateNewKeyFrameItemPosition, this,
            &ValueGraphKeyFrameEditor::OnValidateKeyFramePosition);
    connect(point, &Point::CommitNewKeyFrameItemPosition, this, &ValueGraphKeyFrameEditor::OnCommitKeyFramePosition);
}

void ValueGraphKeyFrameEditor::LayoutKeyFrameItems(const ledra::KeyFramePtr& keyFrame,
                                                   const std::vector<ValueGraphKeyFrameGraphicsItem*>& points)
{
    const double rate = FrameRate();
    for (ValueGraphKeyFrameGraphicsItem* point : points) {
        // A movable point is the one being dragged. Placing it from its key frame would pull it
        // away from the mouse.
        if (!point || (point->flags() & QGraphicsItem::ItemIsMovable))
            continue;
        const int t = keyFrame->Time();
        // A key frame between two frames is shown half transparent. At 25 frames per second a
        // frame lasts 40 ms, so 120 ms is whole and 100 ms is not.
        const bool whole = t == SnapMsToFrame(t, rate);
        point->setOpacity(whole ? 1.0 : 0.5);
        const QPointF target(
            TimelineTime(rate, TimelineTime::LocalMilliseconds, t).ToSceneX(point->OwnerStartFrame(), whole),
            m_editor->ComponentValue(keyFrame->Value(), point->Channel()));
        // `setPos` reports nothing when the position stays the same, so the point is notified by
        // hand in that case.
        if (Near(point->pos().x(), target.x()) && Near(point->pos().y(), target.y()))
            point->PositionHasChanged();
        else
            point->setPos(target);
        point->UpdateIcons();
        // Handles come after the point has moved, since their x is measured from its position.
        UpdateHandlePositions(point);
    }
}

void ValueGraphKeyFrameEditor::UpdateHandlePositions(ValueGraphKeyFrameGraphicsItem* point)
{
    const ledra::KeyFramePtr keyFrame = point ? point->KeyFrame() : nullptr;
    if (!keyFrame)
        return;
    const auto place = [&](ValueGraphHandleGraphicsItem* handle, const ControlPoint& c) {
        if (handle && !(handle->flags() & QGraphicsItem::ItemIsMovable)) {
            handle->setPos(ControlPointToHandlePosition(point, c));
            handle->UpdateSegment();
        }
    };
    place(point->IncomingHandle(), keyFrame->TemporalIncomingControlPoint());
    place(point->OutgoingHandle(), keyFrame->TemporalOutgoingControlPoint());
}

// A control point is an offset from its key frame: milliseconds across, value units up. At 25
// frames per second an x of 80 ms is 2 frames, so the handle sits 80 scene units to the right of
// the point.
QPointF ValueGraphKeyFrameEditor::ControlPointToHandlePosition(ValueGraphKeyFrameGraphicsItem* point,
                                                               const ControlPoint& c) const
{
    const ledra::KeyFramePtr keyFrame = point->KeyFrame();
    const double dx = TimelineTime(FrameRate(), TimelineTime::AbsoluteMilliseconds, c.x).ToAbsoluteSubFrame(0);
    return {point->pos().x() + dx * kUnitsPerFrame,
            m_editor->ComponentValue(keyFrame->Value(), point->Channel()) + m_editor->ValueToGraph(c.y)};
}

// The inverse of `ControlPointToHandlePosition`. The value offset is the difference of two
// converted graph values, with the key frame's own value as the base rather than the point's y.
ValueGraphKeyFrameEditor::ControlPoint ValueGraphKeyFrameEditor::HandlePositionToControlPoint(
    ValueGraphKeyFrameGraphicsItem* point, QPointF p, bool incoming) const
{
    const ledra::KeyFramePtr keyFrame = point->KeyFrame();
    const double ms =
        TimelineTime(FrameRate(), TimelineTime::SceneX, p.x() - point->pos().x()).ToAbsoluteSubMilliseconds(0);
    const double own = m_editor->ComponentValue(keyFrame->Value(), point->Channel());
    // Both sides round towards the key frame: -70.4 ms becomes -70 for an incoming handle and 70.6
    // ms becomes 70 for an outgoing one. Rounding therefore never lengthens a handle past the
    // limit set in `OnValidateHandle`.
    return {static_cast<float>(incoming ? std::ceil(ms) : std::floor(ms)),
            static_cast<float>(m_editor->GraphToValue(p.y()) - m_editor->GraphToValue(own))};
}

// Captures where a key frame stands before the drag. The sub-frame includes the owner's start: 100
// ms at 25 frames per second in an owner starting at frame 10 gives 12.5. The fraction stays at
// its default for a key frame on a whole frame.
ValueGraphKeyFrameEditor::KeyFrameDragState ValueGraphKeyFrameEditor::StateOf(
    ValueGraphKeyFrameGraphicsItem* point) const
{
    const double rate = FrameRate();
    const int t = point->KeyFrame()->Time();
    const int s = point->OwnerStartFrame();
    KeyFrameDragState state;
    state.onWholeFrame = t == SnapMsToFrame(t, rate);
    const TimelineTime time(rate, TimelineTime::LocalMilliseconds, t);
    state.startSubFrame = time.ToAbsoluteSubFrame(s);
    if (!state.onWholeFrame)
        state.fraction = state.startSubFrame - time.ToAbsoluteFrame(s);
    return state;
}

// Records each dragged key frame relative to the primary point, so that later steps can derive its
// place from the primary's alone. States are kept per key frame, not per point, and the channels
// of one key frame share an entry. Also decides whether the drag scales or moves.
void ValueGraphKeyFrameEditor::BeginKeyFrameDrag(ValueGraphKeyFrameGraphicsItem* primary,
                                                 const std::set<ValueGraphKeyFrameGraphicsItem*>& selected, bool scale)
{
    m_states.clear();
    m_dragged.clear();
    m_primary = primary;
    m_scaleMode = false;
    const KeyFrameDragState primaryState = StateOf(primary);
    m_primaryStart = primaryState.startSubFrame;
    m_states[primary->KeyFrame().get()] = primaryState;
    std::multimap<double, ValueGraphKeyFrameGraphicsItem*> byTime{{primaryState.startSubFrame, primary}};
    // The primary may be dragged without being selected; this way it is in the list exactly once.
    if (!selected.count(primary))
        m_dragged.push_back(primary);
    for (ValueGraphKeyFrameGraphicsItem* point : selected) {
        m_dragged.push_back(point);
        if (point == primary)
            continue;
        KeyFrameDragState state = StateOf(point);
        byTime.emplace(state.startSubFrame, point);
        state.offset = state.startSubFrame - primaryState.startSubFrame;
        // `emplace` keeps an entry that is already there, so a second channel of the same key
        // frame only adds its own vertical offset.
        KeyFrameDragState& stored = m_states.emplace(point->KeyFrame().get(), state).first->second;
        stored.channelOffsets.emplace(point->Channel(), point->pos().y() - primary->pos().y());
    }
    // Sorted from left to right, which lets `OnCommitKeyFramePosition` pick the visiting order by
    // just reversing the list.
    std::sort(m_dragged.begin(), m_dragged.end(),
              [](const auto& a, const auto& b) { return a->pos().x() < b->pos().x(); });
    primary->SetDragStartPosition(primary->pos());
    primary->setFlag(QGraphicsItem::ItemIsMovable, true);
    primary->ForgetPressPositions();

    // Scaling needs at least three points, and below it needs the primary at the earliest or
    // latest time. Otherwise the drag remains a plain move.
    if (!scale || byTime.size() <= 2)
        return;
    const double first = byTime.begin()->first;
    const double last = byTime.rbegin()->first;
    // Equal ends would also make the divisor of the ratio zero.
    if (first == last || (m_primaryStart != first && m_primaryStart != last))
        return;
    // The end opposite the primary stays fixed, and the ratio is each key frame's distance from it
    // as a share of the primary's. With the primary at 10 and the anchor at 30, a key frame at 25
    // gets 5 / 20 = 0.25.
    m_anchor = m_primaryStart == first ? last : first;
    for (auto& [key, state] : m_states) {
        state.isAnchor = state.startSubFrame == m_anchor;
        state.atPrimary = state.startSubFrame == m_primaryStart;
        state.ratio = std::abs(state.startSubFrame - m_anchor) / std::abs(m_anchor - m_primaryStart);
    }
    m_scaleMode = true;
}

void ValueGraphKeyFrameEditor::BeginHandleDrag(QGraphicsItem* handle)
{
    m_handle = handle;
    handle->setFlag(QGraphicsItem::ItemIsMovable, true);
    // Lifts the handle over its neighbours for the drag; `EndDrag` sets a low level again from the
    // x it ended at.
    handle->setZValue(handle->x() + 60000);
}

// Clearing the movable flags hands the items back to the layout methods. The states are keyed by
// raw key frame pointers, so they must not outlive the drag.
void ValueGraphKeyFrameEditor::EndDrag()
{
    if (m_primary)
        m_primary->setFlag(QGraphicsItem::ItemIsMovable, false);
    if (m_handle) {
        m_handle->setFlag(QGraphicsItem::ItemIsMovable, false);
        m_handle->setZValue(m_handle->x() + 4);
    }
    m_dragged.clear();
    m_states.clear();
    m_primary = nullptr;
    m_handle = nullptr;
    m_scaleMode = false;
}

bool ValueGraphKeyFrameEditor::IsEditing() const { return m_primary || m_handle; }

// Corrects the wanted position in place and returns the frame it stands for. The key frame must
// belong to the running drag, as `at` throws for one without a state.
void ValueGraphKeyFrameEditor::OnValidateKeyFramePosition(ValueGraphKeyFrameGraphicsItem* point, QPointF& position,
                                                          ledra::SubFrameNumber& subFrame)
{
    const ledra::KeyFramePtr keyFrame = point->KeyFrame();
    if (!keyFrame)
        throw std::bad_weak_ptr();
    // The height stays as it is when the value can't be edited, while scaling, and with Shift
    // held.
    if (!m_editor->IsValueEditable() || m_scaleMode || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)) {
        position.setY(point->pos().y());
    } else {
        // The range may come in either order, and `std::clamp` needs the lower bound first.
        const auto [low, high] = m_editor->ValueRange();
        const double y = std::clamp(position.y(), std::min(low, high), std::max(low, high));
        // Going through a property value and back puts the point at the height the value really
        // holds.
        const ledra::PropertyValue value = m_editor->WithComponentValue(keyFrame->Value(), y, point->Channel());
        position.setY(m_editor->ComponentValue(value, point->Channel()));
    }
    const KeyFrameDragState& state = m_states.at(keyFrame.get());
    const double rate = FrameRate();
    const int start = point->OwnerStartFrame();
    double f = std::round(TimelineTime(rate, TimelineTime::SceneX, position.x()).ToAbsoluteSubFrame(start));
    double low = 0;
    double high = m_view ? m_view->FrameCount() : 0;
    if (point->ClampToOwner()) {
        low = start;
        high = point->OwnerEndFrame();
    }
    // Leaves room for the fraction added below: with an end of 100 and a fraction of 0.5 the point
    // stops at 99.5.
    if (!state.onWholeFrame)
        high -= 1;
    // The inner `max` keeps the bounds in order when the range is empty.
    f = std::clamp(f, low, std::max(low, high));
    // With several key frames the fraction is kept, so the spacing of the group survives; a single
    // one lands on a whole frame.
    if (m_states.size() > 1 && !state.onWholeFrame)
        f += state.fraction;
    if (m_scaleMode) {
        // The primary may reach the anchor but not pass it. With the anchor at 30 and a start at
        // 10, a wanted frame of 34 becomes 30.
        const bool crosses = m_anchor < m_primaryStart ? !(f > m_anchor) : !(f < m_anchor);
        if (crosses)
            f = m_anchor;
    }
    subFrame = f;
    position.setX(TimelineTime(rate, TimelineTime::SubFrame, f).ToSceneX(start, state.onWholeFrame));
}

void ValueGraphKeyFrameEditor::OnCommitKeyFramePosition(ValueGraphKeyFrameGraphicsItem* point,
                                                        ledra::SubFrameNumber subFrame)
{
    const ledra::KeyFramePtr keyFrame = point->KeyFrame();
    if (!keyFrame)
        throw std::bad_weak_ptr();
    const int t = TimelineTime(FrameRate(), TimelineTime::SubFrame, subFrame).ToMilliseconds(point->OwnerStartFrame());
    // Points moving one way are visited from the front so that none passes over another.
    std::vector<QPointer<ValueGraphKeyFrameGraphicsItem>> order = m_dragged;
    // Moving right, the last goes first: with key frames at frames 5 and 6 shifted by one, 6
    // becomes 7 before 5 becomes 6.
    if (!(t < keyFrame->Time()))
        std::reverse(order.begin(), order.end());
    for (const auto& each : order) {
        if (!each)
            continue;
        if (m_scaleMode)
            ScaleStep(each, t, subFrame);
        else
            MoveStep(each, t, subFrame);
    }
    emit UpdateGraph();
}

// Moves one point along with the primary. Points on the primary's key frame take over its x, and
// only the primary itself sends that key frame's value. Other key frames keep their recorded
// distance in time, and follow in height only on the primary's channel.
void ValueGraphKeyFrameEditor::MoveStep(ValueGraphKeyFrameGraphicsItem* point, int primaryTime, double primarySubFrame)
{
    const double rate = FrameRate();
    const ledra::KeyFramePtr keyFrame = point->KeyFrame();
    if (!keyFrame || !m_primary)
        return;
    const ledra::KeyFramePtr primaryKey = m_primary->KeyFrame();
    if (keyFrame == primaryKey) {
        if (keyFrame->Time() != primaryTime)
            emit KeyFrameTimeWasChanged(keyFrame, primaryTime);
        point->setOpacity(primaryTime == SnapMsToFrame(primaryTime, rate) ? 1.0 : 0.5);
        if (point == m_primary) {
            const ledra::PropertyValue value =
                m_editor->WithComponentValue(keyFrame->Value(), point->pos().y(), point->Channel());
            if (!PropertyReference::ValuesEqual(value, keyFrame->Value()))
                emit KeyFrameValueWasChanged(keyFrame, value);
        } else {
            point->setPos(m_primary->pos().x(), point->pos().y());
        }
    } else {
        const KeyFrameDragState& state = m_states.at(keyFrame.get());
        const int start = point->OwnerStartFrame();
        const double sub = primarySubFrame + state.offset;
        int t = TimelineTime(rate, TimelineTime::SubFrame, sub).ToMilliseconds(start);
        bool snapped = false;
        // A key frame that began on a whole frame stays on one, and its x is then taken from the
        // snapped time instead of the sub-frame.
        if (state.onWholeFrame && t != SnapMsToFrame(t, rate)) {
            t = SnapMsToFrame(t, rate);
            snapped = true;
        }
        if (keyFrame->Time() != t)
            emit KeyFrameTimeWasChanged(keyFrame, t);
        point->setOpacity(t == SnapMsToFrame(t, rate) ? 1.0 : 0.5);
        const double x = snapped ? TimelineTime(rate, TimelineTime::LocalMilliseconds, t).ToSceneX(start, true)
                                 : sub * kUnitsPerFrame;
        double y = point->pos().y();
        if (point->Channel() == m_primary->Channel()) {
            const auto [low, high] = m_editor->ValueRange();
            // The height is worked out from the primary each time, not added up. In a range of 0
            // to 70, a primary at 50 with an offset of 30 gives 70, and the full offset returns
            // once the primary is at 40 or lower.
            y = std::clamp(m_primary->pos().y() + state.channelOffsets.at(point->Channel()), std::min(low, high),
                           std::max(low, high));
            // When the resulting value equals the stored one, no signal goes out and the point
            // keeps its height.
            const ledra::PropertyValue value = m_editor->WithComponentValue(keyFrame->Value(), y, point->Channel());
            if (!PropertyReference::ValuesEqual(value, keyFrame->Value()))
                emit KeyFrameValueWasChanged(keyFrame, value);
            else
                y = point->pos().y();
        }
        point->setPos(x, y);
    }
    UpdateHandlePositions(point);
}

// Stretches or squeezes times around the anchor and leaves values alone. The recorded ratio is
// used at every step, so errors don't build up during the drag.
void ValueGraphKeyFrameEditor::ScaleStep(ValueGraphKeyFrameGraphicsItem* point, int primaryTime, double primarySubFrame)
{
    const double rate = FrameRate();
    const ledra::KeyFramePtr keyFrame = point->KeyFrame();
    if (!keyFrame || !m_primary)
        return;
    const auto opacityOf = [rate](int t) { return t == SnapMsToFrame(t, rate) ? 1.0 : 0.5; };
    const int start = point->OwnerStartFrame();
    if (keyFrame == m_primary->KeyFrame()) {
        if (keyFrame->Time() != primaryTime) {
            point->setOpacity(opacityOf(primaryTime));
            emit KeyFrameTimeWasChanged(keyFrame, primaryTime);
        }
        if (point != m_primary) {
            point->setPos(m_primary->pos().x(), point->pos().y());
            point->setOpacity(m_primary->opacity());
        }
    } else {
        const KeyFrameDragState& state = m_states.at(keyFrame.get());
        if (state.isAnchor) {
            // The anchor stays.
        } else if (state.atPrimary) {
            const int t = TimelineTime(rate, TimelineTime::SubFrame, primarySubFrame).ToMilliseconds(start);
            if (keyFrame->Time() != t)
                emit KeyFrameTimeWasChanged(keyFrame, t);
            point->setOpacity(opacityOf(t));
            point->setPos(primarySubFrame * kUnitsPerFrame, point->pos().y());
        } else {
            const double a = m_anchor;
            const double f = primarySubFrame;
            // With the anchor at 30, a ratio of 0.25 and the primary now at 20, the key frame goes
            // to 30 - 0.25 * 10 = 27.5. A primary on the anchor brings it to the anchor as well.
            const double sub = f > a ? a + state.ratio * std::abs(a - f) : a - state.ratio * std::abs(a - f);
            const int t = TimelineTime(rate, TimelineTime::SubFrame, sub).ToMilliseconds(start);
            if (keyFrame->Time() != t)
                emit KeyFrameTimeWasChanged(keyFrame, t);
            point->setOpacity(opacityOf(t));
            const bool whole = t == SnapMsToFrame(t, rate);
            point->setPos(TimelineTime(rate, TimelineTime::LocalMilliseconds, t).ToSceneX(start, whole),
                          point->pos().y());
        }
    }
    UpdateHandlePositions(point);
}

void ValueGraphKeyFrameEditor::OnValidateHandle(ValueGraphKeyFrameGraphicsItem* point,
                                                ValueGraphHandleGraphicsItem* handle, QPointF& position, bool incoming)
{
    const ledra::KeyFramePtr keyFrame = point->KeyFrame();
    if (!keyFrame)
        throw std::bad_weak_ptr();
    const double rate = FrameRate();
    // The offset from the key frame in whole milliseconds, cut off towards zero.
    int d = static_cast<int>(
        TimelineTime(rate, TimelineTime::SceneX, position.x() - point->pos().x()).ToAbsoluteSubMilliseconds(0));
    if (incoming) {
        if (d > 0)
            d = 0;
        const ledra::KeyFramePtr previous = point->PreviousKeyFrame();
        // An incoming handle may reach back to the previous key frame at most: with key frames at
        // 800 and 1000 ms, -350 becomes -200. Without a neighbour there is no limit on that side.
        if (previous && keyFrame->Time() + d < previous->Time())
            d = previous->Time() - keyFrame->Time();
    } else {
        if (d < 1)
            d = 0;
        const ledra::KeyFramePtr next = point->NextKeyFrame();
        if (next && keyFrame->Time() + d > next->Time())
            d = next->Time() - keyFrame->Time();
    }
    // x is rebuilt from the limited time, so the handle stops visibly at the neighbour.
    position.setX(point->pos().x()
                  + TimelineTime(rate, TimelineTime::AbsoluteMilliseconds, d).ToAbsoluteSubFrame(0) * kUnitsPerFrame);
    // Here Shift has to be the only modifier held, unlike in the key frame drag, where it may be
    // combined with others.
    if (QGuiApplication::keyboardModifiers() == Qt::ShiftModifier)
        position.setY(handle->pos().y());
}

void ValueGraphKeyFrameEditor::OnCommitHandle(ValueGraphKeyFrameGraphicsItem* point,
                                              ValueGraphHandleGraphicsItem* handle, bool incoming)
{
    const ledra::KeyFramePtr keyFrame = point->KeyFrame();
    if (!keyFrame)
        throw std::bad_weak_ptr();
    // Reads the handle's actual position, so it has to be at the validated place by now. The
    // opposite control point is sent along as the key frame has it.
    const ControlPoint c = HandlePositionToControlPoint(point, handle->pos(), incoming);
    if (incoming)
        emit HandleItemsWereChanged(keyFrame, c, keyFrame->TemporalOutgoingControlPoint());
    else
        emit HandleItemsWereChanged(keyFrame, keyFrame->TemporalIncomingControlPoint(), c);
    emit UpdateGraph();
}

} // namespace kesp::ui::common
