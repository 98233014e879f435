#pragma once

#include "common/PropertyReference.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyValue.h"

#include <QGraphicsItem>
#include <QObject>
#include <QPainterPath>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

namespace kesp::ui::common {

class AbstractTimelineGpxView;
class GraphEditor;

/// The curves of one property in the value graph: one polyline per component, sampled from the
/// data model's own interpolation (`PropertyReference::ValueAtTime`); only hold segments are drawn
/// as steps without sampling. x is the timeline (40 units per frame, the owner starting at its
/// start frame), y the graph value. In mode 0 a vertical drag on a segment shifts both of its
/// key frames (or the static value); in mode 1 a click inserts a key frame. The item only asks:
/// the view turns its signals into commands.
class ValueGraphCurveGraphicsItem : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum { Type = UserType + 1305 };
    enum Mode : int { ValueMode = 0, InsertMode = 1 };

    ValueGraphCurveGraphicsItem(AbstractTimelineGpxView* view, PropertyReference reference,
                                std::shared_ptr<GraphEditor> editor, QGraphicsItem* parent);
    ~ValueGraphCurveGraphicsItem() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// The owner's frames; coarse sampling (5 pixels instead of 2) while a drag runs.
    void SetTimeRange(int startFrame, int endFrame, bool coarse);
    int StartFrame() const { return m_startFrame; }
    int EndFrame() const { return m_endFrame; }
    /// Mode 1 only for a property that can animate.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    /// The insertion marker's x in pixels from the item's origin, -1 when hidden.
    double InsertMarkerX() const { return m_markerX; }
    void SetStoredRect(const QRectF& rect);
    void SetClipToRange(bool on) { m_clipToRange = on; }
    /// The part of `band` (item units) the curve draws in: within its time range when it clips
    /// itself to it, else all of it.
    QRectF DrawnPart(const QRectF& band) const;

    /// Rebuilds the paths for a visible rectangle (item units) at the given pixels per unit;
    /// `paint` calls it when the data, a scale (by more than 0.1) or the rectangle changed.
    void RebuildPaths(const QRectF& visible, double horizontalScale, double verticalScale);
    /// Whether the last paint rebuilt the paths.
    bool LastPaintRebuilt() const { return m_lastPaintRebuilt; }
    const std::vector<QPainterPath>& Paths() const { return m_paths; }
    const PropertyReference& Reference() const { return m_reference; }
    double MinimumSpan() const { return m_minSpan; }
    double MaximumDeviation() const { return m_maxDeviation; }

signals:
    void EditStaticValue(ledra::PropertyValue newPropertyValue);
    void EditKeyFrameValue(ledra::KeyFramePtr keyFrame, ledra::PropertyValue newPropertyValue);
    void InsertKeyFrame(ledra::KeyFramePtr newKeyFrame);

protected:
    /// Asks for the curve to be painted again: the item's own repaint, unless another item draws
    /// the curve.
    virtual void Repaint();
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    double FrameRate() const;
    int MsAtX(double x) const;
    double XAtMs(int ms) const;
    double Graph(const ledra::PropertyValue& value, std::size_t channel) const;
    const ledra::PropertyValue& ValueAt(int ms) const;
    bool IsHoldAt(int ms) const;
    void SampleSegment(double x0, double x1, const ledra::PropertyValue& v0, const ledra::PropertyValue& v1,
                       std::size_t channel, QPainterPath& path) const;
    void SampleSegmentPerFrame(double x0, double x1, std::size_t channel, QPainterPath& path) const;
    void SubdivideSegment(double x0, double x1, const ledra::PropertyValue& v0, const ledra::PropertyValue& v1,
                          std::size_t channel, std::map<double, double>& points, int depth) const;
    int ViewXOf(const QPointF& scenePos) const;
    void UpdateInsertMarker(int viewX);
    QRectF VisibleRect() const;
    /// The same rectangle at a paint, from the painter's transform when it paints the view.
    QRectF PaintedVisibleRect(const QPainter* painter, const QWidget* widget) const;
    /// The outlines of the paths, as last built, that presses and hit tests go by.
    const std::vector<QPainterPath>& Strokes() const;
    /// Draws flat paths (one level line a channel) as one-pixel fills where those are the pixels
    /// their cosmetic strokes give; false, with the painter as it was, where they are not.
    /// With `unclipped` (the exposed rectangle no clip has been set for yet), sets that clip only
    /// when a fill reaches outside it.
    bool PaintFlatAsFills(QPainter* painter, const QPen& pen, double deviceY, const QRectF* unclipped);

    QPointer<AbstractTimelineGpxView> m_view;
    PropertyReference m_reference;
    std::shared_ptr<GraphEditor> m_editor;
    std::vector<QPainterPath> m_paths;
    /// The outlines of the paths that take presses, made from the paths when first asked for
    /// after a rebuild (Strokes).
    mutable std::vector<QPainterPath> m_strokes;
    mutable bool m_strokesStale = false;
    double m_strokeWidth = 10.0;
    double m_horizontalScale = 1.0;
    double m_verticalScale = 1.0;
    QRectF m_lastVisible;
    int m_startFrame = 0;
    int m_endFrame = 1;
    bool m_clipToRange = false;
    bool m_dirty = true;
    bool m_lastPaintRebuilt = false;
    /// Whether the paths, as last built, bend between key frames and are drawn smoothed.
    bool m_smooth = false;
    /// Whether the paths, as last built, are each one level line (a value without key frames).
    bool m_flat = false;
    /// The paths moved down one device pixel for their shadow, as last built, at `m_shadowY`.
    std::vector<QPainterPath> m_shadows;
    double m_shadowY = 0.0;
    double m_minSpan = 1.0;
    double m_maxDeviation = 1.0;
    // Values by owner-local time during one rebuild: every channel reads the same samples.
    mutable std::map<int, ledra::PropertyValue> m_samples;
    // Drag state.
    double m_pressedValue = 0.0;
    std::weak_ptr<ledra::KeyFrame> m_before;
    std::weak_ptr<ledra::KeyFrame> m_after;
    double m_beforeValue = 0.0;
    double m_afterValue = 0.0;
    std::pair<double, double> m_graphRange{0.0, 0.0};
    std::pair<double, double> m_clampRange{0.0, 0.0};
    std::size_t m_pressedChannel = 0;
    int m_mode = ValueMode;
    double m_markerX = -1.0;
    bool m_hover = false;
    QRectF m_storedRect;
};

} // namespace kesp::ui::common
