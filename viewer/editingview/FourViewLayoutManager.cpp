#include "viewer/editingview/FourViewLayoutManager.h"

namespace kesp::ui::viewer {

FourViewLayoutManager::FourViewLayoutManager(int count, double value, double firstTimeCodePosition,
                                             double secondTimeCodePosition)
    : ViewerLayoutManager(count, value)
    , m_first(firstTimeCodePosition)
    , m_second(secondTimeCodePosition)
{
}

std::vector<QRect> FourViewLayoutManager::Cells(int width, int height) const
{
    const QRect area = PreviewArea(width, height);
    const int midX = area.width() / 2;
    const int midY = area.height() / 2;
    // OpenGL counts rows from the bottom: the top row lies above the middle.
    const QRect topLeft(area.x(), area.y() + midY, midX, area.height() - midY);
    const QRect topRight(area.x() + midX, area.y() + midY, area.width() - midX, area.height() - midY);
    const QRect bottomLeft(area.x(), area.y(), midX, midY);
    const QRect bottomRight(area.x() + midX, area.y(), area.width() - midX, midY);
    return {topLeft, topRight, bottomLeft, bottomRight};
}

} // namespace kesp::ui::viewer
