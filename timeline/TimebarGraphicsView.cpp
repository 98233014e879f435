/*
 * Joins a timebar to a timeline model in both directions. Edits made on the bar go to the model
 * under an observer block, so the model's answers do not come back into OnMessage. Field changes
 * from the model arrive there and make the bar read the new value. Render-cache notices take a
 * separate path: they are filtered by timeline ID and stored in the ruler item, which paints them.
 */
#include "timeline/TimebarGraphicsView.h"

#include "common/CommandTransaction.h"
#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "timeline/TimebarItems.h"
#include "timeline/TimelineModelFollower.h"

#include <QCoreApplication>

namespace kesp::ui::common {

TimebarGraphicsView::TimebarGraphicsView(QWidget* parent)
    : AbstractTimebarGpxView(parent)
{
}

TimebarGraphicsView::~TimebarGraphicsView() = default;

const ledra::FrameBlockList& TimebarGraphicsView::CachedFrames() const { return RulerItem()->cachedFrames; }

int TimebarGraphicsView::CacheStripRepaints() const { return RulerItem()->cacheRepaints; }

// False without a model, so the cache methods then leave the marks alone.
bool TimebarGraphicsView::IsOwnTimeline(const qvtl::QvID& timelineID) const
{
    const auto model = Model();
    return model && model->ID() == timelineID;
}

void TimebarGraphicsView::RepaintCacheMarks()
{
    // Counts requests, not paints: update() only schedules a repaint, and Qt may merge several
    // into one.
    ++RulerItem()->cacheRepaints;
    RulerItem()->update();
}

void TimebarGraphicsView::OnCacheFramesFound(const qvtl::QvID& timelineID, const ledra::FrameBlockList& frameBlocks)
{
    if (!IsOwnTimeline(timelineID))
        return;
    RulerItem()->cachedFrames = frameBlocks;
    RepaintCacheMarks();
}

void TimebarGraphicsView::OnCacheFrameInserted(const qvtl::QvID& timelineID, int frame)
{
    if (!IsOwnTimeline(timelineID))
        return;
    RulerItem()->cachedFrames.AddBlock(frame, 1);
    RepaintCacheMarks();
}

void TimebarGraphicsView::OnCacheFramesRemoved(const qvtl::QvID& timelineID, const ledra::FrameBlockList& frameBlocks)
{
    if (!IsOwnTimeline(timelineID))
        return;
    RulerItem()->cachedFrames = RulerItem()->cachedFrames.Difference(frameBlocks);
    RepaintCacheMarks();
}

void TimebarGraphicsView::OnCacheFramesCleared(const qvtl::QvID& timelineID)
{
    if (!IsOwnTimeline(timelineID))
        return;
    RulerItem()->cachedFrames = ledra::FrameBlockList();
    RepaintCacheMarks();
}

QString TimebarGraphicsView::RulerLabel(int frame) const
{
    return TimebarRulerItem::Label(frame, TimeFormat(), FrameRate());
}

void TimebarGraphicsView::PlayheadFrameChanged(int frame)
{
    const CommonModel::Observer::BlockGuard block(this);
    SetPlayhead(frame);
    // Playhead() is read back after SetPlayhead, so the model gets the frame the bar holds rather
    // than the raw argument.
    if (const auto model = Model())
        model->SetPlayheadFrame(Playhead(), false);
}

void TimebarGraphicsView::InOutFramesChanged(int inFrame, int outFrame)
{
    const CommonModel::Observer::BlockGuard block(this);
    if (const auto model = Model())
        model->SetInOutPointsLive(inFrame, outFrame);
}

void TimebarGraphicsView::InOutFramesCommitted(int inFrame, int outFrame)
{
    const CommonModel::Observer::BlockGuard block(this);
    const auto model = Model();
    if (!model)
        return;
    // The steps wrote the points live; the undo step starts from the values the drag began with.
    model->SetInOutPointsLive(InOutMarker()->SavedStartFrame(), InOutMarker()->SavedEndFrame());
    // Both points go into one transaction. If the in point was dragged from 10 to 20, the live
    // call above puts 10 back and SetInPoint(20) then makes the change from 10 to 20; without that
    // reset the model would already hold 20.
    CommandTransaction transaction(std::static_pointer_cast<CommonModel>(model),
                                   QCoreApplication::translate("TimebarGraphicsView", "Set In/Out Points"));
    model->SetInPoint(inFrame);
    model->SetOutPoint(outFrame);
}

// A null new model changes nothing: the bar keeps its last values.
void TimebarGraphicsView::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                       const std::shared_ptr<TimelineModel>& newModel)
{
    if (newModel)
        ApplyTimelineModel(*this, *newModel);
}

void TimebarGraphicsView::OnMessage(const Message& message)
{
    // Answers the model posts to what this handler does are not handled again; a block already
    // set by the caller stays set.
    const CommonModel::Observer::BlockGuard block(this);
    if (message.Type() != MsgFieldChange)
        return;
    const auto model = Model();
    if (!model)
        return;
    // The type check above makes this cast valid. The message names the field; the value comes
    // from the model.
    const TimelineField kind = ApplyTimelineField(*this, *model, static_cast<const FieldChangeMsg&>(message).field);
    // Read after the move: only a navigation that holds the model busy centres the bar.
    if (kind == TimelineField::Playhead && model->IsBusy())
        CenterOnPlayhead();
}

ControlPanelTimebarGraphicsView::ControlPanelTimebarGraphicsView(QWidget* parent)
    : TimebarGraphicsView(parent)
{
}

void ControlPanelTimebarGraphicsView::OnMessage(const Message& message)
{
    const CommonModel::Observer::BlockGuard block(this);
    // The type is tested before the cast. Messages of other types go on to the base class, whose
    // own guard nests inside this one.
    if (message.Type() == MsgFieldChange
        && TimelineFieldOf(static_cast<const FieldChangeMsg&>(message).field) == TimelineField::InOut)
        return;
    TimebarGraphicsView::OnMessage(message);
}

} // namespace kesp::ui::common
