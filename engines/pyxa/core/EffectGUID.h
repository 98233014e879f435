#pragma once

#include "qvtl/QvID.h"

namespace kesp::pyxa {

/// The type identifiers of the 3D effects of the particle library. An effect reports one of
/// them as its type; they never change between versions, since projects store them.
struct EffectGUID {
    static const qvtl::QvID Particle3DEffect;
    static const qvtl::QvID MuzzleFlash3DEffect;
    static const qvtl::QvID Smoke3DEffect;
    static const qvtl::QvID Bonfire3DEffect;
    static const qvtl::QvID FlameExplosion3DEffect;
    static const qvtl::QvID SciFiShockwave3DEffect;
    static const qvtl::QvID FallingDebris3DEffect;
    static const qvtl::QvID Sparks3DEffect;
    static const qvtl::QvID FluffyCloud3DEffect;
    static const qvtl::QvID StormCloud3DEffect;
    static const qvtl::QvID Rain3DEffect;
    static const qvtl::QvID MissileSmoke3DEffect;
};

} // namespace kesp::pyxa
