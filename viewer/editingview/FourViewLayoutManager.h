#pragma once

#include "viewer/editingview/ViewerLayoutManager.h"

namespace kesp::ui::viewer {

/// Four previews: the last two large, side by side above the bar (slot 3 on the left, slot 2
/// on the right, each half the width, 0.58 of the height high from 0.12 up), the first two
/// small above them (a quarter of the width, 0.29 of the height high from 0.7 up) with their
/// left edges at the two given parts of the width: the far left and right (0 and 0.75) or the
/// middle (0.25 and 0.5). The bar prints the large frames' codes.
class FourViewLayoutManager : public ViewerLayoutManager {
public:
    FourViewLayoutManager(int viewCount, float barFraction, float firstSmallLeft, float secondSmallLeft);

    float FirstSmallLeft() const { return m_firstSmallLeft; }
    float SecondSmallLeft() const { return m_secondSmallLeft; }

    const EditingPreviewItem& LeftTimeCodeSource(const FramePreviews& previews) const override;
    const EditingPreviewItem& RightTimeCodeSource(const FramePreviews& previews) const override;
    std::vector<QRectF> ViewRects(int width, int height) const override;

private:
    float m_firstSmallLeft;
    float m_secondSmallLeft;
};

} // namespace kesp::ui::viewer
