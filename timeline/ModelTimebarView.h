#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QGraphicsObject>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPointer>

#include <memory>

namespace kesp::ui::common {

/// A timeline view of frames laid out horizontally, 40 scene units a frame: it keeps the shown
/// timeline's length, in and out points, playhead, frame rate and time format, and zooms
/// horizontally by a scale power.
class TimebarScaleView : public QGraphicsView {
    Q_OBJECT

public:
    static constexpr int UnitsPerFrame = 40;

    /// What the view shows of its timeline.
    struct ViewState {
        double frameRate = 25.0;
        /// 1000 time code, 1001 frame numbers.
        int timeFormat = 1000;
        int frameCount = 0;
        int inPoint = 0;
        int outPoint = 0;
        int playhead = 0;
        int scalePower = 0;
    };

    explicit TimebarScaleView(QWidget* parent = nullptr);
    ~TimebarScaleView() override;

    /// Stores both frames and repaints the view.
    virtual void SetInOutPoints(int in, int out);
    /// Stores the frame, kept within the view's length, and repaints the view.
    virtual void SetPlayhead(int frame);
    /// Stores the length, widens the content to it and applies the zoom again (asking to scroll
    /// to the playhead); the horizontal scroll value is reported from the event loop.
    void SetFrameCount(int count);
    /// Zooms horizontally by 2 to the power `power` / 4; `scrollToPlayhead` emits
    /// ScrollToPlayhead once the zoom is applied.
    void SetScalePower(int power, bool scrollToPlayhead);

    const ViewState& State() const { return m_state; }
    /// The rectangle spanning the timeline's length, in scene units.
    QGraphicsRectItem* ContentItem() const { return m_content; }

signals:
    void ScrollToPlayhead();
    void SignalScrolledX(int value);

protected:
    ViewState& MutableState() { return m_state; }
    /// Called when the length changed, before the zoom is applied again.
    virtual void LengthChanged();
    /// Set while the view reports a drag of its own playhead or in/out marker to its model: the
    /// dragged items then stay where the user holds them.
    bool IsReportingDrag() const { return m_reportingDrag; }

    class DragReport {
    public:
        explicit DragReport(TimebarScaleView* view);
        DragReport(const DragReport&) = delete;
        DragReport& operator=(const DragReport&) = delete;
        ~DragReport();

    private:
        TimebarScaleView* m_view;
        bool m_wasReporting;
    };

private:
    ViewState m_state;
    QGraphicsRectItem* m_content = nullptr;
    bool m_reportingDrag = false;
};

/// The time bar's playhead: a marker standing on the current frame.
class TimebarPlayheadHandle : public QGraphicsObject {
    Q_OBJECT

public:
    explicit TimebarPlayheadHandle(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

/// The time bar's in/out range with a handle at either end.
class TimebarInOutMarker : public QGraphicsRectItem {
public:
    explicit TimebarInOutMarker(QGraphicsItem* parent = nullptr);

    /// Places the range and its handles on the frames.
    void SetFrames(int in, int out);
    int InFrame() const { return m_in; }
    int OutFrame() const { return m_out; }
    QGraphicsRectItem* InHandle() const { return m_inHandle; }
    QGraphicsRectItem* OutHandle() const { return m_outHandle; }

private:
    int m_in = 0;
    int m_out = 0;
    QGraphicsRectItem* m_inHandle;
    QGraphicsRectItem* m_outHandle;
};

/// The ruler: ticks spaced by the frame rate, labelled with time code or frame numbers.
class TimebarRulerItem : public QGraphicsItem {
public:
    explicit TimebarRulerItem(const TimebarScaleView* view, QGraphicsItem* parent = nullptr);

    /// The length changed: the ruler's extent follows.
    void LengthChanged();
    /// The label of a frame in the view's current time format.
    QString Label(int frame) const;
    /// The frames between two labelled ticks: the frame rate to the nearest whole frame, at least 1.
    int TickSpacing() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    const TimebarScaleView* m_view;
};

/// The time bar's base: the ruler, the in/out marker and the playhead handle on one scene.
class AbstractModelTimebarView : public TimebarScaleView {
    Q_OBJECT

public:
    static constexpr int BarHeight = 24;

    explicit AbstractModelTimebarView(QWidget* parent = nullptr);
    ~AbstractModelTimebarView() override;

    void SetInOutPoints(int in, int out) override;
    void SetPlayhead(int frame) override;

    TimebarPlayheadHandle* PlayheadHandle() const { return m_handle; }
    TimebarInOutMarker* InOutMarker() const { return m_marker; }
    TimebarRulerItem* Ruler() const { return m_ruler; }

protected:
    void LengthChanged() override;

private:
    QPointer<TimebarPlayheadHandle> m_handle;
    TimebarInOutMarker* m_marker = nullptr;
    TimebarRulerItem* m_ruler = nullptr;
};

/// The ruler strip above a keyframe timeline. It follows one timeline's model: a newly attached
/// model's length, rate, in and out points, playhead and time format are loaded, and the model's
/// field changes keep them current. Pressing or dragging on the bar moves the model's playhead.
class ModelTimebarView : public AbstractModelTimebarView, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    explicit ModelTimebarView(QWidget* parent = nullptr);
    ~ModelTimebarView() override;

    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;
    /// Answers the field changes of the timeline by reading the model (never the message): in
    /// and out points, current frame (centred on the handle while the model is busy), frame
    /// rate (no repaint), length and time format.
    void OnMessage(const Message& message) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DragPlayheadTo(const QPoint& viewportPos);

    bool m_dragging = false;
};

/// The time bar of the controls panel: it shows no in and out points, so their changes are
/// not followed.
class ControlPanelTimebarView : public ModelTimebarView {
    Q_OBJECT

public:
    explicit ControlPanelTimebarView(QWidget* parent = nullptr);

    void OnMessage(const Message& message) override;
};

} // namespace kesp::ui::common
