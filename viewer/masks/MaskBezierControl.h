#pragma once

#include "viewer/controls/Control.h"
#include "viewer/masks/MaskCurve.h"

#include <QColor>
#include <QPainterPath>
#include <QPolygonF>

#include <memory>
#include <ostream>

namespace kesp::ledra {
class Mask;
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

/// The side of the square (device pixels) in which a click hits a mask's curve: 10 x the device
/// pixel ratio, truncated, fixed at the first call for the rest of the process.
int MaskCurveHitSize(double devicePixelRatio);

/// The polyline of one drawn segment is usable (two points or more); otherwise writes the
/// segment's failure line to `out` ("Mask curve generation failed, point count: " ...).
bool CheckMaskCurve(const MaskPolyline& points, const BezierSegment& segment, std::ostream& out);

/// Appends the mask-space polyline `line`, placed in the world by `maskToWorld`, to `out` in the
/// control's view pixels divided by `ratio`: collapsed pieces are skipped, pieces are cut at
/// `clipCamera`'s near plane when one is given, and a joint shared by two pieces is added once.
void AppendMaskViewPolyline(const Control& control, const MaskPolyline& line, const Control::Matrix4f& maskToWorld,
                            double ratio, const glarn::GlarnCamera* clipCamera, QPolygonF& out);

/// Draws a mask's curve antialiased: a translucent black shadow one pixel down and right, then
/// the curve in `colour`, with the painter's pen width; the painter's pen, brush and hints are
/// kept. Inside an overlay pass the curve joins the pass's line batch, to be stroked with the
/// other curves of the pass.
void DrawMaskCurve(QPainter& painter, const QPolygonF& curve, const QColor& colour);

/// One segment of a mask's curve, from a path point to the next, drawn in the viewer's painter
/// pass in the mask's colour (white while hovered) over a shadow, and hit within
/// MaskCurveHitSize. It takes no presses: the mask tool inserts points through it. Always
/// counts as selected. Nothing is drawn or hit once the mask or either point is gone.
class MaskBezierControl : public Control {
public:
    MaskBezierControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                      const std::shared_ptr<ledra::PathPoint>& firstPoint,
                      const std::shared_ptr<ledra::PathPoint>& secondPoint, const std::shared_ptr<ledra::Mask>& mask);

    bool isSelected() const override { return true; }
    void setSelected(bool) override { }
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    bool hitTest(int x, int y) override;

    std::shared_ptr<ledra::Mask> Mask() const { return m_mask.lock(); }
    std::shared_ptr<ledra::PathPoint> FirstPoint() const { return m_firstPoint.lock(); }
    std::shared_ptr<ledra::PathPoint> SecondPoint() const { return m_secondPoint.lock(); }
    /// The drawn path of the last paint in the painter's (logical) pixels; empty when nothing
    /// was drawn.
    QPainterPath PaintedPath() const;
    /// How many times this segment's curve has been flattened: once, and again only after its
    /// points' values (at the current time) or the view's zoom changed.
    std::size_t Flattenings() const { return m_flattenings; }

    /// The mask's space to world at a time: the object's world transform, the picture's pixel
    /// aspect ratio, then the mask's own transformation (with or without its extra transform).
    /// Kept by a living GeometryPass for every control of the mask.
    static Matrix4f MaskToWorld(const AbstractObjectAnimation& animation, const ledra::Mask& mask, int time,
                                bool withExtraTransform);

private:
    /// From the view's device pixels (y up, no camera) to the mask's space without its extra
    /// transform at a time; false where that cannot be inverted.
    bool FlatViewToMask(const ledra::Mask& mask, int time, bool is3D, Matrix4f& inverse) const;

    /// Nothing drawn in this paint: the drawn polyline is emptied.
    void ForgetPainted();

    /// What the kept curve and polyline were made from.
    struct Kept {
        BezierSegment segment{};
        bool straight = false;
        float tolerance = 0.0f;
        bool lineUsable = false;
        bool viewUsable = false;
        Matrix4f maskToWorld;
        double ratio = 0.0;
        Matrix4d projection;
        Matrix4d canvasToView;
        int canvasWidth = 0;
        int canvasHeight = 0;
        int viewHeight = 0;
    };

    std::weak_ptr<ledra::Mask> m_mask;
    std::weak_ptr<ledra::PathPoint> m_firstPoint;
    std::weak_ptr<ledra::PathPoint> m_secondPoint;
    /// The drawn polyline of the last paint, and the flattened curve it came from, kept between
    /// paints while what they were made from stays the same.
    QPolygonF m_painted;
    MaskPolyline m_line;
    BezierSegmentReading m_reading;
    Kept m_kept;
    std::size_t m_flattenings = 0;
};

} // namespace kesp::ui::viewer
