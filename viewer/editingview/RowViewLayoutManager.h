#pragma once

#include "viewer/editingview/ViewerLayoutManager.h"

namespace kesp::ui::viewer {

/// `count` previews side by side in one row, in preview order from the left.
class RowViewLayoutManager : public ViewerLayoutManager {
public:
    using ViewerLayoutManager::ViewerLayoutManager;
    std::vector<QRect> Cells(int width, int height) const override;
};

} // namespace kesp::ui::viewer
