// Clip windows of 3D model and 3D effect layers, and transform nodes of 3D models, keep their
// place in the world when they are hung on another layer or taken off it.

#include "StructureFixture.h"

#include "commands/SetClipWindowParentLayerCmd.h"
#include "commands/SetParentLayerCmd.h"
#include "engines/ledra/core/Orientation3D.h"
#include "engines/ledra/layers/ClipWindow.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"

#include <boost/variant/get.hpp>

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using Lines = std::vector<std::string>;

// Fixture with a 3D anchor that is moved, turned and scaled, and a model layer whose clip window
// has its own place. Since the anchor has no identity part, a clip window hung on it stays put
// only if its position, orientation and scale are all recalculated.
class ClipWindowParenting : public zdtest::StructureFixture {
protected:
    void SetUp() override
    {
        StructureFixture::SetUp();
        anchor = SolidLayer(L"Anchor");
        AddLinked(anchor);
        anchor->SetDimensions(LayerDimensions_3DPlane);
        anchor->Properties()->SetStaticValue("position", PropertyValue(Point3{120, -40, 30}));
        anchor->Properties()->SetStaticValue("orientation", PropertyValue(Orientation3D(10, 20, 30)));
        anchor->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(150, 150, 150)));
        modelLayer = Model3DLayer::Create(L"Model", 320, 240, 0, 250);
        InsertAt(modelLayer, composition->Layers().Count());
        auto& clip = *modelLayer->Properties();
        clip.SetStaticValue("clipPosition", PropertyValue(Point3{5, 6, 7}));
        clip.SetStaticValue("clipOrientation", PropertyValue(Orientation3D(0, 45, 0)));
        // The two keyframes give an x scale of 100 at time 0 and 100 + 4000 / 100 = 140 at time
        // 4000, while y and z stay at 100.
        for (int time : {0, 4000})
            clip.KeyFrames("clipScale")
                .Add(KeyFrame::Create(time, Scale3D(100 + time / 100.0, 100, 100), KeyFrame::TemporalLinear));
        // The layers and properties above were set directly on the objects, not through commands,
        // so the model is reset before a test pushes anything.
        model->Reset();
    }

    // Reads the clip window's matrix at the playhead. No test here moves the playhead, so two
    // results differ only by what a command changed.
    Matrix4 ClipWorld() const
    {
        return modelLayer->ClipWorldTransformationAtTime(modelLayer->PlayheadRelativeTime(project->Assets()), project,
                                                         true);
    }
    static void ExpectSame(const Matrix4& a, const Matrix4& b, const char* what)
    {
        // Products of a few float matrices with translations of some hundreds: well inside 1e-2.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a[i], b[i], 1e-2) << what << " element " << i;
    }

    std::shared_ptr<AssetLayer> anchor;
    std::shared_ptr<Model3DLayer> modelLayer;
};

TEST_F(ClipWindowParenting, TheClipWindowKeepsItsPlaceUnderANewParentAndBack)
{
    const Matrix4 world = ClipWorld();
    const QString before = ProjectXml();
    // The command is examined before it is pushed, because an undo stack owns what is pushed on it
    // and may delete it.
    auto* command = new SetModel3DClipWindowParentLayerCmd(model, modelLayer, anchor);
    EXPECT_EQ(command->text(), QStringLiteral("Set Clip Window Parent Layer"));
    EXPECT_EQ(ProjectXml(), before) << "building changes nothing";
    // Setting the parent alone would move the window, so at least one further child has to make up
    // for it.
    ASSERT_GE(command->childCount(), 2);
    // Drops what was logged up to here, so that the first line taken after the push comes from the
    // command.
    log.Take();
    Push(command);
    const Lines lines = log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Property 1507 clipWindowParentLayerID") << "the parent is set before the rest";
    EXPECT_EQ(ClipWindow::ParentLayerID(*modelLayer->Properties()), anchor->ID());
    ExpectSame(ClipWorld(), world, "under the anchor");
    // The keyframed scale keeps its shape: every keyframe scaled by the same ratio.
    const auto& keys = modelLayer->Properties()->KeyFrames("clipScale");
    // The ratio is compared, not the values: if the new parent makes every key k times as large,
    // 100k and 140k still give 1.4.
    const auto first = boost::get<Scale3D>(keys.At(0)->Value());
    const auto last = boost::get<Scale3D>(keys.At(4000)->Value());
    EXPECT_NEAR(last.x / first.x, 140.0 / 100.0, 1e-4);

    auto* clear = new SetModel3DClipWindowParentLayerCmd(model, modelLayer, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("Clear Clip Window Parent Layer"));
    Push(clear);
    EXPECT_TRUE(ClipWindow::ParentLayerID(*modelLayer->Properties()).IsNull());
    // Compared with the matrix from before the first command, so the deviations of both steps
    // together must stay within the tolerance.
    ExpectSame(ClipWorld(), world, "back in the world");

    // Undo is held to the exact XML text, not to a tolerance, so the old values must come back as
    // they were and not as the result of an inverse calculation.
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
}

TEST_F(ClipWindowParenting, ANodeKeepsItsPlaceWhenAttachedToALayer)
{
    const auto instance =
        Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Model", qvtl::QvID::Generate(), L"Root");
    modelLayer->Model3DAssetInstances().PushBack(instance);
    const Model3DTransformNodePtr node = instance->TransformNode();
    node->Properties()->SetStaticValue("position", PropertyValue(Point3{10, 20, 30}));
    node->Properties()->SetStaticValue("orientation", PropertyValue(Orientation3D(15, 0, 5)));
    model->Reset();
    // The attach command is given only the node, so this first makes sure that the model can find
    // the layer the node belongs to.
    ASSERT_EQ(model->GetLayer(node->ID(), TypeModel3DTransformNode), LayerPtr(modelLayer));

    const auto time = modelLayer->PlayheadRelativeTime(project->Assets());
    // Calculates the node's matrix anew on each call, at the one time taken above, so it can be
    // called before and after each command.
    const auto world = [&] {
        return node->WorldTransformationAtTime(time, project, modelLayer->ParentContainer(), *modelLayer, true, true,
                                               true);
    };
    const Matrix4 before = world();
    const QString xml = ProjectXml();
    auto* attach = new SetParentLayerCmd(model, node, anchor);
    EXPECT_GE(attach->childCount(), 1);
    Push(attach);
    EXPECT_EQ(node->ParentLayerID(), anchor->ID());
    ExpectSame(world(), before, "attached");
    Push(new SetParentLayerCmd(model, node, nullptr));
    ExpectSame(world(), before, "detached");
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), xml);
}

} // namespace
