#pragma once

#include "qvtl/QvID.h"
#include "sequence/SequenceEditData.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <climits>
#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractSequenceObject;
} // namespace kesp::ledra

namespace kesp::ui::common {
class TimelineItem;
}

namespace kesp::ui::sequence {

class SequenceModel;

/// Carries one drag of a clip's edge or body on the sequence timeline: resize, rolling edit,
/// ripple edit, slip, slide and rate stretch. While the drag runs the clips stay as they are and
/// only their timeline items (kind 2501, cached in the model) move; the release applies the edit
/// as one undo step. One manager per sequence model. GUI thread only.
class SequenceObjectManager {
    Q_DECLARE_TR_FUNCTIONS(SequenceObjectManager)

public:
    using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

    /// Which edge of a dragged clip follows the offset.
    enum EdgeClass : int { NoEdge = 0, StartEdge = 1, EndEdge = 2, WholeClip = 3 };

    /// The model; std::bad_weak_ptr once it is gone.
    std::shared_ptr<SequenceModel> Model() const;
    void SetModel(const std::weak_ptr<SequenceModel>& model) { m_model = model; }

    /// Idle: no clips, operation 10, delta 0, editing view off. Posts nothing.
    void Reset();
    /// Fills the selection and the drag clips for the operation and caches one item per drag
    /// clip. Items an unfinished drag left in the model are withdrawn first.
    void BeginDrag(int operation);
    /// One mouse move: the items follow `delta` frames; the viewer is told about the edit.
    void DragMove(int delta);
    /// Stores the delta and brings the items up to date; the keyframes of clips whose start edge
    /// moves (rate stretches aside) follow at once, without undo, so that they stay on the media.
    void UpdateDragItems(int delta);
    /// The edit of the drag: commands with `commit`, else records appended to `edits`. The two
    /// end outputs are raised to the highest initial and new end of the end-edge clips.
    void ApplyDrag(int& highestInitialEnd, int& highestNewEnd, bool commit, SequenceEditRecords& edits);
    /// The ripple form of ApplyDrag (operations 20 and 21). Planned, it appends the records of the
    /// room made for longer clips and then one ripple record that a viewer runs on its own copy.
    void ApplyRippleDrag(int& highestInitialEnd, int& highestNewEnd, bool commit, SequenceEditRecords& edits);
    /// Ends the drag: one undo step named by the operation, items withdrawn, viewer restored.
    void CommitDrag();
    /// Withdraws the items of the drag clips that are still cached, puts back the keyframes the
    /// drag moved live, and switches the viewer back when the drag switched it: what a failed
    /// commit or an abandoned drag leaves behind.
    void Withdraw();

    /// The undo text of an operation; empty for codes outside 14..25.
    static QString UndoText(int operation);
    /// The edge of the clip that follows the offset for the present operation.
    EdgeClass Classify(const ClipPtr& clip) const;

    int Operation() const { return m_operation; }
    void SetOperation(int operation) { m_operation = operation; }
    int Delta() const { return m_delta; }
    bool EditingViewOn() const { return m_editingViewOn; }
    /// While the editing view is on, posts what it shows for the grabbed clip's edge drag (trims,
    /// rolls and ripples) at the drag's current edges, or for a slip or slide at its current
    /// offset; nothing when that was posted last.
    void PostEdgeViewerData();
    const ClipPtr& GrabbedClip() const { return m_grabbed; }
    void SetGrabbedClip(const ClipPtr& clip) { m_grabbed = clip; }
    const QList<ClipPtr>& DragClips() const { return m_dragClips; }
    const QList<ClipPtr>& Selection() const { return m_selection; }
    const QList<ClipPtr>& SlideLeftNeighbours() const { return m_slideLeft; }
    const QList<ClipPtr>& SlideRightNeighbours() const { return m_slideRight; }

private:
    void RemoveDragItems();
    void PostViewerMode(int mode);

    std::weak_ptr<SequenceModel> m_model;
    ClipPtr m_grabbed;
    QList<ClipPtr> m_dragClips;
    QList<ClipPtr> m_selection;
    QList<ClipPtr> m_slideLeft;
    QList<ClipPtr> m_slideRight;
    int m_operation = 10;
    int m_delta = 0;
    bool m_editingViewOn = false;
    /// The grabbed clip's edges the last editing-viewer data was posted for.
    int m_postedStart = INT_MIN;
    int m_postedEnd = INT_MIN;
    /// Whether the viewer is in its editing view on this manager's word; kept across Reset.
    bool m_viewerSwitched = false;
    /// The identifiers of the items this manager put into the model and has not withdrawn yet.
    QList<qvtl::QvID> m_cachedIds;
};

} // namespace kesp::ui::sequence
