// Trackers, particle parts and 3D model instances pasted onto the selected rows: each member
// maps the selection to its targets, puts a copy at the end of every target's list and makes one
// undo step; targets that cannot hold the kind are skipped.

#include "composition/tools/ToolsShotFixture.h"

#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"
#include "engines/pyxa/parts/EmitterShape.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;
namespace pyxa = kesp::pyxa;

namespace {

using Fixture = zdtest::ToolsShotFixture;
using Sel = QHash<int, QList<qvtl::QvID>>;

/// The identifier of the group row of `kind` under the object's row.
qvtl::QvID GroupRow(const Fixture& t, const qvtl::QvID& owner, int kind)
{
    // Either lookup may fail. A missing owner row or a row without such a group gives the null
    // identifier, which the parameterised test rejects before it selects anything.
    const auto row = t.model->Rows().FindByID(owner);
    const auto group = row ? TreeItem::FindByDataType(row, kind) : nullptr;
    return group ? group->ID() : qvtl::QvID::Null();
}

/// One member of the paste, its selection, and where its copies must land.
struct PartCase {
    // Becomes the test's name suffix through the name generator below, so it must be unique in the
    // table and hold only letters, digits and underscores.
    const char* name;
    // The callbacks take the fixture as an argument because the table is built when the suite is
    // registered, before a test has created its objects.
    std::function<Sel(Fixture&)> select;
    /// Pastes one copy of the fixture's own object of the kind.
    std::function<void(Fixture&, Sel&)> paste;
    /// The size of the target list.
    std::function<std::size_t(Fixture&)> count;
    // The key under which the paste reports the new object. It can differ from the type of the
    // selected row: a force pasted onto a TypeEffect3DLayer row is reported under TypeForce.
    int kind;
    const char* step;
    // Size of the target list as the fixture sets it up. It is checked before the paste, so a
    // changed fixture fails there and not as a wrong paste result.
    std::size_t before;
};

// Holds the identifiers reported by the paste calls of one test. Several calls may write to the
// same hash, each under its own kind, so a test that wants to see a single call's result clears it
// first.
class PastePartsTest : public Fixture {
protected:
    Sel pasted;
};

// Each row ties a selection to the one list that must grow by a single object. Some rows select
// the container itself, others a member or a group row inside it, so the table covers both ways of
// finding the target.
std::vector<PartCase> Cases()
{
    using T = Fixture;
    // A plain function pointer, so the lambdas that capture it by value stay usable after this
    // function has returned.
    const auto group = GroupRow;
    return {
        {"TrackerOntoTheSelectedTrackersLayer",
         [](T& t) {
             // The selected row is the tracker, not its layer. The copy must still land in the
             // list of the layer that owns it, which is the list counted below.
             return Sel{{TypeTracker, {t.tracker->ID()}}};
         },
         [](T& t, Sel& p) { PasteUtilities::PasteTrackers(t.model, {t.tracker}, p); },
         [](T& t) { return std::size_t(t.layer->Trackers().Count()); }, TypeTracker, "Paste Tracker(s)", 1},
        {"ForceOntoTheParticleLayer",
         [](T& t) {
             return Sel{{TypeEffect3DLayer, {t.particleLayer->ID()}}};
         },
         [](T& t, Sel& p) { PasteUtilities::PasteForces(t.model, {t.force}, p); },
         [](T& t) { return std::size_t(t.particles->Forces().Count()); }, TypeForce, "Paste Force(s)", 1},
        {"DeflectorOntoTheLayerOfTheSelectedDeflector",
         [](T& t) {
             // Selecting a member stands for selecting its owner: the copy becomes a sibling of
             // this deflector in the particle effect's list.
             return Sel{{TypeDeflector, {t.deflector->ID()}}};
         },
         [](T& t, Sel& p) { PasteUtilities::PasteDeflectors(t.model, {t.deflector}, p); },
         [](T& t) { return std::size_t(t.particles->Deflectors().Count()); }, TypeDeflector, "Paste Deflector(s)", 1},
        {"EmitterOntoTheParticleLayer",
         [](T& t) {
             return Sel{{TypeEffect3DLayer, {t.particleLayer->ID()}}};
         },
         [](T& t, Sel& p) { PasteUtilities::PasteEmitterSystems(t.model, {t.emitter}, p); },
         [](T& t) { return std::size_t(t.particles->RootEmitterSystems().Count()); }, TypeEmitter,
         "Paste Emitter System(s)", 1},
        {"MobileEmitterOntoTheEmitterOfTheSelectedMobileEmitter",
         [](T& t) {
             // The copy goes beside the selected mobile emitter, into the owning emitter's list,
             // and is not nested inside the selected one.
             return Sel{{TypeMobileEmitter, {t.mobile->ID()}}};
         },
         [](T& t, Sel& p) { PasteUtilities::PasteMobileEmitterSystems(t.model, {t.mobile}, p); },
         [](T& t) { return std::size_t(t.emitter->FreeEmitterSystems().Count()); }, TypeMobileEmitter,
         "Paste Mobile Emitter System(s)", 1},
        {"MobileEmitterOntoTheEmitterOfTheSelectedGroupRow",
         [group](T& t) {
             // A group row has an identifier of its own that only the row tree knows, so it is
             // looked up under the emitter's row when the test runs.
             return Sel{{TypeMobileEmittersGroup, {group(t, t.emitter->ID(), TypeMobileEmittersGroup)}}};
         },
         [](T& t, Sel& p) { PasteUtilities::PasteMobileEmitterSystems(t.model, {t.mobile}, p); },
         [](T& t) { return std::size_t(t.emitter->FreeEmitterSystems().Count()); }, TypeMobileEmitter,
         "Paste Mobile Emitter System(s)", 1},
        {"ParticleSystemOfAMobileEmitterIntoThatMobileEmitter",
         [](T& t) {
             // The copied object is `system`, but the selected row belongs to the mobile emitter.
             // The list that grows is therefore the mobile emitter's, which shows that the
             // selection decides the target and not the source's owner.
             return Sel{{TypeParticleSystem, {t.mobileSystem->ID()}}};
         },
         [](T& t, Sel& p) { PasteUtilities::PasteParticleSystems(t.model, {t.system}, p); },
         [](T& t) { return std::size_t(t.mobile->ParticleSystems().Count()); }, TypeParticleSystem,
         "Paste Particle System(s)", 1},
        {"ParticleSystemIntoTheSelectedEmitter",
         [](T& t) {
             // Selecting the emitter itself makes it the target, in contrast to the case before,
             // where the selected particle system led to its owner.
             return Sel{{TypeEmitter, {t.emitter->ID()}}};
         },
         [](T& t, Sel& p) { PasteUtilities::PasteParticleSystems(t.model, {t.system}, p); },
         [](T& t) { return std::size_t(t.emitter->ParticleSystems().Count()); }, TypeParticleSystem,
         "Paste Particle System(s)", 1},
        {"ModelInstanceOntoTheSelectedModelLayer",
         [](T& t) {
             return Sel{{TypeModel3DLayer, {t.modelLayer->ID()}}};
         },
         [](T& t, Sel& p) { PasteUtilities::PasteModel3DInstances(t.model, {t.instance}, p); },
         [](T& t) { return std::size_t(t.modelLayer->Model3DAssetInstances().Count()); }, TypeModel3DInstance,
         "Paste 3D Model Instance(s)", 1},
        {"AnimationsGroupPastesIntoItsInstance",
         [group](T& t) {
             // The group row leads to the model instance above it, whose animation list receives
             // the copy.
             return Sel{{TypeAnimationsGroup, {group(t, t.instance->ID(), TypeAnimationsGroup)}}};
         },
         [](T& t, Sel& p) { PasteUtilities::PasteModel3DAnimationInstances(t.model, {t.animation}, p); },
         [](T& t) { return std::size_t(t.instance->AnimationInstances().Count()); }, TypeModel3DAnimationInstance,
         "Paste 3D Model Animation Instance(s)", 1},
    };
}

class PastePartCases : public Fixture, public ::testing::WithParamInterface<PartCase> { };

// Runs one table row through select, paste and undo. The counts before, after and after the undo
// prove that exactly one object was added and that a single step takes it away again.
TEST_P(PastePartCases, OneCopyAtTheEndOfTheTargetsListInOneUndoStep)
{
    const PartCase& c = GetParam();
    Fixture& self = *this;
    const auto selection = c.select(self);
    // Catches a group row that was not found or an object without an identifier, which would
    // otherwise show up later as a paste that did nothing.
    for (const auto& ids : selection)
        ASSERT_FALSE(ids.isEmpty() || ids.front().IsNull()) << "the selected row is missing";
    Select(selection);
    ASSERT_EQ(c.count(self), c.before);
    // Steps are compared with this count, so the test does not depend on what the fixture has
    // already put on the stack.
    const int steps = Stack().count();
    QHash<int, QList<qvtl::QvID>> pasted;
    c.paste(self, pasted);
    EXPECT_EQ(c.count(self), c.before + 1);
    // This has to stop the test on failure: without exactly one new step, the undo below would
    // take back something other than the whole paste.
    ASSERT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(Stack().undoText(), QString::fromLatin1(c.step));
    // Also guards the calls to front() below, which are not allowed on an empty list.
    ASSERT_EQ(pasted.value(c.kind).size(), 1);
    // The copy is a new object with a row of its own.
    EXPECT_TRUE(model->Rows().FindByID(pasted.value(c.kind).front()));
    // Undoing must remove both the object from its list and its row from the tree, so the list
    // size and the row lookup are checked separately.
    Stack().undo();
    EXPECT_EQ(c.count(self), c.before);
    EXPECT_FALSE(model->Rows().FindByID(pasted.value(c.kind).front()));
}

INSTANTIATE_TEST_SUITE_P(Table, PastePartCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

TEST_F(PastePartsTest, ATrackerWhoseDestinationIsMissingIsPastedWithoutOne)
{
    const auto kept = Tracker::Copy(*tracker, 0);
    // The text layer is in the shot, so this destination can be resolved and must survive the
    // paste.
    kept->SetDestinationLayerID(text->ID());
    const auto lost = Tracker::Copy(*tracker, 0);
    // A freshly generated identifier matches no layer, which makes this destination a missing one.
    lost->SetDestinationLayerID(qvtl::QvID::Generate());
    SelectLayers({layer});
    const auto copies = PasteUtilities::PasteTrackers(model, {kept, lost}, pasted);
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(layer->Trackers().Count(), 3u);
    // The copies are counted by destination instead of being read by index, so the test says
    // nothing about the order in which they are returned.
    int withText = 0;
    int without = 0;
    for (const auto& copy : copies) {
        withText += copy->DestinationLayerID() == text->ID() ? 1 : 0;
        without += copy->DestinationLayerID().IsNull() ? 1 : 0;
    }
    EXPECT_EQ(withText, 1);
    EXPECT_EQ(without, 1);
}

TEST_F(PastePartsTest, ParticlePartsGoOnlyIntoLayersWhoseEffectIsAParticleEffect)
{
    // A 3D effect layer of another effect: forces and emitters pass it by, as do plain layers.
    const auto flash = AddLayer(Effect3DLayer::Create(
        L"Flash", pyxa::EffectTypes::Create(pyxa::EffectGUID::MuzzleFlash3DEffect, L"Flash"), 640, 360, 0, 100));
    // Three layers are selected but only particleLayer can hold the parts. Its lists grow from 1
    // to 2, and one identifier per kind is reported, not three.
    SelectLayers({flash, particleLayer, layer});
    PasteUtilities::PasteEmitterSystems(model, {emitter}, pasted);
    PasteUtilities::PasteForces(model, {force}, pasted);
    EXPECT_EQ(particles->RootEmitterSystems().Count(), 2u);
    EXPECT_EQ(particles->Forces().Count(), 2u);
    EXPECT_EQ(pasted.value(TypeEmitter).size(), 1);
    EXPECT_EQ(pasted.value(TypeForce).size(), 1);

    // Only the other layer selected: nothing pasted, no step.
    pasted.clear();
    // With no usable target left, even an empty undo step would be wrong, so both the stack count
    // and the reported identifiers are checked.
    SelectLayers({flash});
    const int steps = Stack().count();
    PasteUtilities::PasteEmitterSystems(model, {emitter}, pasted);
    PasteUtilities::PasteDeflectors(model, {deflector}, pasted);
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_TRUE(pasted.isEmpty());
}

TEST_F(PastePartsTest, AModelInstanceCopyLosesItsPickOfItsNewLayerOnly)
{
    // Works on a copy so that the parent can be changed without touching the instance already in
    // the shot.
    const auto source = Model3DAssetInstance::Copy(*instance, 0);
    // The parent picked here is the very layer the copy is pasted onto, and that pick must come
    // out null.
    source->TransformNode()->Properties()->SetStaticValue("parentLayerID", modelLayer->ID());
    SelectLayers({modelLayer});
    PasteUtilities::PasteModel3DInstances(model, {source}, pasted);
    ASSERT_EQ(modelLayer->Model3DAssetInstances().Count(), 2u);
    const auto& copy = modelLayer->Model3DAssetInstances()[1];
    EXPECT_EQ(boost::get<qvtl::QvID>(copy->TransformNode()->Properties()->StaticValue("parentLayerID")),
              qvtl::QvID::Null());

    // The same source now names another layer of the shot, and this pick must be kept. The
    // selection is not set again; the count of 3 shows that the model layer is still the target.
    source->TransformNode()->Properties()->SetStaticValue("parentLayerID", text->ID());
    PasteUtilities::PasteModel3DInstances(model, {source}, pasted);
    ASSERT_EQ(modelLayer->Model3DAssetInstances().Count(), 3u);
    EXPECT_EQ(boost::get<qvtl::QvID>(
                  modelLayer->Model3DAssetInstances()[2]->TransformNode()->Properties()->StaticValue("parentLayerID")),
              text->ID());
}

TEST_F(PastePartsTest, PastedPartsDropPicksOfUnrolledLayersWherePickersTakeNone)
{
    // A nested shot's layer unrolled into this one, and the flat text layer beside it.
    const auto inner = CompositionAsset::Create(L"Inner", shot->Settings());
    // The asset layer refers to the composition by identifier only, so the composition is put into
    // the project before the layer is made.
    project->Assets().All().PushBack(inner);
    const auto unrolled = AddLayer(AssetLayer::Create(inner->ID(), L"Unrolled", 0, 100, true, true));
    unrolled->SetDimension(LayerDimensions_3DUnrolled);
    // The typed read throws when the property holds another type, so a wrong kind of value fails
    // the test instead of passing as null.
    const auto pick = [](const PropertyManagerPtr& properties) {
        return boost::get<qvtl::QvID>(properties->StaticValue("layerID"));
    };
    // Layer-shaped emitters and deflectors, and textures, take no unrolled layer; an emitter of
    // another shape attached to a layer takes any.
    struct Case {
        const char* name;
        // Called once per case, before any pick is set. It may replace the object's shape, which
        // would discard a pick made on the old one.
        std::function<PropertyManagerPtr()> source; // the picker of the object to copy
        std::function<void()> paste;
        // Called after every paste, since each paste makes another object whose properties have to
        // be fetched anew.
        std::function<PropertyManagerPtr()> copy; // the same picker of the pasted copy
        bool unrolledKept;
    };
    const auto pasteEmitter = [this] {
        SelectLayers({particleLayer});
        PasteUtilities::PasteEmitterSystems(model, {emitter}, pasted);
    };
    // Nothing is undone between the cases, so the list keeps growing. The newest copy is found at
    // its end.
    const auto lastEmitterShape = [this] { return particles->RootEmitterSystems().Back()->Shape()->Properties(); };
    const std::vector<Case> cases = {
        {"a layer-shaped emitter",
         [this] {
             emitter->SetShape(pyxa::EmitterShape::Create(pyxa::EmitterShapeLayer));
             return emitter->Shape()->Properties();
         },
         pasteEmitter, lastEmitterShape, false},
        {"a point emitter attached to a layer",
         [this] {
             // The shape is changed on the shared emitter and stays for the following cases, so
             // each case that depends on it sets its own.
             emitter->SetShape(pyxa::EmitterShape::Create(pyxa::EmitterShapePoint));
             return emitter->Shape()->Properties();
         },
         pasteEmitter, lastEmitterShape, true},
        {"a particle texture taken from a layer", [this] { return system->Texture()->Properties(); },
         [this] {
             Select({{TypeEmitter, {emitter->ID()}}});
             PasteUtilities::PasteParticleSystems(model, {system}, pasted);
         },
         [this] { return emitter->ParticleSystems().Back()->Texture()->Properties(); }, false},
        {"a layer-shaped mobile emitter",
         [this] {
             mobile->SetShape(pyxa::EmitterShape::Create(pyxa::EmitterShapeLayer));
             return mobile->Shape()->Properties();
         },
         [this] {
             // Selecting the mobile emitter sends the copy to the list of the emitter that owns
             // it, where the next callback looks for it.
             Select({{TypeMobileEmitter, {mobile->ID()}}});
             PasteUtilities::PasteMobileEmitterSystems(model, {mobile}, pasted);
         },
         [this] { return emitter->FreeEmitterSystems().Back()->Shape()->Properties(); }, false},
        {"a layer deflector",
         [this] {
             deflector->SetShape(pyxa::DeflectorShape::Create(pyxa::DeflectorShapeLayer));
             return deflector->Shape()->Properties();
         },
         [this] {
             SelectLayers({particleLayer});
             PasteUtilities::PasteDeflectors(model, {deflector}, pasted);
         },
         [this] { return particles->Deflectors().Back()->Shape()->Properties(); }, false},
        {"a layer-shaped emitter of a pasted particle layer",
         [this] {
             emitter->SetShape(pyxa::EmitterShape::Create(pyxa::EmitterShapeLayer));
             return emitter->Shape()->Properties();
         },
         // With a camera, so that no question is asked.
         [this] {
             PasteUtilities::PasteLayers(model, {particleLayer, CameraLayer::Create(L"Cam", 0, 40)}, pasted);
         },
         [this] {
             // The cast is unchecked and relies on the pasted particle layer standing first in the
             // shot, ahead of the camera pasted with it.
             const auto& copy = static_cast<const Effect3DLayer&>(*shot->Layers()[0]);
             const auto& effect = static_cast<const pyxa::Particle3DEffect&>(*copy.Effect());
             // Earlier cases appended further emitters to the layer that is copied here. The one
             // whose pick is tested is still the first, so Front() is used and not Back().
             return effect.RootEmitterSystems().Front()->Shape()->Properties();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PropertyManagerPtr source = c.source();
        ASSERT_TRUE(source && source->HasProperty("layerID"));
        // Each case is pasted twice. For the layer-shaped emitter the unrolled pick becomes null
        // and the text pick stays; for the point emitter both stay.
        for (const LayerPtr& picked : {LayerPtr(unrolled), LayerPtr(text)}) {
            SCOPED_TRACE(QString::fromStdWString(picked->Name()).toStdString());
            source->SetStaticValue("layerID", PropertyValue(picked->ID()));
            c.paste();
            const PropertyManagerPtr copied = c.copy();
            // Makes sure the copy has its own property manager; otherwise the checks below would
            // read the source twice.
            ASSERT_NE(copied, source);
            const bool kept = picked == text || c.unrolledKept;
            EXPECT_EQ(pick(copied), kept ? picked->ID() : qvtl::QvID::Null());
            // The object the copy was made from keeps its pick.
            EXPECT_EQ(pick(source), picked->ID());
        }
    }
}

TEST_F(PastePartsTest, APastedParticleLayerKeepsOnlyPicksOfTheShotsLayers)
{
    // Each of the particle layer's pickers names a layer of another shot, then the text layer of
    // this one.
    deflector->SetShape(pyxa::DeflectorShape::Create(pyxa::DeflectorShapeLayer));
    const auto& original = static_cast<const Effect3DLayer&>(*particleLayer);
    const auto pick = [](const PropertyManagerPtr& properties) {
        return boost::get<qvtl::QvID>(properties->StaticValue("layerID"));
    };
    // Each picker reaches its properties from a layer passed to it, so the same function finds the
    // matching picker in the original and in the copy.
    for (const zdtest::ParticleLayerPicker& picker : zdtest::ParticleLayerPickers()) {
        SCOPED_TRACE(picker.holder);
        const PropertyManagerPtr source = picker.properties(original);
        ASSERT_TRUE(source && source->HasProperty("layerID"));
        // No layer has this identifier, so it serves as the pick of a layer outside the shot.
        const qvtl::QvID elsewhere = qvtl::QvID::Generate();
        for (const qvtl::QvID& picked : {elsewhere, text->ID()}) {
            source->SetStaticValue("layerID", PropertyValue(picked));
            // With a camera, so that no question is asked.
            PasteUtilities::PasteLayers(model, {particleLayer, CameraLayer::Create(L"Cam", 0, 40)}, pasted);
            const auto& copy = static_cast<const Effect3DLayer&>(*shot->Layers()[0]);
            // Were the original still at index 0, the comparison below would check the source
            // against itself.
            ASSERT_NE(&copy, &original);
            EXPECT_EQ(pick(picker.properties(copy)), picked == elsewhere ? qvtl::QvID::Null() : picked);
            EXPECT_EQ(pick(source), picked);
            // Takes the pasted layers out again, so each round starts from the same shot and finds
            // its own copy at index 0.
            Stack().undo();
        }
    }
}

} // namespace
