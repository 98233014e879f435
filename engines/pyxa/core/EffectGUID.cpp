/*
 * Defines the identifier values that the effect table and the layer creation in Pyxa.cpp compare
 * against.
 */
#include "engines/pyxa/core/EffectGUID.h"

namespace kesp::pyxa {

// The values must stay distinct: FindEffect3D returns the first row that matches, so a repeated
// value would hide the later effect's name and keywords. Initialisers of static objects in other
// source files should not read these constants, since the order between files is not fixed.
const qvtl::QvID EffectGUID::Particle3DEffect("8f5754e5-3a2a-4aa5-b0d6-19bc061d65f8");
const qvtl::QvID EffectGUID::MuzzleFlash3DEffect("29e792a9-64d0-47d4-882f-6c66f6153156");
const qvtl::QvID EffectGUID::Smoke3DEffect("fe0128db-cf90-420c-b2f5-d3f789b42af6");
const qvtl::QvID EffectGUID::Bonfire3DEffect("616cbca6-ec55-4c39-b669-d1e8fbb2965b");
const qvtl::QvID EffectGUID::FlameExplosion3DEffect("bd28dffd-6396-49df-b82b-796ab1ccc9b6");
const qvtl::QvID EffectGUID::SciFiShockwave3DEffect("07277e14-2ebe-4ade-b519-17f6b6b13fe7");
const qvtl::QvID EffectGUID::FallingDebris3DEffect("3ec3113d-3bd2-4cde-a65e-4b15a5cd54d1");
const qvtl::QvID EffectGUID::Sparks3DEffect("a7124768-f419-4919-a30f-bfe7be724767");
const qvtl::QvID EffectGUID::FluffyCloud3DEffect("268e0e12-96f3-445f-a64e-a8d4e820e2ec");
const qvtl::QvID EffectGUID::StormCloud3DEffect("e513a8f5-8423-442d-aac8-b187d665d37a");
const qvtl::QvID EffectGUID::Rain3DEffect("a75dcae8-859a-4d79-a2bb-d2687f9a7eb8");
const qvtl::QvID EffectGUID::MissileSmoke3DEffect("25b2b36a-f4be-406d-804a-5f461ffc8435");

} // namespace kesp::pyxa
