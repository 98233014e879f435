#pragma once

namespace kesp::ui::common {

/// What part of a timeline an export covers.
enum ExportArea : int {
    ExportArea_Contents = 0,
    /// Between the timeline's in and out points.
    ExportArea_InToOut = 1,
};

} // namespace kesp::ui::common
