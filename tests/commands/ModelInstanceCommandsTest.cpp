// Inserting, removing and moving 3D model instances and their animation instances.

#include "StructureFixture.h"

#include "commands/ModelInstanceCommands.h"
#include "common/CommandTransaction.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// Two 3D model layers in the composite shot; the first holds one instance playing one animation.
class ModelInstanceCommands : public zdtest::StructureFixture {
protected:
    void SetUp() override
    {
        StructureFixture::SetUp();
        robot = Model3DAsset::Create(L"/media/robot.fbx");
        walk = Model3DAnimationAsset::Create(L"/media/walk.fbx");
        project->Assets().All().PushBack(robot);
        project->Assets().All().PushBack(walk);
        first = Model3DLayer::Create(L"Models", 640, 360, 0, 250);
        second = Model3DLayer::Create(L"More", 640, 360, 0, 250);
        // The tests count on this order: the shot holds the first layer at index 3 and the second
        // right after it at 4. The second layer starts with no instances, so index 0 is its one
        // valid insert position.
        InsertAt(first, 3);
        InsertAt(second, 4);
        placed = Instance();
        first->Model3DAssetInstances().PushBack(placed);
        playing = Model3DAnimationAssetInstance::Create(walk->ID(), L"Walk");
        placed->AnimationInstances().PushBack(playing);
        // The lists are filled directly here and not through commands, so the parent IDs and the
        // assets' instance lists are set by hand to match what a connected instance looks like.
        playing->SetParentInstanceID(placed->ID());
        placed->SetParentCompositionID(composition->ID());
        placed->SetParentLayerID(first->ID());
        // Robot and walk each start with one connected instance. The counts in the tests build on
        // that: 2 while a further instance is inserted, 1 again once it is removed.
        robot->Instances().Append(placed->AssetInstance());
        walk->Instances().Append(playing->AssetInstance());
        // The model caches only what it was told of: rebuild it from the shot.
        model->Reset();
        // Throws away whatever setup logged, so that each later Take returns just the messages of
        // the test's own steps.
        log.Take();
    }
    Model3DAssetInstancePtr Instance() const { return Model3DAssetInstance::Create(*robot); }

    std::shared_ptr<Model3DAsset> robot;
    std::shared_ptr<Model3DAnimationAsset> walk;
    std::shared_ptr<Model3DLayer> first, second;
    Model3DAssetInstancePtr placed;
    Model3DAnimationAssetInstancePtr playing;
};

// Each row breaks one precondition checked by a constructor. An insert index may equal the count,
// which appends, but not pass it: the placed instance has one animation, so 1 would append and 2
// throws. The second layer is empty, so moving to 1 throws already.
TEST_F(ModelInstanceCommands, ConstructionChecksBuildNothing)
{
    // Created but put in no layer's list, so looking it up in the first layer has to fail even
    // though it comes from the same asset as the placed instance.
    const auto loose = Instance();
    const auto looseAnimation = Model3DAnimationAssetInstance::Create(walk->ID(), L"Run");
    // The rows hold callables, not commands, because the constructors must run inside the try
    // block below. When a constructor throws, the language frees the memory that new took, so
    // nothing is left to delete.
    const std::vector<std::pair<std::function<void()>, const char*>> rows = {
        {[&] { new InsertModelInstanceCmd(model, loose, first, 2); },
         "Index to insert 3D model instance is out of range."},
        {[&] { new RemoveModelInstanceCmd(model, loose, first); }, "Item was not found in its parent's list."},
        {[&] { new MoveModelInstanceCmd(model, loose, first, 0, second, 0); },
         "3D model instance was not found at the source index."},
        {[&] { new MoveModelInstanceCmd(model, placed, first, 0, second, 1); },
         "Index to move 3D model instance to is out of range."},
        {[&] { new InsertModelAnimationInstanceCmd(model, looseAnimation, placed, 2); },
         "Index to insert 3D model animation instance is out of range."},
        {[&] { new RemoveModelAnimationInstanceCmd(model, looseAnimation, placed); },
         "Item was not found in its parent's list."},
    };
    const QString before = ProjectXml();
    for (const auto& [build, text] : rows) {
        {
            // The inner braces end the transaction before the stack is counted. A refused command
            // must not leave an empty "Edit" step behind.
            CommandTransaction transaction(model, QStringLiteral("Edit"));
            try {
                build();
                ADD_FAILURE() << "no exception for " << text;
            } catch (const std::exception& error) {
                EXPECT_STREQ(error.what(), text);
            }
        }
        EXPECT_EQ(Stack().count(), 0) << text;
    }
    EXPECT_EQ(ProjectXml(), before);
}

TEST_F(ModelInstanceCommands, InsertConnectsBeforeItsMessageAndRemoveClearsAfter)
{
    // Samples the state at the moment each message arrives, which checks made after Push cannot
    // see. On insert the parent ID and the asset link must already be in place. On removal the
    // link is already gone while the parent ID still stands, and it is cleared only afterwards.
    struct Watcher : ModelObserverAdaptor<CommonModel> {
        void OnMessage(const Message& message) override
        {
            if (message.Type() == 1 || message.Type() == 2)
                seen.push_back(instance->ParentLayerID() == layer && robot->Instances().Count() == expected);
        }
        Model3DAssetInstancePtr instance;
        std::shared_ptr<Model3DAsset> robot;
        qvtl::QvID layer;
        std::size_t expected = 0;
        std::vector<bool> seen;
    } watcher;
    const auto added = Instance();
    // Added to the instance directly and not linked to the walk asset, so the rise of that asset's
    // count to 2 comes from the insert command.
    added->AnimationInstances().PushBack(Model3DAnimationAssetInstance::Create(walk->ID(), L"Walk 2"));
    watcher.instance = added;
    watcher.robot = robot;
    watcher.layer = second->ID();
    watcher.expected = 2;
    // Attach only after the fields are filled, as OnMessage dereferences the instance and the
    // robot without a null check.
    watcher.SetModel(model);
    const QString before = ProjectXml();
    Push(new InsertModelInstanceCmd(model, added, second, 0));
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Insert 3D Model Instance"));
    EXPECT_EQ(walk->Instances().Count(), 2u); // its animation instance too
    // Must change before the removal is pushed, since the watcher compares against it during the
    // push: one of robot's two instances is unlinked by the time the messages arrive.
    watcher.expected = 1;
    Push(new RemoveModelInstanceCmd(model, added, second));
    // The instance, then its animation and root node that the model announces after it; on removal
    // the same three the other way round.
    EXPECT_EQ(watcher.seen, (std::vector<bool>(6, true)));
    EXPECT_TRUE(added->ParentLayerID().IsNull());
    EXPECT_EQ(walk->Instances().Count(), 1u);
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"Insert 2700 0", "Insert 3100 0", "Insert 2702 0", "Remove 2702 0",
                                        "Remove 3100 0", "Remove 2700 0"}));
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    // The watcher is a local of this test, so it is detached from the model before it is
    // destroyed.
    watcher.SetModel(nullptr);
}

TEST_F(ModelInstanceCommands, MovesNeitherConnectNorDisconnect)
{
    // Put in the second layer but never linked to the robot asset. The count of 1 expected after
    // the move is therefore the placed instance alone.
    const auto other = Instance();
    second->Model3DAssetInstances().PushBack(other);
    other->SetParentCompositionID(composition->ID());
    other->SetParentLayerID(second->ID());
    const QString before = ProjectXml();
    // The index equal to the target's count appends.
    Push(new MoveModelInstanceCmd(model, placed, first, 0, second, 1));
    EXPECT_EQ(second->Model3DAssetInstances().At(1), placed);
    EXPECT_EQ(placed->ParentLayerID(), second->ID());
    EXPECT_EQ(robot->Instances().Count(), 1u);
    // One Move message from 0 to 1 and no Insert or Remove pair: observers see the same instance
    // change place.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Move 2700 0 1"});
    const QString moved = ProjectXml();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    EXPECT_EQ(ProjectXml(), moved);
    log.Take();

    // An animation instance moved to another model instance takes its parents.
    Push(new MoveModelAnimationInstanceCmd(model, playing, placed, 0, other, 0));
    EXPECT_EQ(playing->ParentInstanceID(), other->ID());
    EXPECT_EQ(walk->Instances().Count(), 1u);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Move 3100 0 0"});
    Stack().undo();
    EXPECT_EQ(placed->AnimationInstances().At(0), playing);
    log.Take();

    const auto run = Model3DAnimationAssetInstance::Create(walk->ID(), L"Run");
    Push(new InsertModelAnimationInstanceCmd(model, run, placed, 1));
    EXPECT_EQ(run->ParentInstanceID(), placed->ID());
    Push(new RemoveModelAnimationInstanceCmd(model, run, placed));
    // The walk animation is back at index 0 after the undo, so index 1 appends the new one, and
    // the removal reports that same index.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Insert 3100 1", "Remove 3100 1"}));
    EXPECT_EQ(walk->Instances().Count(), 1u);
}

TEST_F(ModelInstanceCommands, AMoveClearsTheNodePicksOfItsTargetLayer)
{
    // The root picks the target layer, a child picks another layer, a grandchild the target.
    const auto root = placed->TransformNode();
    const auto arm = Model3DTransformNode::Create(qvtl::QvID(), L"Arm");
    const auto hand = Model3DTransformNode::Create(qvtl::QvID(), L"Hand");
    root->AppendChildNode(arm);
    arm->AppendChildNode(hand);
    const auto pick = [](const Model3DTransformNodePtr& node, const qvtl::QvID& id) {
        node->Properties()->SetStaticValue("parentLayerID", PropertyValue(id));
    };
    pick(root, second->ID());
    pick(arm, layer->ID());
    pick(hand, second->ID());
    // The names cover the whole node tree, one entry per node with the child's after the root's,
    // so picks on nested nodes are found as well.
    const auto names = root->LayerPickerPropertyNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1].objectId, arm->ID());
    EXPECT_EQ(names[2].keys, std::vector<std::string>{"parentLayerID"});

    // The pass without rows has to come first: arm and hand were attached after the setup's Reset,
    // and once Reset has run again their rows stay for the rest of the test.
    for (const bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "nodes with rows" : "nodes without rows");
        if (rows)
            model->Reset(); // the rows now include the instance's nodes
        const QString before = ProjectXml();
        auto* move = new MoveModelInstanceCmd(model, placed, first, 0, second, 0);
        // One child for the root and one for the hand, which both pick the target layer. The arm
        // picks another layer and gets none. This is checked before Push, which hands the command
        // to the stack.
        ASSERT_EQ(move->childCount(), 2);
        EXPECT_EQ(move->child(0)->text(), QStringLiteral("Set 3D Model Transform Node "));
        Push(move);
        EXPECT_TRUE(root->ParentLayerID().IsNull());
        EXPECT_EQ(arm->ParentLayerID(), layer->ID());
        EXPECT_TRUE(hand->ParentLayerID().IsNull());
        EXPECT_EQ(placed->ParentLayerID(), second->ID());
        const QString moved = ProjectXml();
        Stack().undo();
        EXPECT_EQ(root->ParentLayerID(), second->ID());
        EXPECT_EQ(hand->ParentLayerID(), second->ID());
        EXPECT_EQ(ProjectXml(), before);
        Stack().redo();
        EXPECT_EQ(ProjectXml(), moved);
        // Puts the instance back at index 0 of the first layer, where the next pass and the last
        // move below expect it.
        Stack().undo();
    }

    // A move into the layer that no node picks builds no child.
    pick(root, first->ID());
    pick(hand, first->ID());
    // Root and hand now pick the layer the instance leaves, which calls for no reset; only picks
    // of the target layer do.
    auto* plain = new MoveModelInstanceCmd(model, placed, first, 0, second, 0);
    EXPECT_EQ(plain->childCount(), 0);
    // Never pushed, so no stack owns the command and the test has to delete it.
    delete plain;
}

} // namespace
