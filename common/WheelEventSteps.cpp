#include "common/WheelEventSteps.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

int WheelEventSteps(int& remainder, const QWheelEvent& event)
{
    const bool alt = event.modifiers().testFlag(Qt::AltModifier);
    int steps = 0;
    if (!event.pixelDelta().isNull()) {
        const int value = (alt ? event.pixelDelta().x() : event.pixelDelta().y()) + remainder;
        remainder = value % 2;
        steps = value / 2;
    } else {
        // The angle delta comes in eighths of a degree; half a degree counts as a whole one, so
        // that two half notches (7.5 degrees each) add up to a step.
        const int eighths = alt ? event.angleDelta().x() : event.angleDelta().y();
        const int degrees = static_cast<int>(std::lround(eighths * 0.125));
        const int value = degrees + remainder;
        remainder = value % 15;
        steps = value / 15;
    }
    return std::clamp(steps, -1, 1);
}

int WheelEventSteps(int* remainder, const QWheelEvent* event)
{
    if (!remainder || !event)
        return 0;
    return WheelEventSteps(*remainder, *event);
}

} // namespace kesp::ui::common
