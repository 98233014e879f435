#pragma once

#include "common/EditingViewerData.h"

namespace kesp::ui::viewer {

/// The viewer's names of the editing view's data.
using EditingPreviewItem = common::EditingViewerFrame;
using EditingViewerData = common::EditingViewerData;

/// What the sequence viewer shows; field 9100 of its messages carries it as an `int`.
enum ViewerMode : int {
    ViewerModeNormal = 1000, ///< the sequence's frame at the playhead
    ViewerModeEditing = 1001, ///< the frames a drag's editing-view data names
};

} // namespace kesp::ui::viewer
