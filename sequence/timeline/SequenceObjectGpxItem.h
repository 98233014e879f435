#pragma once

#include "sequence/SequenceCommon.h"
#include "timeline/TrackObjects.h"

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
}

namespace kesp::ui::sequence {

class SequenceModel;
class SequenceTimelineGpxView;

/// The handles of one clip on its track row: a start edge, a body and an end edge. A press on
/// one starts a clip drag of the operation that the current tool and the pressed zone give, the
/// moves hand the offset in frames to the sequence's drag manager and the release commits the
/// drag. The clip itself is drawn by its SequenceClipGpxItem; this item draws nothing.
class SequenceObjectGpxItem : public common::AbstractTrackObject {
public:
    static constexpr int EdgeWidth = 20;

    SequenceObjectGpxItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, SequenceTimelineGpxView* view,
                          double height, QGraphicsItem* row);
    ~SequenceObjectGpxItem() override;

    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    /// Makes the edge handles; the body handle waits for its first need (see BodyHandle()).
    void CreateHandles() override;
    /// The body handle, made hidden on its first call: only the slip and slide tools take a clip
    /// by its body, so most clips never need one. Making it changes nothing a caller sees: the
    /// handle answers as if it had always been there.
    common::TrackObjectHandleItem* BodyHandle() const;
    /// The body handle if it is made already, else null.
    common::TrackObjectHandleItem* BuiltBodyHandle() const { return AbstractTrackObject::BodyHandle(); }
    /// Size, options and anchors of the handles made so far; an edge a neighbouring clip touches
    /// keeps its handle inside this clip, a free edge has it centred on the edge.
    void ConfigureHandles(double height);
    /// The edge handles' anchors again from the clips that touch this one now.
    void UpdateEdgeModes();
    void ConstrainStart(int& frame) override;
    void ConstrainEnd(int& frame) override;
    void ConstrainMove(int& startFrame) override;
    /// An edge dragged near a notable frame snaps to it (the view's snapping, as a resize).
    bool SnapStart(int frame, int* snappedFrame) override;
    bool SnapEnd(int frame, int* snappedFrame) override;
    void BeginEdit(int handleKind) override;
    void EndEdit(int handleKind) override;
    void StartChanged() override;
    void EndChanged() override;
    void Moved() override;

    std::shared_ptr<ledra::AbstractSequenceObject> Clip() const { return m_clip.lock(); }
    std::shared_ptr<SequenceModel> Model() const;
    /// The handles follow the clip's frames again.
    void Refresh();
    /// The operation a press on the zone would start now (10: none).
    int OperationFor(int zone) const;
    /// The stored limits of the drag in progress.
    const SequenceCommon::EditRange& Limits() const { return m_limits; }
    int LastDelta() const { return m_lastDelta; }
    /// The place of the clip's items in the order they were made (its bar's stacking order):
    /// the handles standing on a row keep that order among themselves.
    std::uint64_t StandOrder() const { return m_standOrder; }
    void SetStandOrder(std::uint64_t order) { m_standOrder = order; }
    /// Handles that a caller asked for by their clip stand on their row from then on, wherever
    /// the view shows.
    bool IsPinned() const { return m_pinned; }
    void SetPinned(bool pinned) { m_pinned = pinned; }

private:
    void Move(int delta);
    common::TrackObjectHandleItem* MakeBodyHandle();

    std::weak_ptr<ledra::AbstractSequenceObject> m_clip;
    SequenceTimelineGpxView* m_timeline;
    double m_height;
    SequenceCommon::EditRange m_limits;
    int m_operation = 10;
    int m_lastDelta = 0;
    std::uint64_t m_standOrder = 0;
    bool m_pinned = false;
};

/// A handle of a clip: draggable only where the current tool makes a drag of it.
class SequenceObjectHandle : public common::TrackObjectHandleItem {
public:
    SequenceObjectHandle(SequenceTimelineGpxView* view, int kind, SequenceObjectGpxItem* owner, QGraphicsItem* parent);
    /// A handle that goes while the pointer is over it (its clip removed, trimmed away or the
    /// view reset) gets no hover leave: the cursor its hover set is given back here.
    ~SequenceObjectHandle() override;

    bool IsDraggable() const override;
    /// A rolling edit, or a ripple of other than one selected clip, shows the signed offset.
    QString DragLabel(int frame) const override;
    /// The picture of the cursor that announces the tool's drag of the handle's kind; empty
    /// when the tool has none for it (the Selection, Ripple Edit and Rate Stretch tools on the
    /// body, and every other tool than 1000 and 1003 to 1007).
    static QString HoverCursorImage(int tool, int kind);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    SequenceObjectGpxItem* m_clipOwner;
    /// Whether the hover set a cursor that its leave gives back.
    bool m_hoverCursorSet = false;
};

} // namespace kesp::ui::sequence
