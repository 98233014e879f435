#pragma once

#include "engines/pyxa/effects/Particle3DEffect.h"

#include <functional>
#include <vector>

namespace kesp::pyxa {

/// Where a layer lies at a time, for the deflectors shaped by it: its centre and the two
/// half-sides of its picture, in the space of the effect's layer. The front face is the side
/// that the cross product of the half-sides (`halfWidth` x `halfHeight`) points to.
struct LayerPlane {
    float centre[3] = {0, 0, 0};
    float halfWidth[3] = {0, 0, 0};
    float halfHeight[3] = {0, 0, 0};
};

/// Finds the plane of the layer `layer` at the effect's time `effectTimeMs`; false when the
/// layer is not there (its deflector then deflects nothing).
using LayerPlaneLookup = std::function<bool(const qvtl::QvID& layer, double effectTimeMs, LayerPlane& plane)>;

/// What a body moved by the fields carries besides its place and velocity.
struct FieldBody {
    float* p;
    float* v;
    float mass;
    /// Fractions: the part of the speed across a face kept on bouncing, the part of the speed
    /// along it lost.
    float bounce;
    float friction;
};

/// The forces and deflectors of an effect read at one time. A force at 100 % speeds a body of
/// mass 1 by `kForcePixels` pixels a second every second: a direction force along its turned
/// y axis, an attraction towards its shape's centre, a detraction away from it, turbulence
/// along a smooth random field fixed by its seed (cells of 20 pixels at a smoothness of 0, 420
/// at 100 %). A cuboid force acts inside its box, or outside it when masked; a global one acts
/// everywhere. Deflectors bounce bodies that cross a face they have (the front face from the
/// outside of a box or the front side of a layer, the back face from within or behind): the
/// speed across the face is turned back and kept by the body's bounce, the speed along it cut by
/// its friction. A layer deflector is its layer's picture, or the whole plane when infinite.
/// A masked deflector is the rest of space instead of its shape: a masked box holds bodies in
/// (its front faces face inwards), a masked layer is its plane with the layer's picture cut out
/// (a masked infinite plane is nothing).
class ParticleFields {
public:
    static constexpr float kForcePixels = 1000.0f;

    ParticleFields(const Particle3DEffect& effect, double effectTimeMs, const LayerPlaneLookup& planes);

    bool HasForces() const { return !m_forces.empty(); }
    bool HasDeflectors() const { return !m_deflectors.empty(); }

    /// What the fields did to a body over one move.
    struct Outcome {
        bool forced = false; // some force acted on it
        bool deflected = false; // it bounced off a deflector
        bool killed = false; // a force or deflector that kills its kind took it
    };

    /// Adds to `acceleration` what the forces give the body at `p` (per second squared), and
    /// tells whether any acted and whether one that kills the body's kind (`mobile`: a mobile
    /// emitter) holds it.
    void Accelerate(const float p[3], float mass, bool mobile, float acceleration[3], Outcome& outcome) const;

    /// Bounces a body that moved from `from` to its place off the first face it crossed (at
    /// most a few faces a move), or marks it killed when that deflector kills its kind.
    void Deflect(const float from[3], FieldBody& body, bool mobile, Outcome& outcome) const;

private:
    struct ForceNow {
        int type = 0;
        bool cuboid = false, mask = false, killParticles = false, killMobiles = false;
        ledra::Matrix4 inverse;
        float half[3] = {0, 0, 0};
        float centre[3] = {0, 0, 0};
        float direction[3] = {0, 0, 0};
        float strength = 0; // pixels a second squared at mass 1
        float cell = 1;
        std::uint32_t seed = 0;
    };
    struct DeflectorNow {
        bool plane = false, infinite = false, mask = false, front = true, back = true, killParticles = false,
             killMobiles = false;
        LayerPlane layer;
        ledra::Matrix4 placement, inverse;
        float half[3] = {0, 0, 0};
    };
    bool Inside(const ForceNow& force, const float p[3]) const;
    void Turbulence(const ForceNow& force, const float p[3], float out[3]) const;

    std::vector<ForceNow> m_forces;
    std::vector<DeflectorNow> m_deflectors;
};

} // namespace kesp::pyxa
