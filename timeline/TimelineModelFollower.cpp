/*
 * Copies a timeline model's state into a timeline view, either whole or just the values that
 * belong to a changed field code. ApplyTimelineField maps the code to a kind through
 * TimelineFieldOf, applies only that kind and returns it, so the caller can tell what was updated;
 * an unlisted code gives None and leaves the view untouched. The code carries no value: model
 * values are read at the time of the call.
 */
#include "timeline/TimelineModelFollower.h"

#include "engines/ledra/core/AudioVideoSettings.h"
#include "timeline/AbstractTimelineGpxView.h"

namespace kesp::ui::common {

TimelineField TimelineFieldOf(int field)
{
    switch (field) {
    case 1201:
    case 1202:
    case 2607:
    case 2608: return TimelineField::InOut;
    case 1203:
    case 5550:
    case 2609:
    case 5551: return TimelineField::Playhead;
    case 1204:
    case 2604: return TimelineField::Rate;
    case 1205:
    case 2601: return TimelineField::Length;
    case 1210:
    case 2618: return TimelineField::TimeFormat;
    default: return TimelineField::None;
    }
}

void ApplyTimelineModel(AbstractTimelineGpxView& view, const TimelineModel& model)
{
    const ledra::AudioVideoSettings settings = model.Settings();
    view.SetFrameRate(settings.FrameRate());
    view.SetTimeFormat(model.TimeDisplayFormat());
    view.SetInOutPoints(model.InPoint(), model.OutPoint());
    // The length goes in before the playhead, so that a view which limits its playhead does so by
    // the new length.
    view.SetFrameCount(static_cast<int>(settings.FrameCount()));
    view.SetPlayhead(model.PlayheadFrame());
}

TimelineField ApplyTimelineField(AbstractTimelineGpxView& view, const TimelineModel& model, int field)
{
    const TimelineField kind = TimelineFieldOf(field);
    switch (kind) {
    case TimelineField::InOut: view.SetInOutPoints(model.InPoint(), model.OutPoint()); break;
    case TimelineField::Playhead: view.SetPlayhead(model.PlayheadFrame()); break;
    case TimelineField::Rate: view.SetFrameRate(model.Settings().FrameRate()); break;
    case TimelineField::Length:
        view.SetFrameCount(static_cast<int>(model.Settings().FrameCount()));
        // The playhead shown stays, within the new length where the view keeps it within.
        view.SetPlayhead(view.Playhead());
        break;
    case TimelineField::TimeFormat: view.SetTimeFormat(model.TimeDisplayFormat()); break;
    case TimelineField::None: break;
    }
    return kind;
}

} // namespace kesp::ui::common
