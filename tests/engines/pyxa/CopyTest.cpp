/*
 * Tests that copying an effect, or one object from inside an effect, gives an independent
 * duplicate. With option 0 the duplicate must have fresh identifiers and its own property managers
 * with equal contents; with CopyOption_KeepIdentifiers its serialized text must equal the
 * source's. Whole effects are compared as flat lists of Node records from Collect, entry i of the
 * source against entry i of the copy. The parameterised suite checks one object at a time: CopyOf
 * wraps a factory in a function that makes the source, copies it and returns a Node for each,
 * while Holder and CopyObject even out the differences between effects and the other classes.
 */
#include "PyxaTestObjects.h"

#include "engines/pyxa/core/EffectGUID.h"

#include "engines/ledra/project/CopyOptions.h"

#include <gtest/gtest.h>

#include <set>

using namespace pyxatest;

namespace {

// A set drops duplicates, so a repeated identifier makes the result smaller than the list. The
// tests compare the two sizes to prove that identifiers are unique.
std::set<std::string> Ids(const std::vector<Node>& nodes)
{
    std::set<std::string> ids;
    for (const Node& node : nodes)
        ids.insert(node.id.ToStdString());
    return ids;
}

TEST(CopyTest, ADeepCopyOfAnEffectHasFreshIdentifiersAndIndependentProperties)
{
    const auto source = BusyEffect();
    // Copy returns the base class pointer. The cast gives access to the emitter and force lists,
    // and yields null if the copy came back as another class.
    const auto copy = std::dynamic_pointer_cast<Particle3DEffect>(kesp::ledra::Abstract3DEffect::Copy(*source, 0));
    ASSERT_TRUE(copy);

    const std::vector<Node> before = Collect(*source);
    const std::vector<Node> after = Collect(*copy);
    // The loop below indexes both lists with one counter, so a size mismatch has to end the test
    // here.
    ASSERT_EQ(before.size(), after.size());
    const std::set<std::string> sourceIds = Ids(before);
    ASSERT_EQ(sourceIds.size(), before.size()) << "identifiers of the source are unique";
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(sourceIds.count(after[i].id.ToStdString()), 0u) << "object " << i << " kept its identifier";
        EXPECT_NE(after[i].properties, before[i].properties) << "object " << i << " shares its property manager";
        EXPECT_EQ(after[i].properties->PropertyNames(), before[i].properties->PropertyNames());
    }
    // Differing from the source is not enough: two objects of the copy could still share one new
    // identifier, which would make this set smaller than the list.
    EXPECT_EQ(Ids(after).size(), after.size());

    // Holders inside the copy are the copied holders.
    const std::set<std::string> copyIds = Ids(after);
    // Starts at 1 because an effect's holder is its layer, which is no part of the copy and so is
    // not among copyIds.
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(copyIds.count(after[i].parent.ToStdString()), 1u) << "object " << i << " names an outside holder";

    // Changing the copy leaves the source alone, keyframes included.
    const auto& copiedSystem = copy->RootEmitterSystems().Front()->ParticleSystems().Front();
    const auto& sourceSystem = source->RootEmitterSystems().Front()->ParticleSystems().Front();
    // Each edit uses a value unlike the source's, so a shared object would show: 1 against 250
    // particles per second, a third keyframe against two, 9 colour loops against 3, and another
    // name.
    copiedSystem->Properties()->SetStaticValue("particlesPerSecond", 1.0f);
    copiedSystem->Properties()->KeyFrames("scaleOverlife").Add(kesp::ledra::KeyFrame::Create(500, 1.0f, 1));
    copiedSystem->Color().SetColorLoops(9);
    copiedSystem->SetName(L"Renamed");
    EXPECT_EQ(boost::get<float>(sourceSystem->Properties()->StaticValue("particlesPerSecond")), 250.0f);
    EXPECT_EQ(sourceSystem->Properties()->KeyFrames("scaleOverlife").Count(), 2);
    EXPECT_EQ(sourceSystem->Color().ColorLoops(), 3u);
    EXPECT_EQ(sourceSystem->Name(), L"Sparks");
    // Erasing tests the list itself rather than its elements: the source must still count two
    // systems.
    copy->RootEmitterSystems().Front()->ParticleSystems().Erase(0);
    EXPECT_EQ(source->RootEmitterSystems().Front()->ParticleSystems().Count(), 2u);

    // The copy reads as the source does apart from identifiers: same layer, names and settings.
    EXPECT_EQ(copy->ParentLayerID(), source->ParentLayerID());
    EXPECT_EQ(copy->RootEmitterSystems()[1]->Name(), L"Second");
    EXPECT_EQ(copy->Forces().Front()->Strategy()->Type(), ForceTurbulence);
}

// Equal text shows that identifiers and settings are carried over, and the pointer comparison
// shows that even this option creates a new property manager instead of sharing the source's.
TEST(CopyTest, KeepingIdentifiersGivesTheSameText)
{
    const auto source = BusyEffect();
    const auto copy = kesp::ledra::Abstract3DEffect::Copy(*source, kesp::ledra::CopyOption_KeepIdentifiers);
    EXPECT_EQ(SerializedText(*copy).toStdString(), SerializedText(*source).toStdString());
    EXPECT_NE(copy->Properties(), source->Properties());
}

/// One class: a copy made with option 0 must differ from its source in identifier and manager.
struct CopyCase {
    const char* name;
    // Held as a function so that the objects are created when the test body calls it, not while
    // the suite is being registered.
    std::function<std::pair<Node, Node>()> copy;
};

// Reads the holder's identifier for classes that have ParentID; effects name a layer instead and
// use the overload below. That overload wins only when the static type is Abstract3DEffect itself,
// since for a derived effect class this template is the closer match. The effect rows therefore
// pass Abstract3DEffect to CopyOf.
template <typename Class>
qvtl::QvID Holder(const Class& object)
{
    return object.ParentID();
}
qvtl::QvID Holder(const kesp::ledra::Abstract3DEffect& effect) { return effect.ParentLayerID(); }

// Covers classes whose static Copy takes a shared pointer. Effects are copied from a reference,
// which the overload below handles when the pointer is typed to the base class.
template <typename Class>
std::shared_ptr<Class> CopyObject(const std::shared_ptr<Class>& source, unsigned options)
{
    return Class::Copy(source, options);
}
kesp::ledra::Abstract3DEffectPtr CopyObject(const kesp::ledra::Abstract3DEffectPtr& source, unsigned options)
{
    return kesp::ledra::Abstract3DEffect::Copy(*source, options);
}

// Class is written out by the caller and Make is deduced from the lambda. The factory's result is
// converted to a pointer to Class, which decides the overloads of Holder and CopyObject that are
// used.
template <typename Class, typename Make>
std::function<std::pair<Node, Node>()> CopyOf(Make make)
{
    // The factory is captured by value because the returned function is stored in a CopyCase and
    // runs long after this call has ended.
    return [make] {
        const std::shared_ptr<Class> source = make();
        const std::shared_ptr<Class> copy = CopyObject(source, 0);
        // Source and copy are locals that end with this call, so the nodes carry out the
        // identifiers and property managers the test needs.
        return std::make_pair(Node{source->ID(), Holder(*source), source->Properties()},
                              Node{copy->ID(), Holder(*copy), copy->Properties()});
    };
}

class EveryClassCopyTest : public testing::TestWithParam<CopyCase> { };

TEST_P(EveryClassCopyTest, HasAFreshIdentifierAndItsOwnPropertyManager)
{
    const auto [source, copy] = GetParam().copy();
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.parent, source.parent) << "the copy stays with its holder until it is moved";
    // Stops the test on a shared manager, because the comparisons below would then compare it with
    // itself and pass without proving anything.
    ASSERT_NE(copy.properties, source.properties);
    EXPECT_EQ(copy.properties->PropertyNames(), source.properties->PropertyNames());
    for (const std::string& key : source.properties->PropertyNames()) {
        EXPECT_TRUE(
            kesp::ledra::PropertyValuesEqual(copy.properties->StaticValue(key), source.properties->StaticValue(key)))
            << key;
    }
}

// Set as the parent in the EmitterShape and RootEmitterSystem rows, so that the check on the
// copy's parent works with a known holder.
const qvtl::QvID kHolder;

// The lambda at the end turns each row's name into the test's suffix. GoogleTest needs these
// suffixes to be unique and made of letters, digits and underscores, which a new row must respect.
INSTANTIATE_TEST_SUITE_P(
    EveryClass, EveryClassCopyTest,
    testing::Values(
        CopyCase{"EmitterShape", CopyOf<EmitterShape>([] {
                     auto shape = EmitterShape::Create(EmitterShapeCube);
                     shape->SetParentID(kHolder);
                     return shape;
                 })},
        CopyCase{"DeflectorShape", CopyOf<DeflectorShape>([] { return DeflectorShape::Create(DeflectorShapeLayer); })},
        CopyCase{"ForceShape", CopyOf<ForceShape>([] { return ForceShape::Create(ForceShapeCuboid); })},
        CopyCase{"DirectionStrategy",
                 CopyOf<DirectionStrategy>([] { return DirectionStrategy::Create(DirectionDisc); })},
        CopyCase{"FrameStrategy", CopyOf<FrameStrategy>([] { return FrameStrategy::Create(FrameRandom); })},
        CopyCase{"ForceStrategy", CopyOf<ForceStrategy>([] { return ForceStrategy::Create(ForceDirection); })},
        CopyCase{"ParticleTexture", CopyOf<ParticleTexture>([] { return ParticleTexture::Create(); })},
        CopyCase{"ParticleSystem", CopyOf<ParticleSystem>([] { return BusySystem(L"A"); })},
        CopyCase{"FreeEmitterSystem",
                 CopyOf<FreeEmitterSystem>([] { return BusyEmitter()->FreeEmitterSystems().Front(); })},
        CopyCase{"RootEmitterSystem", CopyOf<RootEmitterSystem>([] {
                     auto emitter = BusyEmitter();
                     emitter->SetParentID(kHolder);
                     return emitter;
                 })},
        CopyCase{"Deflector", CopyOf<Deflector>([] { return BusyEffect()->Deflectors().Front(); })},
        CopyCase{"Force", CopyOf<Force>([] { return BusyEffect()->Forces().Front(); })},
        CopyCase{"Particle3DEffect", CopyOf<kesp::ledra::Abstract3DEffect>([]() -> kesp::ledra::Abstract3DEffectPtr {
                     return BusyEffect();
                 })},
        CopyCase{"MuzzleFlash3DEffect", CopyOf<kesp::ledra::Abstract3DEffect>([]() -> kesp::ledra::Abstract3DEffectPtr {
                     return MuzzleFlash3DEffect::Create();
                 })},
        CopyCase{"Builtin3DEffect", CopyOf<kesp::ledra::Abstract3DEffect>([]() -> kesp::ledra::Abstract3DEffectPtr {
                     return EffectTypes::Create(EffectGUID::Bonfire3DEffect, L"Fire");
                 })}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// Follows the parent links down two levels: the copied emitter's shape, direction strategy and
// mobile emitter must name the copied emitter, and the mobile emitter's own system and texture
// must name the copied mobile emitter.
TEST(CopyTest, CopiedEmittersHoldCopiedChildren)
{
    const auto source = BusyEmitter();
    const auto copy = RootEmitterSystem::Copy(source, 0);
    EXPECT_NE(copy->Shape(), source->Shape());
    EXPECT_EQ(copy->Shape()->ParentID(), copy->ID());
    EXPECT_EQ(copy->DirectionStrategy()->ParentID(), copy->ID());
    const auto& mobile = copy->FreeEmitterSystems().Front();
    EXPECT_EQ(mobile->ParentID(), copy->ID());
    EXPECT_EQ(mobile->ParticleSystems().Front()->ParentID(), mobile->ID());
    EXPECT_EQ(mobile->Texture()->ParentID(), mobile->ID());
    EXPECT_TRUE(mobile->Color().AlphaUseKey());
    // Lookup has to follow the fresh identifiers: the copied list finds its mobile emitter under
    // the new one and no longer knows the source's.
    EXPECT_TRUE(copy->FreeEmitterSystems().Exists(mobile->ID()));
    EXPECT_FALSE(copy->FreeEmitterSystems().Exists(source->FreeEmitterSystems().Front()->ID()));
}

} // namespace
