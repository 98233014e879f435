#pragma once

#include "engines/ledra/core/FrameBlockList.h"
#include "qvtl/QvID.h"
#include "timeline/AbstractTimelineGpxView.h"

class QGraphicsRectItem;

namespace kesp::ui::common {

/// The time bar above a timeline: the frames' ruler (frame numbers or time code), the in and out
/// points, the playhead (a press or drag moves it) and the strip of the frames held in the
/// playback cache. It follows its timeline model's field changes, always reading the values from
/// the model, never from the message.
class TimebarGraphicsView : public AbstractTimelineGpxView {
    Q_OBJECT

public:
    explicit TimebarGraphicsView(QWidget* parent = nullptr);
    ~TimebarGraphicsView() override;

    const ledra::FrameBlockList& CachedFrames() const { return m_cached; }
    /// How often the cache strip was repainted.
    int CacheStripRepaints() const { return m_stripRepaints; }

    // Each only for the view's own timeline.
    void OnCacheFramesFound(const qvtl::QvID& timelineID, const kesp::ledra::FrameBlockList& frameBlocks);
    void OnCacheFrameInserted(const qvtl::QvID& timelineID, int frame);
    void OnCacheFramesRemoved(const qvtl::QvID& timelineID, const kesp::ledra::FrameBlockList& frameBlocks);
    void OnCacheFramesCleared(const qvtl::QvID& timelineID);

    int InPoint() const { return m_in; }
    int OutPoint() const { return m_out; }
    double FrameRate() const { return m_frameRate; }
    /// 1000 time code, 1001 frame numbers.
    int TimeFormat() const { return m_timeFormat; }
    /// The frame the playhead line stands on.
    int ShownPlayhead() const { return m_playhead; }
    /// The length in frames the bar last read from its timeline.
    int Length() const { return m_length; }

    /// Shows the in and out points.
    void SetInOutPoints(int in, int out);
    /// Moves the playhead line onto the frame, kept within the length.
    void SetPlayhead(int frame);

    /// A ruler label: the frame number, or its time code at the timeline's rate.
    QString RulerLabel(int frame) const;
    /// Frames between two labelled ticks: a second's worth (the labels drawn skip whole seconds
    /// while they would stand closer than 60 pixels).
    int TickSpacing() const;

    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;
    /// The timeline's in and out points, current frame, rate, length and time format.
    void OnMessage(const Message& message) override;

protected:
    void Relayout() override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool IsOwnTimeline(const qvtl::QvID& timelineID) const;
    void RepaintCacheStrip();
    void MovePlayheadTo(const QPoint& viewportPos);

    ledra::FrameBlockList m_cached;
    int m_stripRepaints = 0;
    int m_in = 0;
    int m_out = 0;
    int m_playhead = 0;
    int m_length = 0;
    double m_frameRate = 25.0;
    int m_timeFormat = 1000;
};

/// The time bar of the timeline controls panel: it follows everything but the in and out points.
class ControlPanelTimebarGraphicsView : public TimebarGraphicsView {
    Q_OBJECT

public:
    explicit ControlPanelTimebarGraphicsView(QWidget* parent = nullptr);

    void OnMessage(const Message& message) override;
};

} // namespace kesp::ui::common
