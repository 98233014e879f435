#pragma once

#include "engines/ledra/core/FrameBlockList.h"
#include "engines/ledra/core/LedraTypes.h"
#include "timeline/TrackObjects.h"

#include <QColor>
#include <QGraphicsRectItem>
#include <QObject>
#include <QPointer>

#include <array>

namespace kesp::ui::common {

class AbstractTimebarGpxView;

/// The time ruler of a timebar, also its content item: major and minor ticks, labels that skip
/// when they would overlap, and the marks of the frames the render cache holds.
class TimebarRulerItem : public QGraphicsRectItem {
public:
    explicit TimebarRulerItem(AbstractTimebarGpxView* view);

    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// The major tick step in content units at a horizontal scale and frame rate.
    static int TickStep(double scale, double frameRate);
    /// Ticks between two major ticks (the minor ticks and the major one).
    static int MinorTickCount(int step, double frameRate);
    /// The label of a major tick's frame in a time format (1000 time code, 1001 frames).
    static QString Label(int frame, int timeFormat, double frameRate);

    QColor backgroundColor = Qt::white;
    QColor majorColor = Qt::black;
    QColor minorColor = Qt::gray;
    QColor labelColor = Qt::black;
    QColor cacheColor = Qt::yellow;
    double majorTickRatio = 0.75;
    double minorTickRatio = 0.5;
    ledra::FrameBlockList cachedFrames;
    /// How often the ruler was asked to repaint for the cache marks.
    int cacheRepaints = 0;

private:
    QPointer<AbstractTimebarGpxView> m_view;
};

/// The in/out range of a timebar as a track object: the in point is its start frame, the out
/// point its (exclusive) end. It draws nothing; the view draws the area.
class TimebarInOutMarker : public QObject, public AbstractTrackObject {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    TimebarInOutMarker(AbstractTimelineGpxView* view, int options, QGraphicsItem* parent);

    QRectF boundingRect() const override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }

    void CreateHandles() override;
    void ConstrainStart(int& frame) override;
    void ConstrainEnd(int& frame) override;
    void ConstrainMove(int& frame) override;
    void StartChanged() override;
    void EndChanged() override;
    void Moved() override;
    void StartCommitted() override;
    void EndCommitted() override;
    void MoveCommitted() override;

signals:
    void InOutFramesWereChanged(kesp::ledra::FrameNumber in, kesp::ledra::FrameNumber out);
    void InOutFramesWereCommitted(kesp::ledra::FrameNumber in, kesp::ledra::FrameNumber out);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    int FrameCount() const;
    void CommitIfChanged();
};

/// One of the marker's three handles: the in edge, the work area or the out edge.
class TimebarInOutMarkerHandle : public TrackObjectHandleItem {
public:
    TimebarInOutMarkerHandle(int kind, AbstractTrackObject* owner, AbstractTimelineGpxView* view,
                             QGraphicsItem* parent);

protected:
    /// The work area moves only while Alt is held.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
};

/// An invisible point handle over the playhead that lets the user drag it.
class TimebarPlayheadHandle : public QObject, public TrackObjectHandleItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    TimebarPlayheadHandle(AbstractTimelineGpxView* view, QGraphicsItem* parent);

    void ConstrainFrame(int& frame) override;
    void FrameChanged() override;
    void FrameCommitted() override;

signals:
    void FrameWasChanged(kesp::ledra::FrameNumber frame);
};

} // namespace kesp::ui::common
