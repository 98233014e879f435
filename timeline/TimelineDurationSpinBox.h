#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "widgets/DurationSpinBox.h"

namespace kesp::ui::common {

/// The current-frame box of a timeline: shows the playhead of the observed timeline as a time
/// code or as "Frame " and a number, up to the last frame, and moves the playhead as its value
/// changes.
class TimelineDurationSpinBox : public DurationSpinBox, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    explicit TimelineDurationSpinBox(QWidget* parent = nullptr);
    ~TimelineDurationSpinBox() override;

    void SetTimeFormat(int32_t format) override;
    void OnMessage(const Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

private:
    void ApplyFrameRate(const TimelineModel& model);
    void ApplyMaximum(const TimelineModel& model);
    void ShowPlayhead(const TimelineModel& model);
};

} // namespace kesp::ui::common
