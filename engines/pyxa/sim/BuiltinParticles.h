#pragma once

#include "engines/pyxa/effects/Particle3DEffect.h"

#include <memory>

namespace kesp::ledra {
class Abstract3DEffect;
} // namespace kesp::ledra

namespace kesp::pyxa {

/// The particle effect a built-in 3D effect of settings is simulated and drawn as: its kind's
/// streams (emitters with one system each, and the turbulence it asks for) made from its settings
/// as they stand at `timeMs`. Null for a kind drawn otherwise or not yet drawn (flame explosion,
/// shockwave, falling debris, the muzzle flash) and for any other effect.
std::shared_ptr<Particle3DEffect> BuiltinParticleEffect(const ledra::Abstract3DEffect& effect, double timeMs);

} // namespace kesp::pyxa
