#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <QGraphicsItem>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <memory>
#include <variant>

class QGraphicsView;

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class AbstractSequenceTrack;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The object whose local time a key frame's time counts in.
using KeyFrameOwner = std::variant<std::weak_ptr<ledra::AbstractSequenceObject>,
                                   std::weak_ptr<ledra::AbstractSequenceTrack>, std::weak_ptr<ledra::AbstractLayer>>;

/// One key frame on a key-frame row: an icon of its temporal interpolation (normal, hovered,
/// selected), at its time's x in row coordinates (40 units a frame) and the pixel size at every
/// zoom; half transparent when the time is not on a whole frame. Only the mark pressed for a
/// drag is movable; it asks its editor to validate each proposed position and reports each
/// accepted one.
class TimelineKeyFrameGraphicsItem : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    static constexpr int Type = QGraphicsItem::UserType + 2300;

    /// The row item becomes the parent.
    TimelineKeyFrameGraphicsItem(QObject* view, std::weak_ptr<ledra::KeyFrame> keyFrame, QGraphicsItem* row);
    ~TimelineKeyFrameGraphicsItem() override;

    /// The compiled-in image of an icon code (1000 .. 1023: six interpolation groups of normal,
    /// hovered, selected, selected), each loaded once; the double-resolution file above ratio 1.
    /// Null for other codes.
    static QPixmap KeyFrameIcon(int code, double devicePixelRatio);

    QRectF boundingRect() const override;
    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override { return Type; }

    ledra::KeyFramePtr KeyFrame() const { return m_keyFrame.lock(); }
    const KeyFrameOwner& Owner() const { return m_owner; }
    void SetOwner(const KeyFrameOwner& owner) { m_owner = owner; }
    /// The owner's start frame (0 for a track or a gone owner).
    ledra::FrameNumber OwnerStartFrame() const;
    /// Loads the icons of the key frame's interpolation and repaints.
    void UpdateIcons();
    const QPixmap& NormalPixmap() const { return m_normal; }
    const QPixmap& HoverPixmap() const { return m_hover; }
    const QPixmap& SelectedPixmap() const { return m_selected; }
    bool IsHovered() const { return m_hovered; }
    /// Passes a plain release to the base, so that the scene forgets the positions it noted at
    /// the press and Qt's item dragging moves only the movable mark.
    void ForgetPressPositions();
    QPointF OldPosition() const { return m_oldPosition; }
    void SetOldPosition(QPointF position) { m_oldPosition = position; }

signals:
    void ValidateNewKeyFrameItemPosition(kesp::ledra::KeyFramePtr keyFrame, kesp::ledra::FrameNumber startFrame,
                                         QPointF oldPosition, QPointF& newPosition,
                                         kesp::ledra::SubFrameNumber& newSubFrame);
    void CommitNewKeyFrameItemPosition(kesp::ledra::KeyFramePtr keyFrame, kesp::ledra::FrameNumber startFrame,
                                       kesp::ledra::SubFrameNumber newSubFrame);

protected:
    bool sceneEvent(QEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    /// Later marks lie over earlier ones, selected ones over all.
    void UpdateZ();
    QPoint ViewPosition(const QPointF& scenePos) const;

    QPointer<QGraphicsView> m_view;
    KeyFrameOwner m_owner;
    std::weak_ptr<ledra::KeyFrame> m_keyFrame;
    QPixmap m_normal;
    QPixmap m_hover;
    QPixmap m_selected;
    bool m_hovered = false;
    QPointF m_oldPosition;
    ledra::SubFrameNumber m_newSubFrame = 0.0;
    QPoint m_pressPosition;
};

} // namespace kesp::ui::common
