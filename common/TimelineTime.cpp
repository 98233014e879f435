#include "common/TimelineTime.h"

#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"

#include <QGraphicsItem>
#include <QGraphicsView>

#include <cmath>
#include <optional>

namespace kesp::ui::timeline {

namespace {

constexpr double kUnitsPerFrame = 40.0;
constexpr int kHandleType = QGraphicsItem::UserType + 1301;

bool ValidRate(double rate) { return std::isfinite(rate) && rate > 0.0; }

std::optional<ledra::KespTime> TimeAt(double rate)
{
    if (!ValidRate(rate))
        return std::nullopt;
    return ledra::KespTime(rate, 0);
}

// The whole frame of a fractional frame, half away from zero.
double RoundAwayFromZero(double v) { return std::round(v); }

} // namespace

int RoundHalfUp(double v)
{
    if (v >= 0)
        return static_cast<int>(std::floor(v + 0.5));
    const int below = static_cast<int>(v - 1);
    return below + static_cast<int>(v - below + 0.5);
}

TimelineTime::TimelineTime(double frameRate, int unit, double value)
    : m_frameRate(frameRate)
    , m_unit(unit)
    , m_value(value)
{
}

int TimelineTime::ToMilliseconds(int s) const
{
    auto time = TimeAt(m_frameRate);
    if (m_unit == LocalMilliseconds)
        return static_cast<int>(m_value);
    if (!time)
        return 0;
    switch (m_unit) {
    case AbsoluteMilliseconds: time->SetFrame(s); return static_cast<int>(std::trunc(m_value - time->Milliseconds()));
    case Frame: time->SetFrame(static_cast<int>(m_value) - s); return time->Milliseconds();
    case SubFrame: time->SetSubFrame(m_value - s); return time->Milliseconds();
    case SceneX: time->SetSubFrame(m_value / kUnitsPerFrame - s); return time->Milliseconds();
    default: return 0;
    }
}

double TimelineTime::ToAbsoluteSubMilliseconds(int s) const
{
    if (!ValidRate(m_frameRate))
        return m_unit == AbsoluteMilliseconds ? m_value : 0.0;
    const double msPerFrame = ledra::AudioVideoSettings::MsPerFrame(m_frameRate);
    switch (m_unit) {
    case LocalMilliseconds: return s * msPerFrame + m_value;
    case AbsoluteMilliseconds: return m_value;
    case Frame: return static_cast<int>(m_value) * msPerFrame;
    case SubFrame: return m_value * msPerFrame;
    case SceneX: return m_value / kUnitsPerFrame * msPerFrame;
    default: return 0.0;
    }
}

int TimelineTime::ToAbsoluteFrame(int s) const
{
    if (m_unit == Frame)
        return static_cast<int>(m_value);
    auto time = TimeAt(m_frameRate);
    if (!time)
        return 0;
    switch (m_unit) {
    case LocalMilliseconds: time->SetMilliseconds(static_cast<int>(m_value)); return time->Frame() + s;
    case AbsoluteMilliseconds: time->SetMilliseconds(static_cast<int>(std::trunc(m_value))); return time->Frame();
    case SubFrame: time->SetSubFrame(m_value); return time->Frame();
    case SceneX: time->SetSubFrame(m_value / kUnitsPerFrame); return time->Frame();
    default: return 0;
    }
}

double TimelineTime::ToAbsoluteSubFrame(int s) const
{
    switch (m_unit) {
    case Frame: return static_cast<int>(m_value);
    case SubFrame: return m_value;
    case SceneX: return m_value / kUnitsPerFrame;
    default: break;
    }
    if (!ValidRate(m_frameRate))
        return 0.0;
    const double msPerFrame = ledra::AudioVideoSettings::MsPerFrame(m_frameRate);
    if (m_unit == LocalMilliseconds) {
        ledra::KespTime time(m_frameRate, 0);
        time.SetMilliseconds(static_cast<int>(m_value));
        return time.SubFrame() + s;
    }
    if (m_unit == AbsoluteMilliseconds)
        return m_value / msPerFrame;
    return 0.0;
}

double TimelineTime::ToSceneX(int s, bool roundToFrame) const
{
    switch (m_unit) {
    case Frame: return static_cast<int>(m_value) * kUnitsPerFrame;
    case SceneX: return m_value;
    case LocalMilliseconds:
    case AbsoluteMilliseconds:
    case SubFrame: {
        double f = ToAbsoluteSubFrame(s);
        if (roundToFrame)
            f = RoundAwayFromZero(f);
        return f * kUnitsPerFrame;
    }
    default: return 0.0;
    }
}

int SnapMsToFrame(int ms, double frameRate)
{
    if (!ValidRate(frameRate))
        return ms;
    const int frame = RoundHalfUp(ms / ledra::AudioVideoSettings::MsPerFrame(frameRate));
    ledra::KespTime time(frameRate, 0);
    time.SetFrame(frame);
    return time.Milliseconds();
}

int FrameNearestTime(int ms, int frames, double frameRate)
{
    if (!ValidRate(frameRate))
        return frames;
    const double m = ledra::AudioVideoSettings::MsPerFrame(frameRate);
    const double c = (ms + std::trunc(frames * m)) / m;
    const int x = RoundHalfUp(c);
    if (std::abs(c) - std::abs(static_cast<double>(x)) < 0.05)
        return x;
    const double whole = std::floor(c);
    const int units = static_cast<int>((c - whole) * kUnitsPerFrame + whole * kUnitsPerFrame);
    return RoundHalfUp(units / kUnitsPerFrame);
}

int FrameAtScenePosition(QPointF scenePoint, const QGraphicsItem* item)
{
    const QPointF local = item ? item->mapFromScene(scenePoint) : scenePoint;
    return RoundHalfUp(static_cast<int>(local.x()) / kUnitsPerFrame);
}

QGraphicsItem* ItemOfTypesAt(QPoint viewPoint, QGraphicsView* view, const QList<int>& typeCodes, int flags)
{
    if (!view)
        return nullptr;
    const auto matches = [&typeCodes](const QGraphicsItem* item) {
        return item && typeCodes.contains(item->type() - QGraphicsItem::UserType);
    };
    QList<QGraphicsItem*> candidates;
    if (flags & TopmostOnly) {
        if (QGraphicsItem* top = view->itemAt(viewPoint))
            candidates.append(top);
    } else {
        candidates = view->items(viewPoint);
    }
    for (QGraphicsItem* item : candidates) {
        if (matches(item))
            return item;
        if ((flags & HandleStandsForOwner) && item->type() == kHandleType && matches(item->parentItem()))
            return item->parentItem();
    }
    return nullptr;
}

} // namespace kesp::ui::timeline
