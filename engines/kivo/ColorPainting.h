#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace kesp::ui::kivo {

/// Painting helpers of the widget library.
class ColorPainting {
public:
    /// Fills `rect` with a checkerboard of `first` and `second` squares of `SquareSize` pixels,
    /// the first colour at the rectangle's top-left corner.
    static void PaintCheckerboard(const QRect& rect, QPainter& painter, const QColor& first, const QColor& second);
    static constexpr int SquareSize = 8;
};

} // namespace kesp::ui::kivo
