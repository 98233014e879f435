#pragma once

#include <QBrush>
#include <QColor>
#include <QGraphicsRectItem>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractSequenceTrack;
}

namespace kesp::ui::sequence {

class ClipPartItem;
class SequenceClipGpxItem;
class SequenceObjectGpxItem;
class SequenceTimelineGpxView;

/// The row of one track on a sequence timeline: QGraphicsItem::UserType + 1201 for a video
/// track, + 1202 for an audio track. Its clips' items lie under it, in parts of the row's stretch
/// of the sequence (see FileClip). The row spans the sequence in
/// content units; it draws the dividing line (at the top of a video row, at the bottom of an
/// audio row) and, while the track is locked (the row disabled), the locked hatch over itself,
/// then the bars of its clips that meet the exposed part, in one pass: the clips' own items
/// draw nothing.
class SequenceTrackGpxItem : public QGraphicsRectItem {
public:
    SequenceTrackGpxItem(const std::shared_ptr<ledra::AbstractSequenceTrack>& track, int trackType,
                         SequenceTimelineGpxView* view, QGraphicsItem* parent);
    int type() const override { return m_type; }
    /// The row's rectangle: the line it draws lies inside it.
    QRectF boundingRect() const override { return rect(); }
    std::shared_ptr<ledra::AbstractSequenceTrack> Track() const { return m_track.lock(); }
    /// Sets the row's height, keeping its width.
    void SetHeight(double height);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// The place for handles of the row's clips lying far from what the view shows: one of the
    /// parts (QGraphicsItem::UserType + 1207) of a hidden child of the row (QGraphicsItem::UserType
    /// + 1206, made on the first call). The scene walks none of them when it paints or looks for
    /// items under a point; they join the row again as the view comes near them. The handles are
    /// spread over parts of some 64 clips each by `order`, so that one leaving or joining a part
    /// costs with that part, not with the row.
    QGraphicsItem* HandleStore(std::uint64_t order);
    /// Whether `item` waits in one of the row's stores of handles.
    bool IsStored(const QGraphicsItem* item) const;
    /// The place for curves that left the row because they can neither be seen nor reached: one
    /// of the parts (QGraphicsItem::UserType + 1209) of a fully transparent child of the row
    /// (QGraphicsItem::UserType + 1208, made on the first call). The curves stay in the scene, so
    /// that going and coming back never looks them up in the scene's index; the scene walks none
    /// of them when it paints or looks for items under a point, and each keeps its own visibility
    /// and opacity. Parts are picked by `order` as for handles.
    QGraphicsItem* CurveStore(std::uint64_t order);
    /// The item that draws the curves standing on the row which draw nothing themselves
    /// (ItemHasNoContents), in one pass over those meeting the exposed part, as the row draws its
    /// clips' bars: a child of the row spanning it at `z`, made on the first call, which no press
    /// or look for items under a point finds. Each curve is drawn as the scene would draw it.
    QGraphicsItem* CurveLayer(double z);
    /// Repaints `area` (row coordinates) of the row's curve layer, if it has one.
    void RepaintCurves(const QRectF& area);
    /// `item` as a track's row; null for any other item, and for a row being destroyed (whose
    /// type is then the base one's).
    static SequenceTrackGpxItem* Of(QGraphicsItem* item);
    /// The type of a part of the row's clip items.
    static constexpr int ClipPartType = QGraphicsItem::UserType + 1210;
    /// Puts a clip's item on the row: under the part (ClipPartType) that holds the clips starting
    /// in its stretch of the row, made when the row has none. A part spans its items and
    /// promises that nothing under it reaches outside, so a repaint or a look for items under a
    /// point or in a rectangle skips every part away from it with its items: what they walk
    /// grows with the clips shown, not with the row's clips. A part that grows past some 128
    /// items hands its later half to a new part.
    void FileClip(SequenceClipGpxItem* item);
    /// After the item's rectangle changed: its part grows to span it, or, when the item now starts
    /// in the stretch of another part, it moves there.
    void ClipPlaced(SequenceClipGpxItem* item);
    /// The clip items on the row, part after part.
    std::vector<SequenceClipGpxItem*> ClipItems() const;
    /// The number of parts of the row's clip items.
    int ClipPartCount() const { return static_cast<int>(m_clipParts.size()); }

    /// The handles standing on the row itself, in the order their clips' items were made; the
    /// scene stacks them in the same order.
    std::vector<SequenceObjectGpxItem*>& StandingHandles() { return m_standing; }

private:
    /// The bars of the clips meeting `exposed` (in row coordinates; empty for the whole row).
    void PaintBars(QPainter* painter, const QRectF& exposed, const QWidget* widget) const;

    std::weak_ptr<ledra::AbstractSequenceTrack> m_track;
    int m_type;
    SequenceTimelineGpxView* m_view;
    /// A holder of items waiting off the row, spread over parts.
    struct Store {
        QGraphicsItem* holder = nullptr;
        std::vector<QGraphicsItem*> parts;
    };
    QGraphicsItem* StorePart(Store& store, int type, std::uint64_t order);

    /// The part whose stretch holds the content x `left`.
    ClipPartItem* PartAt(double left);
    /// Moves the later half of a part's items to a new part.
    void SplitPart(ClipPartItem* part);

    Store m_store;
    Store m_curveStore;
    QGraphicsItem* m_curveLayer = nullptr;
    /// The parts of the clip items by the content x where their stretch begins (the first one's
    /// at minus infinity).
    std::map<double, ClipPartItem*> m_clipParts;
    std::vector<SequenceObjectGpxItem*> m_standing;
};

/// The extra row past the last track that stands for a new track while a drag would make one.
/// Hidden otherwise; a hidden proxy row takes no space.
class ProxyTrackGpxItem : public QGraphicsRectItem {
public:
    /// `trackType` 1201 (video view) or 1202 (audio view).
    ProxyTrackGpxItem(int trackType, QGraphicsItem* parent);
    int TrackType() const { return m_trackType; }
    QRectF boundingRect() const override { return rect(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    int m_trackType;
};

} // namespace kesp::ui::sequence
