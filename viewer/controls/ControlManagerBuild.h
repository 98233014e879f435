#pragma once

namespace kesp::ui::viewer {

class ControlManager;

/// Creates the controls of every object of the manager's timeline: the layers of a shot, or the
/// objects of the editing sequence's video tracks, in order. The manager's rebuild calls it once
/// its old controls are gone.
void BuildTimelineControls(ControlManager& manager);

} // namespace kesp::ui::viewer
