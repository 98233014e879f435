#pragma once

#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/sim/ParticleSimulation.h"

#include <memory>

namespace kesp::ledra {
class Abstract3DEffect;
} // namespace kesp::ledra

namespace kesp::pyxa {

/// The particle effect a built-in 3D effect of settings is simulated and drawn as: its kind's
/// streams (emitters with one system each, the turbulence and the floor it asks for) made from
/// its settings. Animated settings become key frames of the streams (sampled every 100 ms between
/// their key frames), and a kind with a duration stops releasing particles at its end, so the
/// effect is the same object for every time and a frame is the same by any path. Null for the
/// muzzle flash (`MuzzleFlashFrame`) and for any other effect.
std::shared_ptr<Particle3DEffect> BuiltinParticleEffect(const ledra::Abstract3DEffect& effect);

/// The muzzle flash at `timeMs`: its shots come `rateOfFire` % of 20 times a second, each shown
/// for the first half of its period. Stream 0 is the core flare, `corePrimaryNumber` quads along
/// the barrel (the layer's x axis) from the barrel gap over its length, radius and brightness
/// falling along it by the tapers, and `coreSecondaryNumber` half-sized quads at places drawn per
/// shot; stream 1 the side flares, `sideNumberOfFlares` of them at the barrel angle from the
/// barrel, spread evenly about it from the barrel rotation, each built like the core. Jitter
/// varies each quad's size per shot. Sprites are sized in pixels (`naturalSide` 1), drawn with the
/// effect's texture from the muzzle-flash set, tinted by "color" when "colorize" is on.
ParticleFrame MuzzleFlashFrame(const MuzzleFlash3DEffect& effect, double timeMs);

} // namespace kesp::pyxa
