#include "CompositionFixtures.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kesp::ledra;
using namespace zdtest::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

// Single-precision sin/cos of 90 degrees and chained 4x4 products leave residues near 1e-5 on
// values of about 100; 1e-3 is far below any wrong result these tests could meet.
constexpr float kTolerance = 1e-3f;

void ExpectPoint(const Point3& actual, float x, float y, float z)
{
    EXPECT_NEAR(actual.x, x, kTolerance);
    EXPECT_NEAR(actual.y, y, kTolerance);
    EXPECT_NEAR(actual.z, z, kTolerance);
}

/// Parent P: frames 10.., position keyed linearly (0, 0, 0) at 0 ms to (100, 0, 0) at 1000 ms,
/// rotationZ 90 (a quarter turn clockwise on screen, y up), scale 200 %. Child C: frames 20.., position (10, 0, 0),
/// anchor (5, 5, 0). Frame rate 25: C's time t is P's time t + 400 ms.
struct ParentChain : ::testing::Test {
    void SetUp() override
    {
        parent = PointLayer::Create(L"P", 10, 200);
        PropertyManager& p = *parent->Properties();
        p.KeyFrames("position").Add(KeyFrame::Create(0, PropertyValue(Point3{0, 0, 0}), KeyFrame::TemporalLinear));
        p.KeyFrames("position").Add(KeyFrame::Create(1000, PropertyValue(Point3{100, 0, 0}), KeyFrame::TemporalLinear));
        p.SetStaticValue("rotationZ", PropertyValue(90.0f));
        p.SetStaticValue("scale", PropertyValue(Scale3D(200.0, 200.0, 100.0)));

        child = AssetLayer::Create(qvtl::QvID::Generate(), L"C", 20, 200, true, false);
        child->Properties()->SetStaticValue("position", PropertyValue(Point3{10, 0, 0}));
        child->Properties()->SetStaticValue("anchorPoint", PropertyValue(Point3{5, 5, 0}));
        child->SetParentLayerID(parent->ID());

        container = std::make_shared<TestLayerContainer>(25.0);
        container->layers = {parent, child};
        parent->SetParentComposition(qvtl::QvID::Generate(), container);
        child->SetParentComposition(parent->ParentCompositionID(), container);
    }

    std::shared_ptr<PointLayer> parent;
    std::shared_ptr<AssetLayer> child;
    std::shared_ptr<TestLayerContainer> container;
};

TEST_F(ParentChain, WorldMatrixReadsEachLayerAtItsOwnTime)
{
    // At C's 200 ms, P is at 600 ms: position (60, 0, 0).
    const Matrix4 world = child->WorldTransformationAtTime(200, nullptr, true);
    // C's anchor lands on C's position (10, 0, 0) in P's space; P scales it by 2 to (20, 0),
    // turns it clockwise by 90 degrees to (0, -20) and moves it by (60, 0).
    ExpectPoint(world.TransformPoint(Point3{5, 5, 0}), 60, -20, 0);
    // One unit along C's x: (11, 0) in P, (22, 0) scaled, (0, -22) turned.
    ExpectPoint(world.TransformPoint(Point3{6, 5, 0}), 60, -22, 0);
    // The parent part alone: P's placement at 600 ms.
    const Matrix4 parentOnly =
        child->ParentTransformationAtTime(200, nullptr, true, true, qvtl::QvID::Null(), nullptr, true);
    ExpectPoint(parentOnly.TransformPoint(Point3{1, 0, 0}), 60, -2, 0);
}

TEST_F(ParentChain, KeyFramesMoveTheChildThroughTheParent)
{
    // At C's 600 ms, P is at 1000 ms: the last key frame, (100, 0, 0).
    ExpectPoint(child->WorldTransformationAtTime(600, nullptr, true).TransformPoint(Point3{5, 5, 0}), 100, -20, 0);
    // Past the last key frame the value holds.
    ExpectPoint(child->WorldTransformationAtTime(2000, nullptr, true).TransformPoint(Point3{5, 5, 0}), 100, -20, 0);
    // The child's own key frames are read at the child's time.
    child->Properties()->KeyFrames("rotationZ").Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalLinear));
    child->Properties()
        ->KeyFrames("rotationZ")
        .Add(KeyFrame::Create(400, PropertyValue(-90.0f), KeyFrame::TemporalLinear));
    // At 200 ms C turns by -45 degrees (counter-clockwise): its x axis (1, 0) becomes
    // (0.7071, 0.7071) in P, which P scales to (1.4142, 1.4142) and turns clockwise to
    // (1.4142, -1.4142) around P's origin.
    const Matrix4 world = child->WorldTransformationAtTime(200, nullptr, true);
    const Point3 origin = world.TransformPoint(Point3{5, 5, 0});
    const Point3 alongX = world.TransformPoint(Point3{6, 5, 0});
    EXPECT_NEAR(alongX.x - origin.x, 1.41421f, kTolerance);
    EXPECT_NEAR(alongX.y - origin.y, -1.41421f, kTolerance);
}

TEST_F(ParentChain, FractionalTimesReadEveryLayerBetweenWholeMilliseconds)
{
    // P moves 0.1 px a millisecond; C's 200.25 ms is P's 600.25 ms: position (60.025, 0, 0).
    struct Row {
        double time;
        float x;
    };
    for (const Row& row : {Row{200.0, 60.0f}, Row{200.25, 60.025f}, Row{200.5, 60.05f}, Row{-400.5, 0.0f}}) {
        SCOPED_TRACE(row.time);
        ExpectPoint(child->WorldTransformationAtFractionalTime(row.time, nullptr).TransformPoint(Point3{5, 5, 0}),
                    row.x, -20, 0);
    }
    // At a whole millisecond the fractional form is the whole-millisecond form.
    const Matrix4 whole = child->WorldTransformationAtTime(321, nullptr, true);
    const Matrix4 fractional = child->WorldTransformationAtFractionalTime(321.0, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(fractional[i], whole[i]);
}

TEST_F(ParentChain, SubMillisecondSamplesOfOneFrameAreAllDistinct)
{
    // 20 samples across a 60 fps frame are 0.833 ms apart: none may fall on the same value.
    std::vector<float> xs;
    for (int i = 0; i < 20; ++i) {
        const double t = 200.0 + (1000.0 / 60.0) * (i + 0.5) / 20.0;
        xs.push_back(child->WorldTransformationAtFractionalTime(t, nullptr).TransformPoint(Point3{5, 5, 0}).x);
    }
    for (std::size_t i = 1; i < xs.size(); ++i)
        EXPECT_GT(xs[i] - xs[i - 1], 0.05f) << i;
}

TEST_F(ParentChain, ChainStopsAtTheNamedLayerAndWithoutParents)
{
    const Matrix4 own = child->TransformationAtTime(200, true);
    const Matrix4 stopped = child->WorldTransformationAtTime(200, nullptr, true, true, parent->ID(), true);
    const Matrix4 withoutParents =
        child->WorldTransformationAtTime(200, nullptr, true, false, qvtl::QvID::Null(), true);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(stopped[i], own[i], kTolerance);
        EXPECT_NEAR(withoutParents[i], own[i], kTolerance);
    }
    ExpectPoint(own.TransformPoint(Point3{5, 5, 0}), 10, 0, 0);
}

TEST_F(ParentChain, GrandparentsChainInOrder)
{
    auto top = PointLayer::Create(L"Top", 0, 200);
    top->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, 50}));
    parent->SetParentLayerID(top->ID());
    container->layers.push_back(top);
    ExpectPoint(child->WorldTransformationAtTime(200, nullptr, true).TransformPoint(Point3{5, 5, 0}), 60, -20, 50);
}

TEST_F(ParentChain, LoopsAndMissingParentsCutTheChainInsteadOfHanging)
{
    parent->SetParentLayerID(child->ID()); // C -> P -> C
    bool cut = false;
    const Matrix4 m = child->ParentTransformationAtTime(200, nullptr, true, true, qvtl::QvID::Null(), &cut, true);
    EXPECT_TRUE(cut);
    ExpectPoint(m.TransformPoint(Point3{1, 0, 0}), 60, -2, 0); // P alone

    parent->SetParentLayerID(qvtl::QvID::Generate()); // a layer that is not in the composite shot
    child->ParentTransformationAtTime(200, nullptr, true, true, qvtl::QvID::Null(), &cut, true);
    EXPECT_TRUE(cut);

    parent->SetParentLayerID(qvtl::QvID::Null());
    child->ParentTransformationAtTime(200, nullptr, true, true, qvtl::QvID::Null(), &cut, true);
    EXPECT_FALSE(cut);
    EXPECT_EQ(child->ParentLayer(), parent);
}

TEST_F(ParentChain, ModelNodesChainFromTheLayerWorld)
{
    auto model = Model3DLayer::Create(L"Model", 100, 100, 20, 200);
    model->SetParentLayerID(parent->ID());
    model->SetParentComposition(parent->ParentCompositionID(), container);
    container->layers.push_back(model);
    auto instance = MakeModelInstance();
    model->Model3DAssetInstances().PushBack(instance);
    const Model3DTransformNodePtr& root = instance->TransformNode();
    root->Properties()->SetStaticValue("position", PropertyValue(Point3{1, 0, 0}));
    const Model3DTransformNodePtr& arm = root->ChildNodes().At(0);
    arm->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 2, 0}));
    const Model3DTransformNodePtr& hand = arm->ChildNodes().At(0);

    const Matrix4 layerWorld = model->WorldTransformationAtTime(200, nullptr, true);
    // The hand's origin: (1, 2, 0) in the layer, (2, 4) scaled by P, (4, -2) turned clockwise,
    // (64, -2) moved.
    ExpectPoint(hand->WorldTransformationAtTime(200, layerWorld).TransformPoint(Point3{}), 64, -2, 0);
    ExpectPoint(hand->ParentTransformationAtTime(200).TransformPoint(Point3{}), 1, 2, 0);
}

TEST_F(ParentChain, ModelNodesAttachedToALayerFollowThatLayer)
{
    auto model = Model3DLayer::Create(L"Model", 100, 100, 20, 200);
    model->SetParentLayerID(parent->ID());
    model->SetParentComposition(parent->ParentCompositionID(), container);
    auto holder = PointLayer::Create(L"Holder", 0, 200);
    holder->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, -20}));
    container->layers.push_back(model);
    container->layers.push_back(holder);
    auto instance = MakeModelInstance();
    model->Model3DAssetInstances().PushBack(instance);
    const Model3DTransformNodePtr& hand = instance->TransformNode()->ChildNodes().At(0)->ChildNodes().At(0);
    hand->Properties()->SetStaticValue("position", PropertyValue(Point3{1, 1, 1}));

    // Not attached: the layer's world, then the node chain (all at rest), then the node. P
    // scales (1, 1, 1) to (2, 2, 1) (z at 100 %), turns it clockwise to (2, -2, 1) and moves it by 60.
    ExpectPoint(
        hand->WorldTransformationAtTime(200, nullptr, container, *model, true, true, true).TransformPoint(Point3{}), 62,
        -2, 1);
    hand->Properties()->SetStaticValue("parentLayerID", PropertyValue(holder->ID()));
    EXPECT_EQ(hand->ParentLayerID(), holder->ID());
    ExpectPoint(
        hand->WorldTransformationAtTime(200, nullptr, container, *model, true, true, true).TransformPoint(Point3{}), 1,
        1, -19);
    // A layer that is not in the composite shot leaves the node in its chain.
    hand->Properties()->SetStaticValue("parentLayerID", PropertyValue(qvtl::QvID::Generate()));
    ExpectPoint(
        hand->WorldTransformationAtTime(200, nullptr, container, *model, true, true, true).TransformPoint(Point3{}), 62,
        -2, 1);
}

TEST(PlacementReaderTest, ReadsThePlacementAsTheLayerDoesAtEveryTime)
{
    // Layers with and without an anchor point and a scale, each with some parts keyed (of every
    // temporal kind) and others still at values off their defaults: the reader, which reads the
    // still parts once, gives the very matrix of `TransformationAtFractionalTime`.
    const auto key = [](AbstractLayer& layer, const char* name, TimeMs time, const PropertyValue& value,
                        KeyFrame::KeyFrameTemporalType type) {
        layer.Properties()->KeyFrames(name).Add(KeyFrame::Create(time, value, type));
    };
    struct Case {
        const char* name;
        std::function<std::shared_ptr<AbstractLayer>()> build;
    };
    const Case cases[] = {
        {"asset layer, position and scale keyed",
         [&] {
             std::shared_ptr<AbstractLayer> layer = AssetLayer::Create(qvtl::QvID::Null(), L"A", 0, 100, true, true);
             layer->Properties()->SetStaticValue("anchorPoint", Point3{10.f, -4.f, 2.f});
             layer->Properties()->SetStaticValue("rotationZ", 33.f);
             layer->Properties()->SetStaticValue("orientation", Orientation3D(5.f, 0.f, 12.f));
             key(*layer, "position", 0, Point3{0.f, 0.f, 0.f}, KeyFrame::TemporalLinear);
             key(*layer, "position", 400, Point3{40.f, 8.f, -20.f}, KeyFrame::TemporalSmooth);
             key(*layer, "position", 900, Point3{-5.f, 30.f, 10.f}, KeyFrame::TemporalConstant);
             key(*layer, "scale", 100, Scale3D(100.0, 100.0, 100.0), KeyFrame::TemporalLinear);
             key(*layer, "scale", 700, Scale3D(180.0, 60.0, 100.0), KeyFrame::TemporalLinear);
             return layer;
         }},
        {"camera, turns keyed",
         [&] {
             std::shared_ptr<AbstractLayer> layer = CameraLayer::Create(L"C", 0, 100);
             layer->Properties()->SetStaticValue("position", Point3{100.f, 50.f, -800.f});
             key(*layer, "rotationX", 0, 0.f, KeyFrame::TemporalLinear);
             key(*layer, "rotationX", 600, 45.f, KeyFrame::TemporalSmooth);
             key(*layer, "rotationY", 200, -10.f, KeyFrame::TemporalConstant);
             key(*layer, "rotationY", 800, 80.f, KeyFrame::TemporalLinear);
             key(*layer, "orientation", 0, Orientation3D(0.f, 0.f, 0.f), KeyFrame::TemporalLinear);
             key(*layer, "orientation", 1000, Orientation3D(0.f, 90.f, 0.f), KeyFrame::TemporalLinear);
             return layer;
         }},
        {"point layer, nothing keyed",
         [&] {
             std::shared_ptr<AbstractLayer> layer = PointLayer::Create(L"P", 0, 100);
             layer->Properties()->SetStaticValue("position", Point3{3.f, 4.f, 5.f});
             layer->Properties()->SetStaticValue("scale", Scale3D(50.0, 200.0, 100.0));
             layer->Properties()->SetStaticValue("rotationY", -20.f);
             return layer;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<AbstractLayer> layer = c.build();
        const AbstractLayer::PlacementReader reader(*layer);
        for (const double time : {-50.0, 0.0, 99.5, 100.0, 250.25, 400.0, 650.0, 899.75, 1200.0}) {
            SCOPED_TRACE(time);
            const Matrix4 expected = layer->TransformationAtFractionalTime(time);
            const Matrix4 read = reader.At(time);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(read[i], expected[i]) << i;
        }
    }
}

TEST(Model3DInstanceTest, NodesFollowTheGroupTreeOfTheModel)
{
    auto asset = Model3DAsset::Create(L"/tmp/robot.obj");
    ASSERT_NE(asset->RootGroup(), nullptr);
    auto arm = Model3DGroup::Create(L"arm");
    arm->AppendChildGroup(Model3DGroup::Create(L"hand"));
    asset->RootGroup()->AppendChildGroup(arm);
    asset->RootGroup()->AppendChildGroup(Model3DGroup::Create(L"head"));

    const Model3DAssetInstancePtr instance = Model3DAssetInstance::Create(*asset);
    EXPECT_EQ(instance->AssetID(), asset->ID());
    const Model3DTransformNodePtr& root = instance->TransformNode();
    EXPECT_EQ(root->GroupID(), asset->RootGroup()->ID());
    ASSERT_EQ(root->ChildNodes().Count(), 2u);
    EXPECT_EQ(root->ChildNodes().At(0)->GroupName(), L"arm");
    EXPECT_EQ(root->ChildNodes().At(0)->GroupID(), arm->ID());
    EXPECT_EQ(root->ChildNodes().At(1)->GroupName(), L"head");
    ASSERT_EQ(root->ChildNodes().At(0)->ChildNodes().Count(), 1u);
    EXPECT_EQ(root->ChildNodes().At(0)->ChildNodes().At(0)->ParentNode(), root->ChildNodes().At(0));
}

TEST(ClipWindowTest, ClipWindowFollowsItsParentLayer)
{
    auto container = std::make_shared<TestLayerContainer>(30.0);
    auto anchor = PointLayer::Create(L"Anchor", 0, 100);
    anchor->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, -20}));
    auto model = Model3DLayer::Create(L"Model", 100, 100, 0, 100);
    model->Properties()->SetStaticValue("clipWindowParentLayerID", PropertyValue(anchor->ID()));
    model->Properties()->SetStaticValue("clipPosition", PropertyValue(Point3{3, 0, 0}));
    container->layers = {anchor, model};
    model->SetParentComposition(qvtl::QvID::Generate(), container);
    ExpectPoint(model->ClipWorldTransformationAtTime(0, nullptr, true).TransformPoint(Point3{}), 3, 0, -20);
    ExpectPoint(model->ClipTransformationAtTime(0, nullptr, true).TransformPoint(Point3{}), 3, 0, 0);
}

} // namespace

// The shot's layer simulation: without behaviour effects the simulated transform is each
// layer's keyframed world matrix at the layer's own time of the sub-frame.
TEST(LayerSimulationTest, KeepsEachLayersWorldPerSubFrameAndFollowsChanges)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    auto parent = PointLayer::Create(L"P", 10, 200);
    auto child = AssetLayer::Create(qvtl::QvID::Generate(), L"C", 20, 200, true, false);
    for (const LayerPtr& layer : {LayerPtr(parent), LayerPtr(child)}) {
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
    }
    child->SetParentLayerID(parent->ID());
    PropertyManager& p = *parent->Properties();
    p.KeyFrames("position").Add(KeyFrame::Create(0, PropertyValue(Point3{0, 0, 0}), KeyFrame::TemporalLinear));
    p.KeyFrames("position").Add(KeyFrame::Create(1000, PropertyValue(Point3{100, 0, 0}), KeyFrame::TemporalLinear));
    child->Properties()->SetStaticValue("position", PropertyValue(Point3{10, 0, 0}));

    Matrix4 m;
    EXPECT_FALSE(shot->GetCachedLayerTransform(child->ID(), 30.0, m)) << "nothing simulated yet";
    EXPECT_EQ(m, Matrix4());
    // Sub-frame 30.5: the parent's time is 20.5 frames (820 ms), the child's 10.5 frames (420 ms).
    shot->SimulateLayers(nullptr, 30.5);
    ASSERT_TRUE(shot->GetCachedLayerTransform(child->ID(), 30.5, m));
    ExpectPoint(m.TransformPoint(Point3{0, 0, 0}), 92, 0, 0);
    EXPECT_EQ(m, child->WorldTransformationAtTime(420, nullptr, true, true, qvtl::QvID::Null(), false));
    ASSERT_TRUE(shot->GetCachedLayerTransform(parent->ID(), 30.5, m));
    ExpectPoint(m.TransformPoint(Point3{0, 0, 0}), 82, 0, 0);
    EXPECT_FALSE(shot->GetCachedLayerTransform(child->ID(), 31.0, m)) << "another sub-frame";
    EXPECT_FALSE(shot->GetCachedLayerTransform(qvtl::QvID::Generate(), 30.5, m)) << "an unknown layer";

    // A change is seen by the next simulation; the other sub-frames keep theirs.
    shot->SimulateLayers(nullptr, 31.0);
    p.KeyFrames("position").AtIndex(1)->SetValue(PropertyValue(Point3{200, 0, 0}));
    shot->SimulateLayers(nullptr, 30.5);
    ASSERT_TRUE(shot->GetCachedLayerTransform(child->ID(), 30.5, m));
    ExpectPoint(m.TransformPoint(Point3{0, 0, 0}), 174, 0, 0);
    EXPECT_TRUE(shot->GetCachedLayerTransform(child->ID(), 31.0, m));
    // Only the latest sub-frames are kept.
    for (int i = 0; i < 100; ++i)
        shot->SimulateLayers(nullptr, 40.0 + i);
    EXPECT_FALSE(shot->GetCachedLayerTransform(child->ID(), 30.5, m));
    EXPECT_TRUE(shot->GetCachedLayerTransform(child->ID(), 139.0, m));
}
