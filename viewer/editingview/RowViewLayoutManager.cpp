#include "viewer/editingview/RowViewLayoutManager.h"

namespace kesp::ui::viewer {

std::vector<QRect> RowViewLayoutManager::Cells(int width, int height) const
{
    const QRect area = PreviewArea(width, height);
    std::vector<QRect> cells;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const int left = area.width() * i / count;
        const int right = area.width() * (i + 1) / count;
        cells.emplace_back(area.x() + left, area.y(), right - left, area.height());
    }
    return cells;
}

} // namespace kesp::ui::viewer
