/*
 * Evaluates a keyframe list at a time and calculates the Bézier handles that shape the curve.
 * Values are unpacked into up to four doubles, interpolated, and packed back into the type they
 * came from. Interpolation has two stages: a time curve gives how far the change has progressed,
 * then that progress is applied to a single number, to a straight line between components, or to a
 * spatial path for points. HandlesFor supplies the temporal handles both to evaluation and to the
 * public calculation methods, so handles reported to a caller follow the same rules as the curve.
 */
#include "engines/ledra/properties/KeyFrameHelper.h"

#include "engines/ledra/properties/KeyFrameList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kesp::ledra {

namespace {

using qvtl::matl::QvPoint;
using qvtl::matl::QvVector;

// A value seen as up to four numbers.
struct Channels {
    // How many entries of v are in use; 0 means that nothing has been read.
    int count = 0;
    double v[4] = {0.0, 0.0, 0.0, 0.0};
};

// Reads the numbers of an alternative that can be interpolated; false for the others.
class ToChannels : public boost::static_visitor<bool> {
public:
    ToChannels(Channels& out, bool linearColor)
        : m_out(out)
        , m_linear(linearColor)
    {
    }

    bool operator()(int x) const { return Set({double(x)}); }
    bool operator()(unsigned int x) const { return Set({double(x)}); }
    bool operator()(float x) const { return Set({double(x)}); }
    bool operator()(double x) const { return Set({x}); }
    bool operator()(const Scale3D& s) const { return Set({s.x, s.y, s.z}); }
    bool operator()(const Orientation3D& o) const { return Set({o.x, o.y, o.z}); }
    // Alpha is the same in both colour modes; only red, green and blue depend on the flag.
    // FromChannels must be given the same flag, or the colour shifts on the way back.
    bool operator()(const KespColor& c) const { return Set({c.R(m_linear), c.G(m_linear), c.B(m_linear), c.A()}); }
    bool operator()(const QvPoint<2, float>& p) const { return Set({p.x, p.y}); }
    bool operator()(const QvPoint<3, float>& p) const { return Set({p.x, p.y, p.z}); }
    bool operator()(const QvVector<2, float>& p) const { return Set({p.x, p.y}); }
    bool operator()(const QvVector<3, float>& p) const { return Set({p.x, p.y, p.z}); }
    // Catches every alternative without its own overload. As an exact match it also beats the
    // numeric overloads for a type such as bool, which would otherwise convert to int and be
    // blended.
    template <typename T>
    bool operator()(const T&) const
    {
        return false;
    }

private:
    bool Set(std::initializer_list<double> values) const
    {
        m_out.count = 0;
        for (double value : values)
            m_out.v[m_out.count++] = value;
        return true;
    }

    Channels& m_out;
    bool m_linear;
};

// Rounds halves away from zero (2.5 gives 3, -2.5 gives -3) and saturates at the limits of T, so
// -4.2 as unsigned gives 0. Handles can carry a curve beyond its keyframe values, and casting a
// double outside the range of T would be undefined.
template <typename T>
T RoundToInteger(double x)
{
    const double lowest = static_cast<double>(std::numeric_limits<T>::lowest());
    const double highest = static_cast<double>(std::numeric_limits<T>::max());
    const double r = std::round(x);
    // The negated comparison is also true for NaN, which therefore ends as the lowest value
    // instead of reaching the cast.
    if (!(r > lowest))
        return std::numeric_limits<T>::lowest();
    if (!(r < highest))
        return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

// Builds a value of the alternative of `like` from numbers.
PropertyValue FromChannels(const PropertyValue& like, const Channels& c, bool linearColor)
{
    const double* v = c.v;
    // Must cover the same alternatives as ToChannels: one that is read there but absent here would
    // fall to the default and stay at the first keyframe's value.
    switch (like.which()) {
    case PropertyValueType_Int: return RoundToInteger<int>(v[0]);
    case PropertyValueType_UnsignedInt: return RoundToInteger<unsigned int>(v[0]);
    case PropertyValueType_Float: return static_cast<float>(v[0]);
    case PropertyValueType_Double: return v[0];
    case PropertyValueType_Scale3D: return Scale3D(v[0], v[1], v[2]);
    case PropertyValueType_Orientation3D: return Orientation3D(float(v[0]), float(v[1]), float(v[2]));
    case PropertyValueType_Color: return KespColor(float(v[0]), float(v[1]), float(v[2]), float(v[3]), linearColor);
    case PropertyValueType_Point2: return QvPoint<2, float>{float(v[0]), float(v[1])};
    case PropertyValueType_Point3: return QvPoint<3, float>{float(v[0]), float(v[1]), float(v[2])};
    case PropertyValueType_Vector2: return QvVector<2, float>{float(v[0]), float(v[1])};
    case PropertyValueType_Vector3: return QvVector<3, float>{float(v[0]), float(v[1]), float(v[2])};
    default: return like;
    }
}

bool Read(const PropertyValue& value, Channels& out, bool linearColor)
{
    return boost::apply_visitor(ToChannels(out, linearColor), value);
}

// The change from a to b in the value axis of the curve: signed for one number, the distance otherwise.
double Change(const Channels& a, const Channels& b)
{
    // The sign lets HandlesFor recognise peaks and troughs of a single number. For several
    // components the result is a distance and never negative: (1, 2) to (4, 6) gives 5.
    if (a.count == 1)
        return b.v[0] - a.v[0];
    double sum = 0.0;
    for (int i = 0; i < a.count; ++i)
        sum += (b.v[i] - a.v[i]) * (b.v[i] - a.v[i]);
    return std::sqrt(sum);
}

struct Side {
    bool present = false;
    double dt = 0.0; // duration of the segment on that side (positive)
    double change = 0.0; // change of the segment in the direction of time
};

Side MakeSide(const KeyFrame& from, const KeyFrame& to, bool linearColor = false)
{
    Side side;
    Channels a;
    Channels b;
    side.present = true;
    // Converted before subtracting, so that times far apart cannot overflow TimeMs.
    side.dt = static_cast<double>(to.Time()) - static_cast<double>(from.Time());
    // Values of different or non-numeric types leave the change at 0, which gives flat handles of
    // the usual length.
    if (from.Value().which() == to.Value().which() && Read(from.Value(), a, linearColor)
        && Read(to.Value(), b, linearColor))
        side.change = Change(a, b);
    return side;
}

// Gives the incoming and outgoing handle of a keyframe from the segments on its two sides. Each
// calculated handle spans a third of its segment in time and rises by its slope times that third;
// a missing side keeps (0, 0).
KeyFrameHelper::TemporalControlPoints HandlesFor(KeyFrame::KeyFrameTemporalType type, const Side& in, const Side& out,
                                                 const KeyFrame& keyFrame, bool useStored)
{
    using TCP = KeyFrameHelper::TemporalControlPoint;
    // With useStored false, a manual keyframe goes on to the switch and gets the handles of a
    // smooth one.
    if (type == KeyFrame::TemporalManualBezier && useStored)
        return {keyFrame.TemporalIncomingControlPoint(), keyFrame.TemporalOutgoingControlPoint()};

    // Starting point for both sides: the slope of the straight line to the neighbour. The types
    // below replace it where they ease.
    double inSlope = in.present && in.dt > 0.0 ? in.change / in.dt : 0.0;
    double outSlope = out.present && out.dt > 0.0 ? out.change / out.dt : 0.0;
    switch (type) {
    case KeyFrame::TemporalSmooth:
    case KeyFrame::TemporalManualBezier:
        if (in.present && out.present && in.dt > 0.0 && out.dt > 0.0 && in.change * out.change > 0.0) {
            // The slope through both neighbours, limited so that the curve never overshoots the
            // neighbouring values; a keyframe at a peak, a trough or a plateau gets a flat tangent.
            const double secantIn = in.change / in.dt;
            const double secantOut = out.change / out.dt;
            // Example: +10 over 1000 ms, then +90 over 1000 ms. The mean slope is 0.05, the limit
            // 3 * 0.01 = 0.03, so the slope becomes 0.03 and the handles are about (-333, -10) and
            // (333, 10).
            double slope = (in.change + out.change) / (in.dt + out.dt);
            const double limit = 3.0 * std::min(std::fabs(secantIn), std::fabs(secantOut));
            slope = std::clamp(slope, -limit, limit);
            inSlope = outSlope = slope;
        } else {
            // Also reached by the first and last keyframe, which lack one side, so a smooth curve
            // starts and ends flat.
            inSlope = outSlope = 0.0;
        }
        break;
    case KeyFrame::TemporalSmoothIn: inSlope = 0.0; break;
    case KeyFrame::TemporalSmoothOut: outSlope = 0.0; break;
    default: break;
    }
    TCP incoming{};
    TCP outgoing{};
    if (in.present)
        incoming = TCP{float(-in.dt / 3.0), float(-inSlope * in.dt / 3.0)};
    // A constant keyframe holds its value up to the next one, so nothing leaves it along a curve.
    if (out.present && type != KeyFrame::TemporalConstant)
        outgoing = TCP{float(out.dt / 3.0), float(outSlope * out.dt / 3.0)};
    return {incoming, outgoing};
}

// These two tests list the types whose handle in HandlesFor lies on the straight line to the
// neighbour. They must change together with its switch, since ValueAtTime skips the curve when
// both agree. Constant is absent here because a hold returns earlier.
bool OutgoingIsLinear(KeyFrame::KeyFrameTemporalType type)
{
    return type == KeyFrame::TemporalLinear || type == KeyFrame::TemporalSmoothIn;
}

bool IncomingIsLinear(KeyFrame::KeyFrameTemporalType type)
{
    return type == KeyFrame::TemporalLinear || type == KeyFrame::TemporalConstant
        || type == KeyFrame::TemporalSmoothOut;
}

double Bezier(double p0, double p1, double p2, double p3, double u)
{
    const double w = 1.0 - u;
    return w * w * w * p0 + 3.0 * w * w * u * p1 + 3.0 * w * u * u * p2 + u * u * u * p3;
}

double BezierSlope(double p0, double p1, double p2, double p3, double u)
{
    const double w = 1.0 - u;
    return 3.0 * w * w * (p1 - p0) + 6.0 * w * u * (p2 - p1) + 3.0 * u * u * (p3 - p2);
}

// The curve parameter at which the time curve 0, x1, x2, dt reaches x (0 < x < dt). The inner
// control points lie in [0, dt], so the time curve never decreases.
double SolveParameter(double x1, double x2, double dt, double x)
{
    // Newton's method kept inside a bracket: lo and hi always enclose the solution, and each round
    // moves one of them to the current u.
    double lo = 0.0;
    double hi = 1.0;
    double u = x / dt;
    for (int i = 0; i < 64; ++i) {
        const double fx = Bezier(0.0, x1, x2, dt, u) - x;
        if (std::fabs(fx) <= 1e-9 * dt)
            break;
        if (fx > 0.0)
            hi = u;
        else
            lo = u;
        const double slope = BezierSlope(0.0, x1, x2, dt, u);
        // A flat slope yields -1, which lies outside the bracket and so forces the halving step
        // below instead of a division by zero.
        double next = slope > 0.0 ? u - fx / slope : -1.0;
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        u = next;
    }
    return u;
}

// Keeps a handle's time inside the segment, scaling the handle along its own direction.
void ClampHandle(double& x, double& y, double lo, double hi)
{
    // Example: a handle (150, 30) in a segment of 100 ms becomes (100, 20), keeping its slope. A
    // handle pointing to the wrong side of its keyframe meets a limit of 0 and collapses to
    // nothing.
    if (x > hi && x > 0.0) {
        y *= hi / x;
        x = hi;
    } else if (x < lo && x < 0.0) {
        y *= lo / x;
        x = lo;
    }
    if (x < lo || x > hi) {
        x = std::clamp(x, lo, hi);
    }
}

// The spatial handles of a point keyframe (auto Bézier from its neighbours, manual stored, else none).
void SpatialHandles(const KeyFrameList& list, int index, const Channels& value, Channels& incoming, Channels& outgoing)
{
    // Called for 2D and 3D points only, so value.count is 2 or 3 and fits the three stored
    // coordinates; z is ignored for 2D.
    const KeyFrame& keyFrame = *list.KeyFrames()[static_cast<std::size_t>(index)];
    incoming = Channels{};
    outgoing = Channels{};
    incoming.count = outgoing.count = value.count;
    if (keyFrame.SpatialType() == KeyFrame::SpatialManualBezier) {
        const auto& in = keyFrame.SpatialIncomingControlPoint();
        const auto& out = keyFrame.SpatialOutgoingControlPoint();
        const double inV[3] = {in.x, in.y, in.z};
        const double outV[3] = {out.x, out.y, out.z};
        for (int i = 0; i < value.count; ++i) {
            incoming.v[i] = inV[i];
            outgoing.v[i] = outV[i];
        }
    } else if (keyFrame.SpatialType() == KeyFrame::SpatialAutoBezier) {
        Channels previous;
        Channels next;
        const KeyFramePtr p = list.AtIndex(index - 1);
        const KeyFramePtr n = list.AtIndex(index + 1);
        // Without a readable neighbour on both sides, as at the ends of the list, the handles stay
        // zero.
        if (p && n && Read(p->Value(), previous, false) && Read(n->Value(), next, false)
            && previous.count == value.count && next.count == value.count) {
            for (int i = 0; i < value.count; ++i) {
                // A third of half the step between the neighbours: with x at 0 before and 60
                // after, the handles are -10 and 10. Keyframe times play no part.
                const double tangent = (next.v[i] - previous.v[i]) / 6.0;
                incoming.v[i] = -tangent;
                outgoing.v[i] = tangent;
            }
        }
    }
}

} // namespace

PropertyValue KeyFrameHelper::ValueAtTime(const KeyFrameList& list, TimeMs time, bool linearColor)
{
    return ValueAtTime(list, static_cast<double>(time), linearColor);
}

PropertyValue KeyFrameHelper::ValueAtTime(const KeyFrameList& list, double time, bool linearColor)
{
    // The list must not be empty, since the first keyframe answers for times before it. The last
    // one answers for times after it.
    const auto& keyFrames = list.KeyFrames();
    const int last = list.Count() - 1;
    // Keyframes sit on whole milliseconds: those at or before `time` are those at or before its floor.
    const double floorTime = std::floor(time);
    // The limits are tested before the cast to TimeMs, which would be undefined out of range. NaN
    // fails the first comparison and so selects the last keyframe.
    const int i = !(floorTime < double(std::numeric_limits<TimeMs>::max())) ? last
        : !(floorTime > double(std::numeric_limits<TimeMs>::lowest()))      ? -1
                                                                            : list.IndexAtOrBefore(TimeMs(floorTime));
    if (i < 0)
        return keyFrames.front()->Value();
    const KeyFrame& k0 = *keyFrames[static_cast<std::size_t>(i)];
    // On a keyframe the stored value is returned as it is, without a trip through doubles and
    // back.
    if (i == last || double(k0.Time()) == time || k0.IsHold() || !list.CanTemporallyInterpolate())
        return k0.Value();
    const KeyFrame& k1 = *keyFrames[static_cast<std::size_t>(i + 1)];

    Channels v0;
    Channels v1;
    // Values that cannot be blended hold until the next keyframe, as a constant one does.
    if (k0.Value().which() != k1.Value().which() || !Read(k0.Value(), v0, linearColor)
        || !Read(k1.Value(), v1, linearColor))
        return k0.Value();

    const double dt = static_cast<double>(k1.Time()) - static_cast<double>(k0.Time());
    // Strictly between 0 and dt, because k0 is the last keyframe at or before the time and an
    // exact hit has returned. SolveParameter and the divisions by dt rely on this.
    const double x = time - static_cast<double>(k0.Time());
    const double total = Change(v0, v1);
    double travelled; // along the value axis of the curve, 0 at k0 and `total` at k1
    if (OutgoingIsLinear(k0.TemporalType()) && IncomingIsLinear(k1.TemporalType())) {
        travelled = total * (x / dt);
    } else {
        // The outer neighbours matter too: the tangent of a smooth keyframe depends on the
        // segments on both of its sides.
        const KeyFrame* before = i > 0 ? keyFrames[static_cast<std::size_t>(i - 1)].get() : nullptr;
        const KeyFrame* after = i + 1 < last ? keyFrames[static_cast<std::size_t>(i + 2)].get() : nullptr;
        const Side segment = MakeSide(k0, k1, linearColor);
        const TemporalControlPoint out =
            HandlesFor(k0.TemporalType(), before ? MakeSide(*before, k0, linearColor) : Side{}, segment, k0, true)
                .second;
        const TemporalControlPoint in =
            HandlesFor(k1.TemporalType(), segment, after ? MakeSide(k1, *after, linearColor) : Side{}, k1, true).first;
        double ox = out.x;
        double oy = out.y;
        double ix = in.x;
        double iy = in.y;
        ClampHandle(ox, oy, 0.0, dt);
        ClampHandle(ix, iy, -dt, 0.0);
        // The u found on the time curve is then used on the value curve. Example: 0 to 100 over
        // 1000 ms between two smooth end keyframes has flat handles; at 250 ms u is 0.25 and the
        // value is 15.625, where a linear segment would give 25.
        const double u = SolveParameter(ox, dt + ix, dt, x);
        travelled = Bezier(0.0, oy, total + iy, total, u);
    }

    Channels result;
    result.count = v0.count;
    if (v0.count == 1) {
        result.v[0] = v0.v[0] + travelled;
    } else {
        // Progress as a fraction of the distance. Two equal points have distance 0, so plain time
        // is used, which still moves the value along a curved path that returns to its start.
        // Manual handles can take s outside 0 to 1.
        const double s = total > 0.0 ? travelled / total : x / dt;
        const int type = k0.Value().which();
        // One curved end is enough; a linear keyframe at the other end contributes zero handles.
        const bool spatial = (type == PropertyValueType_Point2 || type == PropertyValueType_Point3)
            && !(k0.IsSpatialLinear() && k1.IsSpatialLinear());
        if (spatial) {
            Channels in0, out0, in1, out1;
            SpatialHandles(list, i, v0, in0, out0);
            SpatialHandles(list, i + 1, v1, in1, out1);
            // Handles are offsets from their own keyframe, hence the additions. s is the curve
            // parameter, not a length travelled, so the speed along the path can vary.
            for (int c = 0; c < v0.count; ++c)
                result.v[c] = Bezier(v0.v[c], v0.v[c] + out0.v[c], v1.v[c] + in1.v[c], v1.v[c], s);
        } else {
            for (int c = 0; c < v0.count; ++c)
                result.v[c] = v0.v[c] + (v1.v[c] - v0.v[c]) * s;
        }
    }
    return FromChannels(k0.Value(), result, linearColor);
}

KeyFrameHelper::TemporalControlPoints KeyFrameHelper::CalculateTemporalControlPoints(const KeyFrameConstPtr& keyFrame,
                                                                                     const KeyFrameList& list)
{
    if (!keyFrame)
        return {};
    KeyFramePtr previous;
    KeyFramePtr next;
    // Neighbours are found by time, so the keyframe passed in need not be the object held by the
    // list.
    list.AdjacentKeyFrames(keyFrame->Time(), previous, next);
    return CalculateTemporalControlPoints(keyFrame, previous, next);
}

KeyFrameHelper::TemporalControlPoints KeyFrameHelper::CalculateTemporalControlPoints(const KeyFrameConstPtr& keyFrame,
                                                                                     const KeyFrameConstPtr& previous,
                                                                                     const KeyFrameConstPtr& next)
{
    if (!keyFrame)
        return {};
    const Side in = previous ? MakeSide(*previous, *keyFrame) : Side{};
    const Side out = next ? MakeSide(*keyFrame, *next) : Side{};
    return HandlesFor(keyFrame->TemporalType(), in, out, *keyFrame, true);
}

KeyFrameHelper::TemporalControlPoints KeyFrameHelper::CalculateDefaultTemporalControlPoints(
    TimeMs time, KeyFrame::KeyFrameTemporalType type, const KeyFrameList& list)
{
    // Must precede the ValueAtTime call below, which needs at least one keyframe.
    if (list.IsEmpty())
        return {};
    KeyFramePtr previous;
    KeyFramePtr next;
    list.AdjacentKeyFrames(time, previous, next);
    // A temporary keyframe placed on the existing curve, so the handles are those a keyframe
    // inserted at this time would start with. It is never added to the list.
    const KeyFrame probe(time, ValueAtTime(list, time, false), type);
    const Side in = previous ? MakeSide(*previous, probe) : Side{};
    const Side out = next ? MakeSide(probe, *next) : Side{};
    // The probe has no stored handles, so a manual type must take calculated ones.
    return HandlesFor(type, in, out, probe, false);
}

KeyFrameHelper::TemporalControlPoint KeyFrameHelper::CalculateLockedTemporalControlPoint(
    int neighbourDelta, const TemporalControlPoint& changed, const TemporalControlPoint& other)
{
    // The other handle keeps its length in time and takes only the slope of the changed one.
    // Example: changed (100, 20), other (-50, 3) and a neighbour at -300 ms give (-50, -10). A
    // cleared handle gets a third of the distance to the neighbour.
    double length = std::fabs(other.x);
    if (length == 0.0)
        length = std::fabs(static_cast<double>(neighbourDelta)) / 3.0;
    // The other side points away from the changed one in time.
    double direction = neighbourDelta > 0 ? 1.0 : neighbourDelta < 0 ? -1.0 : 0.0;
    // With no distance to a neighbour, the side opposite the changed handle is taken, or failing
    // that the side the other handle already has.
    if (direction == 0.0)
        direction = changed.x > 0.0f ? -1.0 : changed.x < 0.0f ? 1.0 : (other.x < 0.0f ? -1.0 : 1.0);
    // A changed handle without extent in time has no usable slope, so the other becomes flat.
    const double slope = changed.x != 0.0f ? static_cast<double>(changed.y) / changed.x : 0.0;
    const double x = direction * length;
    return TemporalControlPoint{static_cast<float>(x), static_cast<float>(slope * x)};
}

float KeyFrameHelper::CalculateTemporalInfluence(const KeyFrameConstPtr& neighbour, TimeMs time, float currentInfluence,
                                                 const TemporalControlPoint& controlPoint)
{
    if (!neighbour)
        return currentInfluence;
    const double span = std::fabs(static_cast<double>(neighbour->Time()) - static_cast<double>(time));
    if (span == 0.0)
        return currentInfluence;
    // Handle length as a percentage of the segment, capped at 100: 250 ms of a 1000 ms segment is
    // 25. The sign is dropped, so the same formula serves both sides.
    return static_cast<float>(std::min(100.0, std::fabs(static_cast<double>(controlPoint.x)) / span * 100.0));
}

KeyFrameHelper::SpatialControlPoint KeyFrameHelper::CalculateLockedSpatialControlPoint(
    const SpatialControlPoint& changed, const SpatialControlPoint& other)
{
    const double changedLength =
        std::sqrt(double(changed.x) * changed.x + double(changed.y) * changed.y + double(changed.z) * changed.z);
    // A handle of length 0 has no direction to mirror, and dividing by it below would fail.
    if (changedLength == 0.0)
        return other;
    double length = std::sqrt(double(other.x) * other.x + double(other.y) * other.y + double(other.z) * other.z);
    if (length == 0.0)
        length = changedLength;
    // The minus turns the handle to the opposite side while it keeps its own length: changed (3,
    // 4, 0) with another of length 10 gives a scale of -2 and the result (-6, -8, 0).
    const double scale = -length / changedLength;
    return SpatialControlPoint{float(changed.x * scale), float(changed.y * scale), float(changed.z * scale)};
}

} // namespace kesp::ledra
