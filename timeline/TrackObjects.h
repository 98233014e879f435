#pragma once

#include <QGraphicsItem>
#include <QPixmap>
#include <QPointer>

namespace kesp::ui::common {

class AbstractTimelineGpxView;
class TrackObjectHandleItem;

/// The frame of an item's position: x truncated, divided by 40, rounded half up.
int HandleFrame(const QGraphicsItem* item);

/// A bar spanning a frame range (end exclusive) with a start, a body and an end handle; handle
/// drags become start and end frames through the operations below, which subclasses fill in.
class AbstractTrackObject : public QGraphicsItem {
public:
    enum Option : int { Editable = 0x1 };

    AbstractTrackObject(AbstractTimelineGpxView* view, int options, QGraphicsItem* parent);
    ~AbstractTrackObject() override;

    QRectF boundingRect() const override;

    virtual void CreateHandles();
    virtual void UpdateGeometry();
    virtual void ConstrainStart(int& frame);
    virtual void ConstrainEnd(int& frame);
    virtual void ConstrainMove(int& startFrame);
    virtual bool SnapStart(int frame, int* snappedFrame);
    virtual bool SnapEnd(int frame, int* snappedFrame);
    virtual bool SnapMove(int frame, int* snappedFrame);
    virtual void BeginEdit(int handleKind);
    virtual void EndEdit(int handleKind);
    virtual void StartChanged() { }
    virtual void StartCommitted() { }
    virtual void EndChanged() { }
    virtual void EndCommitted() { }
    virtual void Moved() { }
    virtual void MoveCommitted() { }

    AbstractTimelineGpxView* View() const { return m_view; }
    int Options() const { return m_options; }
    int StartFrame() const { return m_startFrame; }
    int EndFrame() const { return m_endFrame; }
    int SavedStartFrame() const { return m_savedStartFrame; }
    int SavedEndFrame() const { return m_savedEndFrame; }
    /// Stores the start frame and places the bar and its handles.
    void SetStartFrame(int frame);
    /// Store a frame only; one UpdateGeometry() places everything afterwards.
    void StoreStartFrame(int frame) { m_startFrame = frame; }
    void StoreEndFrame(int frame) { m_endFrame = frame; }
    TrackObjectHandleItem* StartHandle() const { return m_startHandle; }
    TrackObjectHandleItem* BodyHandle() const { return m_bodyHandle; }
    TrackObjectHandleItem* EndHandle() const { return m_endHandle; }

protected:
    /// Replaces the three handles (any may be null).
    void SetHandles(TrackObjectHandleItem* start, TrackObjectHandleItem* body, TrackObjectHandleItem* end);
    /// Gives a body handle to an item that has none yet; the edges stay as they are.
    void SetBodyHandle(TrackObjectHandleItem* body);
    void DeleteHandles();
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    int m_originX = 0;
    int m_originY = 0;

private:
    QPointer<AbstractTimelineGpxView> m_view;
    int m_options = 0;
    TrackObjectHandleItem* m_startHandle = nullptr;
    TrackObjectHandleItem* m_bodyHandle = nullptr;
    TrackObjectHandleItem* m_endHandle = nullptr;
    int m_startFrame = 0;
    int m_endFrame = 0;
    int m_savedStartFrame = 0;
    int m_savedEndFrame = 0;
    int m_savedCacheMode = QGraphicsItem::NoCache;
};

/// A handle at a bar's start or end edge, over its body, or on its own (a point handle). It is
/// dragged through the view's auto-scroll proxy, applies limits and snapping while dragged and
/// shows the change in a tool tip.
class TrackObjectHandleItem : public QGraphicsItem {
public:
    static constexpr int Type = QGraphicsItem::UserType + 1301;
    enum Kind : int { StartHandle = 1000, PointHandle = 1001, BodyHandle = 1002, EndHandle = 1003 };
    enum Anchor : int { AnchorLeft = 1000, AnchorCentre = 1001, AnchorRight = 1002 };
    enum HandleOption : int {
        ScaleWidthWithZoom = 0x1,
        OutsideWhenNarrow = 0x2,
        HoverCursor = 0x4,
        DragToolTip = 0x8,
        ToolTipAtCursor = 0x10,
    };

    TrackObjectHandleItem(AbstractTimelineGpxView* view, int kind, AbstractTrackObject* owner, QGraphicsItem* parent);
    ~TrackObjectHandleItem() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    virtual QString DragLabel(int frame) const;
    virtual bool IsDraggable() const { return true; }
    virtual void DragStarted() { }
    virtual void DragEnded() { }
    virtual void ConstrainFrame(int& frame);
    virtual void AdjustPosition(QPointF& pos);
    virtual void FrameChanged() { }
    virtual void FrameCommitted() { }
    virtual void FrameSet() { }

    /// A frame count as the drag labels show it: time code or frame number.
    QString FrameLabel(int frames) const;

    int Options() const { return m_options; }
    void SetOptions(int options);
    int HandleAnchor() const { return m_anchor; }
    void SetAnchor(int anchor);
    void SetPixmap(const QPixmap& pixmap);
    void SetInactivePixmap(const QPixmap& pixmap);
    void SetSize(double width, double height);
    void SetOffset(int x, int y);
    int Kind() const { return m_kind; }
    AbstractTrackObject* Owner() const { return m_owner; }
    AbstractTimelineGpxView* View() const { return m_view; }
    bool IsDragging() const { return m_dragging; }
    int DragStartFrame() const { return m_dragStartFrame; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    friend class AutoScrollItem;
    friend class AbstractTrackObject;
    int LimitedFrame(int frame);
    void ShowDragToolTip(int frame);
    QRectF ComputeRect() const;

    QPointer<AbstractTimelineGpxView> m_view;
    int m_options = ScaleWidthWithZoom | OutsideWhenNarrow | HoverCursor | DragToolTip;
    int m_kind;
    int m_anchor = AnchorCentre;
    AbstractTrackObject* m_owner;
    QPixmap m_pixmap;
    QPixmap m_inactivePixmap;
    double m_width = -1;
    double m_height = -1;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_dragStartFrame = 0;
    bool m_dragging = false;
    bool m_moved = false;
    bool m_cursorSet = false;
    // The rectangle changes only with the zoom, the owner's frames and height, or the handle's
    // own settings; painting asks for it many times, so it is kept with what it was made from.
    struct RectKey {
        double scale = 0;
        int ownerStart = 0;
        int ownerEnd = 0;
        double ownerHeight = 0;
        bool operator==(const RectKey& other) const
        {
            return scale == other.scale && ownerStart == other.ownerStart && ownerEnd == other.ownerEnd
                && ownerHeight == other.ownerHeight;
        }
    };
    RectKey CurrentRectKey() const;
    mutable QRectF m_rect;
    mutable RectKey m_rectKey;
    mutable bool m_rectValid = false;
};

/// The invisible proxy the user drags: a handle is attached to it on press and detached on
/// release; it pushes its position into the handle and follows the handle's limited position.
class AutoScrollItem : public QGraphicsItem {
public:
    static constexpr int Type = QGraphicsItem::UserType + 1302;

    AutoScrollItem(AbstractTimelineGpxView* view, QGraphicsItem* parent);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }

    /// Starts a drag of the handle; a null or disabled one ends the drag in progress.
    void Attach(TrackObjectHandleItem* handle);
    TrackObjectHandleItem* Handle() const { return m_handle; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void Detach();

    QPointer<AbstractTimelineGpxView> m_view;
    TrackObjectHandleItem* m_handle = nullptr;
    QGraphicsItem* m_home = nullptr;
    bool m_following = false;
};

} // namespace kesp::ui::common
