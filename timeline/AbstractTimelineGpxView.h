#pragma once

#include "engines/kivo/ViewScroller.h"

#include <QColor>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPixmap>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

namespace kesp::ui::common {

class AutoScrollItem;
class MarkStripRepaint;

class ContentRowsItem;

/// The content item of a timeline view when the view is given none: a plain rectangle that is
/// never found by shape hit tests. The rows item, once there is one, takes its place and
/// transform whenever they change.
class SuperGraphicsRectItem : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    ~SuperGraphicsRectItem() override;
    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    friend class ContentRowsItem;
    ContentRowsItem* m_rows = nullptr;
};

/// The parent of the rows of a timeline whose rows come and go by the hundred: a sibling of the
/// content item, stacked just above it, where the content item stands and with its zoom, but
/// without a geometry of its own. The content item's height follows the rows, and a change of an
/// item's geometry has the scene go over each item below it: held here, the rows above a row
/// that opens or closes are left alone.
class ContentRowsItem : public QGraphicsItem {
public:
    enum { Type = UserType + 1090 };

    explicit ContentRowsItem(SuperGraphicsRectItem* content);
    ~ContentRowsItem() override;
    int type() const override { return Type; }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    /// Takes the content item's place and transform.
    void Follow();

private:
    friend class SuperGraphicsRectItem;
    SuperGraphicsRectItem* m_content = nullptr;
};

/// A graphics view with one content item that carries the horizontal zoom. It scrolls by itself
/// towards the edges while something is dragged, pans with the middle button (announced with
/// DragModeChanged: ScrollHandDrag when it starts, NoDrag when it ends) and starts a rubber band
/// on empty space.
class AutoScrollingGpxView : public QGraphicsView {
    Q_OBJECT
    Q_PROPERTY(QColor trackEdgeColor READ TrackEdgeColor WRITE SetTrackEdgeColor)

public:
    enum Option : int {
        /// A margin of 10 units left of the first and right of the last frame, with edge lines.
        EdgeMargins = 0x1,
        RubberBandSelection = 0x2,
        MiddleButtonPan = 0x4,
        HorizontalAutoScroll = 0x10,
        VerticalAutoScroll = 0x20,
    };

    AutoScrollingGpxView(int options, QWidget* parent);
    ~AutoScrollingGpxView() override;

    int Options() const { return m_options; }
    /// Stores the options and applies the two edge-scrolling directions.
    void SetOptions(int options);
    /// Installs the content item once; a null item makes a plain one.
    void SetContentItem(QGraphicsRectItem* item = nullptr);
    QGraphicsRectItem* ContentItem() const { return m_contentItem; }
    /// The parent for rows that are stacked and restacked by the hundred: a `ContentRowsItem`
    /// made on first use when the content item is a plain one, else the content item itself.
    QGraphicsItem* RowsItem();
    /// The proxy handle drags go through; made with the content item.
    AutoScrollItem* AutoScroll() const { return m_autoScrollItem; }
    /// The scene rectangle follows the content item (with the edge margins when they are on).
    /// Under a vertical scroll maximum the scene ends where that range wants it, below or above
    /// the content's end.
    void UpdateSceneRect();
    /// Has the vertical scroll range end at `maximum`: that of a view scrolled in step with this
    /// one, so that both reach their ends together. The scene runs on below the content, or
    /// stops short of it (what lies below still shows in the view). -1 lets the range end with
    /// the content again.
    void SetVerticalScrollMaximum(int maximum);
    /// The horizontal factor of the content item's transform.
    double HorizontalScale() const;

    kivo::ViewScroller* Scroller() { return &m_scroller; }
    /// Whether the view switched the drag mode itself (pan or rubber band).
    bool IsDragModeSetByView() const { return m_dragModeSetByView; }

    QColor TrackEdgeColor() const { return m_trackEdgeColor; }
    void SetTrackEdgeColor(const QColor& color);

signals:
    void DragModeChanged(QGraphicsView::DragMode mode);
    void ScaleWillChange();

protected:
    /// Whether a press on an item reaches the item (true) or may start a rubber band (false).
    virtual bool IsItemInteractive(QGraphicsItem* item);
    /// Deletes every item of the scene, the content item and the auto-scroll item with them; a
    /// derived view calls it from its destructor, while items may still ask it about itself.
    void DeleteItems();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    int m_options = 0;
    QGraphicsRectItem* m_contentItem = nullptr;
    QGraphicsItem* m_rowsItem = nullptr;
    AutoScrollItem* m_autoScrollItem = nullptr;
    kivo::ViewScroller m_scroller;
    bool m_dragModeSetByView = false;
    QColor m_trackEdgeColor = Qt::black;
    int m_verticalMaximum = -1;
    /// Set while the scene's height is fitted to the wanted range: the range changes it makes
    /// are not fitted again.
    bool m_fittingRange = false;
};

/// The base of every horizontal timeline: 40 content units per frame, the zoom law driven by a
/// slider power, the frame count and rate, in and out points, the playhead, snap feedback, the
/// drop-indicator lines and scrolling in step with the views beside it.
class AbstractTimelineGpxView : public AutoScrollingGpxView {
    Q_OBJECT
    Q_PROPERTY(QColor playheadColor READ PlayheadColor WRITE SetPlayheadColor)
    Q_PROPERTY(QColor playheadSnapColor READ PlayheadSnapColor WRITE SetPlayheadSnapColor)
    Q_PROPERTY(QColor inOutColor READ InOutColor WRITE SetInOutColor)
    Q_PROPERTY(QColor workAreaColor READ WorkAreaColor WRITE SetWorkAreaColor)
    Q_PROPERTY(QColor dropIndicatorColor READ DropIndicatorColor WRITE SetDropIndicatorColor)
    Q_PROPERTY(QPixmap keyframeHandleIcon READ KeyframeHandleIcon WRITE SetKeyframeHandleIcon)
    Q_PROPERTY(QPixmap keyframeHandleHoverIcon READ KeyframeHandleHoverIcon WRITE SetKeyframeHandleHoverIcon)

public:
    static constexpr double UnitsPerFrame = 40.0;

    /// What a dragged object's edge snapped to: the snap flags (0 none, 16 playhead ...), the
    /// frame and two lists the subclass's snapping fills.
    struct SnapRecord {
        int flags = 0;
        int frame = 0;
        std::vector<std::shared_ptr<void>> objects;
        std::vector<std::shared_ptr<void>> targets;
    };
    struct FrameRange {
        int first = 0;
        int last = 0;
    };

    AbstractTimelineGpxView(int options, QWidget* parent);
    ~AbstractTimelineGpxView() override;

    virtual int TimelineType() const { return 100; }
    virtual void SetInOutPoints(int inPoint, int outPoint);
    virtual void SetPlayhead(int frame);

    void SetTimeFormat(int format);
    int TimeFormat() const { return m_timeFormat; }
    void SetFrameRate(double fps) { m_frameRate = fps; }
    double FrameRate() const { return m_frameRate; }
    void SetFrameCount(int count);
    int FrameCount() const { return m_frameCount; }
    int InPoint() const { return m_inPoint; }
    int OutPoint() const { return m_outPoint; }
    int Playhead() const { return m_playhead; }
    /// The first and last frame of the object the view is shown beside (the controls panel's
    /// object); repaints. Both 0 until set.
    virtual void SetObjectRange(int first, int last);
    FrameRange ObjectRange() const { return m_objectRange; }

    /// The zoom law: the whole timeline at power 0, 40 pixels a frame at power 1.
    void SetScalePower(double power, bool scrollToPlayhead);
    double ScalePower() const { return m_scalePower; }
    bool IsScalingEnabled() const { return m_scalingEnabled; }
    void SetScalingEnabled(bool enabled) { m_scalingEnabled = enabled; }

    /// Scroll values taken without reporting them; ignored inside the view's own scrolling.
    void SetScrollPosition(int x);
    void SetVerticalScrollPosition(int y);
    FrameRange VisibleFrameRange() const;
    int FrameAtViewX(double viewX) const;
    int MillisecondsAtViewX(double viewX, int frameOffset) const;
    /// The viewport x of a frame.
    double ViewXOfFrame(double frame) const;
    /// Scrolls so that the playhead stands in the middle of the viewport.
    void CenterOnPlayhead();

    void ShowObjectStartSnap(int flags, int frame);
    void ShowObjectEndSnap(int flags, int frame);
    SnapRecord& StartSnap() { return m_startSnap; }
    SnapRecord& EndSnap() { return m_endSnap; }
    const SnapRecord& StartSnap() const { return m_startSnap; }
    const SnapRecord& EndSnap() const { return m_endSnap; }
    void SetPlayheadSnapped(bool snapped);
    bool IsPlayheadSnapped() const { return m_playheadSnapped; }

    void ShowHorizontalDropIndicator(int viewportY);
    void ShowVerticalDropIndicator(int viewportX);
    void HideDropIndicators();
    bool IsHorizontalDropIndicatorShown() const { return m_horizontalIndicatorShown; }
    bool IsVerticalDropIndicatorShown() const { return m_verticalIndicatorShown; }
    int HorizontalDropIndicatorY() const { return m_horizontalIndicatorY; }
    int VerticalDropIndicatorX() const { return m_verticalIndicatorX; }

    void LayoutRows(const std::vector<QGraphicsItem*>& rows);
    void LayoutRowsReversed(const std::vector<QGraphicsItem*>& rows);
    /// The rows of the last `LayoutRows`, top down.
    const std::vector<QGraphicsItem*>& LaidOutRows() const { return m_rows; }
    /// Puts `replacement` in place of the `count` rows laid out from `first` on (as `LayoutRows`
    /// did, top down) and stacks those rows and the rows below them again; the rows above keep
    /// their places.
    void RelayoutRowsFrom(std::size_t first, std::size_t count, const std::vector<QGraphicsItem*>& replacement);
    void SetPanelActive(bool active);
    bool IsPanelActive() const { return m_panelActive; }

    /// A repaint about a frame later, one for all calls before it; nothing while repaints are
    /// suspended.
    void ThrottledUpdate();
    bool IsRepaintEnabled() const { return m_repaintEnabled; }
    void SetRepaintEnabled(bool enabled) { m_repaintEnabled = enabled; }
    bool IsUpdatePending() const { return m_throttle.isActive(); }

    QColor PlayheadColor() const { return m_playheadColor; }
    void SetPlayheadColor(const QColor& color);
    QColor PlayheadSnapColor() const { return m_playheadSnapColor; }
    void SetPlayheadSnapColor(const QColor& color);
    QColor InOutColor() const { return m_inOutColor; }
    void SetInOutColor(const QColor& color);
    QColor WorkAreaColor() const { return m_workAreaColor; }
    void SetWorkAreaColor(const QColor& color);
    QColor DropIndicatorColor() const { return m_dropIndicatorColor; }
    void SetDropIndicatorColor(const QColor& color);
    QPixmap KeyframeHandleIcon() const { return m_keyframeHandleIcon; }
    void SetKeyframeHandleIcon(const QPixmap& icon);
    QPixmap KeyframeHandleHoverIcon() const { return m_keyframeHandleHoverIcon; }
    void SetKeyframeHandleHoverIcon(const QPixmap& icon);

signals:
    void SignalScrolledX(int32_t x);
    void SignalScrolledY(int32_t y);
    void SignalObjectStartSnap(QPoint globalPt);
    void SignalObjectEndSnap(QPoint globalPt);
    void ScaleValueDidChange(double scaleValue, bool enableScaling);
    void IncrementScale();
    void DecrementScale();
    void ScrollToPlayhead();

protected:
    virtual void DrawInOutArea(QPainter* painter);
    virtual void DrawPlayhead(QPainter* painter, bool snapped);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QPoint GlobalPointOfFrame(int frame) const;
    static void FillSnap(SnapRecord& record, int flags);
    void StackRows(const std::vector<QGraphicsItem*>& rows, bool reversed);
    /// Stacks the laid-out rows from `first` on below the shown row above them.
    void StackRowsFrom(std::size_t first);
    void RepaintStrip(int x);
    /// The repaints of the viewport's strips of the horizontal drop line (made with the first line).
    MarkStripRepaint& RowStrips();

    bool m_scalingEnabled = true;
    int m_frameCount = -1;
    FrameRange m_objectRange;
    int m_inPoint = -1;
    int m_outPoint = -1;
    int m_timeFormat = 1000;
    double m_frameRate = -1.0;
    bool m_panelActive = true;
    int m_playhead = -1;
    double m_scalePower = 0.5;
    int m_horizontalIndicatorY = -1;
    int m_verticalIndicatorX = -1;
    bool m_horizontalIndicatorShown = false;
    bool m_verticalIndicatorShown = false;
    /// The repaints of the horizontal line's strips as it follows a drag.
    std::unique_ptr<MarkStripRepaint> m_rowStrips;
    std::vector<QGraphicsItem*> m_rows;
    SnapRecord m_startSnap;
    SnapRecord m_endSnap;
    QColor m_playheadColor = Qt::gray;
    QColor m_playheadSnapColor = Qt::blue;
    bool m_playheadSnapped = false;
    QColor m_inOutColor = Qt::transparent;
    QColor m_workAreaColor = Qt::transparent;
    QColor m_dropIndicatorColor = Qt::transparent;
    bool m_scalePending = true;
    bool m_inScroll = false;
    QPixmap m_keyframeHandleIcon;
    QPixmap m_keyframeHandleHoverIcon;
    QTimer m_throttle;
    bool m_repaintEnabled = true;
};

} // namespace kesp::ui::common
