#pragma once

namespace kesp::ui::composition {

/// The timeline zoom a composite shot starts with.
inline constexpr double DefaultTimelineZoom = 1.0;

/// The zoom a panel restores from the value stored in the project, made safe for the scale
/// slider (which works in hundredths of the zoom, from `sliderMinimum` to `sliderMaximum`) and
/// for the views' scale: a value that is not a finite number counts as the default zoom, and the
/// result lies within the slider's range.
double RestoredTimelineZoom(double stored, int sliderMinimum, int sliderMaximum);

/// The slider position of a restored zoom (its hundredths, truncated).
int TimelineZoomSliderValue(double restoredZoom);

} // namespace kesp::ui::composition
