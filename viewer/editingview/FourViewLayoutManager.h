#pragma once

#include "viewer/editingview/ViewerLayoutManager.h"

namespace kesp::ui::viewer {

/// Four previews in a 2 x 2 grid: the first two in the top row, the other two below, each row
/// from the left. The two further values place the time code of the editing view's time-code
/// bar, which is not drawn here; they are kept as given.
class FourViewLayoutManager : public ViewerLayoutManager {
public:
    FourViewLayoutManager(int count, double value, double firstTimeCodePosition, double secondTimeCodePosition);
    std::vector<QRect> Cells(int width, int height) const override;

    double FirstTimeCodePosition() const { return m_first; }
    double SecondTimeCodePosition() const { return m_second; }

private:
    double m_first;
    double m_second;
};

} // namespace kesp::ui::viewer
