/*
 * Tests how the objects of an effect behave once they are linked into a tree. Layer pickers are
 * cleared or listed according to the layers that are accepted, and changes travel from a part
 * through its holders to the hub of the effect. The notification tests count calls in an observer,
 * so the order of their steps matters: each expected number builds on the one before. The last
 * test runs one sequence over a table of part slots, whose rows hide the holder's class behind
 * functions that read or replace the part.
 */
#include "PyxaTestObjects.h"

#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Builtin3DEffect.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pyxatest;

namespace {

// Throws boost::bad_get if the property holds another type, so a picker that lost its identifier
// value fails the test instead of passing as null.
qvtl::QvID LayerOf(const kesp::ledra::PropertyManagerPtr& properties)
{
    return boost::get<qvtl::QvID>(properties->StaticValue("layerID"));
}

TEST(LayerPickerTest, ReadingClearsPickersOfLayersOutsideTheTargetShot)
{
    // A default-constructed identifier is a new one, not null. The sets below use this too:
    // another qvtl::QvID() stands for some layer other than this one.
    const qvtl::QvID layer;
    // The text is parsed anew for each case, so clearing the pickers of one effect cannot affect
    // the next case.
    const QString text = SerializedText(*BusyEffect(layer));

    // Pasted into a shot that has the layer: kept.
    auto kept = std::dynamic_pointer_cast<Particle3DEffect>(kesp::ledra::Abstract3DEffect::CreateFromXml(Parse(text)));
    EffectTypes::ClearInvalidLayerPickerValues(*kept, {layer, qvtl::QvID()});
    const auto& keptMobile = kept->RootEmitterSystems().Front()->FreeEmitterSystems().Front();
    // Three pickers at different places are checked: the mobile emitter's shape, its texture, and
    // the shape of a deflector, which hangs directly under the effect.
    EXPECT_EQ(LayerOf(keptMobile->Shape()->Properties()), layer);
    EXPECT_EQ(LayerOf(keptMobile->Texture()->Properties()), layer);
    EXPECT_EQ(LayerOf(kept->Deflectors().Front()->Shape()->Properties()), layer);

    // Into a shot without it: every picker naming it is cleared.
    auto cleared =
        std::dynamic_pointer_cast<Particle3DEffect>(kesp::ledra::Abstract3DEffect::CreateFromXml(Parse(text)));
    // The set names one layer, but not the one the pickers hold, so their values must become null.
    EffectTypes::ClearInvalidLayerPickerValues(*cleared, {qvtl::QvID()});
    const auto& clearedMobile = cleared->RootEmitterSystems().Front()->FreeEmitterSystems().Front();
    EXPECT_TRUE(LayerOf(clearedMobile->Shape()->Properties()).IsNull());
    EXPECT_TRUE(LayerOf(clearedMobile->Texture()->Properties()).IsNull());
    EXPECT_TRUE(LayerOf(cleared->Deflectors().Front()->Shape()->Properties()).IsNull());

    // A list object read on its own follows the same rule; an empty set checks nothing.
    const QString deflectorText = SerializedText(*BusyEffect(layer)->Deflectors().Front());
    // Here the clearing happens inside CreateFromXml, which takes the set of accepted layers as
    // its second argument.
    EXPECT_TRUE(
        LayerOf(Deflector::CreateFromXml(Parse(deflectorText), {qvtl::QvID()})->Shape()->Properties()).IsNull());
    // Without the second argument no set is applied, and the picker keeps its layer.
    EXPECT_EQ(LayerOf(Deflector::CreateFromXml(Parse(deflectorText))->Shape()->Properties()), layer);
}

/// Whether the list holds the object's "layerID" picker, with the object's own properties.
template <class Object>
bool Lists(const std::vector<LayerPickerEntry>& list, const Object& object)
{
    // Properties are compared by pointer, so an entry must refer to the object's own manager and
    // not to one with equal contents. The size test stands before front(), which needs a name to
    // be there.
    return std::any_of(list.begin(), list.end(), [&object](const LayerPickerEntry& entry) {
        return entry.id == object->ID() && entry.properties == object->Properties() && entry.names.size() == 1
            && std::string(entry.names.front()) == "layerID";
    });
}

// Runs two selectors over one effect. The shape of the root emitter tells them apart: it is listed
// for removed layers but not among the pickers that refuse unrolled layers, whereas the mobile
// emitter's shape, its texture and the deflector's shape appear in both lists.
TEST(LayerPickerTest, SelectorsListPickersByTheLayersTheyAccept)
{
    const auto effect = BusyEffect();
    const auto& root = effect->RootEmitterSystems().Front();
    const auto& mobile = root->FreeEmitterSystems().Front();

    std::vector<LayerPickerEntry> removed;
    EffectTypes::LayerPickerPropertyNames(*effect, PickersOfRemovedLayer, removed);
    EXPECT_TRUE(Lists(removed, root->Shape())) << "attach-to-layer of a sphere";
    EXPECT_TRUE(Lists(removed, mobile->Shape()));
    EXPECT_TRUE(Lists(removed, mobile->Texture()));
    EXPECT_TRUE(Lists(removed, root->ParticleSystems().Front()->Texture()));
    EXPECT_TRUE(Lists(removed, effect->Deflectors().Front()->Shape()));

    std::vector<LayerPickerEntry> unrolled;
    // Asks the effect itself, while the first half goes through EffectTypes; both fill the vector
    // passed as the last argument.
    effect->LayerPickerPropertyNames(PickersRefusingUnrolled, unrolled);
    EXPECT_FALSE(Lists(unrolled, root->Shape())) << "attach-to-layer takes 3D unrolled layers";
    EXPECT_TRUE(Lists(unrolled, mobile->Shape())) << "a layer shape's source does not";
    EXPECT_TRUE(Lists(unrolled, mobile->Texture()));
    EXPECT_TRUE(Lists(unrolled, effect->Deflectors().Front()->Shape()));
}

TEST(EmitterTest, SettingAShapeTypeReplacesTheShape)
{
    auto emitter = RootEmitterSystem::Create(L"e");
    // A copy of the pointer, not a reference, so the first shape stays alive and its identifier
    // can be compared after the replacement.
    const auto old = emitter->Shape();
    EXPECT_EQ(old->Type(), EmitterShapePoint);
    EXPECT_EQ(emitter->DirectionStrategy()->Type(), DirectionCone);
    emitter->SetShape(EmitterShapeQuad);
    EXPECT_EQ(emitter->Shape()->Type(), EmitterShapeQuad);
    EXPECT_NE(emitter->Shape()->ID(), old->ID());
    EXPECT_EQ(emitter->Shape()->ParentID(), emitter->ID());
    // The new shape brings the properties of its own type, here the width of a quad.
    EXPECT_TRUE(emitter->Shape()->Properties()->HasProperty("width"));
    // The cast forces in a number that SetShape must refuse. The exception has to come before the
    // held shape is touched, as the next check shows.
    EXPECT_THROW(emitter->SetShape(static_cast<EmitterShapeType>(7)), std::invalid_argument);
    EXPECT_EQ(emitter->Shape()->Type(), EmitterShapeQuad) << "a refused type leaves the shape";
    // The typed null pointer selects the overload that takes a finished shape, which must refuse
    // it as well.
    EXPECT_THROW(emitter->SetShape(std::shared_ptr<EmitterShape>()), std::invalid_argument);
}

TEST(EmitterTest, ChangesReachTheEffectsHubAndReplacedPartsNoLonger)
{
    const auto effect = BusyEffect();
    int heard = 0;
    // Counts calls at the topmost hub. Every step below expects a rise of exactly one or none, so
    // both a lost notification and a doubled one fail.
    effect->Observer()->AddObserver([&heard](const kesp::ledra::NotificationData&) { ++heard; });

    const auto& root = effect->RootEmitterSystems().Front();
    root->ParticleSystems().Front()->SetName(L"Renamed");
    EXPECT_EQ(heard, 1) << "a name change deep in the tree";

    // Keeps the replaced shape alive so that its hub can still be triggered below, which shows
    // whether the emitter stopped listening to it.
    const auto oldShape = root->Shape();
    root->SetShape(EmitterShapeCube);
    EXPECT_EQ(heard, 2);
    // Notifies straight from the part's hub, without changing any value, to test the connection
    // alone.
    oldShape->Observer()->NotifyObservers(kesp::ledra::NotificationData::AllChanged());
    EXPECT_EQ(heard, 2) << "the replaced shape is no longer heard";
    root->Shape()->Observer()->NotifyObservers(kesp::ledra::NotificationData::AllChanged());
    EXPECT_EQ(heard, 3);

    // Removing an element from a list counts as one change of the effect, taking the count from 3
    // to 4.
    effect->Forces().Erase(0);
    EXPECT_EQ(heard, 4);
    root->SetName(L"Renamed");
    root->SetName(L"Renamed");
    EXPECT_EQ(heard, 5) << "setting the same name again changes nothing";
}

// Compares addresses: the accessors must return the stored list and not a temporary, because
// callers keep references to it and add objects through it.
TEST(EmitterTest, ListsAreTheSameObjectsOnEveryCall)
{
    auto effect = Particle3DEffect::Create();
    EXPECT_EQ(&effect->RootEmitterSystems(), &effect->RootEmitterSystems());
    auto emitter = RootEmitterSystem::Create(L"e");
    effect->RootEmitterSystems().PushBack(emitter);
    // Lookup by identifier returns the very object that was added, not a copy.
    EXPECT_EQ(effect->RootEmitterSystems().GetByID(emitter->ID()), emitter);
    EXPECT_EQ(&emitter->FreeEmitterSystems(), &emitter->FreeEmitterSystems());
    EXPECT_EQ(&emitter->ParticleSystems(), &emitter->ParticleSystems());
}

// Checks the links from flash to texture to frame strategy, then the lookup by type identifier: a
// known one is recognised, the null one is refused, and creation gives the matching class.
TEST(EffectTest, MuzzleFlashHoldsItsTexture)
{
    auto flash = MuzzleFlash3DEffect::Create();
    EXPECT_EQ(flash->TypeID(), EffectGUID::MuzzleFlash3DEffect);
    EXPECT_EQ(flash->Texture()->ParentID(), flash->ID());
    EXPECT_EQ(flash->Texture()->FrameStrategy()->ParentID(), flash->Texture()->ID());
    EXPECT_TRUE(EffectTypes::IsEffectType(EffectGUID::Rain3DEffect));
    EXPECT_FALSE(EffectTypes::IsEffectType(qvtl::QvID::Null()));
    const auto particles = EffectTypes::Create(EffectGUID::Particle3DEffect, L"Particles");
    EXPECT_EQ(particles->TypeID(), EffectGUID::Particle3DEffect);
    EXPECT_TRUE(std::dynamic_pointer_cast<Particle3DEffect>(particles));
    // Once registered, the data model's own factory makes this library's classes.
    EXPECT_TRUE(std::dynamic_pointer_cast<Builtin3DEffect>(
        kesp::ledra::Abstract3DEffect::Create(EffectGUID::StormCloud3DEffect, L"Storm")));
}

} // namespace

namespace {

/// One part slot of a holder: the holder's identifier and hub, the part held now and a way to
/// replace it (null to test the refusal).
struct PartSlotCase {
    const char* name;
    // The fields are functions rather than stored values because the table is built before
    // anything is replaced and the test must see the state at the moment of each call.
    std::function<qvtl::QvID()> holderId;
    std::function<std::shared_ptr<kesp::ledra::ChangeObserver>()> holderHub;
    // Looks the part up on each call, so after replace it returns the hub of the new part. The
    // test has to save the old hub beforehand.
    std::function<std::shared_ptr<kesp::ledra::ChangeObserver>()> heldHub;
    std::function<qvtl::QvID()> heldParent;
    std::function<void(bool null)> replace;
    // Compared with the exception's text character by character, so rewording a message in the
    // library means changing its row too.
    const char* refusal;
};

// Builds the two functions that work alike for every holder, its identifier and its hub, and takes
// those that depend on the slot from the caller. The lambdas share ownership of the holder, which
// keeps it alive after PartSlots has returned.
template <class Holder>
PartSlotCase SlotOf(const char* name, const std::shared_ptr<Holder>& holder,
                    std::function<std::shared_ptr<kesp::ledra::ChangeObserver>()> heldHub,
                    std::function<qvtl::QvID()> heldParent, std::function<void(bool)> replace, const char* refusal)
{
    return {name,
            [holder] { return holder->ID(); },
            [holder] { return holder->Observer(); },
            std::move(heldHub),
            std::move(heldParent),
            std::move(replace),
            refusal};
}

std::vector<PartSlotCase> PartSlots()
{
    // One holder a row: each row listens to its holder's hub.
    auto root = RootEmitterSystem::Create(L"root");
    // A second emitter for the direction slot, although root has one too. The test's observer
    // refers to a counter local to one loop pass and is not removed, so a shared holder would call
    // the earlier row's observer after its counter is gone.
    auto directed = RootEmitterSystem::Create(L"directed");
    auto mobile = FreeEmitterSystem::Create(L"mobile");
    auto system = ParticleSystem::Create(L"system");
    auto force = Force::Create(L"force");
    auto pushing = Force::Create(L"pushing");
    auto deflector = Deflector::Create(L"deflector");
    auto texture = ParticleTexture::Create();
    return {
        SlotOf(
            "emitter shape", root, [root] { return root->Shape()->Observer(); },
            [root] { return root->Shape()->ParentID(); },
            [root](bool null) { root->SetShape(null ? nullptr : EmitterShape::Create(EmitterShapeCube)); },
            "An emitter needs a shape"),
        SlotOf(
            "emitter direction", directed, [directed] { return directed->DirectionStrategy()->Observer(); },
            [directed] { return directed->DirectionStrategy()->ParentID(); },
            [directed](bool null) {
                // A new emitter already has a cone, so this replaces a strategy with another of
                // the same type. It must still be announced, because the object is a different
                // one.
                directed->SetDirectionStrategy(null ? nullptr : DirectionStrategy::Create(DirectionCone));
            },
            "An emitter needs a direction strategy"),
        SlotOf(
            "mobile emitter texture", mobile, [mobile] { return mobile->Texture()->Observer(); },
            [mobile] { return mobile->Texture()->ParentID(); },
            [mobile](bool null) { mobile->SetTexture(null ? nullptr : ParticleTexture::Create()); },
            "A mobile emitter needs a texture"),
        SlotOf(
            "particle system texture", system, [system] { return system->Texture()->Observer(); },
            [system] { return system->Texture()->ParentID(); },
            [system](bool null) { system->SetTexture(null ? nullptr : ParticleTexture::Create()); },
            "A particle system needs a texture"),
        SlotOf(
            "force shape", force, [force] { return force->Shape()->Observer(); },
            [force] { return force->Shape()->ParentID(); },
            [force](bool null) { force->SetShape(null ? nullptr : ForceShape::Create(ForceShapeGlobal)); },
            "A force needs a shape"),
        SlotOf(
            "force strategy", pushing, [pushing] { return pushing->Strategy()->Observer(); },
            [pushing] { return pushing->Strategy()->ParentID(); },
            [pushing](bool null) { pushing->SetStrategy(null ? nullptr : ForceStrategy::Create(ForceDirection)); },
            "A force needs a strategy"),
        SlotOf(
            "deflector shape", deflector, [deflector] { return deflector->Shape()->Observer(); },
            [deflector] { return deflector->Shape()->ParentID(); },
            [deflector](bool null) {
                deflector->SetShape(null ? nullptr : DeflectorShape::Create(DeflectorShapeCuboid));
            },
            "A deflector needs a shape"),
        SlotOf(
            "texture frame strategy", texture, [texture] { return texture->FrameStrategy()->Observer(); },
            [texture] { return texture->FrameStrategy()->ParentID(); },
            [texture](bool null) {
                // Reuses the type of the strategy held now, so again the object changes while its
                // type stays.
                const int type = texture->FrameStrategy()->TypeCode();
                texture->SetFrameStrategy(null ? nullptr : FrameStrategy::Create(type));
            },
            "A particle texture needs a frame strategy"),
    };
}

} // namespace

// Each row goes through the same sequence: one replacement raises the count to 1, a notification
// from the old part leaves it there, one from the new part raises it to 2, and a refused null part
// changes neither the count nor the held part.
TEST(PartSlotTest, ReplacingAPartMovesTheHolderToTheNewPartAndRefusesNull)
{
    for (const PartSlotCase& slot : PartSlots()) {
        // Adds the row's name to failure messages, which would otherwise not tell the slots apart.
        SCOPED_TRACE(slot.name);
        int heard = 0;
        slot.holderHub()->AddObserver([&heard](const kesp::ledra::NotificationData&) { ++heard; });
        // Has to be fetched before the replacement, since heldHub returns the new part's hub
        // afterwards. The shared pointer keeps the old hub usable.
        const auto oldHub = slot.heldHub();

        slot.replace(false);
        EXPECT_EQ(heard, 1) << "the replacement is announced";
        EXPECT_NE(slot.heldHub(), oldHub);
        EXPECT_EQ(slot.heldParent(), slot.holderId());
        oldHub->NotifyObservers(kesp::ledra::NotificationData::AllChanged());
        EXPECT_EQ(heard, 1) << "the replaced part is no longer heard";
        slot.heldHub()->NotifyObservers(kesp::ledra::NotificationData::AllChanged());
        EXPECT_EQ(heard, 2) << "the new part is heard";

        const auto keptHub = slot.heldHub();
        try {
            slot.replace(true);
            // Reached only if no exception was thrown, so silently accepting null counts as a
            // failure.
            ADD_FAILURE() << "a null part was taken";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), slot.refusal);
        }
        // The same hub as before the attempt means that the refusal came before the slot was
        // changed, and the unchanged count shows that nothing was announced.
        EXPECT_EQ(slot.heldHub(), keptHub) << "a refused part leaves the held one";
        EXPECT_EQ(heard, 2);
    }
}
