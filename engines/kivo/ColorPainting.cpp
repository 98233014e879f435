/*
 * Fills the whole area with the first colour, then paints the second over alternate squares.
 */
#include "engines/kivo/ColorPainting.h"

#include <QPainter>

namespace kesp::ui::kivo {

void ColorPainting::PaintCheckerboard(const QRect& rect, QPainter& painter, const QColor& first, const QColor& second)
{
    if (rect.isEmpty())
        return;
    painter.save();
    // Translucent colours replace the pixels beneath instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, first);
    for (int y = rect.top(), row = 0; y <= rect.bottom(); y += SquareSize, ++row) {
        // Even rows start one square in, at 8, 24 and so on.
        for (int x = rect.left() + ((row % 2) ? 0 : SquareSize); x <= rect.right(); x += 2 * SquareSize)
            painter.fillRect(QRect(x, y, SquareSize, SquareSize).intersected(rect), second);
    }
    painter.restore();
}

} // namespace kesp::ui::kivo
