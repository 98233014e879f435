#pragma once

#include "timeline/TrackObjects.h"

#include <QCursor>
#include <QGraphicsRectItem>
#include <QString>

#include <memory>

namespace kesp::ledra {
class Transition;
}

namespace kesp::ui::sequence {

class SequenceModel;
class SequenceTimelineGpxView;
class TransitionGpxItem;

/// The edges of a transition item as a drag sees them: a start and an end handle on the item.
/// A press writes the sequence's transition drag state, each move clamps the edge to its room
/// (and, for a transition across a cut, moves the other edge by the mirrored amount unless
/// Shift is held) and hands both edges on, the release commits the drag as one step. Drawn by
/// nothing: the transition item shows the edges.
class TransitionEdges : public common::AbstractTrackObject {
public:
    static constexpr int EdgeWidth = 20;

    TransitionEdges(TransitionGpxItem* item, SequenceTimelineGpxView* view);

    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    /// The edges the item's placement has: a fade in only its end, a fade out only its start.
    void CreateHandles() override;
    /// Shows, hides and places the edge handles where they meet a neighbouring transition or
    /// the end of a clip; `neighbours` updates the transitions beside this one on its clips too.
    void UpdateEdgeStates(bool neighbours);
    void ConstrainStart(int& frame) override;
    void ConstrainEnd(int& frame) override;
    void BeginEdit(int handleKind) override;
    void EndEdit(int handleKind) override;
    void StartChanged() override;
    void EndChanged() override;

    std::shared_ptr<SequenceModel> Model() const;
    /// Whether a press on the edges starts a drag now: the Selection Tool, on an unlocked track.
    bool CanDrag() const;
    /// The placement the edge handles were made for (0 before any).
    int HandlesPlacement() const { return m_handlesPlacement; }
    /// The drag operation of the pressed handle: 14 start edge, 15 end edge, 10 none.
    int Operation() const { return m_operation; }

private:
    /// Both edges follow the dragged one and go to the drag manager.
    void Follow(bool startDragged);
    /// Whether the other edge follows the dragged one: a transition across a cut without Shift.
    bool Mirrored() const;

    TransitionGpxItem* m_item;
    SequenceTimelineGpxView* m_timeline;
    /// The placement the handles were made for.
    int m_handlesPlacement = 0;
    int m_operation = 10;
    /// The room of each edge at the press: alone (Shift) and with the other edge mirrored.
    struct Room {
        int left = 0;
        int right = 0;
    };
    Room m_alone;
    Room m_mirrored;
};

/// A handle of a transition's edge, draggable while its edges can be dragged. Under the
/// Selection Tool the pointer over it shows the left or right resize cursor.
class TransitionHandle : public common::TrackObjectHandleItem {
public:
    TransitionHandle(SequenceTimelineGpxView* view, int kind, TransitionEdges* owner, QGraphicsItem* parent);
    /// A handle that goes while the pointer is over it gets no hover leave: the cursor its hover
    /// set is given back here.
    ~TransitionHandle() override;
    bool IsDraggable() const override;
    /// The signed offset and the transition's length as the drag now leaves it.
    QString DragLabel(int frame) const override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    TransitionEdges* m_edges;
    QCursor m_leftCursor;
    QCursor m_rightCursor;
    /// Whether the hover set a cursor that its leave gives back.
    bool m_hoverCursorSet = false;
};

/// A transition drawn over the top of the clips it joins, 24 pixels high, in content units of 40
/// a frame: QGraphicsItem::UserType + 1205. Where it lies follows from its clips (the placement):
/// across the cut (1002), at the end of its from clip (1001) or at the start of its to clip
/// (1000).
class TransitionGpxItem : public QGraphicsRectItem {
public:
    enum Placement : int { AtStart = 1000, AtEnd = 1001, AcrossCut = 1002 };
    static constexpr int Type = QGraphicsItem::UserType + 1205;
    static constexpr double Height = 24.0;

    /// With a view, the item gets edge handles that drag the transition's start and end.
    TransitionGpxItem(const std::shared_ptr<ledra::Transition>& transition, QGraphicsItem* row,
                      SequenceTimelineGpxView* view = nullptr);
    ~TransitionGpxItem() override;
    int type() const override { return Type; }
    std::shared_ptr<ledra::Transition> Transition() const { return m_transition.lock(); }

    int PlacementKind() const { return m_placement; }
    int StartFrame() const { return m_start; }
    /// Places the item from its start frame for the transition's length.
    void Place(int placement, int startFrame);
    /// Shows the box from the start to the end frame while an edge is dragged.
    void ShowEdges(int startFrame, int endFrame);
    /// The edge handles; null without a view.
    TransitionEdges* Edges() const { return m_edges.get(); }
    QString Title() const { return m_title; }
    void SetTitle(const QString& title);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    std::weak_ptr<ledra::Transition> m_transition;
    int m_placement = AcrossCut;
    int m_start = -1;
    QString m_title = QStringLiteral("<No Title>");
    /// Not a child: its handles are the item's children and go before the item's other children.
    std::unique_ptr<TransitionEdges> m_edges;
};

} // namespace kesp::ui::sequence
