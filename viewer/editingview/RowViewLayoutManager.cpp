/*
 * Lays previews out in one row of equal slots and supplies the right time code when there is a
 * second view.
 */
#include "viewer/editingview/RowViewLayoutManager.h"

namespace kesp::ui::viewer {

const EditingPreviewItem& RowViewLayoutManager::RightTimeCodeSource(const FramePreviews& previews) const
{
    return ViewCount() >= 2 ? ItemAt(previews, 1) : EmptyItem();
}

std::vector<QRectF> RowViewLayoutManager::ViewRects(int width, int height) const
{
    std::vector<QRectF> rects;
    // Guards the division below against a count of zero.
    if (ViewCount() <= 0)
        return rects;
    const double slot = static_cast<double>(width) / ViewCount();
    // Cut to whole pixels: a height of 501 gives 290.
    const double band = static_cast<int>(0.58 * height);
    for (int i = 0; i < ViewCount(); ++i)
        rects.emplace_back(i * slot, 0.21 * height, slot, band);
    return rects;
}

} // namespace kesp::ui::viewer
