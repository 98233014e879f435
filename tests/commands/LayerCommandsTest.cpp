// Inserting, removing and moving layers, parent links and the references cleared with a layer.

#include "LayerCommandsFixture.h"

#include "commands/InsertLayerCmd.h"
#include "commands/MoveLayerCmd.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/ReplaceLayerAssetCmd.h"
#include "commands/SetLayerDimensionsCmd.h"
#include "commands/SetParentLayerCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/Model3DLayer.h"

#include <boost/variant/get.hpp>

#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

// Runs the commands that insert, remove, move, re-parent and re-asset layers through push, undo
// and redo, and checks what they leave in the shots, the asset's instance list and the references
// between layers. Tests place their layers with AddLinked, outside the undo stack, then push a
// command and compare. Snapshot serializes both shots with the instance count and serves for
// whole-state comparisons, while World shows whether a layer stayed in place when its parent
// changed. The message log is emptied before a push whose messages are compared exactly.
class LayerCommands : public zdtest::LayerCommandsFixture { };

TEST_F(LayerCommands, InsertChecksTheIndexAndLinksTheAssetOnce)
{
    const auto added = SolidLayer(L"Solid 1");
    try {
        // The shot holds three layers, so 3 is the last valid index and 4 is refused. The
        // constructor throws, so nothing reaches the stack.
        Push(new InsertLayerCmd(model, added, composition, 4));
        ADD_FAILURE() << "an index past the end was accepted";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Index to insert layer is out of range.");
    }
    EXPECT_EQ(Stack().count(), 0);
    // Empties the log, so that the comparison after the next push sees that push alone.
    log.Take();

    // An index equal to the count appends.
    Push(new InsertLayerCmd(model, added, composition, 3));
    ASSERT_EQ(composition->Layers().Count(), 4u);
    EXPECT_EQ(composition->Layers().At(3), added);
    EXPECT_EQ(added->ParentCompositionID(), composition->ID());
    EXPECT_EQ(SolidInstances(), 1u);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Insert 1500 3"});
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Layer"));

    Stack().undo();
    EXPECT_EQ(composition->Layers().Count(), 3u);
    // Undo has to take back both links, the asset's instance entry and the layer's parent
    // composition. If the entry stayed, the redo below would list the instance a second time.
    EXPECT_EQ(SolidInstances(), 0u);
    EXPECT_TRUE(added->ParentCompositionID().IsNull());
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Remove 1500 3"});

    Stack().redo();
    EXPECT_EQ(SolidInstances(), 1u);
    EXPECT_EQ(composition->Layers().At(3), added);
}

TEST_F(LayerCommands, RemoveObserversStillSeeTheComposition)
{
    const auto removed = SolidLayer(L"Solid 1");
    AddLinked(removed);
    qvtl::QvID seen;
    // A local observer that passes each message to a function, so the test can look at the layer
    // while the command is still running.
    struct Watcher : ModelObserverAdaptor<CommonModel> {
        std::function<void(const Message&)> onMessage;
        void OnMessage(const Message& message) override { onMessage(message); }
    } watcher;
    // Records the parent composition at the moment of the message. Reading it after the push would
    // be too late, since the finished command has cleared it.
    watcher.onMessage = [&](const Message& message) {
        if (message.Type() == 2)
            seen = removed->ParentCompositionID();
    };
    watcher.SetModel(model);
    Push(new RemoveLayerCmd(model, removed, composition, {}, nullptr));
    // This pins the order inside the command: the message goes out first, the layer's link to its
    // composition is cleared afterwards. Observers that look up the composition through the layer
    // depend on it.
    EXPECT_EQ(seen, composition->ID());
    EXPECT_TRUE(removed->ParentCompositionID().IsNull());
    EXPECT_EQ(SolidInstances(), 0u);
    Stack().undo();
    EXPECT_EQ(composition->Layers().At(3), removed);
    EXPECT_EQ(SolidInstances(), 1u);
}

TEST_F(LayerCommands, ConstructorFailuresLeaveNoEntry)
{
    // Belongs to no shot, so the removal cannot find it in the composition.
    const auto stranger = SolidLayer(L"Not here");
    layer->Properties()->CreateProperty("scale", PropertyValue(1.0f));
    // The commands are built inside functions so that each constructor throws within the open
    // transaction below, not while the table is being made.
    const std::vector<std::pair<std::function<void()>, std::string>> rows{
        {[&] { new RemoveLayerCmd(model, stranger, composition, {}, nullptr); },
         "Layer was not found in the parent composition."},
        {[&] { new InsertLayerCmd(model, stranger, composition, 9); }, "Index to insert layer is out of range."},
        // "scale" holds a float instead of a scale: the compensation cannot be worked out.
        {[&] { new SetParentLayerCmd(model, layer, light, nullptr); },
         "boost::bad_get: failed value get using boost::get"},
    };
    for (const auto& [build, what] : rows) {
        {
            // The transaction is open when the constructor throws and closes with nothing in it.
            // It must then leave no empty "Edit" entry, which is why the count is read after the
            // block.
            CommandTransaction transaction(model, QStringLiteral("Edit"));
            try {
                build();
                ADD_FAILURE() << "no exception for " << what;
            } catch (const std::exception& error) {
                EXPECT_EQ(std::string(error.what()), what);
            }
        }
        EXPECT_EQ(Stack().count(), 0) << what;
    }
    EXPECT_EQ(composition->Layers().Count(), 3u);
    // The failing parent command worked on this layer; its link must not have been set before the
    // compensation failed.
    EXPECT_TRUE(layer->ParentLayerID().IsNull());
}

TEST_F(LayerCommands, AssetInstancesAreListedOnce)
{
    const auto added = SolidLayer(L"Solid 1");
    // Calls the helpers directly, without a command. An instance may be listed once, and both a
    // second insertion and a second removal throw instead of being ignored, so callers must keep
    // the two in balance.
    AssetUtilities::AddAssetInstance(project->Assets(), added->AssetInstance());
    try {
        AssetUtilities::AddAssetInstance(project->Assets(), added->AssetInstance());
        ADD_FAILURE();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "The asset instance to insert is already in the asset's instance list.");
    }
    AssetUtilities::RemoveAssetInstance(project->Assets(), added->AssetInstance());
    try {
        AssetUtilities::RemoveAssetInstance(project->Assets(), added->AssetInstance());
        ADD_FAILURE();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "The asset instance to remove is not in the asset's instance list.");
    }
    EXPECT_EQ(SolidInstances(), 0u);
}

TEST_F(LayerCommands, MovesBetweenAndWithinCompositions)
{
    // The arguments give the source shot and index, then the target shot and index. The message in
    // the log repeats the two indices, 2 and 0.
    Push(new MoveLayerCmd(model, camera, composition, 2, other, 0, nullptr));
    EXPECT_EQ(other->Layers().At(0), camera);
    EXPECT_EQ(camera->ParentCompositionID(), other->ID());
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Move 1502 2 0"});
    Stack().undo();
    EXPECT_EQ(composition->Layers().At(2), camera);
    EXPECT_EQ(camera->ParentCompositionID(), composition->ID());

    // Within one list the target index counts the list without the layer: 2 is the end.
    Push(new MoveLayerCmd(model, layer, composition, 0, composition, 2, nullptr));
    EXPECT_EQ(composition->Layers().At(2), layer);
    // The layer now sits at 2 and the list without it has two entries, so the valid targets are 0
    // to 2 and 3 is past the end.
    EXPECT_THROW(new MoveLayerCmd(model, layer, composition, 2, composition, 3, nullptr), std::out_of_range);
    // The source index must really hold the layer: after the move above, index 2 holds another
    // one, so the command is refused instead of moving the wrong layer.
    EXPECT_THROW(new MoveLayerCmd(model, light, composition, 2, other, 0, nullptr), std::out_of_range);
}

TEST_F(LayerCommands, ParentLinksPostTheirField)
{
    log.Take();
    Push(new SetParentLayerCmd(model, light, camera, nullptr));
    EXPECT_EQ(light->ParentLayerID(), camera->ID());
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Parent Layer"));
    // Setting a parent may also adjust the child's placement, which can post messages of its own,
    // so the test looks at the last line alone.
    auto lines = log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Field 1503 3004");
    // A null parent clears the link, and the command takes a different undo text for it.
    Push(new SetParentLayerCmd(model, light, nullptr, nullptr));
    EXPECT_TRUE(light->ParentLayerID().IsNull());
    EXPECT_EQ(Stack().text(1), QStringLiteral("Clear Parent Layer"));
    Stack().undo();
    EXPECT_EQ(light->ParentLayerID(), camera->ID());
}

TEST_F(LayerCommands, RemovingALayerClearsEveryReferenceInOneStep)
{
    const auto target = SolidLayer(L"Target");
    const auto child1 = SolidLayer(L"Child 1");
    const auto child2 = SolidLayer(L"Child 2");
    const auto skipped = SolidLayer(L"Skipped");
    for (const auto& each : {target, child1, child2, skipped})
        AddLinked(each);
    target->Properties()->SetStaticValue("position", PropertyValue(Point3{100, 50, 0}));
    target->Properties()->SetStaticValue("rotationZ", PropertyValue(30.0f));
    // Sets the links directly, without compensation, so the children are placed relative to the
    // target from here on.
    for (const auto& each : {child1, child2, skipped})
        each->SetParentLayerID(target->ID());
    child1->Properties()->SetStaticValue("position", PropertyValue(Point3{10, 20, 0}));
    // Besides the parent links, the target is referenced by the light's auto-orientation and by a
    // tracker's destination. The second tracker names another layer and must come through
    // unchanged.
    light->SetAutoOrientation(AutoOrient_TowardsLayer);
    light->SetAutoOrientationLayerID(target->ID());
    const TrackerPtr pointing = Tracker::Create(layer->ID(), L"Tracker 1", 10, 20);
    const TrackerPtr elsewhere = Tracker::Create(layer->ID(), L"Tracker 2", 10, 20);
    pointing->SetDestinationLayerID(target->ID());
    elsewhere->SetDestinationLayerID(camera->ID());
    layer->Trackers().PushBack(pointing);
    layer->Trackers().PushBack(elsewhere);
    model->Reset();

    // Taken before the removal, while the target's position and rotation still act on the
    // children.
    const Matrix4 world1 = World(child1);
    const Matrix4 world2 = World(child2);
    const QString before = Snapshot();
    // The set names layers whose references are left alone. The skipped layer is in it and
    // therefore keeps its link to the removed target.
    Push(new RemoveLayerCmd(model, target, composition, {skipped->ID()}, nullptr));

    // The cleared references and the compensated placements belong to the removal itself, so a
    // single undo brings them all back.
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_TRUE(child1->ParentLayerID().IsNull());
    EXPECT_TRUE(child2->ParentLayerID().IsNull());
    EXPECT_EQ(skipped->ParentLayerID(), target->ID());
    EXPECT_TRUE(light->AutoOrientationLayerID().IsNull());
    EXPECT_TRUE(pointing->DestinationLayerID().IsNull());
    EXPECT_EQ(elsewhere->DestinationLayerID(), camera->ID());
    // The children lose their parent but must not jump: their own values have to take over the
    // target's offset and its 30 degree turn.
    for (const auto& [child, world] : {std::pair{child1, world1}, std::pair{child2, world2}}) {
        const Matrix4 after = World(child);
        for (int i = 0; i < 16; ++i) // float products of a few matrices: well inside 1e-3
            EXPECT_NEAR(after[i], world[i], 1e-3) << i;
    }
    Stack().undo();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(pointing->DestinationLayerID(), target->ID());
}

TEST_F(LayerCommands, LayersRemovedTogetherClearWhatEachRemovalAloneWould)
{
    const auto first = SolidLayer(L"First");
    const auto second = SolidLayer(L"Second");
    const auto child = SolidLayer(L"Child");
    for (const auto& each : {first, second, child})
        AddLinked(each);
    // Builds a chain: the child hangs on the first layer, the first on the second. Both ends of
    // one link are thus among the layers to be removed.
    child->SetParentLayerID(first->ID());
    first->SetParentLayerID(second->ID());
    second->SetParentLayerID(second->ID()); // a layer's reference to itself goes with it
    light->SetAutoOrientation(AutoOrient_TowardsLayer);
    light->SetAutoOrientationLayerID(second->ID());
    const TrackerPtr pointing = Tracker::Create(layer->ID(), L"Tracker 1", 10, 20);
    pointing->SetDestinationLayerID(second->ID());
    layer->Trackers().PushBack(pointing);
    model->Reset();

    const std::vector<std::shared_ptr<AbstractLayer>> both{first, second};
    const std::unordered_set<qvtl::QvID> none;
    const std::unordered_set<qvtl::QvID> together{first->ID(), second->ID()};
    // Planning both layers in one call must find as much for each as planning it alone, whether
    // the skip set is empty or holds both.
    for (const auto* skipped : {&none, &together}) {
        const auto plans = RemoveLayerCmd::PlanRemovals(model, composition, both, *skipped);
        ASSERT_EQ(plans.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(plans[i].Count(), RemoveLayerCmd::PlanRemoval(model, composition, both[i], *skipped).Count())
                << i << (skipped == &none ? " alone" : " together");
    }
    // The first layer's link to the second is left alone only when both go.
    EXPECT_EQ(RemoveLayerCmd::PlanRemovals(model, composition, both, none)[1].Count(),
              RemoveLayerCmd::PlanRemovals(model, composition, both, together)[1].Count() + 1);

    const QString before = Snapshot();
    // Planned with the empty skip set, because the second layer is removed alone here. The first
    // one stays, so its link to the second has to be cleared.
    const auto plans = RemoveLayerCmd::PlanRemovals(model, composition, both, none);
    // This form takes a finished plan and the layer's index instead of searching for references
    // itself. plans[1] belongs to the second layer, following the order of the list given to the
    // planner.
    Push(new RemoveLayerCmd(model, second, composition, nullptr, composition->Layers().IndexOf(second), plans[1]));
    EXPECT_TRUE(first->ParentLayerID().IsNull());
    // The child refers to the first layer, which is still in the shot, so its link is untouched.
    EXPECT_EQ(child->ParentLayerID(), first->ID());
    EXPECT_TRUE(light->AutoOrientationLayerID().IsNull());
    EXPECT_TRUE(pointing->DestinationLayerID().IsNull());
    EXPECT_EQ(composition->Layers().IndexOf(second), CompositionAsset::LayerList::npos);
    Stack().undo();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(pointing->DestinationLayerID(), second->ID());

    // A layer listed twice is refused.
    EXPECT_THROW(RemoveLayerCmd::PlanRemovals(model, composition, {first, first}, none), std::logic_error);
    // The index given is that of the first layer while the command is to remove the second; the
    // mismatch throws before anything changes.
    EXPECT_THROW(
        new RemoveLayerCmd(model, second, composition, nullptr, composition->Layers().IndexOf(first), plans[1]),
        std::logic_error);
    // The undone removal still counts as an entry; the refused command has added none.
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(LayerCommands, IdentifierValuesNamingRemovedLayersAreClearedAndComeBackOnUndo)
{
    const auto first = SolidLayer(L"First");
    const auto second = SolidLayer(L"Second");
    const auto holder = SolidLayer(L"Holder");
    const auto bystander = SolidLayer(L"Bystander");
    for (const auto& each : {first, second, holder, bystander})
        AddLinked(each);
    // Pickers of an effect on the holder, the layer's own identifier and one of a removed layer.
    const auto effect = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Picker");
    // Of these, "matte" and "track" name removed layers by a plain static value and are cleared.
    // The others are kept for different reasons: another layer, the holder itself, a null
    // identifier, or a keyframe, which "keyed" gets below.
    const std::vector<std::pair<std::string, qvtl::QvID>> pickers{
        {"matte", first->ID()}, {"source", bystander->ID()}, {"keyed", first->ID()},
        {"self", holder->ID()}, {"track", second->ID()},     {"unset", qvtl::QvID::Null()},
    };
    for (const auto& [key, picked] : pickers)
        effect->Properties()->CreateProperty(key, PropertyValue(picked), 0);
    // With a keyframe the property is no longer static, and its value is then left alone even
    // though it names a removed layer.
    effect->Properties()->KeyFrames("keyed").Set(40, PropertyValue(first->ID()));
    effect->SetParent(holder->ID(), composition->ID(), 0);
    holder->Dazezov().PushBack(effect);
    holder->Properties()->CreateProperty("lookAt", PropertyValue(second->ID()), 0);
    // A reference from one removed layer to another. It leaves the shot together with its owner,
    // so it is not cleared.
    first->Properties()->CreateProperty("follows", PropertyValue(second->ID()), 0);
    model->Reset();

    // boost::get throws if the property does not hold an identifier, so a value replaced by
    // another type fails the test rather than passing as null.
    const auto valueOf = [](const std::shared_ptr<PropertyManager>& properties, const char* key) {
        return boost::get<qvtl::QvID>(properties->StaticValue(key));
    };
    const std::vector<std::shared_ptr<AbstractLayer>> removed{first, second};
    const std::unordered_set<qvtl::QvID> together{first->ID(), second->ID()};
    // Both plans are made before anything is removed, while the references are still in place.
    // Their order is that of the list, so plans[i] goes with removed[i].
    const auto plans = RemoveLayerCmd::PlanRemovals(model, composition, removed, together);
    const QString before = Snapshot();
    {
        const CommandTransaction step(model, QStringLiteral("Remove Layer(s)"));
        // Works from the last layer to the first. The two sit at indices 3 and 4; taking 4 out
        // first leaves 3 valid, and undo, which runs backwards, puts 3 back before 4.
        for (std::size_t i = removed.size(); i-- > 0;)
            Push(new RemoveLayerCmd(model, removed[i], composition, nullptr, composition->Layers().IndexOf(removed[i]),
                                    plans[i]));
    }
    ASSERT_EQ(Stack().count(), 1);
    const QString after = Snapshot();
    // Used after the removal and again after the redo; the text tells the two apart in a failure
    // message.
    const auto expectRemoved = [&](const char* when) {
        EXPECT_TRUE(valueOf(effect->Properties(), "matte").IsNull()) << when;
        EXPECT_TRUE(valueOf(effect->Properties(), "track").IsNull()) << when;
        EXPECT_TRUE(valueOf(holder->Properties(), "lookAt").IsNull()) << when;
        // Keyed values, other layers, the holder itself and the removed layers' own stay.
        EXPECT_EQ(valueOf(effect->Properties(), "keyed"), first->ID()) << when;
        EXPECT_EQ(valueOf(effect->Properties(), "source"), bystander->ID()) << when;
        EXPECT_EQ(valueOf(effect->Properties(), "self"), holder->ID()) << when;
        EXPECT_TRUE(valueOf(effect->Properties(), "unset").IsNull()) << when;
        EXPECT_EQ(valueOf(first->Properties(), "follows"), second->ID()) << when;
    };
    expectRemoved("removed");
    Stack().undo();
    EXPECT_EQ(Snapshot(), before);
    // Covers the untouched pickers too, so an undo that wrote a wrong value into one of them would
    // show up.
    for (const auto& [key, picked] : pickers)
        EXPECT_EQ(valueOf(effect->Properties(), key.c_str()), picked) << key;
    EXPECT_EQ(valueOf(holder->Properties(), "lookAt"), second->ID());
    Stack().redo();
    EXPECT_EQ(Snapshot(), after);
    expectRemoved("redone");
}

// A layer holding references to a removed layer, on its own properties and on an effect's, is
// found however it came to the shot: made there, copied from another or read from the project's
// file; a removal undone and done again clears them again.
TEST_F(LayerCommands, ReferencesAreFoundOnLayersMadeCopiedOrReadBack)
{
    const auto target = SolidLayer(L"Target");
    const auto bystander = SolidLayer(L"Bystander");
    for (const auto& each : {target, bystander})
        AddLinked(each);
    const auto made = SolidLayer(L"Holder");
    const auto effect = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Picker");
    // A property that holds no identifier, placed among those that do; the search has to pass over
    // it.
    effect->Properties()->CreateProperty("amount", PropertyValue(1.0f), 0);
    effect->Properties()->CreateProperty("matte", PropertyValue(target->ID()), 0);
    effect->Properties()->CreateProperty("source", PropertyValue(bystander->ID()), 0);
    effect->SetParent(made->ID(), composition->ID(), 0);
    made->Dazezov().PushBack(effect);
    made->Properties()->CreateProperty("lookAt", PropertyValue(target->ID()), 0);
    // A number made an identifier after it was made.
    made->Properties()->CreateProperty("weight", PropertyValue(1.0f), 0);
    made->Properties()->CreateProperty("weight", PropertyValue(target->ID()), 0);
    made->SetParentLayerID(target->ID());

    // Writes the layer to text and parses that text again, so the result shares no objects with
    // the original. The layer is the root's first child because nothing else was serialized into
    // it.
    const auto readBack = [&] {
        XmlDocument xml;
        XmlNode root = xml.AppendRootElementNode(QStringLiteral("Root"));
        made->Serialize(root);
        XmlDocument reread;
        EXPECT_TRUE(reread.Read(xml.ToXmlString()));
        return AbstractLayer::CreateFromXml(reread.RootElementNode().FirstChildNode());
    };
    // Each function runs when its turn comes in the loop. The copy and the reread layer are
    // therefore made after the earlier rounds were undone, and would lack their references if an
    // undo had not restored them.
    const std::vector<std::pair<const char*, std::function<LayerPtr()>>> ways{
        {"made", [&]() -> LayerPtr { return made; }},
        {"copied", [&] { return AbstractLayer::Copy(*made, 0); }},
        {"read back", readBack},
    };
    const auto idOf = [](const std::shared_ptr<PropertyManager>& properties, const char* key) {
        return boost::get<qvtl::QvID>(properties->StaticValue(key));
    };
    for (const auto& [way, make] : ways) {
        SCOPED_TRACE(way);
        const LayerPtr holder = make();
        ASSERT_TRUE(holder);
        ASSERT_EQ(holder->Dazezov().Count(), 1u);
        AddLinked(holder);
        // Taken from the holder at hand, since a copied or reread layer has an effect of its own
        // and the one created above would say nothing about it.
        const auto& picker = holder->Dazezov().At(0)->Properties();
        const QString before = Snapshot();
        // The second pass pushes a new command instead of redoing the old one, so the references
        // are searched for again after an undo has written them back.
        for (int pass = 0; pass < 2; ++pass) {
            Push(new RemoveLayerCmd(model, target, composition, {}, nullptr));
            EXPECT_TRUE(idOf(picker, "matte").IsNull()) << pass;
            EXPECT_TRUE(idOf(holder->Properties(), "lookAt").IsNull()) << pass;
            EXPECT_TRUE(idOf(holder->Properties(), "weight").IsNull()) << pass;
            EXPECT_TRUE(holder->ParentLayerID().IsNull()) << pass;
            EXPECT_EQ(idOf(picker, "source"), bystander->ID()) << pass;
            Stack().undo();
            EXPECT_EQ(Snapshot(), before) << pass;
            EXPECT_EQ(idOf(picker, "matte"), target->ID()) << pass;
            EXPECT_EQ(idOf(holder->Properties(), "lookAt"), target->ID()) << pass;
        }
        // Takes the holder out again, so that the next way starts with its own holder as the one
        // layer referring to the target.
        Push(new RemoveLayerCmd(model, holder, composition, {}, nullptr));
        Stack().clear();
    }
}

/// A parent with a placement and a child to move under it or away from it.
struct ParentCase {
    // Becomes the suffix of the test's name, so it must be unique and consist of letters, digits
    // or underscores.
    const char* name;
    // Given to both parent and child before arrange runs.
    LayerDimensions dimensions;
    // Sets the placements once the layers are linked and the playhead is set, but before the child
    // gets its parent.
    std::function<void(AbstractLayer& parent, AbstractLayer& child)> arrange;
};

class ParentCompensation : public zdtest::LayerCommandsFixture, public ::testing::WithParamInterface<ParentCase> { };

// Sets a parent and clears it again, comparing the child's world matrix with the one from before.
// Then it undoes both steps and redoes them.
TEST_P(ParentCompensation, KeepsTheWorldTransform)
{
    const auto parent = SolidLayer(L"Parent");
    const auto grand = SolidLayer(L"Grandparent");
    const auto child = SolidLayer(L"Child");
    for (const auto& each : {grand, parent, child})
        AddLinked(each);
    // The new parent has a parent itself, with its own offset and turn, so compensating for the
    // direct parent alone would not be enough.
    parent->SetParentLayerID(grand->ID());
    grand->Properties()->SetStaticValue("position", PropertyValue(Point3{-40, 10, 5}));
    grand->Properties()->SetStaticValue("rotationZ", PropertyValue(15.0f));
    child->SetDimensions(GetParam().dimensions);
    parent->SetDimensions(GetParam().dimensions);
    // Frame 25 is at 1000 ms, halfway between the keyframes at 0 and 2000 of the keyframed cases.
    // The comparison thus covers an interpolated value, not just one stored in a keyframe.
    composition->SetCurrentFrame(25);
    GetParam().arrange(*parent, *child);

    const Matrix4 before = World(child);
    Push(new SetParentLayerCmd(model, child, parent, nullptr));
    ASSERT_EQ(child->ParentLayerID(), parent->ID());
    const Matrix4 under = World(child);
    // Single-precision products and angle round trips through atan2: 1e-2 on values up to a few
    // hundred units.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(under[i], before[i], 1e-2) << "set, element " << i;

    Push(new SetParentLayerCmd(model, child, nullptr, nullptr));
    const Matrix4 cleared = World(child);
    // Compared with the very first matrix, not with the one under the parent, so the errors of
    // both steps together must stay within the tolerance.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(cleared[i], before[i], 1e-2) << "cleared, element " << i;
    // Angles worked out by the compensation must lie from 0 up to but not including 360. A
    // keyframed orientation is left out, since its static value is not what the layer shows.
    if (child->Properties()->IsStatic("orientation")) {
        const auto o = boost::get<Orientation3D>(child->Properties()->StaticValue("orientation"));
        for (float angle : {o.x, o.y, o.z}) {
            EXPECT_GE(angle, 0.0f);
            EXPECT_LT(angle, 360.0f);
        }
    }
    const QString done = Snapshot();
    Stack().undo();
    Stack().undo();
    const Matrix4 back = World(child);
    // Much tighter than above: undo should put the old values back, with no new matrix arithmetic
    // to add rounding.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back[i], before[i], 1e-4) << i;
    Stack().redo();
    Stack().redo();
    EXPECT_EQ(Snapshot(), done);
}

Point3 P(float x, float y, float z) { return {x, y, z}; }

// The cases combine flat and 3D layers with static and keyframed children, because a keyframed
// property needs its compensation in every keyframe and not in one value.
INSTANTIATE_TEST_SUITE_P(
    Layers, ParentCompensation,
    ::testing::Values(ParentCase{"Static2D", LayerDimensions_2D,
                                 [](AbstractLayer& parent, AbstractLayer& child) {
                                     parent.Properties()->SetStaticValue("position", P(100, 50, 0));
                                     parent.Properties()->SetStaticValue("rotationZ", 30.0f);
                                     parent.Properties()->SetStaticValue("scale", Scale3D(200, 200, 100));
                                     child.Properties()->SetStaticValue("position", P(320, 180, 0));
                                     child.Properties()->SetStaticValue("rotationZ", 10.0f);
                                 }},
                      ParentCase{"Keyframed2D", LayerDimensions_2D,
                                 [](AbstractLayer& parent, AbstractLayer& child) {
                                     parent.Properties()->SetStaticValue("position", P(100, 50, 0));
                                     // A uniform scale: under a non-uniform one a turned child would be sheared, which
                                     // no placement can express.
                                     parent.Properties()->SetStaticValue("scale", Scale3D(60, 60, 100));
                                     auto& properties = *child.Properties();
                                     // At 0 and 2000 ms the position runs from (0, 30) to (200,
                                     // 30), the x scale from 100 to 120 and the rotation from 0 to
                                     // 20. At the playhead the child is at (100, 30) with an x
                                     // scale of 110 and a turn of 10.
                                     for (int time : {0, 2000}) {
                                         properties.KeyFrames("position")
                                             .Add(KeyFrame::Create(time, P(time / 10.0f, 30, 0),
                                                                   KeyFrame::TemporalLinear));
                                         properties.KeyFrames("scale").Add(KeyFrame::Create(
                                             time, Scale3D(100 + time / 100.0, 100, 100), KeyFrame::TemporalLinear));
                                         properties.KeyFrames("rotationZ")
                                             .Add(KeyFrame::Create(time, time / 100.0f, KeyFrame::TemporalLinear));
                                     }
                                 }},
                      ParentCase{"Oriented3D", LayerDimensions_3DPlane,
                                 [](AbstractLayer& parent, AbstractLayer& child) {
                                     parent.Properties()->SetStaticValue("position", P(10, 20, 300));
                                     parent.Properties()->SetStaticValue("orientation", Orientation3D(20, 40, 300));
                                     child.Properties()->SetStaticValue("position", P(5, 6, 7));
                                     // 350 lies just below the wrap at 360, so a compensated angle
                                     // can easily cross it and has to be brought back into range.
                                     child.Properties()->SetStaticValue("orientation", Orientation3D(10, 350, 5));
                                 }},
                      ParentCase{"Keyframed3D", LayerDimensions_3DPlane,
                                 [](AbstractLayer& parent, AbstractLayer& child) {
                                     parent.Properties()->SetStaticValue("orientation", Orientation3D(0, 0, 45));
                                     // The child's first angle runs from 0 to 20 and is 10 at the
                                     // playhead, under a parent turned by 45 about another axis.
                                     for (int time : {0, 2000})
                                         child.Properties()
                                             ->KeyFrames("orientation")
                                             .Add(KeyFrame::Create(time, Orientation3D(time / 100.0f, 0, 10),
                                                                   KeyFrame::TemporalLinear));
                                 }}),
    [](const ::testing::TestParamInfo<ParentCase>& info) { return std::string(info.param.name); });

TEST_F(LayerCommands, KeyframedPropertiesKeepTheirShape)
{
    const auto parent = SolidLayer(L"Parent");
    const auto child = SolidLayer(L"Child");
    AddLinked(parent);
    AddLinked(child);
    parent->Properties()->SetStaticValue("position", PropertyValue(Point3{100, 50, 0}));
    auto& keys = child->Properties()->KeyFrames("position");
    keys.Add(KeyFrame::Create(0, PropertyValue(Point3{0, 0, 0}), KeyFrame::TemporalLinear));
    keys.Add(KeyFrame::Create(1000, PropertyValue(Point3{40, 10, 0}), KeyFrame::TemporalLinear));
    Push(new SetParentLayerCmd(model, child, parent, nullptr));
    const auto first = boost::get<Point3>(keys.At(0)->Value());
    // At takes a time here, not a position in the list: this is the keyframe at 1000 ms. It moves
    // from (40, 10) to (-60, -40).
    const auto second = boost::get<Point3>(keys.At(1000)->Value());
    // A pure translation by (100, 50): every keyframe moves by the same offset.
    EXPECT_NEAR(first.x, -100, 1e-3);
    EXPECT_NEAR(first.y, -50, 1e-3);
    // The distance between the keyframes must survive. A compensation worked out for one time and
    // written to both would make them equal.
    EXPECT_NEAR(second.x - first.x, 40, 1e-3);
    EXPECT_NEAR(second.y - first.y, 10, 1e-3);
}

TEST_F(LayerCommands, ANonInvertibleParentLeavesTheValuesAlone)
{
    const auto parent = SolidLayer(L"Flat");
    const auto child = SolidLayer(L"Child");
    AddLinked(parent);
    AddLinked(child);
    // A zero y scale flattens the parent, so its matrix has no inverse and no child value could
    // make up for it.
    parent->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(100, 0, 100)));
    auto* command = new SetParentLayerCmd(model, child, parent, nullptr);
    // Read before the push: no child commands means no placement is going to be rewritten. The
    // link itself is still set, as the last check shows.
    EXPECT_EQ(command->childCount(), 0);
    Push(command);
    EXPECT_EQ(child->ParentLayerID(), parent->ID());
}

TEST_F(LayerCommands, ANegativeAngleIsStoredAsItsTurnPlus360)
{
    const auto parent = SolidLayer(L"Parent");
    const auto child = SolidLayer(L"Child");
    AddLinked(parent);
    AddLinked(child);
    parent->SetDimensions(LayerDimensions_3DPlane);
    child->SetDimensions(LayerDimensions_3DPlane);
    parent->Properties()->SetStaticValue("orientation", PropertyValue(Orientation3D(0, 0, 30)));
    Push(new SetParentLayerCmd(model, child, parent, nullptr));
    const auto o = boost::get<Orientation3D>(child->Properties()->StaticValue("orientation"));
    // Undoing the parent's turn of 30 takes -30, which is stored as -30 + 360 = 330.
    EXPECT_NEAR(o.z, 330.0f, 1e-3);
}

TEST_F(LayerCommands, RedoUndoRedoLeavesTheSameLayers)
{
    const auto parent = SolidLayer(L"Parent");
    const auto child = SolidLayer(L"Child");
    AddLinked(parent);
    AddLinked(child);
    parent->Properties()->SetStaticValue("position", PropertyValue(Point3{100, 50, 0}));
    // Gives the removal and the clearing of the parent something to compensate; with no link they
    // would touch fewer values.
    child->SetParentLayerID(parent->ID());
    layer->SetDimensions(LayerDimensions_3DPlane);
    layer->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(50, 50, 200)));
    // Commands are built one at a time in the loop, since their constructors check indices and
    // references against the shot as it is then. The child is at index 4 for the move, behind the
    // three fixture layers and the parent.
    const std::vector<std::pair<const char*, std::function<AbstractCommand*()>>> rows{
        {"InsertLayer", [&] { return new InsertLayerCmd(model, SolidLayer(L"New"), composition, 1); }},
        {"RemoveLayer", [&] { return new RemoveLayerCmd(model, parent, composition, {}, nullptr); }},
        {"MoveLayer", [&] { return new MoveLayerCmd(model, child, composition, 4, other, 0, nullptr); }},
        {"SetParentLayer", [&] { return new SetParentLayerCmd(model, light, parent, nullptr); }},
        {"ClearParentLayer", [&] { return new SetParentLayerCmd(model, child, nullptr, nullptr); }},
        {"SetLayerDimensions", [&] { return new SetLayerDimensionsCmd(model, layer, LayerDimensions_2D, nullptr); }},
    };
    for (const auto& [name, build] : rows) {
        const QString before = Snapshot();
        Push(build());
        const QString after = Snapshot();
        // A command that did nothing would pass all the comparisons below, so the change itself is
        // checked first.
        EXPECT_NE(after, before) << name;
        Stack().undo();
        EXPECT_EQ(Snapshot(), before) << name;
        Stack().redo();
        EXPECT_EQ(Snapshot(), after) << name;
        // A second undo after the redo shows that redoing did not spoil the state the command
        // keeps for going back.
        Stack().undo();
        EXPECT_EQ(Snapshot(), before) << name;
        Stack().clear();
    }
}

TEST_F(LayerCommands, ALoadedProjectListsItsAssetLayersAndCanRemoveThem)
{
    const auto used = SolidLayer(L"Solid 1");
    AddLinked(used);
    // Sends the whole project through XML, so the instance list checked below is the one built by
    // loading, not the one AddLinked filled.
    XmlDocument xml;
    project->Serialize(xml, xml.AppendRootElementNode(QStringLiteral("Root")));
    const XmlNode element = xml.RootElementNode().ChildNode(QStringLiteral("Project"));
    const auto loaded = Project::CreateFromXml(element, nullptr, nullptr, 0);
    const auto loadedSolid = loaded->Assets().GetByID(solid->ID());
    ASSERT_TRUE(loadedSolid);
    EXPECT_EQ(loadedSolid->Instances().Count(), 1u);

    document->SetProject(loaded);
    const auto shot = std::static_pointer_cast<CompositionAsset>(loaded->Assets().GetByID(composition->ID()));
    auto loadedModel = kesp::ui::composition::CompositionModel::Create(document, shot);
    loadedModel->Reset();
    auto& manager = *document->ModelManager();
    // The loaded shot has the same identifier as the fixture's, so the old model has to leave the
    // registry before the new one takes its place.
    manager.Remove(shot->ID());
    manager.Add(loadedModel);
    // Pushes through the loaded model, not the fixture's. The last layer is the solid one, because
    // AddLinked appended it.
    CommonModel::Push(loadedModel, new RemoveLayerCmd(loadedModel, shot->Layers().Back(), shot, {}, nullptr));
    EXPECT_EQ(loadedSolid->Instances().Count(), 0u);
    Stack().undo();
    EXPECT_EQ(loadedSolid->Instances().Count(), 1u);
}

TEST_F(LayerCommands, ReplacingTheAssetRebuildsTheLayerInPlace)
{
    const auto shown = SolidLayer(L"Solid 1");
    AddLinked(shown);
    const auto blue = SolidAsset::Create(L"Blue", KespColor(0, 0, 1, 1, false), 640, 360, 1.0);
    project->Assets().All().PushBack(blue);
    log.Take();
    Push(new ReplaceLayerAssetCmd(model, composition, shown, blue, nullptr));
    EXPECT_EQ(shown->AssetID(), blue->ID());
    // The layer's instance has to change lists: from one to none on the old asset, from none to
    // one on the new.
    EXPECT_EQ(SolidInstances(), 0u);
    EXPECT_EQ(blue->Instances().Count(), 1u);
    // Observers see a removal and an insertion at the same index, so whatever they built for the
    // old asset is dropped and made anew. The layer object itself stays the same.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Remove 1500 3", "Insert 1500 3"}));
    Stack().undo();
    EXPECT_EQ(shown->AssetID(), solid->ID());
    EXPECT_EQ(SolidInstances(), 1u);
    EXPECT_EQ(blue->Instances().Count(), 0u);
}

TEST_F(LayerCommands, ATransformNodeIsAttachedThroughItsProperty)
{
    // The node belongs to a model instance that is in no shot, and is attached to a layer without
    // being one of the composition's layers itself.
    const auto instance =
        Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Model", qvtl::QvID::Generate(), L"Root");
    const Model3DTransformNodePtr node = instance->TransformNode();
    log.Take();
    Push(new SetParentLayerCmd(model, node, light));
    EXPECT_EQ(node->ParentLayerID(), light->ID());
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Parent Layer"));
    // The link is kept as a property here, so a property message is posted instead of the field
    // message a layer gets. It is the sole line, so no placement value was rewritten along with
    // it.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Property 2702 parentLayerID"});
    Push(new SetParentLayerCmd(model, node, nullptr));
    EXPECT_TRUE(node->ParentLayerID().IsNull());
    EXPECT_EQ(Stack().text(1), QStringLiteral("Clear Parent Layer"));
    // The first undo brings back the cleared link, the second the state before there was any.
    Stack().undo();
    EXPECT_EQ(node->ParentLayerID(), light->ID());
    Stack().undo();
    EXPECT_TRUE(node->ParentLayerID().IsNull());
}

} // namespace
