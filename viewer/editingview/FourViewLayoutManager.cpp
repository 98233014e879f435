/*
 * Places four previews by fixed proportions of the view and picks the items whose time codes are
 * printed.
 */
#include "viewer/editingview/FourViewLayoutManager.h"

namespace kesp::ui::viewer {

FourViewLayoutManager::FourViewLayoutManager(int viewCount, float barFraction, float firstSmallLeft,
                                             float secondSmallLeft)
    : ViewerLayoutManager(viewCount, barFraction)
    , m_firstSmallLeft(firstSmallLeft)
    , m_secondSmallLeft(secondSmallLeft)
{
}

const EditingPreviewItem& FourViewLayoutManager::LeftTimeCodeSource(const FramePreviews& previews) const
{
    // Slot 3 is the left large rectangle in ViewRects, so the two orders must change together.
    return ItemAt(previews, 3);
}

const EditingPreviewItem& FourViewLayoutManager::RightTimeCodeSource(const FramePreviews& previews) const
{
    return ItemAt(previews, 2);
}

std::vector<QRectF> FourViewLayoutManager::ViewRects(int width, int height) const
{
    const double w = width;
    const double h = height;
    // At 1000 by 500, the small rectangles are 250 by 145 from y 350, the large ones 500 by 290
    // from y 60.
    return {QRectF(m_firstSmallLeft * w, 0.7 * h, 0.25 * w, 0.29 * h),
            QRectF(m_secondSmallLeft * w, 0.7 * h, 0.25 * w, 0.29 * h), QRectF(w / 2, 0.12 * h, w / 2, 0.58 * h),
            QRectF(0.0, 0.12 * h, w / 2, 0.58 * h)};
}

} // namespace kesp::ui::viewer
