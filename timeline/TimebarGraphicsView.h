#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "engines/ledra/core/FrameBlockList.h"
#include "qvtl/QvID.h"
#include "timeline/AbstractTimebarGpxView.h"

namespace kesp::ui::common {

/// The timebar of one timeline model (an editing sequence or a composite shot): it follows the
/// model's field changes, always reading the values from the model, applies the user's playhead
/// and in/out edits to it and shows the frames the render cache holds.
class TimebarGraphicsView : public AbstractTimebarGpxView, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    explicit TimebarGraphicsView(QWidget* parent = nullptr);
    ~TimebarGraphicsView() override;

    const ledra::FrameBlockList& CachedFrames() const;
    /// How often the cache marks were repainted.
    int CacheStripRepaints() const;

    // Each only for the view's own timeline.
    void OnCacheFramesFound(const qvtl::QvID& timelineID, const kesp::ledra::FrameBlockList& frameBlocks);
    void OnCacheFrameInserted(const qvtl::QvID& timelineID, int frame);
    void OnCacheFramesRemoved(const qvtl::QvID& timelineID, const kesp::ledra::FrameBlockList& frameBlocks);
    void OnCacheFramesCleared(const qvtl::QvID& timelineID);

    /// The frame the playhead stands on.
    int ShownPlayhead() const { return Playhead(); }
    /// The length in frames the bar last read from its timeline.
    int Length() const { return FrameCount(); }
    /// A ruler label: the frame number, or its time code at the timeline's rate.
    QString RulerLabel(int frame) const;

    void PlayheadFrameChanged(int frame) override;
    void InOutFramesChanged(int inFrame, int outFrame) override;
    void InOutFramesCommitted(int inFrame, int outFrame) override;

    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;
    /// The timeline's in and out points, current frame, rate, length and time format.
    void OnMessage(const Message& message) override;

private:
    bool IsOwnTimeline(const qvtl::QvID& timelineID) const;
    void RepaintCacheMarks();
};

/// The timebar of the timeline controls panel: it follows everything but the in and out points.
class ControlPanelTimebarGraphicsView : public TimebarGraphicsView {
    Q_OBJECT

public:
    explicit ControlPanelTimebarGraphicsView(QWidget* parent = nullptr);

    void OnMessage(const Message& message) override;
};

} // namespace kesp::ui::common
