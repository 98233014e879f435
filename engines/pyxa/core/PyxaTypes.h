#pragma once

namespace kesp::pyxa {

/// The shape from which an emitter releases particles.
enum EmitterShapeType : int {
    EmitterShapePoint = 0,
    EmitterShapeCircle = 1,
    EmitterShapeQuad = 2,
    EmitterShapeSphere = 3,
    EmitterShapeCube = 4,
    EmitterShapeLayer = 5
};

/// The shape of a deflector.
enum DeflectorShapeType : int { DeflectorShapeCuboid = 0, DeflectorShapeLayer = 1 };

/// The region in which a force acts.
enum ForceShapeType : int { ForceShapeGlobal = 0, ForceShapeCuboid = 1 };

/// The direction in which an emitter sends its particles (the emitter's trajectory).
enum DirectionStrategyType : int {
    DirectionCone = 0,
    DirectionExplode = 1,
    DirectionImplode = 2,
    DirectionDisc = 3,
    DirectionRandom = 4,
    DirectionTarget = 5
};

/// Which frame of a texture's image a particle shows.
enum FrameStrategyType : int { FrameSingle = 0, FrameRandom = 1, FrameAnimated = 2 };

/// How a force pushes particles.
enum ForceStrategyType : int { ForceDirection = 0, ForceAttraction = 1, ForceDetraction = 2, ForceTurbulence = 3 };

/// What a mobile emitter waits for before it starts emitting ("freeEmitterActivationEvent").
enum FreeEmitterActivationEvent : int {
    ActivateOnBirth = 0,
    ActivateOnDeath = 1,
    ActivateOnForce = 2,
    ActivateOnDeflector = 3
};

/// Where a particle texture takes its image from ("source").
enum TextureSource : int { TextureSourceNone = 0, TextureSourceLayer = 1, TextureSourceBuiltIn = 2 };

/// The texture set a texture chooses from ("installerIndex" indexes into it).
enum TextureSet : int { ParticleTextures = 0, MuzzleFlashTextures = 1 };

} // namespace kesp::pyxa
