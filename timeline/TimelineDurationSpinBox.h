#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "widgets/DurationSpinBox.h"

namespace kesp::ui::common {

/// The current-time counter of a timeline: shows the playhead of the observed timeline as a
/// time, follows the playhead (2609) and the length (2601), and moves the playhead to a time
/// typed into it when the editing is finished.
class TimelineDurationSpinBox : public DurationSpinBox, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    explicit TimelineDurationSpinBox(QWidget* parent = nullptr);
    ~TimelineDurationSpinBox() override;

    void OnMessage(const Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

private:
    void Refresh();
};

} // namespace kesp::ui::common
