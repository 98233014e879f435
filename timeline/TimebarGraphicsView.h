#pragma once

#include "engines/ledra/core/FrameBlockList.h"
#include "qvtl/QvID.h"
#include "timeline/AbstractTimelineGpxView.h"

class QGraphicsRectItem;

namespace kesp::ui::common {

/// The time bar above a timeline: the frames' ruler, the playhead (a press or drag moves it) and
/// the strip of the frames held in the playback cache.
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
};

} // namespace kesp::ui::common
