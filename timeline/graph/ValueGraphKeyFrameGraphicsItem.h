#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsItem>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <memory>

namespace kesp::ui::common {

class AbstractTimelineGpxView;
class ValueGraphHandleGraphicsItem;

/// One component of one key frame in the value graph: a point at (time x, graph value) drawn at
/// pixel size with the picture of its temporal type, and its incoming and outgoing Bezier
/// handles (siblings under the same parent, hidden until the view shows them). Only the point
/// pressed for a drag is movable; it asks the key-frame editor, through its signals, to
/// validate and then commit each proposed position.
class ValueGraphKeyFrameGraphicsItem : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum { Type = UserType + 2300 };

    ValueGraphKeyFrameGraphicsItem(AbstractTimelineGpxView* view, const ledra::KeyFramePtr& keyFrame,
                                   std::size_t channel, QGraphicsItem* parent);
    ~ValueGraphKeyFrameGraphicsItem() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// The pictures of the key frame's temporal type; std::bad_weak_ptr when the key is gone.
    void UpdateIcons();
    /// The icon code of the selected picture for a temporal type (normal = code - 2).
    static int SelectedIconCode(int temporalType);
    int SelectedCode() const { return m_selectedCode; }

    ledra::KeyFramePtr KeyFrame() const { return m_keyFrame.lock(); }
    std::size_t Channel() const { return m_channel; }
    AbstractTimelineGpxView* View() const { return m_view; }
    const KeyFrameOwner& Owner() const { return m_owner; }
    void SetOwner(const KeyFrameOwner& owner) { m_owner = owner; }
    /// std::bad_weak_ptr for a gone owner; a track starts at 0 and ends at the view's frame count.
    int OwnerStartFrame() const;
    int OwnerEndFrame() const;
    ledra::KeyFramePtr PreviousKeyFrame() const { return m_previous.lock(); }
    ledra::KeyFramePtr NextKeyFrame() const { return m_next.lock(); }
    void SetNeighbours(const ledra::KeyFramePtr& previous, const ledra::KeyFramePtr& next);
    ValueGraphHandleGraphicsItem* IncomingHandle() const { return m_incoming; }
    ValueGraphHandleGraphicsItem* OutgoingHandle() const { return m_outgoing; }
    double ProposedSubFrame() const { return m_proposedSubFrame; }
    bool ClampToOwner() const { return m_clamp; }
    void SetClampToOwner(bool on) { m_clamp = on; }
    QPointF DragStartPosition() const { return m_dragStart; }
    void SetDragStartPosition(QPointF position) { m_dragStart = position; }
    bool IsHovered() const { return m_hover; }
    /// Hands a plain release to the base so that Qt's item drag moves only the movable point.
    void ForgetPressPositions();
    /// Runs the handling of a finished position change (z values, the owner clamp).
    void PositionHasChanged();

signals:
    void ValidateNewKeyFrameItemPosition(ValueGraphKeyFrameGraphicsItem* primaryItem, QPointF& newPrimaryPosition,
                                         ledra::SubFrameNumber& newSubFrame);
    void CommitNewKeyFrameItemPosition(ValueGraphKeyFrameGraphicsItem* primaryItem, ledra::SubFrameNumber newSubFrame);
    void ValidateIncomingControlPointPosition(ValueGraphKeyFrameGraphicsItem* keyFrameItem,
                                              ValueGraphHandleGraphicsItem* handleItem, QPointF& proposedItemPosition);
    void ValidateOutgoingControlPointPosition(ValueGraphKeyFrameGraphicsItem* keyFrameItem,
                                              ValueGraphHandleGraphicsItem* handleItem, QPointF& proposedItemPosition);
    void CommitIncomingControlPointPosition(ValueGraphKeyFrameGraphicsItem* keyFrameItem,
                                            ValueGraphHandleGraphicsItem* handleItem);
    void CommitOutgoingControlPointPosition(ValueGraphKeyFrameGraphicsItem* keyFrameItem,
                                            ValueGraphHandleGraphicsItem* handleItem);

protected:
    bool sceneEvent(QEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    friend class ValueGraphHandleGraphicsItem;

    QPointer<AbstractTimelineGpxView> m_view;
    KeyFrameOwner m_owner;
    std::weak_ptr<ledra::KeyFrame> m_keyFrame;
    std::weak_ptr<ledra::KeyFrame> m_previous;
    std::weak_ptr<ledra::KeyFrame> m_next;
    std::size_t m_channel;
    QPixmap m_normal;
    QPixmap m_hoverPicture;
    QPixmap m_selected;
    int m_selectedCode = 1002;
    ValueGraphHandleGraphicsItem* m_incoming = nullptr;
    ValueGraphHandleGraphicsItem* m_outgoing = nullptr;
    bool m_hover = false;
    double m_proposedSubFrame = 0.0;
    bool m_clamp = false;
    QPoint m_pressViewPos;
    QPointF m_dragStart;
};

/// A Bezier handle of a key-frame point, joined to it by a dotted line.
class ValueGraphHandleGraphicsItem : public QGraphicsEllipseItem {
public:
    enum { Type = UserType + 1304 };

    ValueGraphHandleGraphicsItem(ValueGraphKeyFrameGraphicsItem* point, QGraphicsItem* parent);
    ~ValueGraphHandleGraphicsItem() override;

    int type() const override { return Type; }
    QPainterPath shape() const override;
    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    ValueGraphKeyFrameGraphicsItem* Point() const { return m_point; }
    bool IsIncoming() const { return m_point && m_point->IncomingHandle() == this; }
    QGraphicsLineItem* Segment() const { return m_segment; }
    void UpdateSegment();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QPointer<ValueGraphKeyFrameGraphicsItem> m_point;
    QGraphicsLineItem* m_segment = nullptr;
    bool m_hover = false;
};

} // namespace kesp::ui::common
