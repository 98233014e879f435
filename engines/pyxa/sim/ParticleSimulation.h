#pragma once

#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/sim/ParticleFields.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kesp::pyxa {

/// A particle stream of a simulated effect: a particle system of a root emitter or of a mobile
/// emitter, in the order the effect lists them (root emitters, each with its systems and then its
/// mobile emitters' systems).
struct ParticleStream {
    std::shared_ptr<ParticleSystem> system;
    std::shared_ptr<ParticleTexture> texture;
    /// Drawing settings read at the time asked for.
    int blend = 0;
    bool billboard = true;
    bool alignToMotion = false;
    float intersectSoften = 0.0f;
    /// The installed set the texture's built-in index counts in: 0 the particle textures, 1 the
    /// muzzle-flash textures.
    int textureSet = 0;
    /// When positive, a sprite at 100 % is this many pixels across whatever its texture's size.
    float naturalSide = 0.0f;
};

/// One live particle as drawn at the time asked for, in the space of the effect's layer (pixels).
struct ParticleSprite {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    /// Size in percent of the texture's size (100 the natural size), over-life curve applied.
    float scale = 100.0f;
    /// Turn in degrees about the line of sight: the angle, the spin and the spin over life turned
    /// so far, and the angle over life.
    float angle = 0.0f;
    /// The sprite's turn about the layer's x, y and z in degrees (a sprite that is not
    /// billboarded lies in the layer's x-y plane turned so): the rotation it was born with, the
    /// rotation per second and the rotation per second over life turned so far, and the
    /// rotation over life.
    float orientation[3] = {0, 0, 0};
    /// The point of the sprite, in its own turned frame (pixels of the layer's space), that
    /// stands at `position` and that the sprite turns about: the centre of mass it was born
    /// with and the centre of mass over life.
    float centreOfMass[3] = {0, 0, 0};
    /// Straight colour and alpha, with the colour and alpha over life as the system's colour
    /// settings apply them (`OverlifeChannel`).
    float colour[4] = {1, 1, 1, 1};
    /// Age over life, 0 at birth and below 1 while it lives.
    float lifeFraction = 0.0f;
    /// Index into the frame's streams.
    int stream = 0;
    /// A number fixed at birth, the same for a particle on every path to the time (frame choice).
    std::uint32_t key = 0;
};

struct ParticleFrame {
    std::vector<ParticleStream> streams;
    std::vector<ParticleSprite> sprites;
};

/// The particle effect simulated as a function of (effect, time). Time runs from the layer's
/// start in fixed sub-steps of `kStepMs`; the state after every `kSnapshotSteps` sub-steps is
/// kept, so that a jump starts from the nearest kept state before it and playback goes on from
/// the last state reached. Both paths compute the same sub-steps, so they give the same particles.
/// A time between two sub-steps moves the particles of the earlier one on by the remainder
/// without keeping it. Any change to the effect (its written form) drops the kept states. The
/// effect is written out again only after an edit somewhere in the data model
/// (`ledra::PropertyEditRevision`) or for another effect, not on every frame.
///
/// Randomness comes from each system's "seed" and the particle's birth number, never from the
/// path taken. Mobile emitters travel as particles of their root emitter; one activated on birth
/// releases its systems' particles while it lives, one activated by a force or a deflector from
/// the sub-step it first meets one, one activated on death releases a second's worth of each
/// system at the place it dies (of age, or killed by a force or deflector). Forces and
/// deflectors (`ParticleFields`) act on the particles and mobile emitters affected by them. Layer-shaped emitters emit
/// nothing here (their pixels are the renderer's).
class ParticleSimulation {
public:
    static constexpr double kStepMs = 10.0;
    static constexpr int kSnapshotSteps = 50;
    /// At most this many particles are kept in snapshots together; beyond it every other
    /// snapshot is dropped (later jumps compute a little further).
    static constexpr std::size_t kMaxKeptParticles = 1000000;
    /// No stream holds more live particles than this; births beyond it are skipped.
    static constexpr std::size_t kMaxParticlesPerStream = 200000;

    ParticleSimulation();
    ~ParticleSimulation();

    /// The particles of `effect` at `layerTimeMs` from its layer's start (before the effect's
    /// time shift and scale). None before the effect's time zero. `planes` places the layers of
    /// layer-shaped deflectors; `planesRevision` changes whenever what it answers changes (the
    /// kept states are dropped then).
    ParticleFrame FrameAt(const Particle3DEffect& effect, double layerTimeMs, const LayerPlaneLookup& planes = {},
                          const QString& planesRevision = QString());
    /// The same for an effect its owner never changes without changing `effectRevision` (one it
    /// made and keeps to itself): the effect is not written out to tell whether it changed, and
    /// the kept states are dropped when either revision changes.
    ParticleFrame FrameAt(const Particle3DEffect& effect, std::uint64_t effectRevision, double layerTimeMs,
                          const LayerPlaneLookup& planes = {}, const QString& planesRevision = QString());

    /// Sub-steps computed since the simulation was made (for checking that kept states are used).
    std::int64_t StepsComputed() const { return m_stepsComputed; }
    std::size_t SnapshotCount() const { return m_snapshots.size(); }
    /// How many times an effect was written out to tell whether it changed.
    std::int64_t EffectsWritten() const { return m_effectsWritten; }

    /// The effect's own time of a layer time: scaled by "timeScale" and shifted by "timeShift".
    static double EffectTime(const Particle3DEffect& effect, double layerTimeMs);

    struct State;
    struct Plan;

private:
    void Reset(const QString& fingerprint);
    ParticleFrame FrameOf(const QString& fingerprint, const Particle3DEffect& effect, double layerTimeMs,
                          const LayerPlaneLookup& planes);

    QString m_fingerprint;
    /// The effect last written out, with the edit revision before it was.
    QString m_written;
    const Particle3DEffect* m_writtenEffect = nullptr;
    std::uint64_t m_writtenEdits = 0;
    std::int64_t m_effectsWritten = 0;
    std::unique_ptr<State> m_cursor;
    std::map<std::int64_t, std::unique_ptr<State>> m_snapshots;
    std::int64_t m_stepsComputed = 0;
};

} // namespace kesp::pyxa
