#pragma once

#include "engines/glarn/render/Effect3DSprites.h"

#include <memory>

namespace kesp::pyxa {
class Pyxa;
} // namespace kesp::pyxa

namespace kesp::ui::viewer {

/// The renderer's sprites of particle effect layers: each effect is simulated by its own
/// particle simulation, kept while the source lives, and each stream becomes a batch with its
/// texture's image. A built-in texture takes its picture from `engine`'s "Particles" textures; a
/// texture of none, of a layer, beyond the installed textures or whose file does not read draws
/// flat quads of the particles' colour, `kUntexturedSide` pixels at 100 %. A textured sprite is
/// its image's width at 100 %. The built-in kinds of settings are drawn as the particle effects
/// `pyxa::BuiltinParticleEffect` makes of them, the muzzle flash as `pyxa::MuzzleFlashFrame`
/// gives it (sized in pixels, textured from the muzzle-flash set); other 3D effects give no
/// sprites. Runs on the render thread.
glarn::Effect3DSpriteSource ParticleSpriteSource(const std::shared_ptr<pyxa::Pyxa>& engine);

constexpr float kUntexturedSide = 8.0f;

} // namespace kesp::ui::viewer
