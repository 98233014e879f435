#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <utility>
#include <vector>

class QPainter;

namespace kesp::ui::viewer {

/// Lines that many controls of one overlay pass draw alike (antialiased, a translucent black
/// shadow one pixel down and right, then the line in its colour), stroked together: all shadows
/// as one path, then one path per colour. A line that starts where the previous one of its colour
/// ended continues it, so their joint is blended once, and a curve of hundreds of segments costs
/// two strokes rather than two per segment.
///
/// While a batch lives, `Current` answers it; the control manager opens one for its overlay
/// pass and flushes it before a control that draws anything else, so the stacking order of the
/// controls holds. Batches nest: an inner one leaves the outer one in charge. GUI thread only.
class ShadowedLineBatch {
public:
    ShadowedLineBatch();
    /// Draws what is left on the painter it was given.
    ~ShadowedLineBatch();
    ShadowedLineBatch(const ShadowedLineBatch&) = delete;
    ShadowedLineBatch& operator=(const ShadowedLineBatch&) = delete;

    /// The batch in charge, or null when none lives.
    static ShadowedLineBatch* Current();

    /// Adds `line` (two points or more) in `colour` with the painter's current pen width and
    /// style. What was added for another painter or with another pen is drawn first.
    void Add(QPainter& painter, const QPolygonF& line, const QColor& colour);
    /// Draws what was added and empties the batch.
    void Flush();
    bool IsEmpty() const { return m_painter == nullptr; }

    /// Draws one line alone, as a batch would.
    static void Draw(QPainter& painter, const QPolygonF& line, const QColor& colour);

private:
    ShadowedLineBatch* m_outer = nullptr;
    QPainter* m_painter = nullptr;
    QPen m_pen;
    QPainterPath m_shadow;
    std::vector<std::pair<QRgb, QPainterPath>> m_lines; // by colour, in the order first added
};

} // namespace kesp::ui::viewer
