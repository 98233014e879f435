// The "+" of the particle effect's group rows in the composite-shot tree: each click is one
// undo step that appends a new member to its list and selects it.

#include "composition/rows/GroupRowWidgets.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/groups/PropertyGroupFactory.h"
#include "composition/rows/ChoiceRowWidgets.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"
#include "support/ShotModelFixture.h"

#include <QApplication>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;
namespace pyxa = kesp::pyxa;

namespace {

// Each test starts from a shot holding one particle effect layer, whose effect has one root
// emitter with one free emitter inside it. Tests find the tree rows by the IDs of these objects,
// hand them to a widget parented to host, and read the result back from the effect, the model's
// selection and the undo stack.
class GroupRowWidgetsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100);
        effect = std::static_pointer_cast<pyxa::Particle3DEffect>(
            pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
        emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
        mobile = pyxa::FreeEmitterSystem::Create(L"Mobile");
        emitter->FreeEmitterSystems().PushBack(mobile);
        effect->RootEmitterSystems().PushBack(emitter);
        AddLayer(Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 100));
        // The reset comes last, once the whole object tree hangs on the layer, because the tests
        // look up rows for the effect, the emitter and the free emitter.
        model->Reset();
        host.resize(400, 100);
        host.show();
    }

    // The key joins the owner's ID with the group name, so "particleSystems" of the root emitter
    // and of the free emitter give two different rows. The result can be null, so callers assert
    // it before use.
    std::shared_ptr<TreeItem> Group(const qvtl::QvID& owner, const char* key) const
    {
        return model->Rows().FindByKey(PropertyGroupFactory::GroupKey(owner, key));
    }

    // A kind with no entry in the selection gives an empty vector, so a comparison fails cleanly
    // instead of reading past the end. Only the asked kind is examined; selected items of other
    // kinds go unnoticed.
    std::vector<qvtl::QvID> Selected(int kind) const
    {
        const auto& selection = model->Selection();
        const auto found = selection.find(kind);
        return found == selection.end() ? std::vector<qvtl::QvID>{}
                                        : std::vector<qvtl::QvID>(found->begin(), found->end());
    }

    std::shared_ptr<pyxa::Particle3DEffect> effect;
    std::shared_ptr<pyxa::RootEmitterSystem> emitter;
    std::shared_ptr<pyxa::FreeEmitterSystem> mobile;
    // As the last member it is destroyed first, before the shared pointers above and before the
    // base fixture. Widgets made by the tests are its children but die earlier, and Qt then takes
    // them off its child list.
    QWidget host;
};

} // namespace

// Follows one group through two clicks and two undos, checking the button's look, the list, the
// selection and the new row's state.
TEST_F(GroupRowWidgetsTest, TwoClicksOnTheDeflectorsPlusAppendTwoCuboidDeflectorsAndSelectTheSecond)
{
    const auto row = Group(effect->ID(), "deflectors");
    ASSERT_TRUE(row);
    DeflectorGroupWidget widget(model, row, &host);
    QToolButton* plus = widget.InsertButton();
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->toolTip(), "Insert Deflector");
    EXPECT_EQ(plus->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(plus->property("special-style").toString(), "property-icon-button");
    EXPECT_EQ(plus->property("icon-image").toString(), "new-add-plus");
    // An unset dynamic property reads as an invalid QVariant, so this tells "never set" from "set
    // to false".
    EXPECT_FALSE(plus->property("no-background").isValid());

    QUndoStack* undo = document->CommandProcessor().UndoStack();
    plus->click();
    plus->click();
    ASSERT_EQ(effect->Deflectors().Count(), 2u);
    // QUndoStack can merge neighbouring commands, so a count of 2 shows that each click stays a
    // step of its own. It is asserted because the texts are read by index next.
    ASSERT_EQ(undo->count(), 2);
    EXPECT_EQ(undo->text(0), "Insert Deflector");
    EXPECT_EQ(undo->text(1), "Insert Deflector");
    // Kept in a local because its ID is needed again after the undos, when the list no longer
    // holds it.
    const auto second = effect->Deflectors().At(1);
    EXPECT_EQ(second->Shape()->Type(), pyxa::DeflectorShapeCuboid);
    // Equality with a one-element vector also proves that the second click replaced the first
    // deflector in the selection instead of adding to it.
    EXPECT_EQ(Selected(TypeDeflector), std::vector<qvtl::QvID>{second->ID()});
    const auto secondRow = model->Rows().FindByID(second->ID());
    ASSERT_TRUE(secondRow) << "the new deflector has its row";
    EXPECT_TRUE(secondRow->State() & TreeItem::StateExpanded) << "and the row is open";
    EXPECT_TRUE(secondRow->State() & TreeItem::StateExpandedInTimeline);

    undo->undo();
    undo->undo();
    EXPECT_EQ(effect->Deflectors().Count(), 0u);
    // Undo has to clear the tree as well as the list.
    EXPECT_FALSE(model->Rows().FindByID(second->ID()));
}

TEST_F(GroupRowWidgetsTest, EachParticleGroupAppendsItsKindToItsOwnersListInOneStep)
{
    using Count = std::function<std::size_t()>;
    using Last = std::function<qvtl::QvID()>;
    // make returns a raw pointer that the loop takes over. count and last are functions, not
    // values, so they read the list as it stands at each call; last needs a non-empty list and is
    // called only after the count has been asserted.
    struct Case {
        const char* toolTip;
        std::function<ParticleGroupRowWidget*()> make;
        Count count;
        Last last;
        int kind;
    };
    // The lambdas run inside the loop, so each row is looked up only when its case starts, after
    // the previous case has been undone.
    const Case cases[] = {
        {"Insert Emitter",
         [&] { return new EmitterSystemGroupWidget(model, Group(effect->ID(), "rootEmitters"), &host); },
         [&] { return effect->RootEmitterSystems().Count(); },
         [&] { return effect->RootEmitterSystems().Back()->ID(); }, TypeEmitter},
        {"Insert Force", [&] { return new ForceGroupWidget(model, Group(effect->ID(), "forces"), &host); },
         [&] { return effect->Forces().Count(); }, [&] { return effect->Forces().Back()->ID(); }, TypeForce},
        {"Insert Mobile Emitter",
         [&] { return new FreeEmitterSystemGroupWidget(model, Group(emitter->ID(), "freeEmitters"), &host); },
         [&] { return emitter->FreeEmitterSystems().Count(); },
         [&] { return emitter->FreeEmitterSystems().Back()->ID(); }, TypeMobileEmitter},
        {"Insert Particle System",
         [&] {
             return new LayerPropertyTreeParticleGroupWidget(model, Group(emitter->ID(), "particleSystems"), &host);
         },
         [&] { return emitter->ParticleSystems().Count(); }, [&] { return emitter->ParticleSystems().Back()->ID(); },
         TypeParticleSystem},
        // The particle systems of a mobile emitter go to its own list, not to its emitter's.
        {"Insert Particle System",
         [&] { return new LayerPropertyTreeParticleGroupWidget(model, Group(mobile->ID(), "particleSystems"), &host); },
         [&] { return mobile->ParticleSystems().Count(); }, [&] { return mobile->ParticleSystems().Back()->ID(); },
         TypeParticleSystem},
    };
    QUndoStack* undo = document->CommandProcessor().UndoStack();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.toolTip);
        // The unique_ptr deletes the widget at the end of each pass although host is its parent,
        // so no widget from an earlier case is left listening.
        std::unique_ptr<ParticleGroupRowWidget> widget(each.make());
        ASSERT_TRUE(widget->Item()) << "the group has its row";
        EXPECT_EQ(widget->InsertButton()->toolTip(), each.toolTip);
        // Counts are compared with a starting value because some lists are not empty: SetUp
        // already put one member into the root emitter list and one into the free emitter list, so
        // those go from 1 to 2.
        const std::size_t before = each.count();
        const std::size_t rootSystems = emitter->ParticleSystems().Count();
        // index() is used rather than count(), since an undone command stays on the stack until
        // the next push. In each case the index goes 0, 1, 0, and text(0) names the command just
        // pushed.
        const int steps = undo->index();
        widget->InsertButton()->click();
        ASSERT_EQ(each.count(), before + 1);
        ASSERT_EQ(undo->index(), steps + 1);
        EXPECT_EQ(undo->text(steps), each.toolTip);
        EXPECT_EQ(Selected(each.kind), std::vector<qvtl::QvID>{each.last()});
        // Holds only for the last case. For the root emitter's own group this list is the one that
        // grows, so the check would fail there.
        if (widget->Item()->OwnerID() == mobile->ID()) {
            EXPECT_EQ(emitter->ParticleSystems().Count(), rootSystems);
        }
        undo->undo();
        EXPECT_EQ(each.count(), before);
    }
}

// Calls the engine's Create functions directly, without widgets or commands.
TEST_F(GroupRowWidgetsTest, TheEnginesNewPartsCarryTheAskedTypes)
{
    EXPECT_EQ(pyxa::Deflector::Create(1)->Shape()->Type(), 1);
    const auto force = pyxa::Force::Create(1, 0);
    EXPECT_EQ(force->Shape()->Type(), 1);
    EXPECT_EQ(force->Strategy()->Type(), 0);
    EXPECT_EQ(pyxa::RootEmitterSystem::Create(nullptr, 0)->Shape()->Type(), 0);
    EXPECT_TRUE(pyxa::FreeEmitterSystem::Create(std::shared_ptr<pyxa::Pyxa>()));
    const auto system = pyxa::ParticleSystem::Create(nullptr, 200.0);
    // boost::get throws when the variant holds another type, so this also checks that the double
    // 200.0 is stored as a float.
    EXPECT_FLOAT_EQ(boost::get<float>(system->Properties()->StaticValue("particlesPerSecond")), 200.0f);
    // An unknown shape number must raise an exception rather than give a deflector with no shape.
    EXPECT_THROW(pyxa::Deflector::Create(99), std::invalid_argument);
}

// Every part starts at type 0 and every case picks another type, so both the change and its undo
// can be seen.
TEST_F(GroupRowWidgetsTest, AShapeOrTypePickPutsANewPartInPlaceInOneStepAndTheCurrentTypeDoesNothing)
{
    const auto deflector = pyxa::Deflector::Create(0);
    const auto force = pyxa::Force::Create(0, 0);
    const auto system = pyxa::ParticleSystem::Create(L"Sparks");
    effect->Deflectors().PushBack(deflector);
    effect->Forces().PushBack(force);
    emitter->ParticleSystems().PushBack(system);
    // The objects were pushed straight into the lists, without a command, so the model is reset
    // before their rows are looked up.
    model->Reset();
    // Searches only the direct children of the owner's row. The kind is needed because a force has
    // two part rows, 1801 for its shape and 1802 for its strategy. Null means that either the
    // owner's row or the part's row is absent.
    const auto partRow = [&](const qvtl::QvID& owner, int kind) -> std::shared_ptr<TreeItem> {
        const auto ownerRow = model->Rows().FindByID(owner);
        if (!ownerRow)
            return nullptr;
        for (const auto& child : ownerRow->Children())
            if (child->Kind() == kind)
                return child;
        return nullptr;
    };
    using Type = std::function<int()>;
    // choices pairs each label with its type number in the order the combo shows them, and pick is
    // a type number, not a position.
    struct Case {
        const char* what;
        std::function<PartChoiceRowWidget*()> make;
        Type type;
        std::vector<std::pair<QString, int>> choices;
        int pick;
        QString step;
    };
    // The type lambdas go through the owning object on each call, so they report the part it holds
    // now, even after a pick or an undo has exchanged it.
    const Case cases[] = {
        {"deflector shape",
         [&] { return new LayerPropertyTreeDeflectorShapeWidget(model, partRow(deflector->ID(), 1800), &host); },
         [&] { return int(deflector->Shape()->Type()); },
         {{"Layer", 1}, {"Cuboid", 0}},
         1,
         "Set Deflector Shape"},
        {"force shape",
         [&] { return new LayerPropertyTreeForceShapeWidget(model, partRow(force->ID(), 1801), &host); },
         [&] { return int(force->Shape()->Type()); },
         {{"Global", 0}, {"Cuboid", 1}},
         1,
         "Set Force Shape"},
        {"force type",
         [&] { return new LayerPropertyTreeForceStrategyWidget(model, partRow(force->ID(), 1802), &host); },
         [&] { return int(force->Strategy()->Type()); },
         {{"Direction", 0}, {"Attraction", 1}, {"Detraction", 2}, {"Turbulence", 3}},
         3,
         "Set Force Type"},
        {"texture frame",
         [&] {
             return new FrameStrategyWidget(model, model->Rows().FindByID(system->Texture()->FrameStrategy()->ID()),
                                            &host);
         },
         [&] { return int(system->Texture()->FrameStrategy()->Type()); },
         {{"Single", 0}, {"Random", 1}, {"Animated", 2}},
         2,
         "Set Texture Frame"},
    };
    QUndoStack* undo = document->CommandProcessor().UndoStack();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        std::unique_ptr<PartChoiceRowWidget> widget(each.make());
        ASSERT_TRUE(widget->Item());
        auto* combo = widget->Combo();
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->width(), 100);
        EXPECT_EQ(combo->property("special-style").toString(), "property-combo");
        // Asserted so that the loop below cannot index past the expected choices.
        ASSERT_EQ(combo->count(), int(each.choices.size()));
        for (int i = 0; i < combo->count(); ++i) {
            EXPECT_EQ(combo->itemText(i), each.choices[i].first);
        }
        widget->UpdateAll();
        // Value() is the type number, not the position: for the deflector, type 0 is "Cuboid",
        // which sits at position 1.
        EXPECT_EQ(combo->Value(), 0);
        const int steps = undo->index();
        // Called directly because a QComboBox sends no change signal when its current index is set
        // again.
        widget->ChoiceChanged(0);
        EXPECT_EQ(undo->index(), steps) << "the current type records nothing";
        // Goes from type to label to position, as the two numbers can differ: deflector type 1 is
        // "Layer" at position 0. Each pick occurs in its own choices, so the search result can be
        // dereferenced.
        const int index = combo->findText(std::find_if(each.choices.begin(), each.choices.end(), [&](const auto& c) {
                                              return c.second == each.pick;
                                          })->first);
        combo->setCurrentIndex(index);
        EXPECT_EQ(each.type(), each.pick);
        ASSERT_EQ(undo->index(), steps + 1);
        EXPECT_EQ(undo->text(steps), each.step);
        // The two force cases share one force, so each pick is taken back before the next case
        // starts.
        undo->undo();
        EXPECT_EQ(each.type(), 0);
    }
}
