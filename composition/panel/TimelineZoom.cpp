#include "composition/panel/TimelineZoom.h"

#include <algorithm>
#include <cmath>

namespace kesp::ui::composition {

double RestoredTimelineZoom(double stored, int sliderMinimum, int sliderMaximum)
{
    const double zoom = std::isfinite(stored) ? stored : DefaultTimelineZoom;
    const double low = std::min(sliderMinimum, sliderMaximum) / 100.0;
    const double high = std::max(sliderMinimum, sliderMaximum) / 100.0;
    return std::clamp(zoom, low, high);
}

int TimelineZoomSliderValue(double restoredZoom)
{
    // The zoom is within the slider's range, so the product fits an int; the small bias keeps
    // 0.29 * 100 (28.999...) at 29.
    return static_cast<int>(restoredZoom * 100.0 + 1e-9);
}

} // namespace kesp::ui::composition
