/*
 * Builds key-frame marks and runs their drags through direct signal calls between a mark and its
 * editor. BeginDrag records where each mark starts and makes only the pressed one movable. Each
 * position proposed for that mark comes to the validate slot, which limits it and hands back a
 * subframe; the commit slot turns the subframe into milliseconds and moves the other marks.
 * EndDrag drops the state. Key-frame times are never written here, only reported by signal; they
 * are owner-local milliseconds, while drag arithmetic uses absolute subframes.
 */
#include "timeline/TimelineKeyFrameEditor.h"

#include "common/TimelineTime.h"
#include "engines/ledra/core/KespTime.h"
#include "timeline/AbstractTimelineGpxView.h"

#include <QGraphicsView>
#include <QMetaMethod>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

constexpr double kUnits = AbstractTimelineGpxView::UnitsPerFrame;

bool ValidRate(double rate) { return rate > 0.0 && std::isfinite(rate); }

/// The owner-local whole milliseconds of an absolute subframe.
int MillisecondsOf(double subFrame, double rate, int startFrame)
{
    return timeline::TimelineTime(rate, timeline::TimelineTime::SubFrame, subFrame).ToMilliseconds(startFrame);
}

/// The absolute subframe of owner-local milliseconds.
double SubFrameOf(int ms, double rate, int startFrame)
{
    return timeline::TimelineTime(rate, timeline::TimelineTime::LocalMilliseconds, ms).ToAbsoluteSubFrame(startFrame);
}

} // namespace

std::shared_ptr<TimelineKeyFrameEditor> TimelineKeyFrameEditor::Create(QGraphicsView* view)
{
    return std::shared_ptr<TimelineKeyFrameEditor>(new TimelineKeyFrameEditor(view));
}

TimelineKeyFrameEditor::TimelineKeyFrameEditor(QGraphicsView* view)
    : m_view(view)
{
}

TimelineKeyFrameEditor::~TimelineKeyFrameEditor() = default;

// Returns 0 when the view is gone or is no timeline view; NearestWholeFrameTime then returns its
// input, so each time counts as lying on a whole frame.
double TimelineKeyFrameEditor::FrameRate() const
{
    const auto* timeline = qobject_cast<const AbstractTimelineGpxView*>(m_view.data());
    return timeline ? timeline->FrameRate() : 0.0;
}

int TimelineKeyFrameEditor::FrameCount() const
{
    const auto* timeline = qobject_cast<const AbstractTimelineGpxView*>(m_view.data());
    return timeline ? timeline->FrameCount() : 0;
}

// Converts to a subframe, rounds it and converts back. Callers compare the result with their input
// to learn whether a time is on a whole frame: at 25 fps 50 ms is subframe 1.25, rounds to frame 1
// and returns 40, so 50 is off-frame.
int TimelineKeyFrameEditor::NearestWholeFrameTime(int ms, double frameRate)
{
    if (!ValidRate(frameRate))
        return ms;
    ledra::KespTime time(frameRate, 0);
    time.SetMilliseconds(ms);
    time.SetFrame(static_cast<ledra::FrameNumber>(std::round(time.SubFrame())));
    return time.Milliseconds();
}

// The connections must be direct: the validate slot writes its answer through the signal's
// reference arguments, and the mark reads them as soon as the emit returns.
TimelineKeyFrameGraphicsItem* TimelineKeyFrameEditor::Connect(TimelineKeyFrameGraphicsItem* mark)
{
    connect(mark, &TimelineKeyFrameGraphicsItem::ValidateNewKeyFrameItemPosition, this,
            &TimelineKeyFrameEditor::OnValidateNewKeyFrameItemPosition, Qt::DirectConnection);
    connect(mark, &TimelineKeyFrameGraphicsItem::CommitNewKeyFrameItemPosition, this,
            &TimelineKeyFrameEditor::OnCommitNewKeyFrameItemPosition, Qt::DirectConnection);
    return mark;
}

TimelineKeyFrameGraphicsItem* TimelineKeyFrameEditor::CreateKeyFrameItem(
    const std::weak_ptr<ledra::AbstractSequenceObject>& owner, const ledra::KeyFramePtr& keyFrame, QGraphicsItem* row)
{
    auto* mark = new TimelineKeyFrameGraphicsItem(m_view, keyFrame, row);
    mark->SetOwner(owner);
    return Connect(mark);
}

TimelineKeyFrameGraphicsItem* TimelineKeyFrameEditor::CreateKeyFrameItem(
    const std::weak_ptr<ledra::AbstractSequenceTrack>& owner, const ledra::KeyFramePtr& keyFrame, QGraphicsItem* row)
{
    auto* mark = new TimelineKeyFrameGraphicsItem(m_view, keyFrame, row);
    mark->SetOwner(owner);
    return Connect(mark);
}

TimelineKeyFrameGraphicsItem* TimelineKeyFrameEditor::CreateKeyFrameItem(
    const std::weak_ptr<ledra::AbstractLayer>& owner, const ledra::KeyFramePtr& keyFrame, QGraphicsItem* row)
{
    auto* mark = new TimelineKeyFrameGraphicsItem(m_view, keyFrame, row);
    mark->SetOwner(owner);
    return Connect(mark);
}

void TimelineKeyFrameEditor::UpdateItemPosition(TimelineKeyFrameGraphicsItem* mark)
{
    const ledra::KeyFramePtr keyFrame = mark ? mark->KeyFrame() : nullptr;
    // Placing a movable mark would raise the drag signals, so the pressed mark is skipped.
    // Followers lack that flag and are still placed here.
    if (!keyFrame || (mark->flags() & QGraphicsItem::ItemIsMovable))
        return;
    const double rate = FrameRate();
    const int ms = keyFrame->Time();
    const bool onWholeFrame = ms == NearestWholeFrameTime(ms, rate);
    mark->setOpacity(onWholeFrame ? 1.0 : 0.5);
    double subFrame = SubFrameOf(ms, rate, mark->OwnerStartFrame());
    // Removes the fraction that whole milliseconds leave: at 30 fps 33 ms is subframe 0.99, drawn
    // at frame 1.
    if (onWholeFrame)
        subFrame = std::round(subFrame);
    mark->setPos(subFrame * kUnits, mark->y());
    mark->UpdateIcons();
}

TimelineKeyFrameEditor::DragState TimelineKeyFrameEditor::MakeDragState(const TimelineKeyFrameGraphicsItem& mark) const
{
    DragState state;
    const ledra::KeyFramePtr keyFrame = mark.KeyFrame();
    const double rate = FrameRate();
    const int ms = keyFrame ? keyFrame->Time() : 0;
    state.onWholeFrame = ms == NearestWholeFrameTime(ms, rate);
    state.ownerStart = mark.OwnerStartFrame();
    state.startSubFrame = SubFrameOf(ms, rate, state.ownerStart);
    if (!state.onWholeFrame)
        state.fraction = state.startSubFrame - std::floor(state.startSubFrame);
    return state;
}

void TimelineKeyFrameEditor::BeginDrag(TimelineKeyFrameGraphicsItem* primary,
                                       const std::set<TimelineKeyFrameGraphicsItem*>& marks, bool stretchRequested)
{
    m_dragStates.clear();
    m_movingMarks.clear();
    m_primary = primary;
    m_stretch = false;
    if (!primary || !primary->KeyFrame())
        return;
    const DragState primaryState = MakeDragState(*primary);
    m_dragStates[primary->KeyFrame()] = primaryState;
    std::multimap<double, TimelineKeyFrameGraphicsItem*> starts{{primaryState.startSubFrame, primary}};
    m_movingMarks.push_back({primary, nullptr});
    for (TimelineKeyFrameGraphicsItem* mark : marks) {
        if (!mark || mark == primary || !mark->KeyFrame())
            continue;
        m_movingMarks.push_back({mark, nullptr});
        DragState state = MakeDragState(*mark);
        state.offsetFromPrimary = state.startSubFrame - primaryState.startSubFrame;
        m_dragStates[mark->KeyFrame()] = state;
        starts.emplace(state.startSubFrame, mark);
    }
    std::sort(m_movingMarks.begin(), m_movingMarks.end(),
              [](const MovingMark& a, const MovingMark& b) { return a.mark->x() < b.mark->x(); });
    // The map's entries stay where they are while the drag lasts.
    for (MovingMark& moving : m_movingMarks)
        moving.state = &m_dragStates.at(moving.mark->KeyFrame());

    // The states are complete before the mark becomes movable, since from then on its position
    // changes raise the validate and commit signals. The old position supplies the y that the drag
    // keeps.
    primary->SetOldPosition(primary->pos());
    primary->setFlag(QGraphicsItem::ItemIsMovable, true);
    primary->ForgetPressPositions();

    const double lowest = starts.begin()->first;
    const double highest = starts.rbegin()->first;
    const double start = primaryState.startSubFrame;
    // Marks all at one time have no far end to stretch about.
    if (stretchRequested && starts.size() > 2 && lowest < highest && (start == lowest || start == highest)) {
        m_anchor = start == lowest ? highest : lowest;
        m_primaryStart = start;
        for (auto& [keyFrame, state] : m_dragStates) {
            state.anchorGroup = state.startSubFrame == m_anchor;
            state.primaryGroup = state.startSubFrame == m_primaryStart;
            // Each mark's distance from the anchor as a share of the primary's: for starts 10, 20
            // and 30 with the primary at 30, the anchor is 10 and the mark at 20 gets 0.5. The
            // divisor is not zero, since lowest < highest.
            state.ratio = std::abs(state.startSubFrame - m_anchor) / std::abs(m_anchor - m_primaryStart);
        }
        m_stretch = true;
    }
}

void TimelineKeyFrameEditor::EndDrag()
{
    if (m_primary)
        m_primary->setFlag(QGraphicsItem::ItemIsMovable, false);
    m_primary.clear();
    // Cleared before the states, as its entries point into m_dragStates.
    m_movingMarks.clear();
    m_dragStates.clear();
    m_stretch = false;
}

void TimelineKeyFrameEditor::OnValidateNewKeyFrameItemPosition(const ledra::KeyFramePtr& keyFrame, ledra::FrameNumber,
                                                               QPointF oldPosition, QPointF& newPosition,
                                                               ledra::SubFrameNumber& newSubFrame)
{
    newPosition.setY(oldPosition.y());
    const auto found = m_dragStates.find(keyFrame);
    if (found == m_dragStates.end())
        return;
    const DragState& state = found->second;
    double f = std::round(newPosition.x() / kUnits);
    const int count = FrameCount();
    // An on-frame key may sit at the frame count itself; an off-frame key stops one frame earlier
    // to leave room for its fraction, so 100 frames and a fraction of 0.25 end at 99.25. The lower
    // bound is applied last, so an empty timeline gives 0.
    f = std::max(std::min(f, static_cast<double>(state.onWholeFrame ? count : count - 1)), 0.0);
    // An off-frame key dragged alone gets no fraction back and so snaps to a whole frame.
    if (m_dragStates.size() > 1 && !state.onWholeFrame)
        f += state.fraction;
    // The primary stops at the anchor, so a stretch can shrink the selection to one point but not
    // mirror it.
    if (m_stretch) {
        const bool above = m_primaryStart > m_anchor;
        if ((above && f <= m_anchor) || (!above && f >= m_anchor))
            f = m_anchor;
    }
    newSubFrame = f;
    newPosition.setX((state.onWholeFrame ? std::round(f) : f) * kUnits);
}

void TimelineKeyFrameEditor::MoveFollower(TimelineKeyFrameGraphicsItem& mark, const ledra::KeyFramePtr& keyFrame,
                                          const DragState& state, double subFrame, double rate, bool reportEach)
{
    const int start = state.ownerStart;
    int ms = MillisecondsOf(subFrame, rate, start);
    bool onWholeFrame = ms == NearestWholeFrameTime(ms, rate);
    // A key that began on a whole frame stays on one even when stretching gives a fraction: at 25
    // fps, 136 ms (subframe 3.4) becomes 120 ms.
    if (state.onWholeFrame && !onWholeFrame) {
        ms = NearestWholeFrameTime(ms, rate);
        onWholeFrame = true;
    }
    // The reference is the key frame's own time, which this class never writes, so the filter
    // follows the drag only if a receiver stores each reported time.
    if (ms == keyFrame->Time())
        return;
    if (reportEach)
        emit KeyFrameTimeWasChanged(keyFrame, ms);
    m_stepChanges.emplace_back(keyFrame, ms);
    const double opacity = onWholeFrame ? 1.0 : 0.5;
    if (mark.opacity() != opacity)
        mark.setOpacity(opacity);
    // A follower is not movable, so this setPos raises no validate or commit signal of its own.
    const double placed = onWholeFrame ? std::round(SubFrameOf(ms, rate, start)) : subFrame;
    mark.setPos(placed * kUnits, mark.y());
}

void TimelineKeyFrameEditor::OnCommitNewKeyFrameItemPosition(const ledra::KeyFramePtr& keyFrame,
                                                             ledra::FrameNumber startFrame,
                                                             ledra::SubFrameNumber newSubFrame)
{
    const double rate = FrameRate();
    const int t = MillisecondsOf(newSubFrame, rate, startFrame);
    if (t == keyFrame->Time())
        return;
    // Read before the first report, since a receiver may change the key frame's time.
    const bool forward = t > keyFrame->Time();
    // Marks are visited towards the direction of the move, so a follower never lands on a key
    // that has not moved yet.
    const bool reportEach = isSignalConnected(QMetaMethod::fromSignal(&TimelineKeyFrameEditor::KeyFrameTimeWasChanged));
    const std::size_t count = m_movingMarks.size();
    m_stepChanges.clear();
    m_stepChanges.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const MovingMark& moving = m_movingMarks[forward ? count - 1 - i : i];
        TimelineKeyFrameGraphicsItem* mark = moving.mark.data();
        if (!mark)
            continue;
        const ledra::KeyFramePtr markKey = mark->KeyFrame();
        if (!markKey)
            continue;
        // The primary already has its new position when the commit arrives, so only its time is
        // reported and its opacity set.
        if (mark == m_primary) {
            if (reportEach)
                emit KeyFrameTimeWasChanged(keyFrame, t);
            m_stepChanges.emplace_back(keyFrame, t);
            mark->setOpacity(t == NearestWholeFrameTime(t, rate) ? 1.0 : 0.5);
            continue;
        }
        const DragState& state = *moving.state;
        if (!m_stretch) {
            MoveFollower(*mark, markKey, state, newSubFrame + state.offsetFromPrimary, rate, reportEach);
        } else if (state.anchorGroup) {
            continue;
        } else if (state.primaryGroup) {
            MoveFollower(*mark, markKey, state, newSubFrame, rate, reportEach);
        } else {
            // For starts 10, 20 and 30 with the primary dragged from 30 to 50, the distance is 0.5
            // * 40, so the middle mark goes to 30.
            const double distance = state.ratio * std::abs(m_anchor - newSubFrame);
            MoveFollower(*mark, markKey, state, newSubFrame > m_anchor ? m_anchor + distance : m_anchor - distance,
                         rate, reportEach);
        }
    }
    if (!m_stepChanges.empty()) {
        // The list is moved out first, so a receiver that causes another commit cannot change the
        // one being delivered.
        const std::vector<TimeChange> changes = std::move(m_stepChanges);
        m_stepChanges.clear();
        emit KeyFrameTimesWereChanged(changes);
    }
}

} // namespace kesp::ui::common
