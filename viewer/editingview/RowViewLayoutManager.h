#pragma once

#include "viewer/editingview/ViewerLayoutManager.h"

namespace kesp::ui::viewer {

/// One or two previews side by side above the bar, in slot order from the left, each in a slot
/// of the target's width over the view count, from 0.21 of the height up, 0.58 of it high. The
/// bar prints the first preview's code on the left and, with two views, the second's on the
/// right.
class RowViewLayoutManager : public ViewerLayoutManager {
public:
    using ViewerLayoutManager::ViewerLayoutManager;
    const EditingPreviewItem& RightTimeCodeSource(const FramePreviews& previews) const override;
    std::vector<QRectF> ViewRects(int width, int height) const override;
};

} // namespace kesp::ui::viewer
