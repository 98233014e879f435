#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QGraphicsView>
#include <QTimer>

#include <cstdint>
#include <utility>

class QGraphicsLineItem;

namespace kesp::ui::kivo {
class ViewScroller;
}

namespace kesp::ui::common {

/// A graphics view that scrolls by itself towards the edge during drags and that lets the user
/// drag its scene with the middle button, whatever the timeline tool: such a hand drag of its own
/// is announced with DragModeChanged (ScrollHandDrag when it starts, NoDrag when it ends), so that
/// the panel can switch to the drag tool for its length.
class AutoScrollingGpxView : public QGraphicsView {
    Q_OBJECT

public:
    explicit AutoScrollingGpxView(QWidget* parent = nullptr);
    ~AutoScrollingGpxView() override;

    kivo::ViewScroller* Scroller() const { return m_scroller; }
    /// Whether a middle-button hand drag is under way.
    bool IsOwnHandDrag() const { return m_ownHandDrag; }

signals:
    void DragModeChanged(QGraphicsView::DragMode mode);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    kivo::ViewScroller* m_scroller = nullptr;
    bool m_ownHandDrag = false;
};

/// The base of the timeline views of a timeline (time bar, layer timeline, value graph): a scene
/// of the timeline's frames at a zoom, with the playhead, a drop indicator line, the snapped
/// playhead mark and a repaint that can be throttled and suspended. It observes the timeline
/// model and follows its playhead (2609) and length (2601). Its horizontal and vertical scrolling
/// is reported so that the views beside it can follow; the positions it is told are taken
/// without reporting them again.
class AbstractTimelineGpxView : public AutoScrollingGpxView, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    /// Scroll option bits.
    enum ScrollOption : int {
        /// Set while the selection tool is active.
        ScrollSelectionTool = 2,
        ScrollHorizontalAuto = 16,
        ScrollVerticalAuto = 32,
    };
    /// What an edge of a dragged object is snapped to; `mode` holds the bits below.
    struct SnapState {
        enum Mode : int { None = 0, Playhead = 16 };
        int mode = None;
        int frame = 0;
    };
    /// The zoom is a power from 0 (the whole range at a glance) to 1 (very close); the pixels of
    /// one frame grow exponentially with it.
    static double PixelsPerFrameAt(double power);

    explicit AbstractTimelineGpxView(QWidget* parent = nullptr);
    ~AbstractTimelineGpxView() override;

    /// Clamped to 0 .. 1; a value that is not a number is ignored. With `scrollToPlayhead` the
    /// view then centres on the playhead.
    void SetScalePower(double power, bool scrollToPlayhead);
    double ScalePower() const { return m_scalePower; }
    double PixelsPerFrame() const;
    double FrameToX(double frame) const;
    int XToFrame(double x) const;

    /// The horizontal scroll position, taken without reporting it.
    void SetScrollPosition(int x);
    /// The vertical one, taken without reporting it; skipped while the scroll lock is set.
    void SetVerticalScrollPosition(int y);
    void SetScrollLocked(bool locked) { m_scrollLocked = locked; }
    /// The first and last frame the viewport shows.
    std::pair<int, int> VisibleFrameRange() const;
    void CenterOnPlayhead();
    QGraphicsLineItem* PlayheadItem() const { return m_playhead; }

    /// A repaint about a frame later, one for all calls before it; nothing while repaints are
    /// suspended.
    void ThrottledUpdate();
    bool IsRepaintEnabled() const { return m_repaintEnabled; }
    void SetRepaintEnabled(bool enabled) { m_repaintEnabled = enabled; }
    bool IsUpdatePending() const { return m_throttle.isActive(); }

    /// The drop indicator line at `y` (viewport coordinates).
    void ShowDropIndicator(int y);
    bool IsDropIndicatorShown() const { return m_dropIndicatorShown; }
    int DropIndicatorY() const { return m_dropIndicatorY; }
    /// Hides the drop indicator line.
    void FlushPendingUpdates();

    void SetPlayheadSnapped(bool snapped);
    bool IsPlayheadSnapped() const { return m_playheadSnapped; }
    SnapState StartSnapState() const { return m_startSnap; }
    SnapState EndSnapState() const { return m_endSnap; }
    void SetSnapStates(const SnapState& start, const SnapState& end);

    int ScrollOptions() const { return m_scrollOptions; }
    void SetScrollOptions(int options) { m_scrollOptions = options; }

    void OnMessage(const Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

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
    /// The scene's height; the viewport's by default.
    virtual double ContentHeight() const;
    /// Places the items again after a change of zoom, length or height.
    virtual void Relayout();
    int FrameCount() const;

    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

    /// Places the playhead line on the model's current frame, kept within the length.
    void PlacePlayhead();
    /// Places the playhead line on `frame`, kept within the length (frame 0 when it is 0).
    void PlacePlayheadAt(int frame);

private:
    QGraphicsScene* m_scene = nullptr;
    QGraphicsLineItem* m_playhead = nullptr;
    QTimer m_throttle;
    double m_scalePower = 0.5;
    bool m_syncing = false;
    bool m_scrollLocked = false;
    bool m_repaintEnabled = true;
    bool m_dropIndicatorShown = false;
    int m_dropIndicatorY = 0;
    bool m_playheadSnapped = false;
    SnapState m_startSnap;
    SnapState m_endSnap;
    int m_scrollOptions = ScrollSelectionTool | ScrollHorizontalAuto | ScrollVerticalAuto;
};

} // namespace kesp::ui::common
