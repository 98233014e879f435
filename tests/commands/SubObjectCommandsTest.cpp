// Trackers, masks and effects of layers and clips: added, removed and moved undoably, with the
// pickers and recent effects kept right.

#include "StructureFixture.h"

#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertMaskCmd.h"
#include "commands/InsertTrackerCmd.h"
#include "commands/MoveEffectInstanceCmd.h"
#include "commands/MoveMaskCmd.h"
#include "commands/RemoveEffectInstanceCmd.h"
#include "commands/RemoveMaskCmd.h"
#include "commands/RemoveTrackerCmd.h"
#include "common/CommandTransaction.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

// Drives the commands for trackers, masks and effects through push and undo, and checks the
// owner's lists, the parent IDs and the messages the model sends. Where a command would leave an
// effect picking a mask or layer that no longer fits, it carries child commands that reset the
// pick. Those children exist once the constructor returns, so the tests count them before pushing,
// and some commands are built just for that. Tests that compare the log empty it with Take()
// before the step of interest. The recent effects are checked through the document's manager and,
// at the end, on a manager of their own.
std::vector<qvtl::QvID> RecentList(const kesp::ui::effects::DazezovFavoritesManager& favorites)
{
    // Held in a local so that both iterators come from the same container. The order is kept,
    // oldest first.
    const auto recents = favorites.Recents();
    return std::vector<qvtl::QvID>(recents.begin(), recents.end());
}

using Lines = std::vector<std::string>;

class SubObjectCommands : public zdtest::StructureFixture {
protected:
    // Unsigned, so it compares with 0u without mixing signs.
    std::size_t StackCount() { return std::size_t(Stack().count()); }
};

TEST_F(SubObjectCommands, TrackersAreAddedAndRemovedAtTheirPositions)
{
    // Two of the trackers go straight into the list as existing content. The third is left for the
    // append command.
    std::vector<TrackerPtr> trackers;
    for (int i = 0; i < 3; ++i)
        trackers.push_back(Tracker::Create(layer->ID(), L"Tracker", 10, 20));
    layer->Trackers().PushBack(trackers[0]);
    layer->Trackers().PushBack(trackers[1]);
    // The list was changed behind the model's back, so the model is reset, and whatever that
    // logged is dropped.
    model->Reset();
    log.Take();

    auto* append = new AppendTrackerCmd(model, trackers[2], layer);
    EXPECT_EQ(append->text(), QStringLiteral("Add Tracker"));
    Push(append);
    EXPECT_EQ(layer->Trackers().IndexOf(trackers[2]), 2u);
    EXPECT_EQ(trackers[2]->ParentLayerID(), layer->ID());
    // A tracker is announced before its two children. Removal reports the exact reverse, from the
    // last child up to the tracker.
    EXPECT_EQ(log.Take(), (Lines{"Insert 2400 2", "Insert 2401 0", "Insert 2401 1"}));

    Push(new RemoveTrackerCmd(model, trackers[1], layer, nullptr));
    EXPECT_EQ(log.Take(), (Lines{"Remove 2401 1", "Remove 2401 0", "Remove 2400 1"}));
    EXPECT_TRUE(trackers[1]->ParentLayerID().IsNull());
    // The removal left trackers 0 and 2 in the list. Undo puts tracker 1 back between them, at
    // index 1, and not at the end.
    Stack().undo();
    EXPECT_EQ(layer->Trackers().IndexOf(trackers[1]), 1u);
    EXPECT_EQ(log.Take(), (Lines{"Insert 2400 1", "Insert 2401 0", "Insert 2401 1"}));

    // Undoing the append takes the tracker from where it is now, not from its old index.
    layer->Trackers().Erase(2);
    // The order is now 2, 0, 1. The append had put tracker 2 at index 2, but its undo must report
    // index 0.
    layer->Trackers().Insert(0, trackers[2]);
    log.Take();
    Stack().undo();
    EXPECT_EQ(log.Take(), (Lines{"Remove 2401 1", "Remove 2401 0", "Remove 2400 0"}));
    EXPECT_EQ(layer->Trackers().IndexOf(trackers[2]), AbstractLayer::TrackerList::npos);
    EXPECT_TRUE(trackers[2]->ParentLayerID().IsNull());
}

TEST_F(SubObjectCommands, ConstructorChecksThrowBeforeAnythingIsBuilt)
{
    // The tracker names the layer as its parent but is not in the layer's list, and the loose mask
    // below is made the same way. The commands must search the list and not trust the parent ID.
    const TrackerPtr stranger = Tracker::Create(layer->ID(), L"Elsewhere", 10, 20);
    const auto effect = MakeEffect(EffectInstance::VisualEffect);
    const auto loose = Mask::Create(layer->ID(), L"Loose");
    // The indices are the first ones past the allowed range. With one mask in the layer, 1 would
    // still append a new mask, so 2 fails. For a move within the layer the mask itself leaves the
    // list first, so 1 already fails.
    const std::vector<std::pair<const char*, std::function<void()>>> rows{
        {"Tracker was not found in the layer.", [&] { new RemoveTrackerCmd(model, stranger, layer, nullptr); }},
        {"Index to insert tracker is out of range.", [&] { new InsertTrackerCmd(model, stranger, layer, 1); }},
        {"Mask was not found in its parent.", [&] { new RemoveMaskCmd(model, loose, layer, nullptr); }},
        {"Index to insert mask is out of range.",
         [&] { new InsertMaskCmd(model, loose, MaskParent(LayerPtr(layer)), 2); }},
        {"Effect was not found in its parent.", [&] { new RemoveEffectInstanceCmd(model, effect, layer, nullptr); }},
        {"Index to insert effect is out of range.", [&] { new InsertEffectInstanceCmd(model, effect, layer, 1); }},
        {"Mask was not found in its parent.", [&] { new MoveMaskCmd(model, loose, layer, 0, light, 0); }},
        {"Index to move mask to is out of range.", [&] { new MoveMaskCmd(model, mask, layer, 0, layer, 1); }},
        {"Effect was not found in its parent.", [&] { new MoveEffectInstanceCmd(model, effect, layer, 0, light, 0); }},
    };
    for (const auto& [text, build] : rows) {
        try {
            // Declared inside the try block, so the transaction is closed before the handler runs.
            // The stack check after it therefore also shows that an empty transaction leaves no
            // step.
            CommandTransaction transaction(model, QStringLiteral("Edit"));
            build();
            ADD_FAILURE() << "no exception: " << text;
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), text);
        }
        EXPECT_EQ(StackCount(), 0u) << text;
    }
    EXPECT_EQ(layer->Masks().Count(), 1u);
}

TEST_F(SubObjectCommands, RemovingAMaskResetsThePicksOfItAndOnlyThose)
{
    const auto second = Mask::Create(layer->ID(), L"Mask 2");
    layer->Masks().PushBack(second);
    const auto ordinary = MakeEffect(EffectInstance::VisualEffect, {}, {"maskPick"});
    const auto behaviour = MakeEffect(EffectInstance::BehaviorEffect, {}, {"maskPick"});
    const auto textPaths = MakeEffect(EffectInstance::VisualEffect, {}, {"maskPick"});
    const auto other = MakeEffect(EffectInstance::VisualEffect, {}, {"maskPick"});
    // The behaviour effect is attached first on purpose: the expected messages still start with
    // the ordinary one, so the order comes from the lists and not from the attaching.
    for (const auto& effect : {behaviour, ordinary, textPaths, other})
        Attach(effect, layer);
    Pick(ordinary, "maskPick", mask->ID());
    Pick(behaviour, "maskPick", mask->ID());
    // This is a special ID for the text paths and belongs to no mask, so removing a mask must
    // leave it alone.
    Pick(textPaths, "maskPick", PluginUIMaskPicker::TextPathsPickedID());
    Pick(other, "maskPick", second->ID());
    log.Take();

    auto* removal = new RemoveMaskCmd(model, mask, layer, nullptr);
    EXPECT_EQ(removal->text(), QStringLiteral("Remove Mask"));
    // One child for each of the two effects that pick this mask. The other two effects add none.
    EXPECT_EQ(removal->childCount(), 2);
    Push(removal);
    // The ordinary list is searched before the behaviour list; the picks go before the mask.
    // The model announces the mask's points and path before the mask.
    EXPECT_EQ(log.Take(),
              (Lines{"Property 1900 maskPick", "Property 1905 maskPick", "Remove 1602 3", "Remove 1602 2",
                     "Remove 1602 1", "Remove 1602 0", "Remove 1604 0", "Remove 1600 0"}));
    EXPECT_TRUE(Picked(ordinary, "maskPick").IsNull());
    EXPECT_TRUE(Picked(behaviour, "maskPick").IsNull());
    EXPECT_EQ(Picked(textPaths, "maskPick"), PluginUIMaskPicker::TextPathsPickedID());
    EXPECT_EQ(Picked(other, "maskPick"), second->ID());
    EXPECT_TRUE(mask->ParentID().IsNull());

    Stack().undo();
    // The exact reverse of the removal: the mask is back, with its path and points, before any
    // pick refers to it again.
    EXPECT_EQ(log.Take(),
              (Lines{"Insert 1600 0", "Insert 1604 0", "Insert 1602 0", "Insert 1602 1", "Insert 1602 2",
                     "Insert 1602 3", "Property 1905 maskPick", "Property 1900 maskPick"}));
    EXPECT_EQ(layer->Masks().IndexOf(mask), 0u);
    EXPECT_EQ(Picked(ordinary, "maskPick"), mask->ID());
    EXPECT_EQ(Picked(behaviour, "maskPick"), mask->ID());
}

TEST_F(SubObjectCommands, MasksAreAppendedAndMovedWithTheirParent)
{
    const auto second = Mask::Create(layer->ID(), L"Mask 2");
    const auto third = Mask::Create(layer->ID(), L"Mask 3");
    layer->Masks().PushBack(second);
    auto* append = new AppendMaskCmd(model, third, std::shared_ptr<AbstractLayer>(layer));
    EXPECT_EQ(append->text(), QStringLiteral("Add Mask"));
    Push(append);
    ASSERT_EQ(layer->Masks().IndexOf(third), 2u);
    log.Take();

    // The log shows the indices of a move. This second observer also keeps the field and the
    // parents from the message.
    zdtest::MoveRecorder moves;
    moves.SetModel(model);
    // Three masks are in the list. With the moved one taken out two remain, so target index 2 is
    // the end and the order becomes second, third, first.
    Push(new MoveMaskCmd(model, mask, layer, 0, layer, 2));
    EXPECT_EQ(log.Take(), Lines{"Move 1600 0 2"});
    EXPECT_EQ(moves.last.field, 3502);
    EXPECT_EQ(layer->Masks().IndexOf(mask), 2u) << "the last index appends";
    Stack().undo();
    EXPECT_EQ(layer->Masks().IndexOf(mask), 0u);

    // A move to another owner also changes the mask's parent ID, which undo has to set back.
    Push(new MoveMaskCmd(model, second, layer, 1, light, 0));
    EXPECT_EQ(second->ParentID(), light->ID());
    EXPECT_EQ(moves.last.newParentID, light->ID());
    Stack().undo();
    EXPECT_EQ(second->ParentID(), layer->ID());
    EXPECT_EQ(moves.last.oldParentID, light->ID()) << "undo names the target as the old parent";
    EXPECT_EQ(layer->Masks().IndexOf(second), 1u);
}

// The clip holds an effect in each of two lists, both picking the mask to be removed, but just the
// ordinary list is searched. The behaviour effect keeps its pick even after the mask has gone.
TEST_F(SubObjectCommands, AClipSearchesOnlyTheEffectListsItSupports)
{
    const auto clip = AssetVisualObject::Create(solid);
    const auto clipMask = Mask::Create(clip->ID(), L"Clip mask");
    clip->Masks().PushBack(clipMask);
    const auto ordinary = MakeEffect(EffectInstance::VisualEffect, {}, {"maskPick"});
    const auto behaviour = MakeEffect(EffectInstance::BehaviorEffect, {}, {"maskPick"});
    clip->Dazezov().PushBack(ordinary);
    clip->BehaviorDazezov().PushBack(behaviour);
    Pick(ordinary, "maskPick", clipMask->ID());
    Pick(behaviour, "maskPick", clipMask->ID());
    // A clip belongs to a sequence's timeline, not to the composite shot's model: a model that
    // follows no messages stands in for it.
    const auto clipModel = kesp::ui::composition::CompositionModel::Create(document, composition);
    auto* removal = new RemoveMaskCmd(clipModel, clipMask, std::shared_ptr<AbstractSequenceObject>(clip));
    EXPECT_EQ(removal->childCount(), 1);
    // Pushed through the clip's model, yet undone below through the fixture's stack: both models
    // belong to the same document.
    CommonModel::Push(clipModel, removal);
    EXPECT_TRUE(clip->Masks().IsEmpty());
    EXPECT_TRUE(Picked(ordinary, "maskPick").IsNull());
    EXPECT_EQ(Picked(behaviour, "maskPick"), clipMask->ID());
    Stack().undo();
    EXPECT_EQ(clip->Masks().IndexOf(clipMask), 0u);
}

TEST_F(SubObjectCommands, EffectsGoToTheListOfTheirCategory)
{
    // Three ordinary effects and one behaviour effect give the layer's lists different lengths.
    // The index of an appended effect, 3, 1 or 0, then helps to show which list it went to.
    for (int i = 0; i < 3; ++i)
        Attach(MakeEffect(EffectInstance::VisualEffect), layer);
    Attach(MakeEffect(EffectInstance::BehaviorEffect), layer);
    model->Reset();
    const auto clip = AssetVisualObject::Create(solid);
    struct Row {
        const char* name;
        int pluginType;
        bool onClip;
        std::size_t expected;
        // A function rather than a stored list, so each check reads the list as it is at that
        // moment, after the push or after the undo.
        std::function<const EffectInstanceCmd::EffectList&()> list;
    };
    const std::vector<Row> rows{
        {"ordinary on a layer", EffectInstance::VisualEffect, false, 3, [&]() -> auto& {return layer->Dazezov();
}
} // namespace
, {"behaviour on a layer", EffectInstance::BehaviorEffect, false, 1, [&]() -> auto& {return layer->BehaviorDazezov();
}
}
, {"geometry on a layer", EffectInstance::GeometryEffect, false, 0, [&]() -> auto& {return layer->GeometryDazezov();
}
}
, {"geometry on a clip", EffectInstance::GeometryEffect, true, 0, [&]() -> auto& {return clip->Dazezov();
}
}
, {"behaviour on a clip", EffectInstance::BehaviorEffect, true, 0, [&]() -> auto& {return clip->BehaviorDazezov();
}
}
,
}
;
for (const Row& row : rows) {
    const auto effect = MakeEffect(row.pluginType);
    // A clip belongs to a sequence's timeline: a model that follows no messages stands in for it.
    const auto clipModel = kesp::ui::composition::CompositionModel::Create(document, composition);
    // The explicit pointer casts state whether the owner is a layer or a clip.
    auto* command = row.onClip
        ? new AppendEffectInstanceCmd(clipModel, effect, std::shared_ptr<AbstractSequenceObject>(clip))
        : new AppendEffectInstanceCmd(model, effect, std::shared_ptr<AbstractLayer>(layer));
    EXPECT_EQ(command->text(), QStringLiteral("Add Effect")) << row.name;
    // Both branches are cast to the common base, since the conditional operator needs one type for
    // its result.
    CommonModel::Push(row.onClip ? std::static_pointer_cast<CommonModel>(clipModel)
                                 : std::static_pointer_cast<CommonModel>(model),
                      command);
    EXPECT_EQ(row.list().IndexOf(effect), row.expected) << row.name;
    // The location follows the kind of owner: 1 on a clip, 0 on a layer.
    EXPECT_EQ(effect->PluginLocation(), row.onClip ? 1 : 0) << row.name;
    Stack().undo();
    EXPECT_EQ(row.list().IndexOf(effect), EffectInstanceCmd::EffectList::npos) << row.name;
    EXPECT_TRUE(effect->ParentID().IsNull()) << row.name;
}
}

TEST_F(SubObjectCommands, LayerPicksThatMakeNoSenseOnTheNewLayerAreReset)
{
    // The shot: grade before (0), layer (1), light (2), camera (3), grade after (4).
    const auto before = Grade(L"Before");
    const auto after = Grade(L"After");
    InsertAt(before, 0);
    // The first grade is already in, so Count() is 4 here and the second one lands behind the
    // camera.
    InsertAt(after, composition->Layers().Count());
    const auto elsewhere = SolidLayer(L"Elsewhere");
    elsewhere->SetParentComposition(other->ID(), std::static_pointer_cast<LayerContainer>(other));
    other->Layers().PushBack(elsewhere);
    struct Row {
        const char* name;
        qvtl::QvID picked;
        bool reset;
    };
    // A higher index means further up. The layer is at 1, so the grade at 4 is above it and may
    // stay picked, while the grade at 0 is below it and is reset. A default-constructed ID is a
    // new one that matches no layer, unlike Null(), which stands for no pick.
    const std::vector<Row> rows{
        {"nothing", qvtl::QvID::Null(), false},          {"itself", layer->ID(), true},
        {"another layer", light->ID(), false},           {"an unknown layer", qvtl::QvID(), true},
        {"another shot's layer", elsewhere->ID(), true}, {"a grade above it", after->ID(), false},
        {"a grade below it", before->ID(), true},
    };
    for (const Row& row : rows) {
        // A new effect for each row, so no pick carries over from the row before.
        const auto effect = MakeEffect(EffectInstance::VisualEffect, {"layerPick"});
        Pick(effect, "layerPick", row.picked);
        auto* command = new AppendEffectInstanceCmd(model, effect, std::shared_ptr<AbstractLayer>(layer));
        EXPECT_EQ(command->childCount(), row.reset ? 1 : 0) << row.name;
        Push(command);
        EXPECT_EQ(Picked(effect, "layerPick"), row.reset ? qvtl::QvID::Null() : row.picked) << row.name;
        Stack().undo();
        // Undo brings back even a pick that made no sense, since it restores the state from before
        // the command.
        EXPECT_EQ(Picked(effect, "layerPick"), row.picked) << row.name;
    }

    // A layer of no composite shot: only a pick of itself makes no sense.
    const auto loose = SolidLayer(L"Loose");
    // With no shot to search, an unknown ID cannot be ruled out and stays.
    for (const Row& row : {Row{"unknown", qvtl::QvID(), false}, Row{"itself", loose->ID(), true}}) {
        const auto effect = MakeEffect(EffectInstance::VisualEffect, {"layerPick"});
        Pick(effect, "layerPick", row.picked);
        // Never pushed, so no stack takes ownership. The smart pointer frees the command together
        // with its children.
        std::unique_ptr<QUndoCommand> command(
            new InsertEffectInstanceCmd(model, effect, std::shared_ptr<AbstractLayer>(loose), 0));
        EXPECT_EQ(command->childCount(), row.reset ? 1 : 0) << row.name;
    }
}

TEST_F(SubObjectCommands, MaskPicksOfMasksTheNewOwnerHasNotAreReset)
{
    const auto lightMask = Mask::Create(light->ID(), L"Light mask");
    light->Masks().PushBack(lightMask);
    struct Row {
        const char* name;
        qvtl::QvID picked;
        bool reset;
    };
    // Null and the text paths' ID name no mask, so they pass without being looked up among the
    // owner's masks. The light's mask is a real one but not the layer's, so it is reset.
    const std::vector<Row> rows{
        {"nothing", qvtl::QvID::Null(), false},
        {"the text paths", PluginUIMaskPicker::TextPathsPickedID(), false},
        {"its own mask", mask->ID(), false},
        {"another layer's mask", lightMask->ID(), true},
    };
    for (const Row& row : rows) {
        const auto effect = MakeEffect(EffectInstance::VisualEffect, {}, {"maskPick"});
        Pick(effect, "maskPick", row.picked);
        std::unique_ptr<QUndoCommand> command(
            new InsertEffectInstanceCmd(model, effect, std::shared_ptr<AbstractLayer>(layer), 0));
        EXPECT_EQ(command->childCount(), row.reset ? 1 : 0) << row.name;
    }
    // A sound clip keeps every pick.
    const auto sound = AssetAudioObject::Create(solid);
    // Picks the same light mask that had to be reset on the layer, so the difference comes from
    // the owner being a sound clip.
    const auto effect = MakeEffect(EffectInstance::AudioEffect, {}, {"maskPick"});
    Pick(effect, "maskPick", lightMask->ID());
    std::unique_ptr<QUndoCommand> command(
        new InsertEffectInstanceCmd(model, effect, std::shared_ptr<AbstractSequenceObject>(sound), 0));
    EXPECT_EQ(command->childCount(), 0);
}

TEST_F(SubObjectCommands, InsertsAndUndoneRemovalsAreRecentEffectsMovesAreNot)
{
    auto& favorites = *document->DazezovFavoritesManager();
    favorites.ClearRecents(); // the recents are stored: earlier tests of this process leave theirs
    const auto first = MakeEffect(EffectInstance::VisualEffect);
    const auto second = MakeEffect(EffectInstance::VisualEffect);
    Push(new AppendEffectInstanceCmd(model, first, std::shared_ptr<AbstractLayer>(layer)));
    Push(new AppendEffectInstanceCmd(model, second, std::shared_ptr<AbstractLayer>(layer)));
    // Oldest first, so the effect added last is at the back.
    EXPECT_EQ(RecentList(favorites), (std::vector<qvtl::QvID>{first->PluginID(), second->PluginID()}));

    log.Take();
    zdtest::MoveRecorder moves;
    moves.SetModel(model);
    Push(new MoveEffectInstanceCmd(model, second, layer, 1, layer, 0));
    // The whole log is compared: a move within one list is a single message and not a removal
    // followed by an insertion.
    EXPECT_EQ(log.Take(), Lines{"Move 1900 1 0"});
    EXPECT_EQ(moves.last.field, 3802);
    EXPECT_EQ(layer->Dazezov().IndexOf(second), 0u);
    EXPECT_EQ(RecentList(favorites).back(), second->PluginID()) << "a move records nothing";
    Stack().undo();
    // With the moved effect taken out one remains, so index 1 is the end of the list.
    Push(new MoveEffectInstanceCmd(model, first, layer, 0, layer, 1));
    EXPECT_EQ(layer->Dazezov().IndexOf(first), 1u) << "the last index appends";
    Stack().undo();

    Push(new RemoveEffectInstanceCmd(model, first, layer, nullptr));
    // Just the last message is compared, because the log still holds those of the moves and undos
    // above.
    EXPECT_EQ(log.Take().back(), "Remove 1900 0");
    // Still the second effect: neither the move of the first one nor its removal made it recent.
    EXPECT_EQ(RecentList(favorites).back(), second->PluginID());
    Stack().undo();
    EXPECT_EQ(layer->Dazezov().IndexOf(first), 0u);
    EXPECT_EQ(RecentList(favorites).back(), first->PluginID()) << "the undone removal is a recent effect again";
}

TEST_F(SubObjectCommands, EffectsMoveBetweenClipsWithTheirMaskPicks)
{
    const auto from = AssetVisualObject::Create(solid);
    const auto to = AssetVisualObject::Create(solid);
    const auto fromMask = Mask::Create(from->ID(), L"From mask");
    from->Masks().PushBack(fromMask);
    const auto effect = MakeEffect(EffectInstance::VisualEffect, {}, {"maskPick"});
    from->Dazezov().PushBack(effect);
    // Attach handles layers, so the clip's effect gets its parent by hand: no composition, and
    // location 1 as for any effect on a clip.
    effect->SetParent(from->ID(), qvtl::QvID::Null(), 1);
    Pick(effect, "maskPick", fromMask->ID());
    // Gives the target an effect of its own, so that index 0 means inserting in front of it and
    // not merely filling an empty list.
    to->Dazezov().PushBack(MakeEffect(EffectInstance::VisualEffect));

    auto* move = new MoveEffectInstanceCmd(model, effect, std::shared_ptr<AbstractSequenceObject>(from), 0,
                                           std::shared_ptr<AbstractSequenceObject>(to), 0);
    EXPECT_EQ(move->text(), QStringLiteral("Move Effect"));
    EXPECT_EQ(move->childCount(), 1) << "the pick of a mask the target clip has not";
    log.Take();
    Push(move);
    // Checks the last message, so the move is announced after anything the reset of the pick may
    // log.
    EXPECT_EQ(log.Take().back(), "Move 1900 0 0");
    EXPECT_EQ(to->Dazezov().IndexOf(effect), 0u);
    EXPECT_TRUE(from->Dazezov().IsEmpty());
    EXPECT_EQ(effect->ParentID(), to->ID());
    EXPECT_EQ(effect->PluginLocation(), 1);
    EXPECT_TRUE(Picked(effect, "maskPick").IsNull());
    // One undo reverts the list, the parent and the pick together, because the reset is a child of
    // the move.
    Stack().undo();
    EXPECT_EQ(from->Dazezov().IndexOf(effect), 0u);
    EXPECT_EQ(effect->ParentID(), from->ID());
    EXPECT_EQ(Picked(effect, "maskPick"), fromMask->ID());
}

TEST_F(SubObjectCommands, RecentEffectsKeepFiveOldestFirst)
{
    kesp::ui::effects::DazezovFavoritesManager favorites(nullptr);
    std::vector<std::pair<qvtl::QvID, int>> changes;
    // Records each signal in the order it arrives, with the kind of change as a number that is
    // easy to compare.
    QObject::connect(&favorites, &kesp::ui::effects::DazezovFavoritesManager::RecentChanged,
                     [&](const qvtl::QvID& id, kesp::ui::effects::RecentChangeType change) {
                         changes.emplace_back(id, static_cast<int>(change));
                     });
    // Default construction gives each entry a different ID, which the test relies on.
    std::vector<qvtl::QvID> ids(6);
    for (int i = 0; i < 5; ++i)
        favorites.AddRecent(ids[i]);
    changes.clear();
    // The list already holds five, so the sixth pushes out the oldest. The signals come in that
    // order: ids[0] removed (1), then ids[5] added (0).
    favorites.AddRecent(ids[5]);
    EXPECT_EQ(changes, (std::vector<std::pair<qvtl::QvID, int>>{{ids[0], 1}, {ids[5], 0}}));
    changes.clear();
    favorites.AddRecent(ids[5]);
    EXPECT_TRUE(changes.empty()) << "the last one again changes nothing";
    // Already in the list but not last, so it moves to the back with a single change of kind 2 and
    // nothing is dropped. The order goes from 1, 2, 3, 4, 5 to 1, 3, 4, 5, 2.
    favorites.AddRecent(ids[2]);
    EXPECT_EQ(changes, (std::vector<std::pair<qvtl::QvID, int>>{{ids[2], 2}}));
    EXPECT_EQ(RecentList(favorites), (std::vector<qvtl::QvID>{ids[1], ids[3], ids[4], ids[5], ids[2]}));
}

} // namespace
