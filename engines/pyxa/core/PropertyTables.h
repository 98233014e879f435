#pragma once

#include "engines/pyxa/core/PropertySpec.h"

#include "qvtl/QvID.h"

namespace kesp::pyxa {

/// The properties, with defaults and ranges, that each particle object creates in its
/// property manager. Angles are degrees, lengths pixels, times seconds; percentages are
/// stored as percent values (100 is 100 %), except the over-life curves, which are factors.
class PropertyTables {
public:
    /// "preview", "timeShift", "timeScale".
    static const PropertyTable& Particle3DEffect();
    static const PropertyTable& RootEmitterSystem();
    /// The particle system's keys and the mobile emitter's own keys around them.
    static const PropertyTable& FreeEmitterSystem();
    /// General, appearance, movement, their variations and the over-life curves.
    static const PropertyTable& ParticleSystem();
    static const PropertyTable& ParticleTexture();
    static const PropertyTable& Deflector();
    static const PropertyTable& Force();
    static const PropertyTable& MuzzleFlash3DEffect();

    /// The keys of one type; an unknown type has no keys.
    static PropertyTable EmitterShape(int type);
    static PropertyTable DirectionStrategy(int type);
    static PropertyTable FrameStrategy(int type);
    static PropertyTable DeflectorShape(int type);
    static PropertyTable ForceShape(int type);
    static PropertyTable ForceStrategy(int type);

    /// The keys of the built-in 3D effect of that type identifier (smoke, bonfire, ...);
    /// empty for any other identifier.
    static PropertyTable Builtin3DEffect(const qvtl::QvID& typeID);

    /// The over-life keys of particle systems and mobile emitters, in the editor's order.
    static const PropertyTable& Overlife();
};

} // namespace kesp::pyxa
