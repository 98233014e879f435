/*
 * Turns an effect's active forces and deflectors into flat records valid for one time, then
 * applies them to moving bodies. The constructor does all the property reading, so `Accelerate`
 * and `Deflect` work from the two stored lists alone, and another time needs another object. A
 * move takes two calls with the caller's own integration between them: `Accelerate` at the old
 * place gives the push, then `Deflect` checks the path from the old place to the new one and
 * corrects place and velocity. Both report through the same `Outcome`, whose flags they set but
 * never clear, so the caller starts each move with a fresh one.
 */
#include "engines/pyxa/sim/ParticleFields.h"

#include "engines/pyxa/sim/SimulationValues.h"

#include <algorithm>
#include <cmath>

namespace kesp::pyxa {

using ledra::PropertyManager;
using namespace simvalues;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;

namespace {

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// `out` must not share storage with `a` or `b`: its first element is written before the inputs'
// first elements are read.
void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
// Scales `v` to length 1 in place. A vector too short to have a direction is left as it was and
// gives false, so callers must check before using it as a normal or a push.
bool Normalise(float v[3])
{
    const float length = std::sqrt(Dot(v, v));
    // Written as a negated test so that a NaN length is refused too.
    if (!(length > 1e-9f))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
    return true;
}

// Depends on nothing but its arguments, so cells that share a corner get the same value there and
// the turbulence joins up between them, whatever order bodies are handled in. Negative coordinates
// wrap to unsigned before mixing.
std::uint32_t Hash(std::uint32_t seed, int x, int y, int z, int channel)
{
    std::uint64_t h = (std::uint64_t(seed) << 32) ^ std::uint64_t(std::uint32_t(x)) * 0x9e3779b97f4a7c15ULL;
    h ^= std::uint64_t(std::uint32_t(y)) * 0xc2b2ae3d27d4eb4fULL + (h << 6) + (h >> 2);
    h ^= std::uint64_t(std::uint32_t(z)) * 0x165667b19e3779f9ULL + (h << 6) + (h >> 2);
    h ^= std::uint64_t(channel + 1) * 0x27d4eb2f165667c5ULL;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return std::uint32_t((h ^ (h >> 31)) >> 32);
}

/// The linear part's column `axis` of a placement: where the local axis goes, scale included.
void Column(const ledra::Matrix4& m, int axis, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m(i, axis);
}

/// Bounces a body off a face through `hit` with the unit normal `n` pointing to the side it came
/// from: the travel beyond the face is turned back by the bounce, and the body is kept a hair
/// on its own side, so that it never rests on the face (where it could slip through).
void Bounce(FieldBody& body, const float hit[3], const float n[3])
{
    float beyond[3] = {body.p[0] - hit[0], body.p[1] - hit[1], body.p[2] - hit[2]};
    const float depth = Dot(beyond, n); // below zero: past the face
    // With a depth of -2 and a bounce of 0.5, the body is lifted 2 to the face and 1 beyond it.
    // With a bounce of 0 it still ends 0.001 off the face.
    const float back = std::max(-depth * body.bounce, 1e-3f);
    for (int i = 0; i < 3; ++i)
        body.p[i] = body.p[i] - depth * n[i] + back * n[i];
    // Splits the velocity into a part across the face and a part along it. An across speed of -10
    // with a bounce of 0.5 becomes +5; an along speed of 4 with a friction of 0.25 becomes 3.
    const float across = Dot(body.v, n);
    for (int i = 0; i < 3; ++i) {
        const float along = body.v[i] - across * n[i];
        body.v[i] = along * (1.0f - body.friction) - across * body.bounce * n[i];
    }
}

} // namespace

ParticleFields::ParticleFields(const Particle3DEffect& effect, double t, const LayerPlaneLookup& planes)
{
    for (const auto& force : effect.Forces()) {
        const PropertyManager& general = *force->Properties();
        if (!Bool(general, "active") || !force->Shape() || !force->Strategy())
            continue;
        const PropertyManager& shape = *force->Shape()->Properties();
        const PropertyManager& strategy = *force->Strategy()->Properties();
        ForceNow now;
        now.type = force->Strategy()->TypeCode();
        now.killParticles = Bool(general, "killParticles");
        now.killMobiles = Bool(general, "killFreeEmitters");
        const ledra::Matrix4 placement = force->Shape()->TransformationAtTime(t);
        // The shape's local origin once placed: the point that attraction and detraction work
        // from.
        const Point3 centre = placement.TransformPoint(Point3());
        now.centre[0] = centre.x;
        now.centre[1] = centre.y;
        now.centre[2] = centre.z;
        if (force->Shape()->Type() == ForceShapeCuboid) {
            now.cuboid = true;
            now.mask = Bool(shape, "mask");
            // The inverse brings a point into the box's own space, where a turned or scaled box is
            // tested as an upright one against its half sizes.
            now.inverse = placement;
            if (!now.inverse.IsInvertible())
                continue; // a box scaled to nothing holds nothing
            now.inverse.Invert();
            now.half[0] = Float(shape, "width", t) / 2;
            now.half[1] = Float(shape, "height", t) / 2;
            now.half[2] = Float(shape, "depth", t) / 2;
        }
        // From percent to pixels per second squared at mass 1: 50 gives 500.
        now.strength = Float(strategy, "strength", t) / 100.0f * kForcePixels;
        switch (now.type) {
        case ForceDirection: {
            Vector3 d{0, 1, 0};
            Turn(strategy, t).RotateVector(d);
            now.direction[0] = d.x;
            now.direction[1] = d.y;
            now.direction[2] = d.z;
            break;
        }
        case ForceTurbulence:
            // `Turbulence` divides places by this size. A smoothness of 50 gives cells of 220
            // pixels.
            now.cell = 20.0f + 4.0f * Float(strategy, "smooth", t);
            now.seed = boost::get<unsigned>(strategy.StaticValue("seed"));
            break;
        case ForceAttraction:
        case ForceDetraction: break;
        default: continue; // a type this engine does not know pushes nothing
        }
        m_forces.push_back(now);
    }
    for (const auto& deflector : effect.Deflectors()) {
        const PropertyManager& general = *deflector->Properties();
        if (!Bool(general, "active") || !deflector->Shape())
            continue;
        const PropertyManager& shape = *deflector->Shape()->Properties();
        DeflectorNow now;
        now.front = Bool(general, "frontFace");
        now.back = Bool(general, "backFace");
        now.killParticles = Bool(general, "killParticles");
        now.killMobiles = Bool(general, "killFreeEmitters");
        if (!now.front && !now.back)
            continue;
        if (deflector->Shape()->Type() == DeflectorShapeLayer) {
            const auto layer = boost::get<qvtl::QvID>(shape.StaticValue("layerID"));
            // The order matters: an empty lookup is caught before it is called, as calling an
            // empty `std::function` throws. A successful lookup fills `now.layer`.
            if (layer.IsNull() || !planes || !planes(layer, t, now.layer))
                continue; // no layer, nothing to bounce off
            now.plane = true;
            now.infinite = Bool(shape, "infinite");
            now.mask = Bool(shape, "mask");
            if (now.infinite && now.mask)
                continue; // the whole plane cut out
        } else if (deflector->Shape()->Type() == DeflectorShapeCuboid) {
            // Masked, the solid is outside the box: its faces seen from within are the front ones.
            if (Bool(shape, "mask"))
                std::swap(now.front, now.back);
            // `Deflect` needs both matrices: the inverse to test the path in the box's space, the
            // placement to bring the face's normal back out.
            now.placement = deflector->Shape()->TransformationAtTime(nullptr, nullptr, t);
            now.inverse = now.placement;
            if (!now.inverse.IsInvertible())
                continue;
            now.inverse.Invert();
            now.half[0] = Float(shape, "width", t) / 2;
            now.half[1] = Float(shape, "height", t) / 2;
            now.half[2] = Float(shape, "depth", t) / 2;
        } else {
            continue;
        }
        m_deflectors.push_back(now);
    }
}

// Points on the box's faces count as inside. The mask flips the answer: an unmasked box holds what
// is inside, a masked one what is outside.
bool ParticleFields::Inside(const ForceNow& force, const float p[3]) const
{
    if (!force.cuboid)
        return true;
    const Point3 local = force.inverse.TransformPoint(Point3{p[0], p[1], p[2]});
    const bool inside = std::fabs(local.x) <= force.half[0] && std::fabs(local.y) <= force.half[1]
        && std::fabs(local.z) <= force.half[2];
    return inside != force.mask;
}

// Each of the three components is a separate blend within [-1, 1]. The result is not normalised,
// so the push varies in size as well as direction from place to place.
void ParticleFields::Turbulence(const ForceNow& force, const float p[3], float out[3]) const
{
    // Random values at the corners of cubic cells, blended smoothly between them.
    float cellAt[3], weight[3];
    int corner[3];
    for (int i = 0; i < 3; ++i) {
        cellAt[i] = p[i] / force.cell;
        // Rounding down, not towards zero, keeps the fraction in the cell positive on the negative
        // side: -10 in cells of 20 is -0.5, so corner -1 and fraction 0.5.
        const float floor = std::floor(cellAt[i]);
        // Keeps the conversion to int in range for huge finite places, with room for the + 1 of
        // the far corners.
        corner[i] = int(std::clamp(floor, -1e9f, 1e9f));
        const float f = cellAt[i] - floor;
        // The curve is flat at 0 and 1, so the field has no crease where two cells meet. A
        // fraction of 0.25 gives a weight of about 0.16.
        weight[i] = f * f * (3.0f - 2.0f * f);
    }
    for (int channel = 0; channel < 3; ++channel) {
        float sum = 0.0f;
        for (int k = 0; k < 8; ++k) {
            // The bits of `k` pick one of the cell's eight corners: 5 is the far one in x and z,
            // the near one in y.
            const int dx = k & 1, dy = (k >> 1) & 1, dz = (k >> 2) & 1;
            const float value =
                float(Hash(force.seed, corner[0] + dx, corner[1] + dy, corner[2] + dz, channel)) / 2147483648.0f - 1.0f;
            // The eight weights add up to 1, which keeps the blend within the range of the corner
            // values.
            const float w =
                (dx ? weight[0] : 1 - weight[0]) * (dy ? weight[1] : 1 - weight[1]) * (dz ? weight[2] : 1 - weight[2]);
            sum += value * w;
        }
        out[channel] = sum;
    }
}

// Adds to `acceleration` without clearing it, so overlapping forces sum up. A force that kills
// does not end the loop; the remaining ones still count.
void ParticleFields::Accelerate(const float p[3], float mass, bool mobile, float acceleration[3],
                                Outcome& outcome) const
{
    // A body without mass would take an endless push; it takes that of a hundredth.
    const float perMass = 1.0f / std::max(mass, 0.01f);
    for (const auto& force : m_forces) {
        if (!Inside(force, p))
            continue;
        // Set before the push is worked out: a body exactly at an attraction's centre counts as
        // forced although nothing moves it.
        outcome.forced = true;
        if (mobile ? force.killMobiles : force.killParticles)
            outcome.killed = true;
        float push[3] = {0, 0, 0};
        switch (force.type) {
        case ForceDirection: std::copy(force.direction, force.direction + 3, push); break;
        case ForceAttraction:
        case ForceDetraction: {
            const float sign = force.type == ForceAttraction ? 1.0f : -1.0f;
            // `Normalise` below drops the distance, so the pull is equally strong near and far.
            for (int i = 0; i < 3; ++i)
                push[i] = sign * (force.centre[i] - p[i]);
            if (!Normalise(push))
                continue; // at the centre: pulled every way alike
            break;
        }
        case ForceTurbulence: Turbulence(force, p, push); break;
        default: break;
        }
        // A strength of 500 gives a body of mass 2 an acceleration of 250.
        for (int i = 0; i < 3; ++i)
            acceleration[i] += push[i] * force.strength * perMass;
    }
}

// `body` points at the caller's place and velocity, which are changed in place. `from` is where
// the move began and must be taken before the body is advanced.
void ParticleFields::Deflect(const float from[3], FieldBody& body, bool mobile, Outcome& outcome) const
{
    // A body bounced off one face may meet another in the same move; a few tries settle it.
    float start[3] = {from[0], from[1], from[2]};
    // Each pass deals with one bounce and then looks through all the deflectors again, since the
    // bounce has changed where the path ends.
    for (int pass = 0; pass < 4; ++pass) {
        bool bounced = false;
        for (const auto& deflector : m_deflectors) {
            float hit[3], n[3];
            bool crossed = false;
            if (deflector.plane) {
                const LayerPlane& plane = deflector.layer;
                // Points to the front side. A layer whose half-sides are zero or parallel has no
                // normal and is passed over.
                Cross(plane.halfWidth, plane.halfHeight, n);
                if (!Normalise(n))
                    continue;
                // Signed distances from the plane at the path's start and end, above zero in
                // front.
                float d0 = 0, d1 = 0;
                for (int i = 0; i < 3; ++i) {
                    d0 += (start[i] - plane.centre[i]) * n[i];
                    d1 += (body.p[i] - plane.centre[i]) * n[i];
                }
                // The start must be strictly off the plane, while an end on it counts as crossing.
                // This also keeps `d0 - d1` below from being zero.
                const bool fromFront = d0 > 0 && d1 <= 0, fromBack = d0 < 0 && d1 >= 0;
                if (!((fromFront && deflector.front) || (fromBack && deflector.back)))
                    continue;
                // Distances of 3 and -1 give 0.75: the plane is met three quarters along the path.
                const float s = d0 / (d0 - d1);
                for (int i = 0; i < 3; ++i)
                    hit[i] = start[i] + (body.p[i] - start[i]) * s;
                if (!deflector.infinite) {
                    float rel[3] = {hit[0] - plane.centre[0], hit[1] - plane.centre[1], hit[2] - plane.centre[2]};
                    const float uu = Dot(plane.halfWidth, plane.halfWidth),
                                vv = Dot(plane.halfHeight, plane.halfHeight);
                    // Comparing with the squared half-side saves a square root. For a half-width
                    // of 50, an offset of 40 along it gives 2000 against 2500, on the picture; 60
                    // gives 3000, off it.
                    const bool onPicture = uu > 0 && vv > 0 && std::fabs(Dot(rel, plane.halfWidth)) <= uu
                        && std::fabs(Dot(rel, plane.halfHeight)) <= vv;
                    // Skips a miss beside an unmasked picture, and a path through the hole of a
                    // masked one.
                    if (onPicture == deflector.mask)
                        continue;
                }
                // `Bounce` needs the normal on the side the body came from.
                if (fromBack) {
                    for (float& c : n)
                        c = -c;
                }
                crossed = true;
            } else {
                // The path is tested in the box's space. Fractions along a segment are the same in
                // both spaces, so `s` found here also places the hit in the effect's space.
                const Point3 a = deflector.inverse.TransformPoint(Point3{start[0], start[1], start[2]});
                const Point3 b = deflector.inverse.TransformPoint(Point3{body.p[0], body.p[1], body.p[2]});
                const float la[3] = {a.x, a.y, a.z}, lb[3] = {b.x, b.y, b.z};
                auto inside = [&](const float q[3]) {
                    return std::fabs(q[0]) <= deflector.half[0] && std::fabs(q[1]) <= deflector.half[1]
                        && std::fabs(q[2]) <= deflector.half[2];
                };
                const bool wasInside = inside(la), isInside = inside(lb);
                // Stays -1 when no face is met.
                int axis = -1;
                float side = 0, s = 0;
                if (!wasInside && deflector.front) {
                    // Entering (or passing through in one move): where the segment meets the
                    // box is the last of the slabs' entry points.
                    float enter = 0.0f, leave = 1.0f;
                    bool meets = true;
                    for (int i = 0; i < 3 && meets; ++i) {
                        const float delta = lb[i] - la[i];
                        // Parallel to this pair of faces: the path is between them all the way or
                        // misses the box.
                        if (delta == 0.0f) {
                            meets = std::fabs(la[i]) <= deflector.half[i];
                            continue;
                        }
                        const float ta = (-deflector.half[i] - la[i]) / delta;
                        const float tb = (deflector.half[i] - la[i]) / delta;
                        // With a half size of 10, a path from x = -14 to -6 enters at 0.5 through
                        // the face at -10, so `side` is -1. Entries before the start are ignored,
                        // as `enter` begins at 0.
                        if (std::min(ta, tb) > enter) {
                            enter = std::min(ta, tb);
                            axis = i;
                            side = delta > 0 ? -1.0f : 1.0f; // the outward normal faces the body
                        }
                        leave = std::min(leave, std::max(ta, tb));
                    }
                    // The path is never between all three pairs of faces at once, or not before
                    // the move ends.
                    if (!meets || enter > leave)
                        axis = -1;
                    s = enter;
                } else if (wasInside && !isInside && deflector.back) {
                    // Leaving: the first face it passes.
                    s = 2.0f;
                    for (int i = 0; i < 3; ++i) {
                        const float delta = lb[i] - la[i];
                        // Only a face that the end point lies beyond can be the way out.
                        if (std::fabs(lb[i]) <= deflector.half[i] || delta == 0.0f)
                            continue;
                        const float face = lb[i] > 0 ? deflector.half[i] : -deflector.half[i];
                        const float at = (face - la[i]) / delta;
                        // The smallest fraction is the face met first; the initial 2 lies above
                        // any real one, so the first candidate is taken. From x = 4 to 16 with a
                        // half size of 10, it is 0.5.
                        if (at < s) {
                            s = at;
                            axis = i;
                            side = lb[i] > 0 ? -1.0f : 1.0f; // the inward normal faces the body
                        }
                    }
                }
                if (axis < 0)
                    continue;
                s = std::clamp(s, 0.0f, 1.0f);
                for (int i = 0; i < 3; ++i)
                    hit[i] = start[i] + (body.p[i] - start[i]) * s;
                // The face's normal in the effect's space, from the two box axes that span it.
                float u[3], v[3];
                Column(deflector.placement, (axis + 1) % 3, u);
                Column(deflector.placement, (axis + 2) % 3, v);
                // The cross product stays perpendicular to the face even where the placement skews
                // the box, which the third axis itself would not.
                Cross(u, v, n);
                float out[3];
                Column(deflector.placement, axis, out);
                if (!Normalise(n))
                    continue;
                // Its sign depends on the placement, a mirrored one reversing it, so it is checked
                // against the axis and turned to the side the body is on.
                if (Dot(n, out) * side < 0) {
                    for (float& c : n)
                        c = -c;
                }
                crossed = true;
            }
            if (!crossed)
                continue;
            outcome.deflected = true;
            // A body that is killed stays where its move ended, without a bounce.
            if (mobile ? deflector.killMobiles : deflector.killParticles) {
                outcome.killed = true;
                return;
            }
            Bounce(body, hit, n);
            // What is left to check is the path from this hit to the bounced place. The small step
            // along the normal puts its start strictly on the body's side, so the same face is not
            // met again at once.
            std::copy(hit, hit + 3, start);
            // Start the next pass from just off the face.
            for (int i = 0; i < 3; ++i)
                start[i] += n[i] * 1e-4f;
            bounced = true;
            break;
        }
        // A pass that meets nothing means the path is clear, and the place stands.
        if (!bounced)
            return;
    }
}

} // namespace kesp::pyxa
