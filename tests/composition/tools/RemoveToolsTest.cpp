// Removal from a composite shot: the first selected kind of the priority goes as one undo step
// with a plural text over singular commands, and the rule that a 3D shot keeps a camera.

#include "ToolsShotFixture.h"

#include "commands/InsertKeyFrameCmd.h"
#include "common/CommonModel.h"
#include "common/ModelObserverAdaptor.h"
#include "common/PanelType.h"
#include "common/RemoveMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/parts/EmitterShape.h"

#include <QEvent>
#include <boost/any.hpp>

#include <functional>
#include <set>
#include <sstream>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Tools = kesp::ui::composition::CompositionTools;
namespace ledra = kesp::ledra;

namespace {

/// The identifiers of the removed effects, in the order of their removal.
class Removals : public ModelObserverAdaptor<CommonModel> {
public:
    void OnMessage(const Message& message) override
    {
        // The static cast below depends on this check: only a message of type MsgRemove is treated
        // as a RemoveMsg.
        if (message.Type() != MsgRemove)
            return;
        const auto& removal = static_cast<const RemoveMsg&>(message);
        // Removals of other objects are dropped here, so a test can compare the whole list with
        // the effects it expects.
        if (removal.type == TypeVisualEffect || removal.type == TypeAudioEffect || removal.type == TypeBehaviorEffect)
            ids.push_back(removal.id);
    }
    // Appended to and never cleared, so one observer serves one removal. A repeated message for
    // the same effect would show up as a repeated identifier.
    std::vector<qvtl::QvID> ids;
};

// Adds one opacity key frame to the fixture's shot, which the key frame cases select or expect to
// stay, and a textual snapshot for comparing the shot before a removal and after its undo.
class RemoveToolsTest : public zdtest::ToolsShotFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the key frame is put on a layer that it provides.
        // The undo stack is still empty afterwards, and the tests count entries from zero.
        ToolsShotFixture::SetUp();
        AddOpacityKeyFrame();
    }

    /// What the shot holds, as counts of each kind and the dimensions of its layers.
    std::string Contents() const
    {
        // A single string lets one comparison cover every kind, and a mismatch prints both states.
        // Layers are listed in shot order, so a layer of another type in the wrong place shows
        // too. The other kinds are only counted, so their order needs checks of its own.
        std::ostringstream out;
        for (const ledra::LayerPtr& each : shot->Layers())
            out << each->Type() << '/' << each->Dimension() << ' ';
        // Where one kind can sit under two owners, the counts are joined by a plus sign and not
        // summed. A particle system put back under the mobile emitter instead of the root emitter
        // therefore changes the text.
        out << "masks " << layer->Masks().size() << " points " << (masks[0]->Path()->Points().size()) << " trackers "
            << layer->Trackers().size() << " effects " << layer->Dazezov().size() << '+'
            << layer->BehaviorDazezov().size() << " emitters " << particles->RootEmitterSystems().size() << " mobiles "
            << emitter->FreeEmitterSystems().size() << " systems " << emitter->ParticleSystems().size() << '+'
            << mobile->ParticleSystems().size() << " deflectors " << particles->Deflectors().size() << " forces "
            << particles->Forces().size() << " instances " << modelLayer->Model3DAssetInstances().size()
            << " animations " << instance->AnimationInstances().size() << " keys "
            << layer->Properties()->KeyFrames("opacity").Count();
        return out.str();
    }
};

using Selection = zdtest::ToolsShotFixture::Selection;

// One row of the priority table: what is active and selected, the texts the undo entry must carry,
// and what must be left in the shot.
struct Case {
    const char* name;
    // Decides whether selected path points take part. With the viewer or layer panel they go ahead
    // of everything else selected; with 0 they are passed over and the next kind goes.
    int activePanel;
    // A function rather than a value, because the table is built before any fixture exists and the
    // identifiers are known only once the test's own shot has been set up.
    std::function<Selection(const RemoveToolsTest&)> selection;
    // Read through its first character, so a row that expects no entry needs an empty string and
    // not a null pointer.
    const char* text; // the undo entry; empty for none
    // Singular where the entry's text is plural. It can also name another kind: removing every
    // point of a mask is one "Remove Mask" command under an entry about mask points.
    const char* childText; // each child command's own text
    // Called after the removal and before the undo. It may be null only when the text is empty,
    // since the test then returns before the call; calling an empty std::function throws.
    std::function<void(const RemoveToolsTest&)> check;
};

// Combines the shot fixture with the table row, so each row runs as a test of its own on a newly
// set up shot.
class RemovalPriority : public RemoveToolsTest, public ::testing::WithParamInterface<Case> { };

using T = const RemoveToolsTest&;

TEST_P(RemovalPriority, RemovesTheFirstSelectedKindAsOneStep)
{
    const Case& row = GetParam();
    SetActivePanel(row.activePanel);
    // Taken ahead of the removal, as it serves both outcomes: nothing was removed, or the undo
    // restored everything.
    const std::string before = Contents();
    Select(row.selection(*this));
    Tools::RemoveSelection(model);
    // A selection with nothing removable must not leave even an empty entry on the stack, as that
    // would give the user an undo step that does nothing.
    if (!*row.text) {
        EXPECT_EQ(Stack().count(), 0);
        EXPECT_EQ(Contents(), before);
        return;
    }
    // Stops the test here on failure, because the lines below read entry 0.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QString::fromLatin1(row.text));
    const QUndoCommand* entry = Stack().command(0);
    // Without this, an entry with no children would pass the loop below without a single
    // comparison.
    ASSERT_GT(entry->childCount(), 0);
    for (int i = 0; i < entry->childCount(); ++i) {
        // A closed path left with two points is opened by the step's last command.
        if (i > 0 && i == entry->childCount() - 1 && entry->child(i)->text() == "Set Path Closed")
            continue;
        EXPECT_EQ(entry->child(i)->text(), QString::fromLatin1(row.childText)) << i;
    }
    // The row's check looks at the shot with the objects gone, so it has to run before the undo.
    row.check(*this);
    Stack().undo();
    EXPECT_EQ(Contents(), before);
}

// Most rows select two neighbouring kinds and check that the first went and the second stayed, so
// together they pin the order link by link. A new kind in the priority needs a row against the
// kind after it. Names become test names and must be unique.
const Case kCases[] = {
    {"PathPointsWithTheViewerLastActive", PanelTypeViewer,
     [](T t) {
         // The path has three points and is closed. Taking one leaves two, so the entry ends with
         // the "Set Path Closed" command that the test skips. The asset layer selected beside the
         // point must survive, hence four layers below.
         return Selection{{TypePathPoint, {t.masks[0]->Path()->Points().At(0)->ID()}},
                          {TypeAssetLayer, {t.layer->ID()}}};
     },
     "Delete Mask Point(s)", "Remove Path Point",
     [](T t) {
         EXPECT_EQ(t.masks[0]->Path()->Points().size(), 2u);
         EXPECT_FALSE(t.masks[0]->Path()->IsClosed()) << "two points enclose nothing";
         EXPECT_EQ(t.shot->Layers().size(), 4u);
         // The mask of the deleted points is what is selected now.
         EXPECT_EQ(t.model->Selection().value(TypeMask), QList<qvtl::QvID>{t.masks[0]->ID()});
     }},
    {"PathPointsWithTheLayerPanelLastActive", PanelTypeLayer,
     [](T t) {
         // The last point this time, on the other mask and with the other panel that lets points
         // go first.
         return Selection{{TypePathPoint, {t.masks[1]->Path()->Points().At(2)->ID()}}};
     },
     "Delete Mask Point(s)", "Remove Path Point",
     [](T t) {
         EXPECT_EQ(t.masks[1]->Path()->Points().size(), 2u);
         EXPECT_FALSE(t.masks[1]->Path()->IsClosed());
     }},
    {"EveryPointOfAMaskRemovesTheMask", PanelTypeViewer,
     [](T t) {
         // Collects the identifiers from the path itself, so the selection stays complete if the
         // fixture's mask gets more points.
         Selection points;
         for (const auto& point : t.masks[1]->Path()->Points())
             points[TypePathPoint].append(point->ID());
         return points;
     },
     "Delete Mask Point(s)", "Remove Mask",
     [](T t) {
         // Must stop on failure, since the next line reads the mask at index 0. The mask that
         // remains has to be the untouched one.
         ASSERT_EQ(t.layer->Masks().size(), 1u);
         EXPECT_EQ(t.layer->Masks().At(0), t.masks[0]);
         EXPECT_TRUE(t.model->Selection().value(TypeMask).isEmpty());
     }},
    {"PathPointsWithTheShotPanelLastActiveGiveWayToLayers", 0,
     [](T t) {
         // Same point as in the first case, but the panel differs: now the text layer goes and the
         // path keeps its three points.
         return Selection{{TypePathPoint, {t.masks[0]->Path()->Points().At(0)->ID()}}, {TypeTextLayer, {t.text->ID()}}};
     },
     "Remove Layer(s)", "Remove Layer",
     [](T t) {
         EXPECT_EQ(t.shot->Layers().size(), 3u);
         EXPECT_EQ(t.masks[0]->Path()->Points().size(), 3u);
     }},
    {"LayersBeforeMasks", 0,
     [](T t) {
         return Selection{{TypeTextLayer, {t.text->ID()}}, {TypeMask, {t.masks[0]->ID()}}};
     },
     "Remove Layer(s)", "Remove Layer",
     [](T t) {
         // Looks for the layer itself and not only for a smaller count, so removing the wrong
         // layer would fail.
         EXPECT_EQ(t.shot->Layers().IndexOf(t.text), ledra::CompositionAsset::LayerList::npos);
         EXPECT_EQ(t.layer->Masks().size(), 2u);
     }},
    {"TrackersBeforeMasks", 0,
     [](T t) {
         return Selection{{TypeTracker, {t.tracker->ID()}}, {TypeMask, {t.masks[0]->ID()}}};
     },
     "Remove Tracker(s)", "Remove Tracker",
     [](T t) {
         EXPECT_TRUE(t.layer->Trackers().IsEmpty());
         EXPECT_EQ(t.layer->Masks().size(), 2u);
     }},
    {"MasksBeforeEffects", 0,
     [](T t) {
         // Two masks make two child commands in one entry, and the test compares the text of both.
         return Selection{{TypeMask, {t.masks[0]->ID(), t.masks[1]->ID()}}, {TypeVisualEffect, {t.visual->ID()}}};
     },
     "Remove Mask(s)", "Remove Mask",
     [](T t) {
         EXPECT_TRUE(t.layer->Masks().IsEmpty());
         EXPECT_EQ(t.layer->Dazezov().size(), 2u);
     }},
    {"EffectsOfEveryKindBeforeEmitters", 0,
     [](T t) {
         // The three effect kinds share one place in the priority and go together, while the
         // emitter selected with them stays.
         return Selection{{TypeVisualEffect, {t.visual->ID()}},
                          {TypeAudioEffect, {t.audio->ID()}},
                          {TypeBehaviorEffect, {t.behaviour->ID()}},
                          {TypeEmitter, {t.emitter->ID()}}};
     },
     "Remove Effect(s)", "Remove Effect",
     [](T t) {
         // Visual and audio effects are in one list of the layer and behaviours in another, so
         // both have to be empty.
         EXPECT_TRUE(t.layer->Dazezov().IsEmpty());
         EXPECT_TRUE(t.layer->BehaviorDazezov().IsEmpty());
         EXPECT_EQ(t.particles->RootEmitterSystems().size(), 1u);
     }},
    {"EmittersBeforeMobileEmitters", 0,
     [](T t) {
         // The mobile emitter belongs to the selected emitter and leaves the shot with it. Every
         // child must read "Remove Emitter", so a separate command for the mobile emitter would
         // fail the test.
         return Selection{{TypeEmitter, {t.emitter->ID()}}, {TypeMobileEmitter, {t.mobile->ID()}}};
     },
     "Remove Emitter(s)", "Remove Emitter", [](T t) { EXPECT_TRUE(t.particles->RootEmitterSystems().IsEmpty()); }},
    {"MobileEmittersBeforeParticleSystems", 0,
     [](T t) {
         return Selection{{TypeMobileEmitter, {t.mobile->ID()}}, {TypeParticleSystem, {t.system->ID()}}};
     },
     "Remove Mobile Emitter(s)", "Remove Mobile Emitter",
     [](T t) {
         EXPECT_TRUE(t.emitter->FreeEmitterSystems().IsEmpty());
         EXPECT_EQ(t.emitter->ParticleSystems().size(), 1u);
     }},
    {"ParticleSystemsOfARootAndAMobileEmitterInOneStep", 0,
     [](T t) {
         // The two systems have different owners, the root emitter and its mobile emitter, yet
         // both must go in the same undo step.
         return Selection{{TypeParticleSystem, {t.system->ID(), t.mobileSystem->ID()}},
                          {TypeDeflector, {t.deflector->ID()}}};
     },
     "Remove Particle System(s)", "Remove Particle System",
     [](T t) {
         EXPECT_TRUE(t.emitter->ParticleSystems().IsEmpty());
         EXPECT_TRUE(t.mobile->ParticleSystems().IsEmpty());
         EXPECT_EQ(t.particles->Deflectors().size(), 1u);
     }},
    {"DeflectorsBeforeForces", 0,
     [](T t) {
         return Selection{{TypeDeflector, {t.deflector->ID()}}, {TypeForce, {t.force->ID()}}};
     },
     "Remove Deflector(s)", "Remove Deflector",
     [](T t) {
         EXPECT_TRUE(t.particles->Deflectors().IsEmpty());
         EXPECT_EQ(t.particles->Forces().size(), 1u);
     }},
    {"ForcesBeforeKeyFrames", 0,
     [](T t) {
         // Forces and key frames have unrelated owners here, so the key count of 1 shows that the
         // key frame was passed over and not carried off with the force.
         return Selection{{TypeForce, {t.force->ID()}}, {TypeKeyFrame, {t.keyFrame->ID()}}};
     },
     "Remove Force(s)", "Remove Force",
     [](T t) {
         EXPECT_TRUE(t.particles->Forces().IsEmpty());
         EXPECT_EQ(t.layer->Properties()->KeyFrames("opacity").Count(), 1u);
     }},
    {"ModelInstancesBeforeTheirAnimations", 0,
     [](T t) {
         // The animation belongs to the instance and goes with it. A command of its own would
         // carry another text and fail the comparison of the children.
         return Selection{{TypeModel3DInstance, {t.instance->ID()}},
                          {TypeModel3DAnimationInstance, {t.animation->ID()}}};
     },
     "Remove 3D Model Instance(s)", "Remove 3D Model Instance",
     [](T t) { EXPECT_TRUE(t.modelLayer->Model3DAssetInstances().IsEmpty()); }},
    {"AnimationsBeforeKeyFrames", 0,
     [](T t) {
         return Selection{{TypeModel3DAnimationInstance, {t.animation->ID()}}, {TypeKeyFrame, {t.keyFrame->ID()}}};
     },
     "Remove 3D Model Animation Instance(s)", "Remove 3D Model Animation Instance",
     [](T t) {
         EXPECT_TRUE(t.instance->AnimationInstances().IsEmpty());
         EXPECT_EQ(t.layer->Properties()->KeyFrames("opacity").Count(), 1u);
     }},
    {"KeyFrames", 0,
     [](T t) {
         // The selected key frame is the only one on the opacity, so the step empties the property
         // and its child command says "Remove All Keyframes".
         return Selection{{TypeKeyFrame, {t.keyFrame->ID()}}};
     },
     "Remove Keyframe(s)", "Remove All Keyframes",
     [](T t) { EXPECT_EQ(t.layer->Properties()->KeyFrames("opacity").Count(), 0u); }},
    {"EmitterShapesAloneRemoveNothing", 0,
     [](T t) {
         // An emitter shape can be selected but is not a kind that the removal takes. The check
         // may be null because the empty text ends the test early.
         return Selection{{TypeEmitterShape, {t.emitter->Shape()->ID()}}};
     },
     "", "", nullptr},
};

// GoogleTest accepts only letters, digits and underscores in the names made here, so a case name
// must not contain spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, RemovalPriority, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

TEST_F(RemoveToolsTest, RemovingEffectsOfLayersTakesBehavioursFirst)
{
    // A second behaviour makes the order within the behaviours visible, not just their place ahead
    // of the other effects.
    const auto second = Effect(ledra::EffectInstance::BehaviorEffect, visualPlugin, L"Second");
    // The effect was added outside the undo stack, so the rows are rebuilt to include it. The
    // observer is attached only afterwards and records nothing but the removal.
    model->Reset();
    Removals removals;
    removals.SetModel(model);
    // The audio effect goes too: the layer's 2D effects are its visual and audio ones.
    Tools::RemoveDazezov(model, {layer});
    // Compares order as well as content: both behaviours in the layer's order, then the visual and
    // the audio effect.
    EXPECT_EQ(removals.ids, (std::vector<qvtl::QvID>{behaviour->ID(), second->ID(), visual->ID(), audio->ID()}));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Remove Effect(s)"));
    const QUndoCommand* entry = Stack().command(0);
    ASSERT_EQ(entry->childCount(), 4);
    EXPECT_TRUE(layer->BehaviorDazezov().IsEmpty());
    EXPECT_TRUE(layer->Dazezov().IsEmpty());
    Stack().undo();
    ASSERT_EQ(layer->BehaviorDazezov().size(), 2u);
    // The second behaviour must be back at its own index, as the same object; the count alone
    // would accept swapped behaviours.
    EXPECT_EQ(layer->BehaviorDazezov().At(1), second);
    EXPECT_EQ(layer->Dazezov().size(), 2u);

    // A layer without effects leaves no entry.
    Tools::RemoveDazezov(model, {text});
    // The index is what proves that nothing was pushed. A push would drop the undone entry and add
    // its own, leaving the count at 1 but moving the index from 0 to 1.
    EXPECT_EQ(Stack().index(), 0);
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(RemoveToolsTest, AForeignOrFabricatedSelectionEndsTheRemovalWithTheLookupsError)
{
    // A layer of another shot is refused by its command.
    const auto stranger = ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Stranger", 0, 10, true, true);
    try {
        Tools::RemoveLayers(model, {stranger});
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        // The text is compared because std::logic_error is also the base of other errors, such as
        // std::out_of_range, which would land in the same handler.
        EXPECT_STREQ(error.what(), "Layer was not found in the parent composition.");
    }
    // The failed command must not leave an entry behind, not even an empty one.
    EXPECT_EQ(Stack().count(), 0);

    // A mask's identifier selected as a tracker: the tracker before it is removed, in one entry.
    Select({{TypeTracker, {tracker->ID(), masks[0]->ID()}}});
    // The tracker comes first in the selection and is already gone when the second lookup throws.
    // The error reaches the caller, and the work done so far stays as an entry that can be undone.
    EXPECT_THROW(Tools::RemoveSelection(model), std::out_of_range);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Remove Tracker(s)"));
    EXPECT_TRUE(layer->Trackers().IsEmpty());
    // The transaction closed: the next step is an entry of its own.
    Select({{TypeMask, {masks[0]->ID()}}});
    Tools::RemoveSelection(model);
    // If the failed removal had left its transaction open, this step would have joined the first
    // entry and the count would still be 1.
    EXPECT_EQ(Stack().count(), 2);
}

TEST_F(RemoveToolsTest, UndoingARemovalGivesTheLayerAndMaskRowsTheExpansionTheyHad)
{
    constexpr uint32_t bits = TreeItem::StateExpanded | TreeItem::StateExpandedInTimeline;
    // The order matters below: index 2 is the second mask, the one that gets a different
    // expansion.
    const std::vector<qvtl::QvID> objects{layer->ID(), masks[0]->ID(), masks[1]->ID()};
    // Each row gets an expansion its build would not give it: flipped from what it has now, and
    // the two masks differently.
    std::vector<uint32_t> chosen;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::shared_ptr<TreeItem> row = model->Rows().FindByID(objects[i]);
        ASSERT_TRUE(row);
        // A row with both bits set gets 0, a row with neither gets both. For index 2 the timeline
        // bit is toggled once more: both set gives only the timeline bit, neither set gives only
        // StateExpanded. The masks thus differ if they started alike.
        const uint32_t flipped = (~row->State() & bits) ^ (i == 2 ? TreeItem::StateExpandedInTimeline : 0u);
        // Clears both bits before setting the chosen ones, because setting flags leaves the others
        // as they are. State bits outside this mask are not touched.
        row->SetStateFlags(bits, false);
        row->SetStateFlags(flipped, true);
        chosen.push_back(flipped);
    }
    // The second round removes rows that an undo has put back, so the expansion has to survive
    // being saved and restored again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A weak pointer, so that the test does not keep the row alive itself. If the row were
        // destroyed, lock() would give null and the comparison at the end of the round would fail.
        const std::weak_ptr<TreeItem> before = model->Rows().FindByID(layer->ID());
        Tools::RemoveLayers(model, {layer});
        EXPECT_FALSE(model->Rows().FindByID(layer->ID()));
        Stack().undo();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const std::shared_ptr<TreeItem> row = model->Rows().FindByID(objects[i]);
            ASSERT_TRUE(row) << i;
            // Compares only the two expansion bits, as the rest of the state is not what this test
            // sets.
            EXPECT_EQ(row->State() & bits, chosen[i]) << i;
        }
        // The layer's own rows are put back, closed as new ones, and the masks' are built
        // again: both come back with the expansion they had.
        EXPECT_EQ(model->Rows().FindByID(layer->ID()), before.lock());
    }
}

namespace {

/// Each row of the subtree, depth first: depth, kinds, label, keys, owner, state and flags; the
/// identifier of object rows only (the other rows get a new one each time they are built).
std::string RowDump(const std::shared_ptr<TreeItem>& top)
{
    // The editor is written as the type it holds and the links as a count, so two dumps can be
    // equal although an editor's value differs.
    std::ostringstream out;
    std::vector<std::pair<const TreeItem*, int>> pending{{top.get(), 0}};
    while (!pending.empty()) {
        // Copies the pair, since a reference into the vector would dangle after the pop_back
        // below.
        const auto [row, depth] = pending.back();
        pending.pop_back();
        out << depth << ' ' << row->RowKindOf() << '/' << row->Kind() << " '" << row->Label().toStdString() << "' "
            << row->Key() << ' ' << row->PropertyKey() << ' ' << row->GroupKey() << ' ' << row->OwnerID().ToStdString()
            << ' ' << (row->RowKindOf() == TreeItem::RowObject ? row->ID().ToStdString() : std::string()) << " state "
            << row->State() << " flags " << row->ItemFlags() << " editor " << row->Editor().type().name() << " links "
            << row->LinkedItems().size() << '\n';
        // Pushed in reverse because the last entry is taken first. With children A and B, B goes
        // in before A, so A and its whole subtree are printed before B.
        for (auto it = row->Children().rbegin(); it != row->Children().rend(); ++it)
            pending.emplace_back(it->get(), depth + 1);
    }
    return out.str();
}

} // namespace

TEST_F(RemoveToolsTest, RowsAnUndoPutsBackShowTheSameAsRowsBuiltAfresh)
{
    // Looks the row up anew at every call, because removal, undo and reset each change which row,
    // if any, stands for the layer.
    const auto rowOf = [this] { return model->Rows().FindByID(layer->ID()); };
    ASSERT_TRUE(rowOf());
    // What a row left from before its removal could still show: a group opened by hand, a row a
    // search filter turned down.
    for (const auto& group : rowOf()->Children())
        if (group->RowKindOf() == TreeItem::RowGroup) {
            // Leftovers of this sort must not come back: the dump contains the state, so either
            // one would differ from a newly built row.
            group->SetStateFlags(TreeItem::StateExpanded | TreeItem::StateExpandedInTimeline, true);
            if (!group->Children().empty())
                group->Children().front()->SetStateFlags(TreeItem::StateAcceptedInTree, false);
        }
    // A text layer beside the asset layer with masks, trackers and effects.
    const ledra::LayerPtr other = text;
    ASSERT_TRUE(model->Rows().FindByID(other->ID()));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::weak_ptr<TreeItem> before = rowOf();
        Tools::RemoveLayers(model, {layer, other});
        ASSERT_FALSE(rowOf());
        Stack().undo();
        ASSERT_TRUE(rowOf());
        EXPECT_EQ(rowOf(), before.lock()) << "the layer's rows are put back, not built again";
        // Has to be taken before the reset, which replaces these rows with newly built ones.
        const std::string putBack = RowDump(rowOf()) + RowDump(model->Rows().FindByID(other->ID()));
        model->Reset();
        EXPECT_EQ(putBack, RowDump(rowOf()) + RowDump(model->Rows().FindByID(other->ID())));
        // This redo removes the rows built by the reset, not those the command first took out, and
        // the undo then has to put back the right ones for the next round.
        Stack().redo();
        Stack().undo();
    }
}

// The rows of the masks a step took out come back with its undo, whether the masks went with
// their layer or on their own, and show what rows built afresh show; a redo and a second undo
// do the same. A mask row left filtered out and opened by hand comes back as a new row would,
// with the expansion it had.
TEST_F(RemoveToolsTest, AnUndoPutsBackTheRowsOfTheMasksItsStepTookOut)
{
    // A lookup at each call and not a stored pointer, so the test holds no row alive while it is
    // removed.
    const auto maskRow = [this] { return model->Rows().FindByID(masks[0]->ID()); };
    ASSERT_TRUE(maskRow());
    // Both ways to lose a mask row run through the same rounds below: as part of its layer's
    // subtree, and through the masks' own removal.
    const struct {
        const char* name;
        std::function<void()> remove;
    } removals[] = {
        {"with their layer", [this] { Tools::RemoveLayers(model, {layer}); }},
        {"on their own",
         [this] {
             Select({{TypeMask, {masks[0]->ID(), masks[1]->ID()}}});
             Tools::RemoveSelection(model);
         }},
    };
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.name);
        // Two leftovers with opposite outcomes: the expansion must survive the undo, while the
        // filtered-out child must come back accepted.
        maskRow()->SetStateFlags(TreeItem::StateExpanded, true);
        ASSERT_FALSE(maskRow()->Children().empty());
        maskRow()->Children().front()->SetStateFlags(TreeItem::StateAcceptedInTree, false);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const std::weak_ptr<TreeItem> before = maskRow();
            const std::weak_ptr<TreeItem> second = model->Rows().FindByID(masks[1]->ID());
            removal.remove();
            ASSERT_FALSE(maskRow());
            Stack().undo();
            ASSERT_TRUE(maskRow());
            EXPECT_EQ(maskRow(), before.lock()) << "the mask's rows are put back, not built again";
            EXPECT_EQ(model->Rows().FindByID(masks[1]->ID()), second.lock());
            EXPECT_TRUE(maskRow()->State() & TreeItem::StateExpanded);
            // Dumped from the layer down, so a mask row put back at the wrong place among its
            // siblings also shows.
            const std::string putBack = RowDump(model->Rows().FindByID(layer->ID()));
            model->Reset();
            // The put-back row is expanded and the dump includes that bit, so the rebuilt row is
            // opened as well. Any difference left is then a real one.
            maskRow()->SetStateFlags(TreeItem::StateExpanded, true);
            EXPECT_EQ(putBack, RowDump(model->Rows().FindByID(layer->ID())));
            Stack().redo();
            Stack().undo();
        }
    }
}

// The key frames of removed layers come back with the undo: each is recorded once, at its
// time, on the property row found by its key; a redo forgets their times and a second undo
// records them again, none twice.
TEST_F(RemoveToolsTest, AnUndoRecordsEveryKeyFrameOfTheLayersItPutsBackOnce)
{
    // A second key at 900 beside the one at 400, so that a lost or repeated time can be told
    // apart.
    const auto later = ledra::KeyFrame::Create(900, ledra::PropertyValue(75.0f), ledra::KeyFrame::TemporalLinear);
    CommonModel::Push(model,
                      new InsertKeyFrameCmd(model, TypeAssetLayer, boost::any(ledra::LayerPtr(layer)), "opacity", later,
                                            nullptr, false));
    // Drops the insertion from the history, so the undo and redo calls below deal only with
    // removals.
    Stack().clear();
    // Made from the layer's identifier and the property name, so the same key works before the
    // removal, while the row is gone and after the undo.
    const std::string key = TreeItem::MakePropertyKey(layer->ID(), "opacity");
    // A multiset keeps repeats: keys recorded twice would read 400, 400, 900, 900 and fail, where
    // a plain set would hide them.
    const std::multiset<int> times{400, 900};
    ASSERT_EQ(model->KeyFrameTimes(key), times);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Tools::RemoveLayers(model, {layer, text});
        ASSERT_FALSE(model->ItemForKey(key));
        EXPECT_TRUE(model->KeyFrameTimes(key).empty());
        Stack().undo();
        const std::shared_ptr<TreeItem> row = model->ItemForKey(key);
        ASSERT_TRUE(row);
        // The two lookups by key must lead to the same row; a stale entry in either would return
        // another one.
        EXPECT_EQ(model->Rows().FindByKey(key), row);
        EXPECT_EQ(model->KeyFrameTimes(key), times);
        for (const auto& each : {keyFrame, later})
            EXPECT_EQ(model->FindKeyFrameEntry(each), row) << each->Time();
        // The times must go with the redo too. If they stayed, the next undo would record them a
        // second time.
        Stack().redo();
        EXPECT_TRUE(model->KeyFrameTimes(key).empty());
        Stack().undo();
        EXPECT_EQ(model->KeyFrameTimes(key), times);
    }
}

TEST_F(RemoveToolsTest, AnUndoAfterTheLanguageChangedBuildsTheLayersRowsAgain)
{
    const std::weak_ptr<TreeItem> before = model->Rows().FindByID(layer->ID());
    Tools::RemoveLayers(model, {layer});
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns, so the language change falls between the
    // removal and its undo.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    Stack().undo();
    const std::shared_ptr<TreeItem> row = model->Rows().FindByID(layer->ID());
    ASSERT_TRUE(row);
    // Holds whether the old row still exists or not: if it was destroyed, lock() gives null, which
    // also differs from the new row.
    EXPECT_NE(row, before.lock());
    EXPECT_FALSE(row->Children().empty());
}

TEST_F(RemoveToolsTest, LayersRemovedInAnyOrderLeaveTheRestInOrderAndUndoPutsEachBackInItsPlace)
{
    for (const wchar_t* name : {L"Plain 1", L"Plain 2", L"Plain 3", L"Plain 4"})
        AddLayer(ledra::AssetLayer::Create(qvtl::QvID::Null(), name, 0, 100, true, true));
    const std::vector<ledra::LayerPtr> before(shot->Layers().begin(), shot->Layers().end());
    // Four layers from the fixture and the four added here. The places in the cases below run from
    // 0 to 7 and depend on this count.
    ASSERT_EQ(before.size(), 8u);
    const auto rowsOf = [this](const std::vector<ledra::LayerPtr>& layers) {
        std::vector<int> rows;
        for (const ledra::LayerPtr& each : layers) {
            const std::shared_ptr<TreeItem> row = model->Rows().FindByID(each->ID());
            // A layer without a row gives -1, so it shows as a difference and is not dereferenced.
            rows.push_back(row ? row->Row() : -1);
        }
        return rows;
    };
    const std::vector<int> rowsBefore = rowsOf(before);

    struct Removal {
        const char* name;
        // The order given is not the order in the shot, and a place may be repeated.
        std::vector<std::size_t> places; // into `before`, in the order given to the tool
    };
    // For example, {6, 1, 4, 3} must leave the layers 0, 2, 5 and 7 in that order, and {4, 2, 4}
    // must leave 0, 1, 3, 5, 6 and 7 without failing on the repeat.
    const Removal cases[] = {
        {"ScatteredTopDown", {1, 3, 6}},
        {"ScatteredOutOfOrder", {6, 1, 4, 3}},
        {"FirstAndLast", {0, 7}},
        {"LastThenFirst", {7, 0}},
        {"AllTopDown", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"AllBottomUp", {7, 6, 5, 4, 3, 2, 1, 0}},
        {"AllShuffled", {5, 0, 7, 2, 6, 1, 4, 3}},
        {"OneListedTwice", {4, 2, 4}},
    };
    for (const Removal& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<ledra::LayerPtr> removed;
        // One flag per place, so a layer listed twice is left out once and the expected rest keeps
        // the original order.
        std::vector<bool> gone(before.size(), false);
        for (std::size_t place : row.places) {
            removed.push_back(before[place]);
            gone[place] = true;
        }
        std::vector<ledra::LayerPtr> rest;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (!gone[i])
                rest.push_back(before[i]);
        }

        Tools::RemoveLayers(model, removed);
        ASSERT_EQ(Stack().count(), 1);
        EXPECT_EQ(std::vector<ledra::LayerPtr>(shot->Layers().begin(), shot->Layers().end()), rest);
        Stack().undo();
        EXPECT_EQ(std::vector<ledra::LayerPtr>(shot->Layers().begin(), shot->Layers().end()), before);
        // The rows must be back at their old positions too, as the layer list and the tree could
        // go out of step.
        EXPECT_EQ(rowsOf(before), rowsBefore);
        Stack().redo();
        EXPECT_EQ(std::vector<ledra::LayerPtr>(shot->Layers().begin(), shot->Layers().end()), rest);
        Stack().undo();
        EXPECT_EQ(std::vector<ledra::LayerPtr>(shot->Layers().begin(), shot->Layers().end()), before);
        // The shot is whole again at this point. Clearing the stack lets the next case expect
        // exactly one entry.
        Stack().clear();
    }
}
