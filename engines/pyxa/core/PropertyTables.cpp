/*
 * Small helpers build single rows, shared groups join them, and the public functions return
 * finished tables for a kind of object, a type code or an effect identifier. Fixed tables are
 * built on the first call and returned by reference from then on, while tables that depend on an
 * argument are built anew and returned by value. Keys, kinds and ranges here decide what is
 * created and what is accepted on loading, so changing a row's kind makes stored values of the old
 * kind fail the check. Unknown codes and identifiers give an empty table.
 */
#include "engines/pyxa/core/PropertyTables.h"

#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PyxaTypes.h"

namespace kesp::pyxa {

namespace {

constexpr double kDistance = 100000.0; // pixels either way from the origin
constexpr double kTurns = 36000.0; // a hundred turns either way, in degrees
// The largest 32-bit unsigned value, 2^32 - 1. A double holds it exactly, whereas a float would
// round it up to 4294967296, which no longer fits.
constexpr double kSeedMax = 4294967295.0;

// The bounds 0 and 1 are placeholders, because HasRange is false for booleans and Define passes no
// range for them.
PropertySpec Bool(const char* key, bool value) { return {key, PropertyKind::Bool, {value ? 1.0 : 0.0}, 0, 1}; }
PropertySpec Int(const char* key, int value, int minimum, int maximum)
{
    return {key, PropertyKind::Int, {double(value)}, double(minimum), double(maximum)};
}
// The bounds are doubles so that Seed can pass kSeedMax through unchanged.
PropertySpec UInt(const char* key, unsigned value, double minimum, double maximum)
{
    return {key, PropertyKind::UInt, {double(value)}, minimum, maximum};
}
PropertySpec Float(const char* key, double value, double minimum, double maximum)
{
    return {key, PropertyKind::Float, {value}, minimum, maximum};
}
PropertySpec Angle(const char* key, double value = 0.0) { return Float(key, value, -kTurns, kTurns); }
// The third argument is the maximum, unlike in Float, where it is the minimum. Percent("scale",
// 100, 100000) starts at 100 and runs from 0 to 100000; with two arguments the range ends at 100.
PropertySpec Percent(const char* key, double value, double maximum = 100.0) { return Float(key, value, 0.0, maximum); }
PropertySpec Seed(const char* key = "seed") { return UInt(key, 0, 0.0, kSeedMax); }
// The default is the origin, so a caller's bounds must enclose 0. The variation rows pass 0 as the
// minimum, which limits every component to values from 0 up.
PropertySpec Point(const char* key, double minimum = -kDistance, double maximum = kDistance)
{
    return {key, PropertyKind::Point3D, {0, 0, 0}, minimum, maximum};
}
PropertySpec Vector(const char* key, double minimum = -kDistance, double maximum = kDistance)
{
    return {key, PropertyKind::Vector3D, {0, 0, 0}, minimum, maximum};
}
PropertySpec Color(const char* key, double r, double g, double b, double a = 1.0)
{
    return {key, PropertyKind::Color, {r, g, b, a}, 0, 1};
}
PropertySpec Orientation(const char* key = "orientation") { return {key, PropertyKind::Orientation, {0, 0, 0}, 0, 0}; }
// The default of 100 on each axis is the natural size. The key is a parameter because an effect
// can hold its scale under another name.
PropertySpec Scale(const char* key = "scale") { return {key, PropertyKind::Scale, {100, 100, 100}, 0.0, 100000.0}; }
// A place in the composite shot that can be animated along a path.
PropertySpec Position(const char* key)
{
    // The spatial mark makes Define add Flag_Spatial. A plain Point, such as "centerOfMass", is
    // animatable too but does not get that flag.
    PropertySpec spec = Point(key);
    spec.spatial = true;
    return spec;
}
// The number is never read: DefaultValue returns the null identifier for this kind.
PropertySpec Layer(const char* key = "layerID") { return {key, PropertyKind::LayerID, {0}, 0, 0}; }
PropertySpec Length(const char* key, double value) { return Float(key, value, 0.0, kDistance); }

// The second table must not be the first one, since inserting a vector's own range into itself is
// undefined. Keys should also stay distinct across the joined groups, because Define would define
// a repeated key twice.
void Append(PropertyTable& table, const PropertyTable& more) { table.insert(table.end(), more.begin(), more.end()); }

// Position, orientation and the three rotations of a placed shape.
PropertyTable Placement()
{
    // ParticlePart::PlacementAtTime treats "position" as the sign that the other four keys exist
    // as well, so these rows must stay together.
    return {Position("position"), Orientation(), Angle("rotationX"), Angle("rotationY"), Angle("rotationZ")};
}

// Serves both the deflector and the force shape, so an edit here changes the properties of both.
PropertyTable Cuboid()
{
    PropertyTable table = {Bool("mask", false)};
    Append(table, Placement());
    Append(table,
           {Scale(), Bool("scaleLinked", true), Length("width", 100), Length("height", 100), Length("depth", 100)});
    return table;
}

// The leading group shared by particle systems and free emitter systems. "velocityFromMotion"
// accepts negative values, down to -1000.
PropertyTable ParticleGeneral()
{
    return {Bool("active", true),
            Bool("isDeflected", true),
            Bool("isForced", true),
            Seed(),
            Float("particlesPerSecond", 50, 0, 100000),
            Percent("attachStrength", 0),
            Float("velocityFromMotion", 0, -1000, 1000)};
}

// "scale" is a single float in percent here, while Scale() makes a Scale3D under the same key for
// placed shapes. Code that reads "scale" has to know which table the manager came from. Rows
// ending in "Variation", or in "Variation" and an axis, have a minimum of 0 and a default of 0, so
// a new object starts without variation.
PropertyTable ParticleBody()
{
    return {// Appearance
            Bool("billboard", true), Bool("alignToMotion", false), Bool("splittable", false),
            Percent("intersectSoften", 0), Percent("glancingAngleSoften", 0), Angle("angle"), Angle("spin"),
            Int("blend", 0, 0, 9), Int("applyColor", 2, 0, 2), Int("applyAlpha", 2, 0, 2),
            Float("alphaBoost", 0, 0, 10), Color("color", 1, 1, 1), Float("alpha", 1, 0, 1),
            // Appearance variation
            Float("angleVariation", 0, 0, 360), Float("spinVariation", 0, 0, kTurns), Percent("colorVariation", 0),
            Percent("alphaVariation", 0),
            // Movement
            Float("life", 2, 0, 3600), Percent("scale", 100, 100000), Float("speed", 100, 0, kDistance),
            Vector("acceleration"), Point("centerOfMass"), Angle("orientationX"), Angle("orientationY"),
            Angle("orientationZ"), Angle("orientationSpeedX"), Angle("orientationSpeedY"), Angle("orientationSpeedZ"),
            Float("mass", 1, 0, 10000), Percent("bounce", 50), Percent("friction", 0),
            // Movement variation
            Float("lifeVariation", 0, 0, 3600), Percent("scaleVariation", 0, 100000),
            Float("speedVariation", 0, 0, kDistance), Vector("accelerationVariation", 0, kDistance),
            Point("centerOfMassVariation", 0, kDistance), Float("orientationVariationX", 0, 0, 360),
            Float("orientationVariationY", 0, 0, 360), Float("orientationVariationZ", 0, 0, 360),
            Float("orientationSpeedVariationX", 0, 0, kTurns), Float("orientationSpeedVariationY", 0, 0, kTurns),
            Float("orientationSpeedVariationZ", 0, 0, kTurns), Float("massVariation", 0, 0, 10000),
            Percent("bounceVariation", 0), Percent("frictionVariation", 0)};
}

// These are floats and can therefore have keyframes. The range admits negative values, from -10 to
// 10.
PropertySpec Curve(const char* key, double value) { return Float(key, value, -10.0, 10.0); }

} // namespace

// The suffix in the keys keeps them apart from the body's keys when both are joined in one table,
// as "speed" and "speedOverlife" show. Scale, speed, alpha and colour start at 1, the other rows
// at 0.
const PropertyTable& PropertyTables::Overlife()
{
    static const PropertyTable table = {Curve("scaleOverlife", 1),
                                        Curve("speedOverlife", 1),
                                        Curve("angleOverlife", 0),
                                        Curve("spinOverlife", 0),
                                        Curve("accelerationOverlifeX", 0),
                                        Curve("accelerationOverlifeY", 0),
                                        Curve("accelerationOverlifeZ", 0),
                                        Curve("centerOfMassOverlifeX", 0),
                                        Curve("centerOfMassOverlifeY", 0),
                                        Curve("centerOfMassOverlifeZ", 0),
                                        Curve("orientationOverlifeX", 0),
                                        Curve("orientationOverlifeY", 0),
                                        Curve("orientationOverlifeZ", 0),
                                        Curve("orientationSpeedOverlifeX", 0),
                                        Curve("orientationSpeedOverlifeY", 0),
                                        Curve("orientationSpeedOverlifeZ", 0),
                                        Float("alphaOverlife", 1, 0, 1),
                                        Color("colorOverlife", 1, 1, 1)};
    return table;
}

const PropertyTable& PropertyTables::Particle3DEffect()
{
    static const PropertyTable table = {Bool("preview", true), Float("timeShift", 0, -3600, 3600),
                                        Percent("timeScale", 100, 10000)};
    return table;
}

const PropertyTable& PropertyTables::RootEmitterSystem()
{
    static const PropertyTable table = {Bool("active", true)};
    return table;
}

const PropertyTable& PropertyTables::ParticleSystem()
{
    // The lambda runs once, when the function is first called, and the language guards that
    // initialisation against concurrent callers. Overlife() returns a reference to its own static
    // table, whose rows are copied in here.
    static const PropertyTable table = [] {
        PropertyTable t = ParticleGeneral();
        Append(t, ParticleBody());
        Append(t, Overlife());
        return t;
    }();
    return table;
}

const PropertyTable& PropertyTables::FreeEmitterSystem()
{
    static const PropertyTable table = [] {
        // Rows are defined in table order, so these two precede the general group, and
        // "alignToFreeEmitter" falls between the general and the body rows. These three are what
        // sets this table apart from ParticleSystem's.
        PropertyTable t = {Int("freeEmitterActivationEvent", ActivateOnBirth, 0, 3),
                           Bool("freeEmitterDeactivate", false)};
        Append(t, ParticleGeneral());
        t.push_back(Bool("alignToFreeEmitter", false));
        Append(t, ParticleBody());
        Append(t, Overlife());
        return t;
    }();
    return table;
}

const PropertyTable& PropertyTables::ParticleTexture()
{
    // The source is a choice from 0 to 2, and the layer row is present whichever one is set. None
    // of the three rows can animate.
    static const PropertyTable table = {Int("source", TextureSourceBuiltIn, 0, 2), Layer(),
                                        Int("installerIndex", 0, 0, 1000)};
    return table;
}

const PropertyTable& PropertyTables::Deflector()
{
    // All rows are booleans, so Define gives them neither a range nor the animation flag.
    static const PropertyTable table = {Bool("active", true), Bool("frontFace", true), Bool("backFace", true),
                                        Bool("killParticles", false), Bool("killFreeEmitters", false)};
    return table;
}

const PropertyTable& PropertyTables::Force()
{
    static const PropertyTable table = {Bool("active", true), Bool("killParticles", false),
                                        Bool("killFreeEmitters", false)};
    return table;
}

PropertyTable PropertyTables::EmitterShape(int type)
{
    // This test relies on the shape codes from point to layer being consecutive. A code outside
    // gives an empty table, from which Create makes a manager without properties.
    if (type < EmitterShapePoint || type > EmitterShapeLayer)
        return {};
    PropertyTable table;
    // A layer shape gets no "position", so PlacementAtTime returns the identity for it. The other
    // shapes are placed but have a layer picker as well, so "layerID" exists for every valid code.
    if (type == EmitterShapeLayer) {
        Append(table, {Layer(), Bool("useColor", true), Bool("useAlpha", true), Float("alphaThreshold", 0.5, 0, 1)});
    } else {
        table.push_back(Layer());
        Append(table, Placement());
    }
    // A point has a position but no scale, which is the case where PlacementAtTime falls back to
    // 100 percent.
    if (type != EmitterShapePoint && type != EmitterShapeLayer)
        Append(table, {Scale(), Bool("scaleLinked", true)});
    if (type == EmitterShapeCircle || type == EmitterShapeSphere)
        table.push_back(Length("radius", 100));
    if (type == EmitterShapeQuad || type == EmitterShapeCube)
        Append(table, {Length("width", 100), Length("height", 100)});
    if (type == EmitterShapeCube)
        table.push_back(Length("depth", 100));
    // Grid counts start at 1, so a count of zero is outside the range. "gridZ" follows below for
    // the two solid shapes, sphere and cube.
    if (type != EmitterShapePoint) {
        Append(table,
               {Bool("boundary", false), Bool("grid", false), UInt("gridX", 10, 1, 1000), UInt("gridY", 10, 1, 1000)});
    }
    if (type == EmitterShapeSphere || type == EmitterShapeCube)
        table.push_back(UInt("gridZ", 10, 1, 1000));
    // The minimum of 3 is the fewest sides that a closed polygon can have.
    if (type == EmitterShapeCircle || type == EmitterShapeSphere)
        table.push_back(UInt("segments", 16, 3, 1000));
    if (type == EmitterShapeSphere)
        table.push_back(UInt("slices", 16, 2, 1000));
    // The last of the conditional rows. Traced through, a sphere ends with 17 rows: layer, five
    // for placement, two for scale, radius, four for boundary and grid, "gridZ", "segments",
    // "slices" and this one. A point ends with 6.
    if (type != EmitterShapePoint && type != EmitterShapeLayer)
        table.push_back(Bool("avoidPrevious", false));
    return table;
}

PropertyTable PropertyTables::DirectionStrategy(int type)
{
    switch (type) {
    case DirectionCone:
    case DirectionDisc:
        // Cone and disc share their rows and differ in the default radius alone, 30 against 0.
        // Both allow 0 to 180.
        return {Orientation(), Angle("rotationX"), Angle("rotationY"), Angle("rotationZ"),
                Float("radius", type == DirectionCone ? 30 : 0, 0, 180)};
    case DirectionRandom: return {Seed()};
    case DirectionTarget: return {Position("target")};
    // With an empty table CreateFromXml adds no defaults and checks no kinds.
    default: return {};
    }
}

PropertyTable PropertyTables::FrameStrategy(int type)
{
    switch (type) {
    case FrameSingle: return {Int("frameNumber", 0, 0, 100000)};
    case FrameRandom: return {Seed()};
    case FrameAnimated:
        // The start may be 0 but the count is at least 1, so the range never describes an empty
        // run of frames. Both are integers and cannot have keyframes.
        return {Int("startFrameNumber", 0, 0, 100000), Int("numberOfFrames", 1, 1, 100000), Bool("loop", true)};
    default: return {};
    }
}

PropertyTable PropertyTables::DeflectorShape(int type)
{
    switch (type) {
    case DeflectorShapeCuboid: return Cuboid();
    // LayerPickerKeys finds this picker by its kind, so a deflector's layer is cleared once it is
    // missing from a set of valid layers that is not empty.
    case DeflectorShapeLayer: return {Bool("mask", false), Layer(), Bool("infinite", false)};
    default: return {};
    }
}

PropertyTable PropertyTables::ForceShape(int type)
{
    switch (type) {
    // The key is "center", not "position", so PlacementAtTime yields the identity for this shape.
    case ForceShapeGlobal: return {Position("center")};
    case ForceShapeCuboid: return Cuboid();
    default: return {};
    }
}

PropertyTable PropertyTables::ForceStrategy(int type)
{
    // One row shared by all four listed types, with a range that admits negative strengths.
    const PropertySpec strength = Float("strength", 100, -10000, 10000);
    switch (type) {
    case ForceDirection: return {Orientation(), Angle("rotationX"), Angle("rotationY"), Angle("rotationZ"), strength};
    case ForceAttraction:
    // Both types have the same table, so the type code alone tells them apart.
    case ForceDetraction: return {strength};
    case ForceTurbulence: return {Percent("smooth", 50), Seed(), strength};
    default: return {};
    }
}

const PropertyTable& PropertyTables::MuzzleFlash3DEffect()
{
    // One flat manager holds the general, core and side settings, and the prefixes keep names such
    // as "coreLength" and "sideLength" distinct. Maxima differ among the percentages: scales reach
    // 10000, intensities 1000, and tapers and jitters stop at Percent's default of 100.
    static const PropertyTable table = {
        // Appearance
        Bool("preview", true), Int("blend", 2, 0, 9), Bool("colorize", false), Float("alphaBoost", 0, 0, 10),
        Color("color", 1.0, 0.75, 0.4), Percent("colorVariation", 0), Bool("active", true),
        UInt("rateOfFire", 100, 0, 100), Seed(), Percent("blurStrength", 0),
        // Core flare
        Bool("coreActive", true), Percent("coreScale", 100, 10000), Length("coreBarrelGap", 0),
        Length("coreLength", 100), Percent("coreLengthTaper", 0), Length("coreHeight", 20),
        Percent("coreHeightTaper", 0), Percent("coreJitter", 10), Percent("coreIntensity", 100, 1000),
        UInt("corePrimaryNumber", 3, 0, 100), UInt("coreSecondaryNumber", 3, 0, 100),
        // Side flares
        Bool("sideActive", true), Percent("sideScale", 100, 10000), UInt("sideNumberOfFlares", 4, 0, 32),
        Length("sideBarrelGap", 0), Float("sideBarrelAngle", 90, 0, 360), Angle("sideBarrelRotation"),
        Length("sideLength", 50), Percent("sideLengthTaper", 0), Length("sideHeight", 10),
        Percent("sideHeightTaper", 0), Percent("sideJitter", 10), Percent("sideIntensity", 100, 1000),
        UInt("sidePrimaryNumber", 2, 0, 100), UInt("sideSecondaryNumber", 2, 0, 100)};
    return table;
}

PropertyTable PropertyTables::Builtin3DEffect(const qvtl::QvID& typeID)
{
    // Rows used by several branches are made once per call. Every known effect starts with the
    // preview row, while the duration goes into the branches that name it, with a default of 2 and
    // a maximum of 3600.
    const PropertySpec preview = Bool("preview", true);
    const PropertySpec duration = Float("duration", 2, 0, 3600);
    if (typeID == EffectGUID::Smoke3DEffect) {
        return {preview,
                Bool("active", true),
                Position("position"),
                Int("thickness", 8, 1, 100),
                Float("density", 50, 0, 100),
                Float("gravityStrength", 0, -100, 100),
                Float("linger", 5, 0, 3600),
                Float("lingerVariation", 0, 0, 3600),
                Float("size", 100, 0, kDistance),
                Float("speed", 50, 0, kDistance),
                Float("speedVariation", 0, 0, kDistance),
                Float("turbulence", 50, 0, 100),
                Color("color", 0.6, 0.6, 0.6)};
    }
    // Three groups share the manager under the prefixes fire, smoke and ember, each with its own
    // switch that starts on. "target" is a spatial position, so it can follow a motion path.
    if (typeID == EffectGUID::Bonfire3DEffect) {
        return {preview,
                Position("target"),
                Length("height", 200),
                Bool("fireActive", true),
                Float("fireSpread", 50, 0, kDistance),
                Int("fireFerocity", 5, 0, 100),
                Float("fireIntensity", 100, 0, 1000),
                Float("fireSize", 100, 0, kDistance),
                Color("fireColor", 1.0, 0.5, 0.1),
                Bool("smokeActive", true),
                Float("smokeSpread", 50, 0, kDistance),
                Int("smokeThickness", 8, 1, 100),
                Float("smokeDensity", 50, 0, 100),
                Float("smokeSize", 100, 0, kDistance),
                Percent("smokeColorFromFire", 50),
                Color("smokeColor", 0.3, 0.3, 0.3),
                Bool("emberActive", true),
                Float("emberSpread", 50, 0, kDistance),
                Int("emberVariation", 0, 0, 100),
                Float("emberAmount", 50, 0, 10000),
                Float("emberTurbulence", 50, 0, 100),
                Float("emberSize", 2, 0, 1000),
                Color("emberColor", 1.0, 0.6, 0.2)};
    }
    if (typeID == EffectGUID::FlameExplosion3DEffect) {
        return {preview,
                duration,
                Seed(),
                Float("ferocity", 50, 0, 100),
                Float("growth", 50, 0, 100),
                Float("dirtyness", 50, 0, 100),
                Color("color", 1.0, 0.5, 0.1)};
    }
    if (typeID == EffectGUID::SciFiShockwave3DEffect) {
        return {preview,
                duration,
                Int("type", 0, 0, 2),
                Percent("width", 100, 10000),
                Percent("height", 100, 10000),
                Float("speed", 100, 0, kDistance),
                Float("size", 100, 0, kDistance),
                Color("bandColor", 0.4, 0.7, 1.0),
                Percent("bandColorVariation", 0),
                Float("trailAmount", 50, 0, 100),
                Color("trailColor", 0.4, 0.7, 1.0),
                Percent("trailColorVariation", 0)};
    }
    if (typeID == EffectGUID::FallingDebris3DEffect) {
        // The scale and the layer picker use their own keys here, "emitterScale" and
        // "floorPlaneID". The picker is still found by LayerPickerKeys, which goes by kind and not
        // by key.
        return {preview,
                Float("fallDuration", 3, 0, 3600),
                Scale("emitterScale"),
                Bool("emitterScaleLinked", true),
                Layer("floorPlaneID"),
                Bool("infiniteFloorPlane", true),
                Float("gravityStrength", 100, 0, 1000),
                Color("color", 0.6, 0.55, 0.5),
                Bool("debrisActive", true),
                Float("debrisLife", 3, 0, 3600),
                Int("debrisType", 0, 0, 2),
                Float("debrisAmount", 50, 0, 10000),
                Float("debrisMinSize", 2, 0, 1000),
                Float("debrisMaxSize", 10, 0, 1000),
                Bool("dustActive", true),
                Float("dustLife", 3, 0, 3600),
                Float("dustDensity", 50, 0, 100)};
    }
    if (typeID == EffectGUID::Sparks3DEffect) {
        return {preview,
                duration,
                Float("spread", 45, 0, 360),
                Float("amount", 50, 0, 10000),
                Percent("starRatio", 10),
                Color("color", 1.0, 0.8, 0.4)};
    }
    // Both clouds have the same keys, kinds and ranges, and they differ in the default colour
    // alone.
    if (typeID == EffectGUID::FluffyCloud3DEffect || typeID == EffectGUID::StormCloud3DEffect) {
        const bool storm = typeID == EffectGUID::StormCloud3DEffect;
        return {preview, Float("density", 50, 0, 100),
                storm ? Color("color", 0.35, 0.35, 0.4) : Color("color", 1.0, 1.0, 1.0)};
    }
    if (typeID == EffectGUID::Rain3DEffect) {
        // The direction is limited to one turn either way, not to the hundred turns that Angle
        // would allow.
        return {preview,
                Bool("billboard", true),
                Float("direction", 0, -360, 360),
                Float("spread", 5, 0, 360),
                Float("amount", 50, 0, 10000),
                Color("color", 0.8, 0.85, 0.9)};
    }
    if (typeID == EffectGUID::MissileSmoke3DEffect) {
        // Compared with the smoke effect above, this one adds a layer picker and "sizeVariation",
        // starts at size 50 instead of 100, and has no thickness, gravity or turbulence rows.
        return {preview,
                Bool("active", true),
                Layer(),
                Position("position"),
                Float("density", 50, 0, 100),
                Float("linger", 5, 0, 3600),
                Float("lingerVariation", 0, 0, 3600),
                Float("size", 50, 0, kDistance),
                Float("sizeVariation", 0, 0, kDistance),
                Float("speed", 50, 0, kDistance),
                Float("speedVariation", 0, 0, kDistance),
                Color("color", 0.8, 0.8, 0.8)};
    }
    // An identifier that matches no branch gets no rows at all, not even the preview switch.
    return {};
}

} // namespace kesp::pyxa
