/*
 * Gathers polylines and strokes them together: first one half-transparent black path holding all
 * the shadows, then one path per colour, so no shadow covers a line of the same batch. The
 * outermost live batch is the current one; its destructor draws what is left. The painter is kept
 * by pointer, so it must stay alive and active until the flush.
 */
#include "viewer/controls/ShadowedLineBatch.h"

#include <QPainter>

namespace kesp::ui::viewer {

namespace {

// The batch in charge on the GUI thread.
ShadowedLineBatch* g_current = nullptr;

// Reads line[0] unchecked; Add and Draw turn away lines of fewer than two points.
void AppendLine(QPainterPath& path, const QPolygonF& line, const QPointF& offset)
{
    // A line that goes on from where the last one ended continues it, so their joint is
    // stroked once, as inside one polyline.
    if (path.elementCount() == 0 || path.currentPosition() != line[0] + offset)
        path.moveTo(line[0] + offset);
    for (int i = 1; i < line.size(); ++i)
        path.lineTo(line[i] + offset);
}

void StrokeAll(QPainter& painter, const QPen& pen, const QPainterPath& shadow,
               const std::vector<std::pair<QRgb, QPainterPath>>& lines)
{
    const QPen keptPen = painter.pen();
    const QBrush keptBrush = painter.brush();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    if (!antialiased)
        painter.setRenderHint(QPainter::Antialiasing, true);
    // A path would be filled with the painter's brush; lines are only stroked.
    painter.setBrush(Qt::NoBrush);
    // Copied before the first setPen, because Draw passes a reference to the painter's own pen.
    QPen stroke = pen;
    stroke.setStyle(Qt::SolidLine);
    stroke.setColor(QColor(0, 0, 0, 128));
    painter.setPen(stroke);
    painter.drawPath(shadow);
    for (const auto& [rgb, path] : lines) {
        stroke.setColor(QColor::fromRgba(rgb));
        painter.setPen(stroke);
        painter.drawPath(path);
    }
    painter.setPen(keptPen);
    painter.setBrush(keptBrush);
    if (!antialiased)
        painter.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace

// A nested batch leaves the outer one in charge, and its destructor then flushes only its own
// lines.
ShadowedLineBatch::ShadowedLineBatch()
    : m_outer(g_current)
{
    if (!m_outer)
        g_current = this;
}

ShadowedLineBatch::~ShadowedLineBatch()
{
    Flush();
    if (g_current == this)
        g_current = nullptr;
}

ShadowedLineBatch* ShadowedLineBatch::Current() { return g_current; }

void ShadowedLineBatch::Add(QPainter& painter, const QPolygonF& line, const QColor& colour)
{
    if (line.size() < 2)
        return;
    const QPen pen = painter.pen();
    // Colour and dash style are not compared, since StrokeAll replaces both. A changed transform
    // or clip does not trigger a flush either, so call Flush before changing them.
    if (m_painter
        && (m_painter != &painter || m_pen.widthF() != pen.widthF() || m_pen.capStyle() != pen.capStyle()
            || m_pen.joinStyle() != pen.joinStyle() || m_pen.isCosmetic() != pen.isCosmetic()))
        Flush();
    if (!m_painter) {
        m_painter = &painter;
        m_pen = pen;
    }
    AppendLine(m_shadow, line, QPointF(1, 1));
    const QRgb rgb = colour.rgba();
    // Colours are drawn in the order first added: red, blue, red strokes both red lines first and
    // blue on top.
    auto found = m_lines.begin();
    while (found != m_lines.end() && found->first != rgb)
        ++found;
    if (found == m_lines.end()) {
        m_lines.emplace_back(rgb, QPainterPath());
        found = m_lines.end() - 1;
    }
    AppendLine(found->second, line, QPointF());
}

void ShadowedLineBatch::Flush()
{
    if (!m_painter)
        return;
    StrokeAll(*m_painter, m_pen, m_shadow, m_lines);
    // A null painter marks the batch as empty; the next Add takes a new painter and pen.
    m_painter = nullptr;
    m_shadow.clear();
    m_lines.clear();
}

// Strokes at once and leaves the current batch alone, so lines still waiting there land on top.
void ShadowedLineBatch::Draw(QPainter& painter, const QPolygonF& line, const QColor& colour)
{
    if (line.size() < 2)
        return;
    QPainterPath shadow;
    AppendLine(shadow, line, QPointF(1, 1));
    std::vector<std::pair<QRgb, QPainterPath>> lines(1);
    lines[0].first = colour.rgba();
    AppendLine(lines[0].second, line, QPointF());
    StrokeAll(painter, painter.pen(), shadow, lines);
}

} // namespace kesp::ui::viewer
