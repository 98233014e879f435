#pragma once

#include <QList>
#include <QPointF>

class QGraphicsItem;
class QGraphicsView;
class QPoint;

namespace kesp::ui::timeline {

/// One instant of a timeline in one of five units, converted to the others. Every conversion
/// takes the owner's start frame (the absolute frame of the owner's local time 0; 0 for the whole
/// timeline). Conversions through milliseconds need a frame rate above 0 and give 0 without one.
class TimelineTime {
public:
    enum Unit : int {
        /// Owner-local whole milliseconds (a keyframe's time).
        LocalMilliseconds = 1,
        /// Absolute milliseconds with a fraction.
        AbsoluteMilliseconds = 2,
        /// Absolute frame number.
        Frame = 3,
        /// Absolute frame with a fraction.
        SubFrame = 4,
        /// Scene x, 40 units per frame.
        SceneX = 5,
    };

    TimelineTime(double frameRate, int unit, double value);

    int Unit() const { return m_unit; }
    double Value() const { return m_value; }

    int ToMilliseconds(int startFrame) const;
    double ToAbsoluteSubMilliseconds(int startFrame) const;
    int ToAbsoluteFrame(int startFrame) const;
    double ToAbsoluteSubFrame(int startFrame) const;
    double ToSceneX(int startFrame, bool roundToFrame) const;

private:
    double m_frameRate;
    int m_unit;
    double m_value;
};

/// floor(v + 0.5), computed so that it holds for negative values too.
int RoundHalfUp(double v);
/// The milliseconds of the whole frame nearest `ms` (halves up).
int SnapMsToFrame(int ms, double frameRate);
/// The timeline frame nearest an owner-local time, the owner starting at `frames`.
int FrameNearestTime(int ms, int frames, double frameRate);
/// The frame at a scene point mapped into `item`: x truncated, divided by 40, rounded half up.
int FrameAtScenePosition(QPointF scenePoint, const QGraphicsItem* item);

enum ItemLookupFlag : int {
    /// A track object's handle stands for its owner when the owner's type matches.
    HandleStandsForOwner = 1,
    /// Only the topmost item at the point is considered.
    TopmostOnly = 2,
};
/// The first item at a viewport point whose type is QGraphicsItem::UserType plus one of the codes.
QGraphicsItem* ItemOfTypesAt(QPoint viewPoint, QGraphicsView* view, const QList<int>& typeCodes, int flags);

} // namespace kesp::ui::timeline
