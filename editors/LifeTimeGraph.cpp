#include "editors/LifeTimeGraph.h"

#include "composition/CompositionModel.h"
#include "editors/OverlifeListModel.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QMouseEvent>
#include <QMultiHash>
#include <QPainter>
#include <QPainterPath>

namespace kesp::ui::composition {

namespace {

using KeyFramePtr = std::shared_ptr<ledra::KeyFrame>;

constexpr int StaticLocation = 500;

float FloatOf(const ledra::KeyFrame& keyFrame)
{
    const auto* value = boost::get<float>(&keyFrame.Value());
    return value ? *value : 0.0f;
}

bool IsPresent(const ledra::KeyFrame::TemporalControlPoint& point) { return point.x != 0.0f || point.y != 0.0f; }

/// A keyframe of the drawn curve and its graph point.
struct Entry {
    KeyFramePtr keyFrame;
    QPoint point;
};

} // namespace

struct LifeTimeGraph::Private {
    OverlifeTarget target;
    qvtl::QvID panelID = qvtl::QvID::Null();
    std::string propertyKey;
    QList<std::string> overlayKeys;
    QList<QColor> overlayColors;
    bool leftButtonDown = false;
    QPoint pressPosition{-10, -10};
    QPoint lastMousePosition{-10, -10};
    KeyFramePtr staticKeyFrame;
    KeyFramePtr editedKeyFrame;
    KeyFramePtr selectedKeyFrame;
    bool hoverKeyFrame = false;
    int hoverLocation = 0;
    float hoverValue = 0.0f;
    int hoverHandle = 0;
    QColor fillColor = Qt::blue;
    QColor borderColor = Qt::black;
    QColor lineColor = Qt::blue;
    QColor inactiveColor = Qt::black;
    QColor invalidColor = Qt::red;
    int graphWidth = 0;
    int graphHeight = 0;
    QMultiHash<int, int> pixelLocations;
};

LifeTimeGraph::LifeTimeGraph(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    setAttribute(Qt::WA_MouseTracking);
}

LifeTimeGraph::~LifeTimeGraph() = default;

void LifeTimeGraph::SetPanelID(const qvtl::QvID& id) { d->panelID = id; }

namespace {

void ResetEditState(LifeTimeGraph::Private& d)
{
    d.propertyKey.clear();
    d.leftButtonDown = false;
    d.pressPosition = d.lastMousePosition = QPoint(-10, -10);
    d.staticKeyFrame.reset();
    d.editedKeyFrame.reset();
    d.selectedKeyFrame.reset();
    d.hoverKeyFrame = false;
    d.hoverLocation = 0;
    d.hoverValue = 0.0f;
    d.hoverHandle = 0;
}

bool IsReady(const LifeTimeGraph::Private& d, bool hasModel)
{
    return hasModel && d.target && !d.propertyKey.empty() && OverlifeProperties(d.target);
}

} // namespace

void LifeTimeGraph::SetObject(const OverlifeTarget& target)
{
    ResetEditState(*d);
    d->target = target;
}

void LifeTimeGraph::SetProperty(const std::string& key)
{
    if (!Model() || !d->target || OverlifeListModel::IsColorProperty(key))
        return;
    const auto properties = OverlifeProperties(d->target);
    if (!properties || !properties->HasProperty(key))
        return;
    ResetEditState(*d);
    d->propertyKey = key;
    const auto* value = boost::get<float>(&properties->StaticValue(key));
    d->staticKeyFrame = ledra::KeyFrame::Create(StaticLocation, ledra::PropertyValue(value ? *value : 0.0f), 1);
    update();
}

void LifeTimeGraph::SetOverlayCurves(const QList<std::string>& keys, const QList<QColor>& colors)
{
    if (!Model() || !d->target)
        return;
    d->overlayKeys = keys;
    d->overlayColors = colors;
    update();
}

QColor LifeTimeGraph::FillColor() const { return d->fillColor; }
void LifeTimeGraph::SetFillColor(const QColor& color) { d->fillColor = color; }
QColor LifeTimeGraph::LineColor() const { return d->lineColor; }
void LifeTimeGraph::SetLineColor(const QColor& color) { d->lineColor = color; }
QColor LifeTimeGraph::BorderColor() const { return d->borderColor; }
void LifeTimeGraph::SetBorderColor(const QColor& color) { d->borderColor = color; }
QColor LifeTimeGraph::InactiveColor() const { return d->inactiveColor; }
void LifeTimeGraph::SetInactiveColor(const QColor& color) { d->inactiveColor = color; }
QColor LifeTimeGraph::InvalidColor() const { return d->invalidColor; }
void LifeTimeGraph::SetInvalidColor(const QColor& color) { d->invalidColor = color; }

int LifeTimeGraph::GraphWidth() const { return d->graphWidth; }
int LifeTimeGraph::GraphHeight() const { return d->graphHeight; }

QPoint LifeTimeGraph::ToPixel(int location, float value) const
{
    const float f = (value + 10.0f) / 20.0f;
    return QPoint(qRound(location / 1000.0 * d->graphWidth), qRound((1.0 - f) * d->graphHeight));
}

QPoint LifeTimeGraph::HandlePixel(int location, float value, float dt, float dv) const
{
    const int n = static_cast<int>(static_cast<float>(location) + dt);
    const float f = ((value + dv) + 10.0f) / 20.0f;
    return QPoint(qRound(n / 1000.0 * d->graphWidth), qRound((1.0 - f) * d->graphHeight));
}

int LifeTimeGraph::LocationAt(int x) const
{
    return d->graphWidth > 0 ? qRound(static_cast<double>(x) / d->graphWidth * 1000) : 0;
}

float LifeTimeGraph::ValueAt(int y) const
{
    return d->graphHeight > 0 ? static_cast<float>((1.0 - static_cast<double>(y) / d->graphHeight) * 20 - 10) : 0.0f;
}

QList<int> LifeTimeGraph::LocationsInColumn(int location) const
{
    if (location < 0 || location > 1000 || d->graphWidth <= 0)
        return {location};
    return d->pixelLocations.values(qRound(d->graphWidth * (location / 1000.0)));
}

namespace {

bool KeyFrameHit(const QPoint& keyFramePoint, const QPoint& mouse)
{
    return keyFramePoint.x() - 2 <= mouse.x() && mouse.x() <= keyFramePoint.x() + 8
        && keyFramePoint.y() - 2 <= mouse.y() && mouse.y() <= keyFramePoint.y() + 8;
}

} // namespace

int LifeTimeGraph::KeyFrameAtPoint(const QPoint& point) const
{
    if (!IsReady(*d, Model() != nullptr) || d->graphWidth <= 0 || d->graphHeight <= 0)
        return -1;
    if (d->editedKeyFrame && KeyFrameHit(ToPixel(d->editedKeyFrame->Time(), FloatOf(*d->editedKeyFrame)), point))
        return d->editedKeyFrame->Time();
    const ledra::KeyFrameList& list = OverlifeProperties(d->target)->KeyFrames(d->propertyKey);
    if (list.IsEmpty())
        return KeyFrameHit(ToPixel(StaticLocation, FloatOf(*d->staticKeyFrame)), point) ? StaticLocation : -1;
    for (const int location : list.Locations())
        if (KeyFrameHit(ToPixel(location, FloatOf(*list.At(location))), point))
            return location;
    return -1;
}

int LifeTimeGraph::HandleAtPoint(const QPoint& point) const
{
    const KeyFramePtr& key = d->editedKeyFrame;
    if (!key || key->TemporalType() != ledra::KeyFrame::TemporalManualBezier)
        return 0;
    const auto hits = [&](const ledra::KeyFrame::TemporalControlPoint& control) {
        if (!IsPresent(control))
            return false;
        const QPoint h = HandlePixel(key->Time(), FloatOf(*key), control.x, control.y);
        return h.x() - 1 <= point.x() && point.x() <= h.x() + 7 && h.y() - 1 <= point.y() && point.y() <= h.y() + 7;
    };
    if (hits(key->TemporalIncomingControlPoint()))
        return 1;
    if (hits(key->TemporalOutgoingControlPoint()))
        return 2;
    return 0;
}

int LifeTimeGraph::SelectedLocation() const { return d->editedKeyFrame ? d->editedKeyFrame->Time() : -1; }

void LifeTimeGraph::mousePressEvent(QMouseEvent* event)
{
    if (!IsReady(*d, Model() != nullptr) || event->button() != Qt::LeftButton)
        return;
    d->leftButtonDown = true;
    d->pressPosition = event->pos();
    const int location = KeyFrameAtPoint(event->pos());
    const bool had = d->editedKeyFrame != nullptr;
    if (location < 0) {
        d->editedKeyFrame.reset();
        d->selectedKeyFrame.reset();
        if (had)
            emit SignalSelectedKeyFrameChanged(-1, 0.0f);
        update();
        return;
    }
    if (!had || d->editedKeyFrame->Time() != location) {
        const ledra::KeyFrameList& list = OverlifeProperties(d->target)->KeyFrames(d->propertyKey);
        d->selectedKeyFrame = list.IsEmpty() ? ledra::KeyFrame::Copy(d->staticKeyFrame, 0) : list.At(location);
        d->editedKeyFrame = ledra::KeyFrame::Copy(d->selectedKeyFrame, 0);
        emit SignalSelectedKeyFrameChanged(location, FloatOf(*d->editedKeyFrame));
    }
    d->hoverKeyFrame = false;
    update();
}

void LifeTimeGraph::mouseReleaseEvent(QMouseEvent*) { d->leftButtonDown = false; }

void LifeTimeGraph::mouseMoveEvent(QMouseEvent* event)
{
    if (!IsReady(*d, Model() != nullptr))
        return;
    d->lastMousePosition = event->pos();
    const int oldHandle = d->hoverHandle;
    const int oldLocation = d->hoverKeyFrame ? d->hoverLocation : -1;
    d->hoverKeyFrame = false;
    d->hoverHandle = 0;
    const bool onSelected =
        d->editedKeyFrame && KeyFrameHit(ToPixel(d->editedKeyFrame->Time(), FloatOf(*d->editedKeyFrame)), event->pos());
    if (!onSelected) {
        if (!d->leftButtonDown)
            d->hoverHandle = HandleAtPoint(event->pos());
        if (d->hoverHandle == 0 && !d->leftButtonDown) {
            const int location = KeyFrameAtPoint(event->pos());
            if (location >= 0) {
                const ledra::KeyFrameList& list = OverlifeProperties(d->target)->KeyFrames(d->propertyKey);
                d->hoverKeyFrame = true;
                d->hoverLocation = location;
                d->hoverValue = list.IsEmpty() ? FloatOf(*d->staticKeyFrame) : FloatOf(*list.At(location));
            }
        }
    }
    if (oldHandle != d->hoverHandle || oldLocation != (d->hoverKeyFrame ? d->hoverLocation : -1))
        update();
}

void LifeTimeGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->graphWidth = (width() - 1) - 6;
    d->graphHeight = (height() - 1) - 6;
    d->pixelLocations.clear();
    if (d->graphWidth <= 0)
        return;
    d->pixelLocations.reserve(1001);
    for (int i = 0; i <= 1000; ++i)
        d->pixelLocations.insert(qRound(d->graphWidth * (i / 1000.0)), i);
}

void LifeTimeGraph::OnMessage(const common::Message&)
{
    // Keyframes are read from the data model on every paint.
    update();
}

namespace {

/// The curve through `entries` in widget coordinates, and its start point.
QPainterPath BuildCurvePath(const LifeTimeGraph& graph, const std::vector<Entry>& entries, QPointF& start)
{
    const int w = graph.GraphWidth();
    const auto curvePoint = [w](const QPoint& p) {
        return p.x() == w ? QPointF(w + 3, p.y() + 3) : QPointF(p.x() + 4, p.y() + 3);
    };
    const auto handle = [&graph](const ledra::KeyFrame& key, const ledra::KeyFrame::TemporalControlPoint& control) {
        return QPointF(graph.HandlePixel(key.Time(), FloatOf(key), control.x, control.y) + QPoint(3, 3));
    };
    QPainterPath path;
    const Entry& first = entries.front();
    start = QPointF(4, first.point.y() + 3);
    path.moveTo(start);
    if (first.point.x() > 0)
        path.lineTo(curvePoint(first.point));
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const Entry& a = entries[i - 1];
        const Entry& b = entries[i];
        path.cubicTo(handle(*a.keyFrame, a.keyFrame->TemporalOutgoingControlPoint()),
                     handle(*b.keyFrame, b.keyFrame->TemporalIncomingControlPoint()), curvePoint(b.point));
    }
    const Entry& last = entries.back();
    if (last.point.x() < w)
        path.lineTo(QPointF(w + 3, last.point.y() + 3));
    return path;
}

void DrawKeyMarker(QPainter& painter, const QPoint& point, const QColor& color)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(point.x() - 1, point.y() - 1, 8, 8), color);
}

} // namespace

void LifeTimeGraph::paintEvent(QPaintEvent*)
{
    const int w = d->graphWidth;
    const int gh = d->graphHeight;
    // Below 8 x 8 pixels there is no graph to draw.
    if (!IsReady(*d, Model() != nullptr) || w <= 0 || gh <= 0)
        return;
    const auto properties = OverlifeProperties(d->target);
    const ledra::KeyFrameList& list = properties->KeyFrames(d->propertyKey);
    const int h = height();
    QPainter painter(this);

    // The frame: the sides mark life 0 and 1000, the tick life 500.
    QPen pen(d->borderColor);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawLine(3, 3, 3, h - 1);
    painter.drawLine(3, 3, w + 3, 3);
    painter.drawLine(w + 3, 3, w + 3, h - 1);
    painter.drawLine(3, h - 4, w + 3, h - 4);
    painter.drawLine(w / 2 + 3, h - 4, w / 2 + 3, h - 1);

    std::vector<Entry> entries;
    std::vector<Entry> collisions;
    if (list.IsEmpty()) {
        const KeyFramePtr& key = d->editedKeyFrame ? d->editedKeyFrame : d->staticKeyFrame;
        entries.push_back({key, ToPixel(key->Time(), FloatOf(*key))});
    } else {
        const QList<int> column = d->editedKeyFrame ? LocationsInColumn(d->editedKeyFrame->Time()) : QList<int>();
        for (const int location : list.Locations()) {
            const KeyFramePtr key = list.At(location);
            if (d->selectedKeyFrame && key->ID() == d->selectedKeyFrame->ID())
                continue;
            const Entry entry{key, ToPixel(location, FloatOf(*key))};
            if (d->editedKeyFrame && column.contains(location))
                collisions.push_back(entry);
            else
                entries.push_back(entry);
        }
        if (d->editedKeyFrame) {
            const Entry edited{d->editedKeyFrame, ToPixel(d->editedKeyFrame->Time(), FloatOf(*d->editedKeyFrame))};
            auto at = std::find_if(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return e.point.x() >= edited.point.x(); });
            entries.insert(at, edited);
        }
    }

    QPointF start;
    const QPainterPath curve = BuildCurvePath(*this, entries, start);
    QPainterPath area = curve;
    area.lineTo(w + 3, h - 4);
    area.lineTo(4, h - 4);
    area.lineTo(start);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(area, d->fillColor);

    pen = QPen(d->lineColor);
    pen.setCosmetic(true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(curve, pen);

    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Entry& entry : entries)
        if (!d->editedKeyFrame || entry.keyFrame->ID() != d->editedKeyFrame->ID())
            painter.fillRect(QRect(entry.point, QSize(6, 6)), d->inactiveColor);
    for (const Entry& entry : collisions)
        painter.fillRect(QRect(entry.point + QPoint(1, 1), QSize(4, 4)), d->invalidColor);

    if (d->hoverKeyFrame)
        DrawKeyMarker(painter, ToPixel(d->hoverLocation, d->hoverValue), d->lineColor);

    if (const KeyFramePtr& key = d->editedKeyFrame) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QPoint point = ToPixel(key->Time(), FloatOf(*key));
        const QPointF centre = point + QPointF(3, 3);
        const auto drawHandle = [&](const ledra::KeyFrame::TemporalControlPoint& control, bool active) {
            if (!IsPresent(control))
                return;
            const QPointF at = HandlePixel(key->Time(), FloatOf(*key), control.x, control.y) + QPointF(3, 3);
            QPen dotted(d->inactiveColor, 0, Qt::DotLine);
            dotted.setCosmetic(true);
            painter.setPen(dotted);
            painter.drawLine(centre, at);
            const QColor& color = active ? d->lineColor : d->inactiveColor;
            painter.setPen(QPen(color, 0));
            painter.setBrush(color);
            painter.drawEllipse(at, active ? 4 : 3, active ? 4 : 3);
        };
        drawHandle(key->TemporalIncomingControlPoint(), d->hoverHandle == 1);
        drawHandle(key->TemporalOutgoingControlPoint(), d->hoverHandle == 2);
        painter.setBrush(Qt::NoBrush);
        DrawKeyMarker(painter, point, d->lineColor);
    }

    // The background curves: other curve properties, dashed.
    for (int i = 0; i < d->overlayKeys.size() && i < d->overlayColors.size(); ++i) {
        const std::string& key = d->overlayKeys[i];
        if (key == d->propertyKey || OverlifeListModel::IsColorProperty(key) || !properties->HasProperty(key))
            continue;
        const ledra::KeyFrameList& other = properties->KeyFrames(key);
        std::vector<Entry> overlay;
        if (other.IsEmpty()) {
            const auto* value = boost::get<float>(&properties->StaticValue(key));
            const KeyFramePtr pseudo =
                ledra::KeyFrame::Create(StaticLocation, ledra::PropertyValue(value ? *value : 0.0f), 1);
            overlay.push_back({pseudo, ToPixel(StaticLocation, FloatOf(*pseudo))});
        } else {
            for (const int location : other.Locations())
                overlay.push_back({other.At(location), ToPixel(location, FloatOf(*other.At(location)))});
        }
        QPointF ignored;
        QPen dashed(d->overlayColors[i]);
        dashed.setCosmetic(true);
        dashed.setDashPattern({6, 6});
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setOpacity(0.75);
        painter.strokePath(BuildCurvePath(*this, overlay, ignored), dashed);
        painter.setOpacity(1.0);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    // The zero line.
    const int m = (h - 2) / 2 + 1;
    pen = QPen(d->inactiveColor);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setOpacity(0.25);
    painter.drawLine(3, m, w + 4, m);
    painter.setOpacity(1.0);
}

} // namespace kesp::ui::composition
