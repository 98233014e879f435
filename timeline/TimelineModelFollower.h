#pragma once

#include "common/TimelineModel.h"

namespace kesp::ui::common {

class AbstractTimelineGpxView;

/// Which of a timeline's values a field change touches (both the sequence's 12xx and the
/// composite shot's 26xx field ids).
enum class TimelineField { None, InOut, Playhead, Rate, Length, TimeFormat };
TimelineField TimelineFieldOf(int field);

/// Gives a view its model's rate, length, in and out points, playhead and time format.
void ApplyTimelineModel(AbstractTimelineGpxView& view, const TimelineModel& model);
/// Gives a view the one value a field change touched, read from the model; returns what it was.
TimelineField ApplyTimelineField(AbstractTimelineGpxView& view, const TimelineModel& model, int field);

} // namespace kesp::ui::common
