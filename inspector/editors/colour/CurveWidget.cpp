/*
 * Turns a motion path's points into a drawn curve and turns mouse gestures into calls on the
 * owner. UpdatePoints reads each point at the current time into two caches: a map from pixel
 * column to point, which a press searches, and a list sorted by x, which places the carets. A
 * press selects or inserts a point and fixes its drag bounds, moves work within those bounds, and
 * the release ends the gesture. Painting reads the path afresh and lays the carets, curve and
 * markers over a cached background picture. Both caches depend on the plot rectangle, so a resize
 * rebuilds them.
 */
#include "inspector/editors/colour/CurveWidget.h"

#include "common/application/KespApplication.h"
#include "engines/ledra/effects/ToneCurve.h"
#include "engines/ledra/masks/MotionPath.h"
#include "inspector/editors/colour/TonalRangeCurveWidget.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

// QRect's two-point form includes both corners. A 200 by 150 widget gives left 12, top 7, right
// 192 and bottom 132, so the plot is 181 pixels wide and 126 high.
QRect PlotRectOf(const QSize& size) { return QRect(QPoint(12, 7), QPoint(size.width() - 8, size.height() - 18)); }

QVector<QPointF> ToQt(const std::vector<ledra::ToneCurve::Point>& points)
{
    QVector<QPointF> result;
    result.reserve(int(points.size()));
    for (const auto& point : points)
        result.append(QPointF(point.first, point.second));
    return result;
}

} // namespace

CurveWidget::CurveWidget(QWidget* parent)
    : QWidget(parent)
    , m_plotRect(PlotRectOf(size()))
{
    // Until a path is set, the carets stand under the ends of the identity line.
    m_sortedPositions = {QPointF(0, 0), QPointF(1, 1)};
    setAttribute(Qt::WA_OpaquePaintEvent, m_backgroundColor.alpha() == 255);
    m_caretPixmap = KespApplication::LoadPixmap(QStringLiteral(":/images/images/caret-up.png"), devicePixelRatioF());
}

CurveWidget::~CurveWidget() = default;

// The owner is held through a QPointer, which turns null when the owner is destroyed, so the mouse
// handlers test it before each call.
void CurveWidget::SetOwner(TonalRangeCurveWidget* owner) { m_owner = owner; }

void CurveWidget::SetPath(const PathPtr& path)
{
    m_path = path;
    UpdatePoints();
    update();
}

void CurveWidget::SetBackgroundColor(const QColor& color)
{
    // The colour is part of the cached picture, so the picture must be dropped as well as the
    // widget repainted. The curve colour is not in it, and its setter only repaints.
    m_backgroundColor = color;
    // An opaque background covers the whole widget: nothing under it is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, color.alpha() == 255);
    DropBackground();
    update();
}

void CurveWidget::SetGridColor(const QColor& color)
{
    m_gridColor = color;
    DropBackground();
    update();
}

void CurveWidget::SetIdentityLineColor(const QColor& color)
{
    m_identityLineColor = color;
    DropBackground();
    update();
}

void CurveWidget::SetCurveColor(const QColor& color)
{
    m_curveColor = color;
    update();
}

QPointF CurveWidget::CurveToPixel(const QPointF& curve) const
{
    // With left 12, right 192, top 7 and bottom 132, the curve point (0, 0) lands on pixel (12,
    // 132) and (1, 1) on (192, 7). Y is flipped because widget pixels count downwards.
    const double left = m_plotRect.left(), right = m_plotRect.right();
    const double top = m_plotRect.top(), bottom = m_plotRect.bottom();
    return QPointF(left + (right - left) * curve.x(), bottom - (bottom - top) * curve.y());
}

QPointF CurveWidget::PixelToCurve(const QPointF& pixel) const
{
    const double left = m_plotRect.left(), right = m_plotRect.right();
    const double top = m_plotRect.top(), bottom = m_plotRect.bottom();
    // The divisors count pixels, not the distance between edges. In a plot from 12 to 192 and 7 to
    // 132, column 192 gives 180 / 181, about 0.994, while row 7 gives exactly 1 and row 132 gives
    // 1 / 126.
    return QPointF((pixel.x() - left) / (right - left + 1), (bottom - pixel.y() + 1) / (bottom - top + 1));
}

QPointF CurveWidget::PositionOf(const ledra::PathPoint& point) const
{
    // The value depends on m_time, so the same point may sit elsewhere at another frame. This form
    // of boost::get throws bad_get if the property holds another type.
    const auto value =
        boost::get<qvtl::matl::QvPoint<2, float>>(point.Properties()->ValueAtTime("position", false, m_time));
    return QPointF(value.x, value.y);
}

void CurveWidget::UpdatePoints()
{
    if (!m_path)
        return;
    const double left = m_plotRect.left(), right = m_plotRect.right();
    m_pixelPoints.clear();
    m_sortedPositions.clear();
    for (const ledra::PathPointPtr& point : m_path->Points()) {
        const QPointF position = PositionOf(*point);
        // Points that fall on the same pixel column share one entry and the later one in the path
        // replaces the earlier, so a press on that column can only find the later point.
        m_pixelPoints[int(left + (right - left) * position.x())] = point;
        // Inserting before the first entry with a greater x keeps the list ascending and leaves
        // points of equal x in path order. With no greater entry the point goes to the end.
        const auto after = std::find_if(m_sortedPositions.begin(), m_sortedPositions.end(),
                                        [&](const QPointF& entry) { return entry.x() > position.x(); });
        m_sortedPositions.insert(after, position);
    }
    if (m_path->Points().Count() > 1)
        UpdateCarets();
}

void CurveWidget::UpdateCarets()
{
    const int n = m_sortedPositions.size();
    if (n == 0)
        return;
    // A point dragged off the curve has x = -1 and sorts first, so the caret takes the next one:
    // with x values -1, 0.3 and 1 the first caret stands at 0.3.
    m_firstX = m_sortedPositions.front().x() < 0 && n > 1 ? m_sortedPositions[1].x() : m_sortedPositions.front().x();
    m_lastX = m_sortedPositions.back().x() < 0 && n > 1 ? m_sortedPositions[n - 2].x() : m_sortedPositions.back().x();
}

QVector<QPointF> CurveWidget::DisplayPoints() const
{
    if (!m_path)
        return {};
    return ToQt(ledra::ToneCurve::DisplayPoints(ledra::ToneCurve::Positions(*m_path, m_time)));
}

QVector<QPointF> CurveWidget::SampleCurve(int samplesPerUnit) const
{
    if (!m_path)
        return {};
    const auto points = ledra::ToneCurve::DisplayPoints(ledra::ToneCurve::Positions(*m_path, m_time));
    return ToQt(ledra::ToneCurve::Sample(points, samplesPerUnit));
}

QRect CurveWidget::CaretRect(double x) const
{
    const double left = m_plotRect.left(), right = m_plotRect.right();
    return QRect(int(left + (right - left) * x - 8), m_plotRect.bottom() + 7, 16, 16);
}

void CurveWidget::DropBackground() { m_background = QPixmap(); }

const QPixmap& CurveWidget::Background()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    // The picture is reused only while both its size in device pixels and its ratio match. A 200
    // by 150 widget needs 400 by 300 pixels at ratio 2, so moving to another screen can make the
    // picture stale without a resize.
    if (!m_background.isNull() && m_background.size() == pixels && m_background.devicePixelRatio() == ratio)
        return m_background;
    m_background = QPixmap(pixels);
    // The ratio is set before the painter opens, so that DrawBackground can work in widget
    // coordinates on any screen.
    m_background.setDevicePixelRatio(ratio);
    // An opaque background fills the picture, which is then copied without blending.
    m_background.fill(m_backgroundColor.alpha() == 255 ? m_backgroundColor : QColor(Qt::transparent));
    QPainter painter(&m_background);
    DrawBackground(painter);
    ++m_backgroundRenders;
    return m_background;
}

void CurveWidget::DrawBackground(QPainter& painter) const
{
    const int left = m_plotRect.left(), right = m_plotRect.right();
    const int top = m_plotRect.top(), bottom = m_plotRect.bottom();
    painter.fillRect(rect(), m_backgroundColor);

    const QPoint tl(left - 2, top - 2), tr(right + 2, top - 2), bl(left - 2, bottom + 2), br(right + 2, bottom + 2);
    QPen identity = painter.pen();
    identity.setCosmetic(true);
    identity.setColor(m_identityLineColor);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(identity);
    // The identity line is drawn before the frame and grid, so they cover it where they cross.
    painter.drawLine(QPoint(left - 2, bottom + 3), QPoint(right + 2, top - 1));

    const QPen grid(m_gridColor);
    painter.setPen(grid);
    painter.drawLine(tl, tr);
    painter.drawLine(tr, br);
    painter.drawLine(br, bl);
    painter.drawLine(bl, tl);
    // Integer division puts the lines on whole pixels. With the frame from x = 10 to 194, w is 184
    // and the lines stand at 56, 102 and 148.
    const int w = tr.x() - tl.x(), h = bl.y() - tl.y();
    for (const int x : {tl.x() + w / 4, tl.x() + w / 2, tl.x() + (3 * w) / 4})
        painter.drawLine(QPoint(x, tl.y()), QPoint(x, bl.y()));
    for (const int y : {tl.y() + h / 4, tl.y() + h / 2, tl.y() + (3 * h) / 4})
        painter.drawLine(QPoint(tl.x(), y), QPoint(tr.x(), y));

    // The bars show the tones along each axis: the left one runs from black at the bottom to white
    // at the top, the lower one from black at the left to white at the right. The grid pen is
    // still set, so it outlines them.
    QLinearGradient vertical(tl, bl);
    vertical.setColorAt(0, Qt::white);
    vertical.setColorAt(1, Qt::black);
    painter.setBrush(vertical);
    painter.drawRect(QRect(QPoint(left - 7, top - 2), QPoint(left - 3, bottom + 2)));
    QLinearGradient horizontal(br, bl);
    horizontal.setColorAt(0, Qt::white);
    horizontal.setColorAt(1, Qt::black);
    painter.setBrush(horizontal);
    painter.drawRect(QRect(QPoint(left - 2, bottom + 2), QPoint(right + 1, bottom + 6)));
}

void CurveWidget::paintEvent(QPaintEvent*)
{
    // The frame, grid and tone bars stay the same through a drag: only the carets, the curve and
    // its points are drawn at each step, over the kept picture.
    const QPixmap& background = Background();
    QPainter painter(this);
    const int left = m_plotRect.left(), right = m_plotRect.right();
    const int bottom = m_plotRect.bottom();
    painter.drawPixmap(0, 0, background);

    for (const double x : {m_firstX, m_lastX})
        painter.drawPixmap(int(left + (right - left) * x - 8), bottom + 3, m_caretPixmap);

    // Without a path the background and carets are still shown, but no curve or markers.
    if (!m_path)
        return;
    // The points are read once for both the curve and their markers.
    const auto points = ledra::ToneCurve::DisplayPoints(ledra::ToneCurve::Positions(*m_path, m_time));
    const auto samples = ledra::ToneCurve::Sample(points, int((right - left + 1) / devicePixelRatioF()));
    if (samples.empty())
        return;
    // The path starts on the first sample and then adds a line to every sample, the first
    // included, hence one element more than there are samples in the reserve.
    QPainterPath curve(CurveToPixel(QPointF(samples.front().first, samples.front().second)));
    curve.reserve(int(samples.size()) + 1);
    for (const auto& sample : samples)
        curve.lineTo(CurveToPixel(QPointF(sample.first, sample.second)));
    // Saving and restoring keeps the antialiasing and the curve pen from reaching the markers
    // drawn next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(m_curveColor);
    painter.drawPath(curve);
    painter.restore();
    DrawPointMarkers(painter, ToQt(points));
    // Drawn last so that it lies over the plain marker of the same point. While the point is off
    // the curve at x = -1 it maps to pixel 12 - 180 = -168 in a 200 wide widget, so no marker is
    // seen.
    if (m_selectedPoint)
        DrawPointMarker(painter, PositionOf(*m_selectedPoint), true, WholePixels(painter));
}

void CurveWidget::DrawPointMarkers(QPainter& painter, const QVector<QPointF>& points) const
{
    const bool wholePixels = WholePixels(painter);
    for (const QPointF& point : points)
        DrawPointMarker(painter, point, false, wholePixels);
}

bool CurveWidget::WholePixels(const QPainter& painter)
{
    const QTransform device = painter.deviceTransform();
    // QTransform's types are ordered by complexity, so this accepts identity and pure translation
    // only. A pixel ratio of 2 counts as scaling and sends the markers down the drawRect route.
    return device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx())
        && device.dy() == std::floor(device.dy());
}

void CurveWidget::DrawPointMarker(QPainter& painter, const QPointF& position, bool selected, bool wholePixels) const
{
    // A square of 3 (5 when selected) outlined in white.
    const QPointF at = CurveToPixel(position);
    const int side = selected ? 5 : 3;
    const double offset = selected ? 3 : 2;
    const QColor fill = selected ? m_curveColor : QColor(Qt::black);
    if (wholePixels) {
        // Unscaled, the painter draws that square as a white ring one pixel wider than the side
        // round (side - 1) squared of the fill, at the whole pixels below its corner whatever the
        // fraction: those pixels are filled directly, which is several times quicker.
        const int x = int(std::floor(at.x() - offset)), y = int(std::floor(at.y() - offset));
        const QColor ring(Qt::white);
        painter.fillRect(QRect(x + 1, y + 1, side - 1, side - 1), fill);
        painter.fillRect(QRect(x, y, side + 1, 1), ring);
        painter.fillRect(QRect(x, y + side, side + 1, 1), ring);
        painter.fillRect(QRect(x, y + 1, 1, side - 1), ring);
        painter.fillRect(QRect(x + side, y + 1, 1, side - 1), ring);
        return;
    }
    // The caller uses the same painter for the next marker, so the pen and brush are put back at
    // the end.
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    QPen white(Qt::white);
    white.setCosmetic(true);
    painter.setPen(white);
    painter.setBrush(fill);
    painter.drawRect(QRectF(at.x() - offset, at.y() - offset, side, side));
    painter.setPen(pen);
    painter.setBrush(brush);
}

void CurveWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_selectedPoint.reset();
    m_caretDrag = false;
    const QPoint press = event->pos();
    const bool inside = m_plotRect.contains(press);

    // The nearest point column; a tie goes to the column on the right.
    auto nearest = m_pixelPoints.lower_bound(press.x());
    if (!m_pixelPoints.empty()) {
        if (nearest == m_pixelPoints.end())
            --nearest;
        else if (nearest != m_pixelPoints.begin()) {
            const auto before = std::prev(nearest);
            if (std::abs(before->first - press.x()) < std::abs(nearest->first - press.x()))
                nearest = before;
        }
    }
    // Only the horizontal distance counts, so a press far above or below a point still takes it.
    // With columns 40 and 60, a press at 49 takes the first, while at 50 both are 10 away and
    // neither is near.
    const bool near = nearest != m_pixelPoints.end() && std::abs(nearest->first - press.x()) < 10;
    const QPointF curve = PixelToCurve(press);

    if (!near) {
        if (inside && m_owner && m_path) {
            const auto point = ledra::PathPoint::Create(float(curve.x()), float(curve.y()), qvtl::QvID::Null());
            m_owner->InsertPoint(point);
            // Selecting the new point lets the same press carry on as a drag.
            m_selectedPoint = point;
        }
    } else {
        const PointPtr point = nearest->second;
        const QPointF mapped = CurveToPixel(PositionOf(*point));
        // A press within one pixel of the point only selects it. Moving it there would shift it,
        // since the two mappings are not inverses: a point at (0, 0) under its own pixel would
        // come back with y about 0.008 in a plot 126 pixels high.
        const bool away = std::abs(press.y() - mapped.y()) > 1 || std::abs(press.x() - mapped.x()) > 1;
        if (away && inside && m_owner)
            m_owner->MovePoint(point, curve);
        // The caret rectangles lie below the plot, so a press there is not inside and the point
        // has not been moved above. The drag that follows keeps its y.
        if (CaretRect(m_firstX).contains(press) || CaretRect(m_lastX).contains(press))
            m_caretDrag = true;
        m_selectedPoint = point;
    }
    // This follows the insert or move, so the bounds are worked out from the selection just made.
    UpdateDragBounds();
    UpdateCarets();
    update();
}

void CurveWidget::UpdateDragBounds()
{
    // The full range stands for a side with no neighbour, and for both sides if the selected point
    // is not in the path.
    m_lowerBound = 0.0;
    m_upperBound = 1.0;
    if (!m_selectedPoint || !m_path)
        return;
    std::vector<std::pair<double, PointPtr>> sorted;
    for (const ledra::PathPointPtr& point : m_path->Points())
        sorted.emplace_back(PositionOf(*point).x(), point);
    // Only x is compared, so points of equal x keep their path order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto at =
        std::find_if(sorted.begin(), sorted.end(), [&](const auto& entry) { return entry.second == m_selectedPoint; });
    if (at == sorted.end())
        return;
    // Neighbours at 0.25 and 0.75 give bounds of 0.26 and 0.74. The gap of 0.01 is wider than the
    // 0.005 at which display points are merged.
    if (at != sorted.begin())
        m_lowerBound = std::prev(at)->first + 0.01;
    if (std::next(at) != sorted.end())
        m_upperBound = std::next(at)->first - 0.01;
}

void CurveWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selectedPoint)
        return;
    const QPointF target = PixelToCurve(event->pos());
    double x = target.x(), y = target.y();
    // The selected point may have left the path since the press. The drag then changes nothing.
    const bool held = m_path && m_path->Points().IndexOf(m_selectedPoint) != ledra::MotionPath::PointList::npos;
    if (held && m_owner) {
        if (m_caretDrag)
            y = PositionOf(*m_selectedPoint).y();
        // Clamping comes before the bounds test, so an end point pulled past the edge of the plot
        // stops at 0 or 1 instead of leaving the curve.
        y = std::clamp(y, 0.0, 1.0);
        x = std::clamp(x, 0.0, 1.0);
        // With bounds 0.26 and 0.74, a target of 0.8 takes the point off the curve. In a path of
        // two points it stops at the bound instead, so a drag cannot leave fewer than two.
        if (x < m_lowerBound || x > m_upperBound) {
            if (m_path->Points().Count() <= 2)
                x = x < m_lowerBound ? m_lowerBound : m_upperBound;
            else
                x = -1.0;
        }
        m_owner->MovePoint(m_selectedPoint, QPointF(x, y));
    }
    UpdateCarets();
    update();
}

void CurveWidget::mouseReleaseEvent(QMouseEvent*)
{
    // The position is read from the point itself, so dragging back between the bounds before the
    // release keeps the point. A float holds -1 exactly, so the equality test is reliable.
    if (m_selectedPoint && m_owner && PositionOf(*m_selectedPoint).x() == -1.0)
        m_owner->RemovePoint(m_selectedPoint);
    m_selectedPoint.reset();
    update();
}

void CurveWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The rectangle comes first because UpdatePoints computes the pixel columns from it.
    m_plotRect = PlotRectOf(size());
    DropBackground();
    UpdatePoints();
}

} // namespace kesp::ui::common
