/*
 * Rules a background whose spacing adapts to the zoom. `paint` takes the visible rectangle in item
 * coordinates, works out the pixels a unit covers each way, and leaves the drawing to one helper
 * for time and one for values. Both pick their spacing from a table sorted from small to large:
 * the value table is built once in the constructor, the time table again whenever the frame rate
 * is set. The setters only store their value and ask for a repaint.
 */
#include "timeline/graph/ValueGraphGridGraphicsItem.h"

#include "common/TimelineTime.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>
#include <limits>

namespace kesp::ui::common {

namespace {

/// The viewport of the scene's first view in item coordinates; empty without a view.
QRectF VisibleRect(const QGraphicsItem& item)
{
    if (!item.scene() || item.scene()->views().isEmpty())
        return {};
    const QGraphicsView* view = item.scene()->views().first();
    const QPolygonF scene = view->mapToScene(view->viewport()->rect());
    return item.mapFromScene(scene).boundingRect().normalized();
}

} // namespace

ValueGraphGridGraphicsItem::ValueGraphGridGraphicsItem()
{
    // Without this flag Qt passes the whole bounding rectangle as `exposedRect`, and the clip in
    // `paint` would not narrow to the part that needs drawing.
    setFlag(ItemUsesExtendedStyleOption);
    setPen(Qt::NoPen);
    // 0.01, 0.05, 0.1, 0.5, 1, 5 ... alternately times 5 and times 2.
    const double largest = std::numeric_limits<double>::max();
    for (double step = 0.01; step < largest;) {
        m_valueSteps.push_back(step);
        const double five = step * 5.0;
        if (!(five < largest))
            break;
        m_valueSteps.push_back(five);
        step = five * 2.0;
    }
    SetFrameRate(25.0);
}

bool ValueGraphGridGraphicsItem::collidesWithPath(const QPainterPath&, Qt::ItemSelectionMode) const { return false; }

void ValueGraphGridGraphicsItem::SetFrameRate(double frameRate)
{
    m_frameRate = frameRate;
    // A NaN or infinite rate counts as 0, which leaves only the 200-unit step. At 25 frames per
    // second one second is 25 * 40 = 1000 units.
    const int r = std::isfinite(frameRate) ? timeline::RoundHalfUp(frameRate) : 0;
    m_timeSteps = {200.0};
    if (r > 0) {
        for (const double seconds : {1.0, 5.0, 15.0, 60.0, 300.0, 900.0, 3600.0})
            m_timeSteps.push_back(r * 40.0 * seconds);
    }
    update();
}

void ValueGraphGridGraphicsItem::SetLineColor(const QColor& color)
{
    m_lineColor = color;
    update();
}

void ValueGraphGridGraphicsItem::SetLabelColor(const QColor& color)
{
    m_labelColor = color;
    update();
}

ValueGraphGridGraphicsItem::TimeStep ValueGraphGridGraphicsItem::TimeStepAt(double pixelsPerUnit) const
{
    std::size_t chosen = m_timeSteps.size() - 1;
    for (std::size_t i = 0; i < m_timeSteps.size(); ++i) {
        // At 25 frames per second and 0.1 pixels per unit, 200 units give 20 pixels and 1000 give
        // 100, so the one-second step wins.
        if (m_timeSteps[i] * pixelsPerUnit > 90.0) {
            chosen = i;
            break;
        }
    }
    // A table with a single entry ends here too, so a rate that isn't finite never reaches the
    // rounding below.
    if (chosen == 0)
        return {m_timeSteps[0], 5};
    // The remainder picks a count that suits the rate: 25 gives 5 parts of a second, 12 leaves 2
    // and gives 4 (3 frames each), 24 leaves 4 and gives 6 (4 frames each).
    const int r = timeline::RoundHalfUp(m_frameRate) % 5;
    return {m_timeSteps[chosen], r == 0 ? 5 : (r <= 2 ? 4 : 6)};
}

double ValueGraphGridGraphicsItem::ValueStepAt(double pixelsPerUnit) const
{
    for (const double step : m_valueSteps) {
        // At 100 pixels per unit 0.1 gives 10 and 0.5 gives 50, so 0.5 is chosen.
        if (timeline::RoundHalfUp(step * pixelsPerUnit) >= 40)
            return step;
    }
    return m_valueSteps.back();
}

QString ValueGraphGridGraphicsItem::ValueLabel(double value, double step)
{
    return QString::number(value, 'f', step <= 1.0 ? 2 : 0);
}

void ValueGraphGridGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF visible = VisibleRect(*this);
    if (visible.isEmpty())
        return;
    painter->save();
    painter->setClipRect(option->exposedRect);
    const double horizontal = sceneTransform().m11();
    // The painter's y scale is negative when values grow upwards on the screen, so its negation is
    // the pixels per graph unit. Without that flip no value lines are drawn.
    const double vertical = -painter->transform().m22();
    if (horizontal > 0.0)
        PaintTimeLines(painter, visible, horizontal);
    if (vertical > 0.0 && std::isfinite(vertical))
        PaintValueLines(painter, visible, vertical);
    painter->restore();
}

void ValueGraphGridGraphicsItem::PaintTimeLines(QPainter* painter, const QRectF& visible, double horizontalScale) const
{
    const TimeStep step = TimeStepAt(horizontalScale);
    QPen pen(m_lineColor, 1);
    pen.setCosmetic(true);
    painter->setPen(pen);
    const double s = step.spacing;
    const long long first = static_cast<long long>(std::floor(visible.left() / s));
    const long long last = static_cast<long long>(std::ceil(visible.right() / s));
    for (long long k = first; k <= last; ++k) {
        const double x = static_cast<long long>(k * s);
        painter->setOpacity(1.0);
        painter->drawLine(QPointF(x, visible.top()), QPointF(x, visible.bottom()));
        if (k == last)
            break;
        painter->setOpacity(0.5);
        for (int i = 1; i < step.subdivisions; ++i) {
            const double sub = static_cast<long long>(k * s + s / step.subdivisions * i);
            painter->drawLine(QPointF(sub, visible.top()), QPointF(sub, visible.bottom()));
        }
    }
    painter->setOpacity(1.0);
}

void ValueGraphGridGraphicsItem::PaintValueLines(QPainter* painter, const QRectF& visible, double verticalScale) const
{
    const double d = ValueStepAt(verticalScale);
    const long long first = static_cast<long long>(std::floor(visible.top() / d));
    const long long last = static_cast<long long>(std::ceil(visible.bottom() / d));
    if (last - first > 10000)
        return;
    const QFontMetrics metrics = scene() && !scene()->views().isEmpty() ? scene()->views().first()->fontMetrics()
                                                                        : QFontMetrics(painter->font());
    for (long long k = first; k <= last; ++k) {
        // Multiplying rather than adding up steps keeps rounding errors from piling up over the
        // lines.
        const double w = k * d;
        QPen pen(m_lineColor, k == 0 ? 2 : 1);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->drawLine(QPointF(visible.left(), w), QPointF(visible.right(), w));
        const QString text = ValueLabel(w, d);
        // The label is placed in device pixels, because the item's transform would stretch and
        // mirror the text. Its box stands on the line, 15 pixels from the left.
        const QPointF device = painter->transform().map(QPointF(visible.left(), w));
        painter->save();
        painter->resetTransform();
        painter->setPen(m_labelColor);
        const int height = metrics.height();
        painter->drawText(QRectF(15, device.y() - height, metrics.horizontalAdvance(text), height), Qt::AlignCenter,
                          text);
        painter->restore();
    }
}

} // namespace kesp::ui::common
