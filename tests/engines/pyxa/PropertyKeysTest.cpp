/*
 * Checks the property managers of the engine's objects against a hand-written table of keys and
 * value kinds. Shared string fragments are joined into one key list per object, and each table row
 * pairs such a list with a factory for the manager. The parameterised test parses the row's list
 * into a map, then compares the manager with it by count, presence, value type, default state and
 * range. Two plain tests after it pin a few exact limits and animation flags, and check that type
 * numbers and identifiers outside the table make the factories throw.
 */
#include "PyxaTestObjects.h"

#include "engines/pyxa/core/EffectGUID.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>

using namespace pyxatest;
using kesp::ledra::PropertyManagerPtr;

namespace {

// The value alternatives the inspector's descriptors need: B bool, F float (Float, Angle,
// Color channel), U unsigned (Unsigned), I int (Integer, Choice, Texture list), P 3D point,
// V 3D vector, C colour, O orientation, S 3D scale (Linked scale), L layer identifier.
const std::map<char, int> kAlternative = {{'B', 4},  {'F', 2}, {'U', 1}, {'I', 0}, {'P', 9},
                                          {'V', 11}, {'C', 7}, {'O', 6}, {'S', 5}, {'L', 12}};

// Shared by the particle and free emitter rows. Fragments are joined without a separator, so one
// that has others behind it must end in a space. Without it, "velocityFromMotion:F" and
// "billboard:B" would fuse into "velocityFromMotion:Fbillboard:B", which splits into three parts
// at the colons and fails the size assertion of the test.
const char* const kGeneral = "active:B isDeflected:B isForced:B seed:U particlesPerSecond:F attachStrength:F "
                             "velocityFromMotion:F ";
const char* const kBody =
    "billboard:B alignToMotion:B splittable:B intersectSoften:F glancingAngleSoften:F angle:F spin:F blend:I "
    "applyColor:I applyAlpha:I alphaBoost:F color:C alpha:F "
    "angleVariation:F spinVariation:F colorVariation:F alphaVariation:F "
    "life:F scale:F speed:F acceleration:V centerOfMass:P orientationX:F orientationY:F orientationZ:F "
    "orientationSpeedX:F orientationSpeedY:F orientationSpeedZ:F mass:F bounce:F friction:F "
    "lifeVariation:F scaleVariation:F speedVariation:F accelerationVariation:V centerOfMassVariation:P "
    "orientationVariationX:F orientationVariationY:F orientationVariationZ:F orientationSpeedVariationX:F "
    "orientationSpeedVariationY:F orientationSpeedVariationZ:F massVariation:F bounceVariation:F "
    "frictionVariation:F ";
// Ends without a space, so it has to stay the last fragment of a joined list.
const char* const kOverlife =
    "scaleOverlife:F speedOverlife:F angleOverlife:F spinOverlife:F accelerationOverlifeX:F "
    "accelerationOverlifeY:F accelerationOverlifeZ:F centerOfMassOverlifeX:F centerOfMassOverlifeY:F "
    "centerOfMassOverlifeZ:F orientationOverlifeX:F orientationOverlifeY:F orientationOverlifeZ:F "
    "orientationSpeedOverlifeX:F orientationSpeedOverlifeY:F orientationSpeedOverlifeZ:F alphaOverlife:F "
    "colorOverlife:C";
// The leading "position:P " is exactly 11 characters long, and the cone, disc and force direction
// rows pass kPlaced + 11 to start at "orientation:O". Putting another word first, or changing the
// length of the first one, shifts that offset and cuts those rows in the middle of a word.
const char* const kPlaced = "position:P orientation:O rotationX:F rotationY:F rotationZ:F ";
// Repeats the words of kPlaced rather than including them, so a change to the placement keys has
// to be made in both strings. The cuboid deflector and the cuboid force share this list, and both
// use it whole.
const char* const kCuboid = "mask:B position:P orientation:O rotationX:F rotationY:F rotationZ:F scale:S "
                            "scaleLinked:B width:F height:F depth:F";

// One row of the table and the parameter of one test run. It must stay copyable, because the
// vector in Cases() copies its rows from an initializer list.
struct KeysCase {
    std::string name;
    // Deferred creation: the object is built when the test calls this, not when the table is
    // filled, so an exception from a factory fails that one test and leaves the other rows alone.
    std::function<PropertyManagerPtr()> manager;
    std::string keys; ///< "key:kind" words, exactly the manager's properties
};

// Takes character pointers only, so std::string pieces such as circleSphere are appended with +
// after the call. Nothing is put between the parts.
std::string Cat(std::initializer_list<const char*> parts)
{
    std::string out;
    for (const char* part : parts)
        out += part;
    return out;
}

// Serves the part classes that are created from a type number. The number becomes part of the test
// name, so rows of one class stay distinct as long as their types differ: type 3 of "EmitterShape"
// is named "EmitterShape3".
template <typename Part>
KeysCase PartCase(const char* name, int type, std::string keys)
{
    // The type is captured by value because the lambda runs long after this call has returned.
    // Only the manager pointer is handed out; the handle returned by Create is gone once the
    // return statement ends.
    return {std::string(name) + std::to_string(type), [type] { return Part::Create(type)->Properties(); },
            std::move(keys)};
}

// Effects are told apart by identifier instead of number, so the given name is used unchanged and
// must be unique in the table. Capturing the reference parameter by value stores a copy of the
// identifier in the lambda.
KeysCase EffectCase(const char* name, const qvtl::QvID& type, std::string keys)
{
    return {name, [type] { return EffectTypes::Create(type, L"Effect")->Properties(); }, std::move(keys)};
}

// A row must list the full key set, since the test compares counts too: a property added to a
// class fails here until its word is added. The cube shape, for example, expects 17 keys: layerID,
// five from kPlaced, five for scale and size, four from grid, then gridZ and avoidPrevious. The
// order of words within a row has no effect.
std::vector<KeysCase> Cases()
{
    const std::string circleSphere = "scale:S scaleLinked:B radius:F ";
    // Ends in a space because most users append more words. The layer shape ends with it, which is
    // harmless as the parser skips empty pieces.
    const std::string grid = "boundary:B grid:B gridX:U gridY:U ";
    return {
        {"ParticleSystem", [] { return ParticleSystem::Create(L"p")->Properties(); },
         Cat({kGeneral, kBody, kOverlife})},
        {"FreeEmitterSystem", [] { return FreeEmitterSystem::Create(L"m")->Properties(); },
         Cat({"freeEmitterActivationEvent:I freeEmitterDeactivate:B ", kGeneral, "alignToFreeEmitter:B ", kBody,
              kOverlife})},
        {"RootEmitterSystem", [] { return RootEmitterSystem::Create(L"e")->Properties(); }, "active:B"},
        {"ParticleTexture", [] { return ParticleTexture::Create()->Properties(); },
         "source:I layerID:L installerIndex:I"},
        {"Deflector", [] { return Deflector::Create(L"d")->Properties(); },
         "active:B frontFace:B backFace:B killParticles:B killFreeEmitters:B"},
        {"Force", [] { return Force::Create(L"f")->Properties(); }, "active:B killParticles:B killFreeEmitters:B"},
        PartCase<EmitterShape>("EmitterShape", EmitterShapePoint, Cat({"layerID:L ", kPlaced})),
        PartCase<EmitterShape>("EmitterShape", EmitterShapeCircle,
                               Cat({"layerID:L ", kPlaced}) + circleSphere + grid + "segments:U avoidPrevious:B"),
        PartCase<EmitterShape>("EmitterShape", EmitterShapeQuad,
                               Cat({"layerID:L ", kPlaced}) + "scale:S scaleLinked:B width:F height:F " + grid
                                   + "avoidPrevious:B"),
        PartCase<EmitterShape>("EmitterShape", EmitterShapeSphere,
                               Cat({"layerID:L ", kPlaced}) + circleSphere + grid
                                   + "gridZ:U segments:U slices:U avoidPrevious:B"),
        PartCase<EmitterShape>("EmitterShape", EmitterShapeCube,
                               Cat({"layerID:L ", kPlaced}) + "scale:S scaleLinked:B width:F height:F depth:F " + grid
                                   + "gridZ:U avoidPrevious:B"),
        PartCase<EmitterShape>("EmitterShape", EmitterShapeLayer,
                               "layerID:L useColor:B useAlpha:B alphaThreshold:F " + grid),
        PartCase<DirectionStrategy>("DirectionStrategy", DirectionCone, Cat({kPlaced + 11, "radius:F"})),
        PartCase<DirectionStrategy>("DirectionStrategy", DirectionExplode, ""),
        PartCase<DirectionStrategy>("DirectionStrategy", DirectionImplode, ""),
        PartCase<DirectionStrategy>("DirectionStrategy", DirectionDisc, Cat({kPlaced + 11, "radius:F"})),
        PartCase<DirectionStrategy>("DirectionStrategy", DirectionRandom, "seed:U"),
        PartCase<DirectionStrategy>("DirectionStrategy", DirectionTarget, "target:P"),
        PartCase<FrameStrategy>("FrameStrategy", FrameSingle, "frameNumber:I"),
        PartCase<FrameStrategy>("FrameStrategy", FrameRandom, "seed:U"),
        PartCase<FrameStrategy>("FrameStrategy", FrameAnimated, "startFrameNumber:I numberOfFrames:I loop:B"),
        PartCase<DeflectorShape>("DeflectorShape", DeflectorShapeCuboid, kCuboid),
        PartCase<DeflectorShape>("DeflectorShape", DeflectorShapeLayer, "mask:B layerID:L infinite:B"),
        PartCase<ForceShape>("ForceShape", ForceShapeGlobal, "center:P"),
        PartCase<ForceShape>("ForceShape", ForceShapeCuboid, kCuboid),
        PartCase<ForceStrategy>("ForceStrategy", ForceDirection, Cat({kPlaced + 11, "strength:F"})),
        PartCase<ForceStrategy>("ForceStrategy", ForceAttraction, "strength:F"),
        PartCase<ForceStrategy>("ForceStrategy", ForceDetraction, "strength:F"),
        PartCase<ForceStrategy>("ForceStrategy", ForceTurbulence, "smooth:F seed:U strength:F"),
        EffectCase("Particle3DEffect", EffectGUID::Particle3DEffect, "preview:B timeShift:F timeScale:F"),
        EffectCase("MuzzleFlash3DEffect", EffectGUID::MuzzleFlash3DEffect,
                   "preview:B blend:I colorize:B alphaBoost:F color:C colorVariation:F active:B rateOfFire:U seed:U "
                   "blurStrength:F coreActive:B coreScale:F coreBarrelGap:F coreLength:F coreLengthTaper:F "
                   "coreHeight:F coreHeightTaper:F coreJitter:F coreIntensity:F corePrimaryNumber:U "
                   "coreSecondaryNumber:U sideActive:B sideScale:F sideNumberOfFlares:U sideBarrelGap:F "
                   "sideBarrelAngle:F sideBarrelRotation:F sideLength:F sideLengthTaper:F sideHeight:F "
                   "sideHeightTaper:F sideJitter:F sideIntensity:F sidePrimaryNumber:U sideSecondaryNumber:U"),
        EffectCase("Smoke3DEffect", EffectGUID::Smoke3DEffect,
                   "preview:B active:B position:P thickness:I density:F gravityStrength:F linger:F "
                   "lingerVariation:F size:F speed:F speedVariation:F turbulence:F color:C"),
        EffectCase("Bonfire3DEffect", EffectGUID::Bonfire3DEffect,
                   "preview:B target:P height:F fireActive:B fireSpread:F fireFerocity:I fireIntensity:F "
                   "fireSize:F fireColor:C smokeActive:B smokeSpread:F smokeThickness:I smokeDensity:F smokeSize:F "
                   "smokeColorFromFire:F smokeColor:C emberActive:B emberSpread:F emberVariation:I emberAmount:F "
                   "emberTurbulence:F emberSize:F emberColor:C"),
        EffectCase("FlameExplosion3DEffect", EffectGUID::FlameExplosion3DEffect,
                   "preview:B duration:F seed:U ferocity:F growth:F dirtyness:F color:C"),
        EffectCase("SciFiShockwave3DEffect", EffectGUID::SciFiShockwave3DEffect,
                   "preview:B duration:F type:I width:F height:F speed:F size:F bandColor:C bandColorVariation:F "
                   "trailAmount:F trailColor:C trailColorVariation:F"),
        EffectCase("FallingDebris3DEffect", EffectGUID::FallingDebris3DEffect,
                   "preview:B fallDuration:F emitterScale:S emitterScaleLinked:B floorPlaneID:L "
                   "infiniteFloorPlane:B gravityStrength:F color:C debrisActive:B debrisLife:F debrisType:I "
                   "debrisAmount:F debrisMinSize:F debrisMaxSize:F dustActive:B dustLife:F dustDensity:F"),
        EffectCase("Sparks3DEffect", EffectGUID::Sparks3DEffect,
                   "preview:B duration:F spread:F amount:F starRatio:F color:C"),
        EffectCase("FluffyCloud3DEffect", EffectGUID::FluffyCloud3DEffect, "preview:B density:F color:C"),
        EffectCase("StormCloud3DEffect", EffectGUID::StormCloud3DEffect, "preview:B density:F color:C"),
        EffectCase("Rain3DEffect", EffectGUID::Rain3DEffect,
                   "preview:B billboard:B direction:F spread:F amount:F color:C"),
        EffectCase("MissileSmoke3DEffect", EffectGUID::MissileSmoke3DEffect,
                   "preview:B active:B layerID:L position:P density:F linger:F lingerVariation:F size:F "
                   "sizeVariation:F speed:F speedVariation:F color:C"),
    };
}

class PropertyKeysTest : public testing::TestWithParam<KeysCase> { };

TEST_P(PropertyKeysTest, HoldsExactlyTheKeysOfItsRowsWithTheirValueKinds)
{
    const PropertyManagerPtr manager = GetParam().manager();
    // Keyed by name, so a word written twice in a row counts once and the last kind wins.
    std::map<std::string, char> expected;
    for (const QString& word : QString::fromStdString(GetParam().keys).split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(':');
        // Catches fused or incomplete words before they can turn into a misleading key. An
        // assertion here ends the test for this object only.
        ASSERT_EQ(parts.size(), 2) << word.toStdString();
        // Only the first letter of the kind is read, and it must be one of the letters in
        // kAlternative, as the at() lookup further down throws for others.
        expected[parts[0].toStdString()] = parts[1].at(0).toLatin1();
    }
    const std::vector<std::string> names = manager->PropertyNames();
    // Together with the presence check in the loop, this makes the match exact: a missing key is
    // reported by name, while a surplus one shows only as a differing count. Being an expectation,
    // it lets the loop go on and name the missing key.
    EXPECT_EQ(names.size(), expected.size());
    for (const auto& [key, kind] : expected) {
        ASSERT_TRUE(manager->HasProperty(key)) << key;
        EXPECT_EQ(manager->ValueType(key), kAlternative.at(kind)) << key;
        // New objects stand at their defaults.
        EXPECT_TRUE(manager->IsDefault(key)) << key;
        // Rows with bounds read the range in the value's own alternative, and the default lies in it.
        if (std::string("FUIPVS").find(kind) != std::string::npos) {
            // Asserted rather than expected, so that Range is not called for a key without bounds.
            ASSERT_TRUE(manager->HasRange(key)) << key;
            const auto range = manager->Range(key);
            EXPECT_EQ(range.minimum.which(), kAlternative.at(kind)) << key;
            EXPECT_EQ(range.maximum.which(), kAlternative.at(kind)) << key;
            // Only float rows compare the default with the bounds, and both ends are inclusive.
            // boost::get throws if the variant holds another alternative, so a wrongly typed bound
            // also fails the test here.
            if (kind == 'F') {
                const float value = boost::get<float>(manager->DefaultValue(key));
                EXPECT_LE(boost::get<float>(range.minimum), value) << key;
                EXPECT_GE(boost::get<float>(range.maximum), value) << key;
            }
        }
    }
}

// The generator names each test after its row instead of an index. GoogleTest requires these names
// to be unique and free of spaces and punctuation, which binds every name written in Cases().
INSTANTIATE_TEST_SUITE_P(EveryObject, PropertyKeysTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

TEST(PropertyKeysTest, RotationsTurnAndOverLifeCurvesSpanTheEditorsRange)
{
    const auto shape = EmitterShape::Create(EmitterShapeCube)->Properties();
    // A lower limit for the maximum: one full turn must be reachable, and larger ranges pass as
    // well.
    EXPECT_GE(boost::get<float>(shape->Range("rotationX").maximum), 360.0f);
    const auto system = ParticleSystem::Create(L"p")->Properties();
    EXPECT_EQ(boost::get<float>(system->Range("speedOverlife").minimum), -10.0f);
    EXPECT_EQ(boost::get<float>(system->Range("speedOverlife").maximum), 10.0f);
    EXPECT_EQ(boost::get<float>(system->StaticValue("scaleOverlife")), 1.0f);
    EXPECT_TRUE(system->CanAnimate("colorOverlife"));
    // Seed is an unsigned property and blend an integer one; both must refuse animation, in
    // contrast to the colour curve above.
    EXPECT_FALSE(system->CanAnimate("seed"));
    EXPECT_FALSE(system->CanAnimate("blend"));
    const auto cone = DirectionStrategy::Create(DirectionCone)->Properties();
    // The comparison is strict, so a maximum of 360 already fails.
    EXPECT_LT(boost::get<float>(cone->Range("radius").maximum), 360.0f) << "a cone opens at most a half turn";
}

TEST(PropertyKeysTest, UnknownTypesAreRefused)
{
    // Each number tried from here on equals the count of rows its class has in Cases(), six for
    // the emitter shapes, so it is the first one past the listed types. A new type that takes such
    // a number needs a row there and a higher number here.
    EXPECT_THROW(EmitterShape::Create(6), std::invalid_argument);
    EXPECT_THROW(EmitterShape::Create(-1), std::invalid_argument);
    EXPECT_THROW(DirectionStrategy::Create(6), std::invalid_argument);
    EXPECT_THROW(FrameStrategy::Create(3), std::invalid_argument);
    EXPECT_THROW(DeflectorShape::Create(2), std::invalid_argument);
    EXPECT_THROW(ForceShape::Create(2), std::invalid_argument);
    EXPECT_THROW(ForceStrategy::Create(4), std::invalid_argument);
    // A default-constructed identifier names no effect, and the factory must throw instead of
    // returning an empty handle.
    EXPECT_THROW(EffectTypes::Create(qvtl::QvID(), L"Effect"), std::invalid_argument);
}

} // namespace
