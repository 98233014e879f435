#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QGraphicsView;

namespace kesp::ui::common {

/// Makes the key-frame marks of one key-frame rows view, places them at their key frames' times
/// and runs their drags: the pressed mark is limited to the timeline and lands on whole frames
/// (in a group an off-frame key keeps its fraction); the other selected marks follow rigidly, or,
/// with a stretch drag, scale about the far end of the selection. Every changed key-frame time
/// is reported once per step by KeyFrameTimeWasChanged, from which the view builds the moves.
class TimelineKeyFrameEditor : public QObject {
    Q_OBJECT

public:
    /// What a drag knows of each moving key frame.
    struct DragState {
        double fraction = 0.0;
        double startSubFrame = 0.0;
        double offsetFromPrimary = 0.0;
        bool onWholeFrame = false;
        double ratio = 1.0;
        bool anchorGroup = false;
        bool primaryGroup = false;
        /// The owner's start frame when the drag began (a drag moves key frames, not owners).
        ledra::FrameNumber ownerStart = 0;
    };

    /// The view's frame rate and frame count are read from it (a timeline view).
    static std::shared_ptr<TimelineKeyFrameEditor> Create(QGraphicsView* view);
    ~TimelineKeyFrameEditor() override;

    TimelineKeyFrameGraphicsItem* CreateKeyFrameItem(const std::weak_ptr<ledra::AbstractSequenceObject>& owner,
                                                     const ledra::KeyFramePtr& keyFrame, QGraphicsItem* row);
    TimelineKeyFrameGraphicsItem* CreateKeyFrameItem(const std::weak_ptr<ledra::AbstractSequenceTrack>& owner,
                                                     const ledra::KeyFramePtr& keyFrame, QGraphicsItem* row);
    TimelineKeyFrameGraphicsItem* CreateKeyFrameItem(const std::weak_ptr<ledra::AbstractLayer>& owner,
                                                     const ledra::KeyFramePtr& keyFrame, QGraphicsItem* row);

    /// Places the mark at its key frame's time (opacity 0.5 off whole frames) and loads its
    /// icons; nothing while the mark is being dragged.
    void UpdateItemPosition(TimelineKeyFrameGraphicsItem* mark);
    /// Starts a drag of `primary` (the pressed mark) with `marks` (the selected ones). A stretch
    /// needs more than two marks and the primary at one end of the selection; else it is rigid.
    void BeginDrag(TimelineKeyFrameGraphicsItem* primary, const std::set<TimelineKeyFrameGraphicsItem*>& marks,
                   bool stretchRequested);
    void EndDrag();
    bool IsDragging() const { return !m_movingMarks.empty(); }
    bool IsStretching() const { return m_stretch; }

    /// The milliseconds of the whole frame nearest `ms` (halves away from zero).
    static int NearestWholeFrameTime(int ms, double frameRate);

    /// A key frame and the owner-local time a drag step gives it.
    using TimeChange = std::pair<ledra::KeyFramePtr, ledra::RelativeTime>;

signals:
    void KeyFrameTimeWasChanged(kesp::ledra::KeyFramePtr keyFrame, kesp::ledra::RelativeTime newTimeMs);
    /// Every time a drag step changed, once per step, in the order KeyFrameTimeWasChanged gave them.
    void KeyFrameTimesWereChanged(const std::vector<kesp::ui::common::TimelineKeyFrameEditor::TimeChange>& changes);

private:
    explicit TimelineKeyFrameEditor(QGraphicsView* view);
    TimelineKeyFrameGraphicsItem* Connect(TimelineKeyFrameGraphicsItem* mark);
    double FrameRate() const;
    int FrameCount() const;
    DragState MakeDragState(const TimelineKeyFrameGraphicsItem& mark) const;
    void OnValidateNewKeyFrameItemPosition(const ledra::KeyFramePtr& keyFrame, ledra::FrameNumber startFrame,
                                           QPointF oldPosition, QPointF& newPosition,
                                           ledra::SubFrameNumber& newSubFrame);
    void OnCommitNewKeyFrameItemPosition(const ledra::KeyFramePtr& keyFrame, ledra::FrameNumber startFrame,
                                         ledra::SubFrameNumber newSubFrame);
    /// Reports a follower's new subframe and places it there; `reportEach` says whether
    /// KeyFrameTimeWasChanged has a listener.
    void MoveFollower(TimelineKeyFrameGraphicsItem& mark, const ledra::KeyFramePtr& keyFrame, const DragState& state,
                      double subFrame, double rate, bool reportEach);

    QPointer<QGraphicsView> m_view;
    /// A moving mark and its drag state (an entry of m_dragStates).
    struct MovingMark {
        QPointer<TimelineKeyFrameGraphicsItem> mark;
        const DragState* state = nullptr;
    };
    /// In the order of their marks' positions when the drag began.
    std::vector<MovingMark> m_movingMarks;
    QPointer<TimelineKeyFrameGraphicsItem> m_primary;
    std::map<ledra::KeyFramePtr, DragState> m_dragStates;
    /// The changes of the step under way.
    std::vector<TimeChange> m_stepChanges;
    bool m_stretch = false;
    double m_primaryStart = 0.0;
    double m_anchor = 0.0;
};

} // namespace kesp::ui::common
