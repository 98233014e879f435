#pragma once

#include <memory>
#include <variant>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class AbstractSequenceTrack;
class Transition;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TimelineModel;
class TreeItem;

/// The timeline-level object that owns a row's key frames and whose start frame their times
/// count from: a clip, a track, a transition or a layer.
using TopLevelObject =
    std::variant<std::shared_ptr<ledra::AbstractSequenceObject>, std::shared_ptr<ledra::AbstractSequenceTrack>,
                 std::shared_ptr<ledra::Transition>, std::shared_ptr<ledra::AbstractLayer>>;

/// The owner of the row's key frames; std::runtime_error "unsupported top level type" when the
/// model gives anything else (nothing included).
TopLevelObject FindTopLevelObject(const TimelineModel& model, const std::shared_ptr<TreeItem>& row);
/// The same for a model held by pointer; an empty model throws as an empty owner does.
TopLevelObject TopLevelObjectOf(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row);

} // namespace kesp::ui::common
