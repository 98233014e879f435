#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "engines/ledra/core/FrameBlockList.h"
#include "qvtl/QvID.h"
#include "timeline/AbstractTimelineGpxView.h"

namespace kesp::ui::common {

/// The time bar above a timeline: the frames' ruler (frame numbers or time code), the in and out
/// points, the playhead (a press or drag moves it) and the strip of the frames held in the
/// playback cache. It follows its timeline model's field changes, always reading the values from
/// the model, never from the message.
class TimebarGraphicsView : public AbstractTimelineGpxView, public ModelObserverAdaptor<TimelineModel> {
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

    /// The frame the playhead stands on.
    int ShownPlayhead() const { return Playhead(); }
    /// The length in frames the bar last read from its timeline.
    int Length() const { return FrameCount(); }

    /// Moves the playhead onto the frame, kept within the length, and brings it into view.
    void SetPlayhead(int frame) override;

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
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void DrawPlayhead(QPainter* painter, bool snapped) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool IsOwnTimeline(const qvtl::QvID& timelineID) const;
    void RepaintCacheStrip();
    void MovePlayheadTo(const QPoint& viewportPos);

    ledra::FrameBlockList m_cached;
    int m_stripRepaints = 0;
};

/// The time bar of the timeline controls panel: it follows everything but the in and out points.
class ControlPanelTimebarGraphicsView : public TimebarGraphicsView {
    Q_OBJECT

public:
    explicit ControlPanelTimebarGraphicsView(QWidget* parent = nullptr);

    void OnMessage(const Message& message) override;
};

} // namespace kesp::ui::common
