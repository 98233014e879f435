#pragma once

#include "common/EditingViewerData.h"

namespace kesp::ui::viewer {

/// The viewer's names of the editing view's data.
using EditingPreviewItem = common::EditingViewerFrame;
using EditingViewerData = common::EditingViewerData;

} // namespace kesp::ui::viewer
