#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <map>
#include <memory>

namespace kesp::ledra {
class MotionPath;
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TonalRangeCurveWidget;

/// The plot of one tone curve: a natural cubic spline through the points of a motion path (x the
/// input tone, y the output tone, both 0 to 1). A click adds a point, a drag moves one, the carets
/// under the plot move the end points sideways, and a point dragged past a neighbour leaves the
/// curve (x = -1) and is removed on release. The widget never edits the model: every gesture is a
/// call on its owner, which pushes the undo command. GUI thread only.
class CurveWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(QColor gridColor READ GridColor WRITE SetGridColor)
    Q_PROPERTY(QColor identityLineColor READ IdentityLineColor WRITE SetIdentityLineColor)
    Q_PROPERTY(QColor curveColor READ CurveColor WRITE SetCurveColor)

public:
    using PathPtr = std::shared_ptr<ledra::MotionPath>;
    using PointPtr = std::shared_ptr<ledra::PathPoint>;

    explicit CurveWidget(QWidget* parent = nullptr);
    ~CurveWidget() override;

    void SetOwner(TonalRangeCurveWidget* owner);
    /// Replaces the curve (null for none), rereads its points and repaints.
    void SetPath(const PathPtr& path);
    const PathPtr& Path() const { return m_path; }
    /// The frame the points are read at; the caller follows it with UpdatePoints.
    void SetTime(int time) { m_time = time; }
    int Time() const { return m_time; }
    void UpdatePoints();

    QColor BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(const QColor& color);
    QColor GridColor() const { return m_gridColor; }
    void SetGridColor(const QColor& color);
    QColor IdentityLineColor() const { return m_identityLineColor; }
    void SetIdentityLineColor(const QColor& color);
    QColor CurveColor() const { return m_curveColor; }
    void SetCurveColor(const QColor& color);

    /// The plot area: left 12, top 7, right = width - 8, bottom = height - 18.
    QRect PlotRect() const { return m_plotRect; }
    /// Curve space to widget pixels: X = left + (right - left) x, Y = bottom - (bottom - top) y.
    QPointF CurveToPixel(const QPointF& curve) const;
    /// Widget pixels to curve space: x = (px - left) / (right - left + 1),
    /// y = (bottom - py + 1) / (bottom - top + 1). Not the exact inverse of CurveToPixel.
    QPointF PixelToCurve(const QPointF& pixel) const;

    /// The points the curve passes through: those with a finite x >= 0 and y, points closer than
    /// 0.005 in x merged into one at the lower y, in ascending x.
    QVector<QPointF> DisplayPoints() const;
    /// The drawn curve, `samplesPerUnit` samples per unit of x, flat outside the end points and
    /// clamped into the unit square; empty with fewer than two display points.
    QVector<QPointF> SampleCurve(int samplesPerUnit) const;

    const PointPtr& SelectedPoint() const { return m_selectedPoint; }
    /// How many times the plot's fixed picture (background, frame, grid, identity line and the
    /// two tone bars) has been drawn: once, and again after a resize, a change of one of its
    /// colours or of the screen's pixel ratio.
    int BackgroundRenders() const { return m_backgroundRenders; }
    double FirstX() const { return m_firstX; }
    double LastX() const { return m_lastX; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointF PositionOf(const ledra::PathPoint& point) const;
    void UpdateDragBounds();
    void UpdateCarets();
    QRect CaretRect(double x) const;
    void DrawPointMarker(QPainter& painter, const QPointF& position, bool selected, bool wholePixels) const;
    void DrawPointMarkers(QPainter& painter, const QVector<QPointF>& points) const;
    /// The painter maps the widget's pixels onto whole device pixels, unscaled.
    static bool WholePixels(const QPainter& painter);
    /// The fixed picture at the widget's size and pixel ratio, drawn again only when stale.
    const QPixmap& Background();
    void DrawBackground(QPainter& painter) const;
    void DropBackground();

    QRect m_plotRect;
    QVector<QPointF> m_sortedPositions;
    std::map<int, PointPtr> m_pixelPoints;
    PointPtr m_selectedPoint;
    bool m_caretDrag = false;
    double m_lowerBound = 0.0;
    double m_upperBound = 1.0;
    double m_firstX = 0.0;
    double m_lastX = 1.0;
    QColor m_backgroundColor = Qt::white;
    QColor m_gridColor = Qt::black;
    QColor m_identityLineColor = Qt::red;
    QColor m_curveColor = Qt::gray;
    PathPtr m_path;
    int m_time = 0;
    QPointer<TonalRangeCurveWidget> m_owner;
    QPixmap m_caretPixmap;
    QPixmap m_background;
    int m_backgroundRenders = 0;
};

} // namespace kesp::ui::common
