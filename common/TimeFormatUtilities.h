#pragma once

#include <QString>

namespace kesp::ui::common {

/// Turns durations into the texts shown to users (export elapsed times, age of recent projects).
class TimeFormatUtilities {
public:
    /// The duration in the format given by its `TimeDisplayFormat` code; an unknown code
    /// gives an empty text, and so does format 1 for a duration under 59 seconds.
    static QString DurationText(int format, quint64 milliseconds);
};

} // namespace kesp::ui::common
