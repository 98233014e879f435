#pragma once

#include <QMetaType>

namespace kesp::ui::common {

/// The duration formats of `TimeFormatUtilities::DurationText`; the export time preference
/// stores one of them as its int code.
enum TimeDisplayFormat : int {
    TimeDisplayNatural = 0, ///< the largest unit and the one next below it, in words
    TimeDisplayApproximate = 1, ///< the single largest unit from years down to minutes
    TimeDisplayTimecode = 2, ///< days:hours:minutes:seconds
    TimeDisplaySeconds = 3, ///< whole seconds
};

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::TimeDisplayFormat)
