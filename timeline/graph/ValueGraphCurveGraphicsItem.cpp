/*
 * Draws one line per component of a property's value over time and turns presses on these lines
 * into value edits or new key frames. The paths cover just the visible part, so paint compares
 * scale and visible rectangle with those of the last build and calls RebuildPaths when they differ
 * or the time range has changed. Hit tests and presses use outlines made on demand from the same
 * paths. A press records the channel, the neighbouring key frames and the allowed range; the moves
 * after it work from that record and emit signals, and the property itself is not written here.
 */
#include "timeline/graph/ValueGraphCurveGraphicsItem.h"

#include "common/TimelineTime.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "timeline/AbstractTimelineGpxView.h"
#include "timeline/GraphEditor.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kesp::ui::common {

namespace {

using timeline::TimelineTime;

constexpr double kUnitsPerFrame = 40.0;
// Bounds the recursion of SubdivideSegment, where each level splits a span in two.
constexpr int kMaxDepth = 50;
// The dark line one device pixel under each curve.
const QColor kShadow(0, 0, 0, 128);

// The comparison is relative, to about twelve digits. Zero therefore equals only zero: an edge
// that moves from 0 to a tiny value counts as changed and makes paint rebuild.
bool SameNumber(double a, double b) { return std::min(std::abs(a), std::abs(b)) >= std::abs(a - b) * 1e12; }

bool SameRect(const QRectF& a, const QRectF& b)
{
    return SameNumber(a.x(), b.x()) && SameNumber(a.y(), b.y()) && SameNumber(a.width(), b.width())
        && SameNumber(a.height(), b.height());
}

// The direction from a to b turned by a quarter. Coincident points give a zero vector, whose dot
// products are 0, instead of a division by zero.
QPointF UnitNormal(QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    return length > 0.0 ? QPointF(-d.y() / length, d.x() / length) : QPointF();
}

QPointF Unit(QPointF d)
{
    const double length = std::hypot(d.x(), d.y());
    return length > 0.0 ? d / length : QPointF();
}

double Dot(QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); }

} // namespace

ValueGraphCurveGraphicsItem::ValueGraphCurveGraphicsItem(AbstractTimelineGpxView* view, PropertyReference reference,
                                                         std::shared_ptr<GraphEditor> editor, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_view(view)
    , m_reference(std::move(reference))
    , m_editor(std::move(editor))
{
    // Without this flag the style option's exposedRect is the whole bounding rectangle; paint uses
    // it for the clip and for the ends of the insert marker.
    setFlag(ItemUsesExtendedStyleOption);
    setZValue(1);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::SizeVerCursor);
}

ValueGraphCurveGraphicsItem::~ValueGraphCurveGraphicsItem() = default;

QRectF ValueGraphCurveGraphicsItem::boundingRect() const
{
    // A stored rectangle without area counts as not set, and the parent's rectangle stands in for
    // it.
    if (m_storedRect.width() > 0 && m_storedRect.height() > 0)
        return m_storedRect;
    return parentItem() ? parentItem()->boundingRect() : QRectF();
}

void ValueGraphCurveGraphicsItem::SetStoredRect(const QRectF& rect)
{
    // The scene repaints an item that draws itself where it stood and where it now stands; one
    // that draws nothing has both places repainted by what draws it.
    const bool drawnElsewhere = flags() & ItemHasNoContents;
    if (drawnElsewhere)
        Repaint();
    // Has to come before m_storedRect changes, because the scene's index still files the item
    // under the old bounding rectangle.
    prepareGeometryChange();
    m_storedRect = rect;
    if (drawnElsewhere)
        Repaint();
}

void ValueGraphCurveGraphicsItem::Repaint() { update(); }

QRectF ValueGraphCurveGraphicsItem::DrawnPart(const QRectF& band) const
{
    if (!m_clipToRange)
        return band;
    // Item x is 40 units per frame, so a range from frame 10 to frame 20 keeps x from 400 to 800
    // of the band.
    return band.intersected(
        QRectF(m_startFrame * kUnitsPerFrame, band.top(), (m_endFrame - m_startFrame) * kUnitsPerFrame, band.height()));
}

bool ValueGraphCurveGraphicsItem::collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const
{
    if (path.isEmpty() || !isEnabled())
        return false;
    if (m_mode == InsertMode) // anywhere in view, also before the next paint
        return path.intersects(VisibleRect());
    // The cheap rectangle test comes first, so that a miss does not make Strokes build its
    // outlines.
    if (!boundingRect().intersects(path.controlPointRect()))
        return false;
    // The two Contains modes ask for a whole outline inside the path, the other modes for a mere
    // touch. One matching channel is enough.
    const bool contain = mode == Qt::ContainsItemShape || mode == Qt::ContainsItemBoundingRect;
    const std::vector<QPainterPath>& strokes = Strokes();
    return std::any_of(strokes.begin(), strokes.end(), [&](const QPainterPath& stroke) {
        return contain ? path.contains(stroke) : path.intersects(stroke);
    });
}

// The start frame takes part in the conversion between x and time, so the paths are stale even if
// the view has not moved. The coarse setting samples in spans of 5 pixels instead of 2 and
// tolerates a deviation of 5 pixels instead of 2.
void ValueGraphCurveGraphicsItem::SetTimeRange(int startFrame, int endFrame, bool coarse)
{
    m_startFrame = startFrame;
    m_endFrame = endFrame;
    m_dirty = true;
    m_minSpan = m_maxDeviation = coarse ? 5.0 : 2.0;
    Repaint();
}

void ValueGraphCurveGraphicsItem::SetMode(int mode)
{
    if (mode == m_mode)
        return;
    if (mode == InsertMode) {
        // A property that cannot be animated keeps its present mode and cursor.
        if (!m_reference.CanAnimate())
            return;
        setCursor(Qt::CrossCursor);
        m_mode = mode;
        // The pointer may already rest on the curve; the marker is then placed from the global
        // cursor position, without waiting for the next move.
        if (m_hover && m_view)
            UpdateInsertMarker(m_view->viewport()->mapFromGlobal(QCursor::pos()).x());
    } else {
        setCursor(Qt::SizeVerCursor);
        // Any mode other than InsertMode ends up as ValueMode.
        m_mode = ValueMode;
    }
    Repaint();
}

double ValueGraphCurveGraphicsItem::FrameRate() const { return m_view ? m_view->FrameRate() : 25.0; }

int ValueGraphCurveGraphicsItem::MsAtX(double x) const
{
    // Converts with the same start frame as XAtMs, so times read from x can be compared with key
    // frame times.
    return TimelineTime(FrameRate(), TimelineTime::SceneX, x).ToMilliseconds(m_startFrame);
}

double ValueGraphCurveGraphicsItem::XAtMs(int ms) const
{
    return TimelineTime(FrameRate(), TimelineTime::LocalMilliseconds, ms).ToSceneX(m_startFrame, false);
}

double ValueGraphCurveGraphicsItem::Graph(const ledra::PropertyValue& value, std::size_t channel) const
{
    return m_editor->ComponentValue(value, channel);
}

// Evaluates the property once per millisecond asked for and keeps the result, since every channel
// samples many of the same times. RebuildPaths clears the cache, and a returned reference ends
// with it; callers that need the value for longer copy it.
const ledra::PropertyValue& ValueGraphCurveGraphicsItem::ValueAt(int ms) const
{
    const auto found = m_samples.find(ms);
    if (found != m_samples.end())
        return found->second;
    return m_samples.emplace(ms, m_reference.ValueAtTime(ms)).first->second;
}

// Tells whether the curve runs level from this time to the next key frame. On a key frame its own
// type decides, and the last one counts as hold; between two the earlier one decides; before the
// first, after the last or with no key frames the answer is true.
bool ValueGraphCurveGraphicsItem::IsHoldAt(int ms) const
{
    const ledra::KeyFrameList& list = m_reference.KeyFrames();
    ledra::KeyFramePtr previous;
    ledra::KeyFramePtr next;
    list.AdjacentKeyFrames(ms, previous, next);
    if (const ledra::KeyFramePtr at = list.At(ms))
        return !next || at->IsHold();
    if (previous && next)
        return previous->IsHold();
    return true;
}

void ValueGraphCurveGraphicsItem::RebuildPaths(const QRectF& visible, double horizontalScale, double verticalScale)
{
    m_horizontalScale = horizontalScale;
    m_verticalScale = verticalScale;
    m_lastVisible = visible;
    // Antialiasing is used only with two or more key frames.
    m_smooth = m_reference.KeyFrames().Count() > 1;
    m_samples.clear();
    m_shadows.clear();
    const std::size_t channels = m_editor->ComponentCount();
    m_paths.assign(channels, QPainterPath());
    const double left = visible.left();
    const double right = visible.right();
    const std::vector<ledra::KeyFramePtr> all = m_reference.KeyFrameVector();
    // Set for a property without key frames, whose channels are plain level lines; paint then
    // tries PaintFlatAsFills before stroking.
    m_flat = all.empty();
    if (all.empty()) {
        const ledra::PropertyValue& value = m_reference.StaticValue();
        for (std::size_t c = 0; c < channels; ++c) {
            m_paths[c].moveTo(left, Graph(value, c));
            m_paths[c].lineTo(right, Graph(value, c));
        }
    } else {
        const int t0 = MsAtX(left);
        const int t1 = MsAtX(right);
        std::vector<ledra::KeyFramePtr> inRange;
        for (const ledra::KeyFramePtr& key : all) {
            if (key->Time() >= t0 && key->Time() <= t1)
                inRange.push_back(key);
        }
        std::sort(inRange.begin(), inRange.end(),
                  [](const ledra::KeyFramePtr& a, const ledra::KeyFramePtr& b) { return a->Time() < b->Time(); });
        // The values at both edges come from evaluating the property there, so a curve whose key
        // frames lie outside the view still enters and leaves at the right height.
        const ledra::PropertyValue first = ValueAt(t0);
        const ledra::PropertyValue last = ValueAt(t1);
        for (std::size_t c = 0; c < channels; ++c) {
            QPainterPath& path = m_paths[c];
            path.moveTo(left, Graph(first, c));
            double previousX = left;
            int previousTime = t0;
            ledra::PropertyValue previousValue = first;
            for (const ledra::KeyFramePtr& key : inRange) {
                const double x = XAtMs(key->Time());
                // The time of the previous point decides how the stretch up to this key frame is
                // drawn. For the first key frame in view that point is the left edge, which can
                // lie before every key frame and is then a hold.
                if (IsHoldAt(previousTime)) {
                    // A hold stays level until one pixel before the key frame and then steps to
                    // the new value. At a horizontal scale of 0.05 that pixel is 20 units wide.
                    path.lineTo(x - 1.0 / horizontalScale, Graph(previousValue, c));
                    path.lineTo(x, Graph(key->Value(), c));
                } else {
                    SampleSegment(previousX, x, previousValue, key->Value(), c, path);
                }
                previousX = x;
                previousTime = key->Time();
                previousValue = key->Value();
            }
            // The rest up to the right edge. With a key frame exactly at t1 nothing is left to
            // draw.
            if (previousTime < t1) {
                if (IsHoldAt(previousTime))
                    path.lineTo(right, Graph(previousValue, c));
                else
                    SampleSegment(previousX, right, previousValue, last, c, path);
            }
        }
    }
    // The sampled values hold for this build only; the property may be different by the next one.
    m_samples.clear();
    // The strokes that take presses are outlined when a press or a hit test first asks: most
    // curves are painted many times and never pressed.
    m_strokes.clear();
    // Ten pixels at the current vertical scale, which on a level stretch gives 5 above and 5 below
    // the line. At 50 pixels per unit the width is 0.2. A scale of zero or less falls back to 1 to
    // avoid the division.
    m_strokeWidth = 10.0 / (verticalScale > 0.0 ? verticalScale : 1.0);
    m_strokesStale = true;
    m_dirty = false;
}

// The outlines follow the last built paths, so a press is tested against the curve as it was last
// painted, not against a later value.
const std::vector<QPainterPath>& ValueGraphCurveGraphicsItem::Strokes() const
{
    if (m_strokesStale) {
        QPainterPathStroker stroker;
        stroker.setWidth(m_strokeWidth);
        m_strokes.clear();
        for (const QPainterPath& path : m_paths)
            m_strokes.push_back(stroker.createStroke(path));
        m_strokesStale = false;
    }
    return m_strokes;
}

void ValueGraphCurveGraphicsItem::SampleSegment(double x0, double x1, const ledra::PropertyValue& v0,
                                                const ledra::PropertyValue& v1, std::size_t channel,
                                                QPainterPath& path) const
{
    // A stepped value can jump between the points that subdivision happens to test. Once a unit is
    // taller than 2 pixels such a jump shows, so the segment is sampled at an even pitch instead.
    if (m_verticalScale > 2.0 && m_editor->IsStepped()) {
        SampleSegmentPerFrame(x0, x1, channel, path);
        return;
    }
    // Subdivision finds its points out of order and meets shared ends twice; the map sorts them by
    // x and keeps one of each.
    std::map<double, double> points;
    SubdivideSegment(x0, x1, v0, v1, channel, points, 0);
    for (const auto& [x, y] : points)
        path.lineTo(x, y);
}

// The pitch is m_minSpan pixels, not one frame. Sample positions are multiples of the pitch, and
// the outermost are clamped to the segment: with scale 0.5, pitch 2 and x from 101 to 199, p runs
// from 50 to 100, and its ends, x 100 and 200, become 101 and 199.
void ValueGraphCurveGraphicsItem::SampleSegmentPerFrame(double x0, double x1, std::size_t channel,
                                                        QPainterPath& path) const
{
    const double s = m_minSpan;
    const double h = m_horizontalScale;
    const double from = std::floor(h * x0 / s) * s;
    const double to = std::ceil(h * x1 / s) * s;
    for (double p = from; p <= to; p += s) {
        const double x = std::clamp(p / h, x0, x1);
        path.lineTo(x, Graph(ValueAt(MsAtX(x)), channel));
    }
}

// Adds points until the chords between them lie close enough to the curve. Each call tests one
// time near the middle of its span and, if the curve leaves the chord there, stores that point and
// treats both halves the same way.
void ValueGraphCurveGraphicsItem::SubdivideSegment(double x0, double x1, const ledra::PropertyValue& v0,
                                                   const ledra::PropertyValue& v1, std::size_t channel,
                                                   std::map<double, double>& points, int depth) const
{
    if (x0 >= x1)
        return;
    const double y0 = Graph(v0, channel);
    const double y1 = Graph(v1, channel);
    // The first call stores both ends and goes on however short the span is. Deeper calls stop as
    // soon as the span is narrower than m_minSpan pixels.
    if (std::abs(x1 - x0) * m_horizontalScale < m_minSpan || depth == 0) {
        points[x0] = y0;
        points[x1] = y1;
        if (depth != 0)
            return;
    }
    const int t0 = MsAtX(x0);
    const int t1 = MsAtX(x1);
    if (t0 >= t1)
        return;
    int tm = static_cast<int>(t0 + (t1 - t0) * 0.5);
    const double frameMs = ledra::AudioVideoSettings::MsPerFrame(FrameRate());
    // In spans longer than two frames the middle moves to a whole frame. With 40 ms per frame,
    // start frame 0 and a span from 0 to 200 ms, the middle 100 is 2.5 frames, which rounds to
    // frame 3, or 120 ms.
    if (frameMs > 0.0 && t1 - t0 > std::round(frameMs * 2.0)) {
        const double absolute =
            TimelineTime(FrameRate(), TimelineTime::LocalMilliseconds, tm).ToAbsoluteSubMilliseconds(m_startFrame);
        const int frame = static_cast<int>(std::round(absolute / frameMs));
        tm = TimelineTime(FrameRate(), TimelineTime::Frame, frame).ToMilliseconds(m_startFrame);
    }
    // Rounding can put the middle on an end, and a span of 1 ms has no middle at all; going on
    // would repeat the same span.
    if (tm <= t0 || tm >= t1)
        return;
    // The chord is read at the time really tested, not at one half: 120 of 200 ms gives 0.6.
    const double ratio = double(tm - t0) / double(t1 - t0);
    const double xm = x0 + (x1 - x0) * ratio;
    const double ylin = y0 + (y1 - y0) * ratio;
    const ledra::PropertyValue vm = ValueAt(tm);
    const double ym = Graph(vm, channel);
    if (std::abs(ym - ylin) * m_verticalScale < m_maxDeviation) {
        // Nearly on the chord in the middle: flat unless the quarters bend to opposite sides.
        const double h = m_horizontalScale;
        const double v = m_verticalScale;
        // Directions are compared in pixels, since x counts frame units and y counts graph units.
        const QPointF p0(x0 * h, y0 * v);
        const QPointF p1(x1 * h, y1 * v);
        const QPointF normal = UnitNormal(p0, p1);
        const double xa = x0 + (x1 - x0) * 0.25;
        const double xb = x1 - (x1 - x0) * 0.25;
        const QPointF qa(xa * h, Graph(ValueAt(MsAtX(xa)), channel) * v);
        const QPointF qb(xb * h, Graph(ValueAt(MsAtX(xb)), channel) * v);
        // Each number is the sine of the angle between the chord and the line from one end to its
        // quarter point. An ease from 0 to 1 that crosses its chord in the middle is below it at
        // the first quarter and above it at the last, so the signs differ and the span is split
        // although the middle fits.
        const double a = Dot(Unit(qa - p0), normal);
        const double b = Dot(Unit(qb - p1), normal);
        if ((std::abs(a) < 0.001 && std::abs(b) < 0.001) || (a >= 0 && b >= 0) || (a <= 0 && b <= 0))
            return;
    }
    // Stored before the depth check, so the point is kept even where the recursion ends.
    points[xm] = ym;
    if (depth + 1 <= kMaxDepth) {
        SubdivideSegment(x0, xm, v0, vm, channel, points, depth + 1);
        SubdivideSegment(xm, x1, vm, v1, channel, points, depth + 1);
    }
}

// Reads the first view of the scene. Without a scene or view the result is an empty rectangle,
// which touches nothing in a hit test and makes paint return early.
QRectF ValueGraphCurveGraphicsItem::VisibleRect() const
{
    if (!scene() || scene()->views().isEmpty())
        return {};
    const QGraphicsView* view = scene()->views().first();
    return mapFromScene(view->mapToScene(view->viewport()->rect())).boundingRect().normalized();
}

QRectF ValueGraphCurveGraphicsItem::PaintedVisibleRect(const QPainter* painter, const QWidget* widget) const
{
    // Painting into the view's viewport, the painter's world transform maps this item onto it: its
    // inverse gives the part of the item the viewport shows without going through the scene.
    if (widget && m_view && widget == m_view->viewport()) {
        bool invertible = false;
        const QTransform toItem = painter->worldTransform().inverted(&invertible);
        if (invertible)
            return toItem.mapRect(QRectF(widget->rect())).normalized();
    }
    return VisibleRect();
}

void ValueGraphCurveGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    m_lastPaintRebuilt = false;
    QRectF visible = PaintedVisibleRect(painter, widget);
    // Measured in item units, not pixels: 5 units are an eighth of a frame.
    if (visible.width() < 5)
        return;
    if (m_clipToRange) {
        visible = DrawnPart(visible);
        if (visible.width() < 3)
            return;
    }
    // The scene saves the painter's state around each item's paint and restores it after (no view
    // of these curves turns that off): the clip, pens, hint and transform set here stay with this
    // paint. Level lines drawn as fills that fall inside the exposed part need no clip.
    const QRectF exposed = option->exposedRect;
    bool clipped = false;
    // The clip is set at most once and as late as possible, because PaintFlatAsFills may be able
    // to do without it.
    const auto clip = [&] {
        if (!clipped)
            painter->setClipRect(exposed);
        clipped = true;
    };
    QPen pen = painter->pen();
    pen.setCosmetic(true);
    pen.setColor(Qt::green);
    // The height of one device pixel in graph units, 0.02 at 50 pixels per unit. The view draws
    // larger values higher, so m22 is negative and its size is taken.
    const double deviceY = 1.0 / std::abs(painter->transform().m22());
    // A negative m_markerX hides the marker; UpdateInsertMarker sets it where a key frame already
    // exists. The position is kept in pixels and is divided by the scale to get item x.
    if (m_mode == InsertMode && m_hover && m_markerX >= 0) {
        clip();
        const double x = m_markerX / m_horizontalScale;
        QPen dotted(Qt::white, 0, Qt::DotLine);
        dotted.setCosmetic(true);
        painter->setPen(dotted);
        painter->drawLine(QPointF(x, option->exposedRect.top()), QPointF(x, option->exposedRect.bottom()));
        dotted.setColor(QColor(0, 0, 0, 128));
        painter->setPen(dotted);
        const double dx = 1.0 / m_horizontalScale;
        painter->drawLine(QPointF(x + dx, option->exposedRect.top()), QPointF(x + dx, option->exposedRect.bottom()));
    }
    const double horizontal = sceneTransform().m11();
    const double vertical = -painter->transform().m22();
    // Scrolling alone also leads to a rebuild, because the paths end at the edges of the visible
    // rectangle they were built for.
    if (m_dirty || std::abs(horizontal - m_horizontalScale) > 0.1 || std::abs(vertical - m_verticalScale) > 0.1
        || !SameRect(visible, m_lastVisible)) {
        RebuildPaths(visible, horizontal, vertical);
        m_lastPaintRebuilt = true;
    }
    painter->setRenderHint(QPainter::Antialiasing, m_smooth);
    pen.setStyle(Qt::SolidLine);
    // Relies on m_flat and m_paths from the rebuild above. If the marker has already set the clip,
    // null is passed and the fills skip their own clip test.
    if (m_flat && PaintFlatAsFills(painter, pen, deviceY, clipped ? nullptr : &exposed))
        return;
    clip();
    for (std::size_t c = 0; c < m_paths.size(); ++c) {
        pen.setColor(m_editor->ComponentColor(c));
        painter->setPen(pen);
        painter->drawPath(m_paths[c]);
    }
    // RebuildPaths empties the shadows, so differing counts mean new paths. A changed pixel height
    // also calls for new copies, since the offset must stay one device pixel. With larger values
    // higher, subtracting it moves the copy down.
    if (m_shadows.size() != m_paths.size() || m_shadowY != deviceY) {
        m_shadows.clear();
        for (const QPainterPath& path : m_paths)
            m_shadows.push_back(path.translated(0, -deviceY));
        m_shadowY = deviceY;
    }
    pen.setColor(kShadow);
    painter->setPen(pen);
    for (const QPainterPath& path : m_shadows)
        painter->drawPath(path);
}

// Returns true once the lines and their shadows are painted. On false nothing has been painted and
// the world transform is as it was, so that the caller can stroke the paths instead.
bool ValueGraphCurveGraphicsItem::PaintFlatAsFills(QPainter* painter, const QPen& pen, double deviceY,
                                                   const QRectF* unclipped)
{
    // A cosmetic one-pixel pen without antialiasing puts a level line at device height y in the
    // pixel row floor(y) and covers the whole pixels from floor(left) to floor(right), each blended
    // once; fills of those pixels are the same picture on the raster engine, where a stroke costs
    // many times a fill over the hundreds of clips a zoomed-out timeline shows.
    const QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter->testRenderHint(QPainter::Antialiasing)
        || painter->opacity() < 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || pen.widthF() > 1.0 || pen.capStyle() != Qt::SquareCap || pen.brush().style() != Qt::SolidPattern)
        return false;
    // Under rotation or shear a level line would not stay in one pixel row.
    const QTransform device = painter->deviceTransform();
    if (device.type() > QTransform::TxScale)
        return false;
    for (const QPainterPath& path : m_paths) {
        if (path.elementCount() != 2 || !path.elementAt(0).isMoveTo() || !path.elementAt(1).isLineTo()
            || path.elementAt(0).y != path.elementAt(1).y)
            return false;
    }
    const QTransform world = painter->worldTransform();
    // The fills are given in device pixels, so the world transform must be out of the way. Each
    // later return of false puts it back, because the strokes are drawn in item coordinates.
    painter->resetTransform();
    // The fills go in whole device pixels: the painter, untransformed, must stand on them.
    const QTransform base = painter->deviceTransform();
    if (base.type() > QTransform::TxTranslate || base.dx() != std::floor(base.dx())
        || base.dy() != std::floor(base.dy())) {
        painter->setWorldTransform(world);
        return false;
    }
    // Every line's pixels first: one that a fill cannot stand for leaves them all to the strokes.
    std::vector<std::pair<QRect, QColor>> fills;
    fills.reserve(m_paths.size() * 2);
    const auto level = [&](const QPainterPath& path, double shift, const QColor& color) {
        // Even without a world transform the painter can carry a whole-pixel offset. The device
        // position includes it and the fill would add it again, so it is subtracted.
        const QPointF a = device.map(QPointF(path.elementAt(0).x, path.elementAt(0).y + shift));
        const QPointF b = device.map(QPointF(path.elementAt(1).x, path.elementAt(1).y + shift));
        const double left = std::min(a.x(), b.x()) - base.dx();
        const double right = std::max(a.x(), b.x()) - base.dx();
        const double y = a.y() - base.dy();
        // The positions are cast to int below, and a cast of a non-finite or out-of-range number
        // is undefined.
        const auto bounded = [](double v) { return std::isfinite(v) && std::abs(v) < 1e8; };
        if (!bounded(left) || !bounded(right) || !bounded(y) || right - left < 1.0)
            return false;
        // Both end pixels are covered: from 10.3 to 14.7 the fill starts at 10 and is 14 - 10 + 1
        // = 5 pixels wide.
        const int first = static_cast<int>(std::floor(left));
        fills.emplace_back(
            QRect(first, static_cast<int>(std::floor(y)), static_cast<int>(std::floor(right)) - first + 1, 1), color);
        return true;
    };
    bool fit = true;
    for (std::size_t c = 0; c < m_paths.size() && fit; ++c)
        fit = level(m_paths[c], 0.0, m_editor->ComponentColor(c));
    // Shadows follow after all lines, in the order the strokes use, so overlapping channels blend
    // alike.
    for (std::size_t c = 0; c < m_paths.size() && fit; ++c)
        fit = level(m_paths[c], -deviceY, kShadow);
    if (!fit) {
        painter->setWorldTransform(world);
        return false;
    }
    if (unclipped) {
        // Whole device pixels inside the exposed rectangle are inside its clip whatever way the
        // clip's edges are rounded: fills within them need no clip; any other sets it first.
        const QRectF area = device.mapRect(*unclipped);
        // Rounded inward, so only pixels wholly inside the exposed part count: a left edge at 0.4
        // becomes 1.
        const double left = std::ceil(area.left()) - base.dx();
        const double top = std::ceil(area.top()) - base.dy();
        const double right = std::floor(area.right()) - base.dx();
        const double bottom = std::floor(area.bottom()) - base.dy();
        const bool inside = std::all_of(fills.begin(), fills.end(), [&](const std::pair<QRect, QColor>& fill) {
            const QRect& r = fill.first;
            return r.x() >= left && r.y() >= top && r.x() + r.width() <= right && r.y() + r.height() <= bottom;
        });
        if (!inside) {
            // setClipRect reads its rectangle in the painter's current coordinates. The item's
            // transform is put back for it and then removed again for the fills.
            painter->setWorldTransform(world);
            painter->setClipRect(*unclipped);
            painter->resetTransform();
        }
    }
    for (const auto& [rect, color] : fills)
        painter->fillRect(rect, color);
    // The painter is left without its world transform; paint returns at once, and the scene
    // restores the state.
    return true;
}

int ValueGraphCurveGraphicsItem::ViewXOf(const QPointF& scenePos) const
{
    return m_view ? m_view->mapFromScene(scenePos).x() : 0;
}

void ValueGraphCurveGraphicsItem::UpdateInsertMarker(int viewX)
{
    if (!m_view)
        return;
    // Uses the same conversion as a press, so the marker disappears exactly at the times where a
    // press would insert nothing.
    const int ms = m_view->MillisecondsAtViewX(viewX, m_startFrame);
    if (m_reference.KeyFrames().Exists(ms)) {
        m_markerX = -1.0;
        return;
    }
    // The position goes from the view's frame to the content item, then to the scene and to this
    // item, as the two items can have different origins. It is stored in pixels for paint.
    const QPointF content(m_view->FrameAtViewX(viewX) * kUnitsPerFrame, 0);
    const QPointF scenePoint = m_view->ContentItem() ? m_view->ContentItem()->mapToScene(content) : content;
    m_markerX = mapFromScene(scenePoint).x() * m_horizontalScale;
}

void ValueGraphCurveGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    m_hover = true;
    Repaint();
    QGraphicsItem::hoverEnterEvent(event);
}

void ValueGraphCurveGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_hover = false;
    Repaint();
    QGraphicsItem::hoverLeaveEvent(event);
}

void ValueGraphCurveGraphicsItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_mode == InsertMode) {
        UpdateInsertMarker(ViewXOf(event->scenePos()));
        Repaint();
    }
    QGraphicsItem::hoverMoveEvent(event);
}

void ValueGraphCurveGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // An ignored press is offered to the items beneath this one.
    if (event->button() != Qt::LeftButton || !m_view) {
        event->ignore();
        return;
    }
    const int ms = m_view->MillisecondsAtViewX(ViewXOf(event->scenePos()), m_startFrame);
    if (m_mode == InsertMode) {
        // The new key frame takes the value the curve already has at that time. The press is
        // accepted even if a key frame exists there, so it does not fall through to another item.
        if (m_reference.CanAnimate() && !m_reference.KeyFrames().Exists(ms))
            emit InsertKeyFrame(ledra::KeyFrame::Create(ms, m_reference.ValueAtTime(ms),
                                                        m_reference.KeyFrames().DefaultTemporalType()));
        event->accept();
        return;
    }
    m_pressedChannel = 0;
    const QPointF pos = event->pos();
    const std::vector<QPainterPath>& strokes = Strokes();
    // Later channels are painted over earlier ones, so the search runs backwards and the uppermost
    // line under the pointer wins. If none contains the point, channel 0 is used.
    for (std::size_t c = strokes.size(); c-- > 0;) {
        if (strokes[c].contains(pos)) {
            m_pressedChannel = c;
            break;
        }
    }
    m_graphRange = m_editor->RangeOfBounds(m_reference.Range());
    m_clampRange = m_graphRange;
    // The value is taken from the curve at this time rather than from the pointer's height, which
    // can be a few pixels off the line.
    m_pressedValue =
        std::clamp(Graph(m_reference.ValueAtTime(ms), m_pressedChannel), m_graphRange.first, m_graphRange.second);
    m_before.reset();
    m_after.reset();
    if (m_reference.KeyFrames().Count() > 0) {
        ledra::KeyFramePtr before;
        ledra::KeyFramePtr after;
        m_reference.KeyFrames().AdjacentKeyFrames(ms, before, after);
        if (before)
            m_beforeValue = Graph(before->Value(), m_pressedChannel);
        if (after)
            m_afterValue = Graph(after->Value(), m_pressedChannel);
        // Limits the drag so that both neighbours can move by the same amount and stay in range.
        // With a range of 0 to 100, neighbours at 20 and 60 and a pressed value of 45, the pointer
        // may go from 25 to 85: at 25 the lower neighbour reaches 0, at 85 the upper one reaches
        // 100.
        if (before && after)
            m_clampRange = {m_graphRange.first - std::min(m_beforeValue, m_afterValue) + m_pressedValue,
                            m_graphRange.second - std::max(m_beforeValue, m_afterValue) + m_pressedValue};
        m_before = before;
        m_after = after;
    }
    event->accept();
}

void ValueGraphCurveGraphicsItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_mode != ValueMode)
        return;
    // The limits come out reversed if the neighbours lie further apart than the whole graph range,
    // and std::clamp needs the lower one first.
    const double g = std::clamp(event->pos().y(), std::min(m_clampRange.first, m_clampRange.second),
                                std::max(m_clampRange.first, m_clampRange.second));
    if (m_reference.KeyFrames().Count() == 0) {
        emit EditStaticValue(m_editor->WithComponentValue(m_reference.StaticValue(), g, m_pressedChannel));
        return;
    }
    // The shift is counted from the press, not from the last move, so steps do not add up errors
    // and moving back restores the values. In the example above, dragging from 45 to 55 gives 10
    // and moves the neighbours to 30 and 70.
    const double d = g - m_pressedValue;
    const auto shift = [&](const std::weak_ptr<ledra::KeyFrame>& weak, double pressed) {
        // A key frame that has gone since the press is skipped. The new value is built on the key
        // frame's current one, so the other channels keep what they have now.
        if (const ledra::KeyFramePtr key = weak.lock()) {
            const double value = std::clamp(pressed + d, m_graphRange.first, m_graphRange.second);
            emit EditKeyFrameValue(key, m_editor->WithComponentValue(key->Value(), value, m_pressedChannel));
        }
    };
    shift(m_before, m_beforeValue);
    shift(m_after, m_afterValue);
}

void ValueGraphCurveGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Ends the drag's hold on its neighbours; a later press looks them up afresh.
    m_before.reset();
    m_after.reset();
    QGraphicsItem::mouseReleaseEvent(event);
}

} // namespace kesp::ui::common
