// The object adapters on real layers, shapes, model nodes and clips of a real project: spans,
// view rules, sizes and matrices checked against matrices worked out by hand through a
// two-level parent chain.

#include "support/ShotModelFixture.h"

#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/pyxa/core/PyxaTypes.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "viewer/controls/LayerAnimations.h"
#include "viewer/controls/ModelAndShapeAnimations.h"
#include "viewer/controls/VisualObjectAnimation.h"

#include <cmath>

using namespace kesp::ui::viewer;
using namespace kesp::ledra;
using Matrix = qvtl::matl::QvMatrix4_32f;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// A matrix written out row by row, as on paper.
Matrix Rows(std::initializer_list<float> values)
{
    // Values fill the matrix in reading order: index 7 goes to row 7 / 4 = 1, column 7 % 4 = 3. A
    // caller must pass no more than 16 values, since a seventeenth would address row 4 of a
    // four-row matrix. The translation is in the last column, so x, y and z are the fourth, eighth
    // and twelfth values.
    Matrix m;
    int i = 0;
    for (const float v : values) {
        m(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

::testing::AssertionResult Near(const Matrix& actual, const Matrix& expected, float tolerance = 1e-3f)
{
    // The comparison is element by element with an absolute tolerance, and it stops at the first
    // element that differs, so a failure message names one position even when several are off.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (std::fabs(actual(r, c) - expected(r, c)) > tolerance)
                return ::testing::AssertionFailure()
                    << "element (" << r << ", " << c << ") is " << actual(r, c) << ", expected " << expected(r, c);
        }
    }
    return ::testing::AssertionSuccess();
}

// Writes static, unanimated values. The rotation is in degrees and the scale in percent: 90 gives
// a quarter turn and 200 doubles the size. The z scale is fixed at 100 percent, which is why the
// expected matrices keep a 1 in the z diagonal even for a layer scaled twice.
void Place(AbstractLayer& layer, const Point3& position, float rotationZ = 0.0f, double scale = 100.0)
{
    layer.Properties()->SetStaticValue("position", PropertyValue(position));
    layer.Properties()->SetStaticValue("rotationZ", PropertyValue(rotationZ));
    // A layer without a scale property still gets its position and rotation; the scale argument is
    // then ignored.
    if (layer.Properties()->HasProperty("scale"))
        layer.Properties()->SetStaticValue("scale", PropertyValue(Scale3D(scale, scale, 100.0)));
}

} // namespace

// Each case starts from a shot of its own with one layer showing a 200 by 100 solid. Cases add
// further layers through the helpers, then build adapters on them and compare the answers. grand
// and parent stay null until BuildChain has run.
class ObjectAnimationTest : public zdtest::ShotModelFixture {
protected:
    // BuildShot has to come first, because project, shot and layer are used straight after it. The
    // layer refers to its picture by ID, so the solid is also put into the project's asset list,
    // where that ID can be found.
    void SetUp() override
    {
        BuildShot(0, 100);
        plane = SolidAsset::Create(L"Plane", KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 200, 100, 1.0);
        project->Assets().All().PushBack(plane);
        layer->SetAssetID(plane->ID());
    }

    // Gives the layer its owning composition and then puts it into the shot's layer list. It is a
    // template so that the caller gets the concrete type back and can go on to call members such
    // as SetDimensions or Model3DAssetInstances without a cast.
    template <class T>
    std::shared_ptr<T> Add(const std::shared_ptr<T>& l)
    {
        l->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(l);
        return l;
    }

    // The new layer shares the fixture's solid, so it has a 200 by 100 source. Start and end are
    // frames in the shot, and the end frame is not part of the span.
    std::shared_ptr<AssetLayer> NewAssetLayer(int start = 0, int end = 100)
    {
        return Add(AssetLayer::Create(plane->ID(), L"Layer", start, end, true, true));
    }

    // grand -> parent -> layer: grand at (100, 50) turned a quarter, parent at (10, 0), the
    // layer at (0, 20) scaled twice.
    void BuildChain()
    {
        // Both parents are created and listed in the shot before their IDs are used as links. The
        // links run upwards from child to parent, so changing grand moves parent and layer without
        // either being touched.
        grand = NewAssetLayer();
        parent = NewAssetLayer();
        parent->SetParentLayerID(grand->ID());
        layer->SetParentLayerID(parent->ID());
        Place(*grand, {100, 50, 0}, 90.0f);
        Place(*parent, {10, 0, 0});
        Place(*layer, {0, 20, 0}, 0.0f, 200.0);
    }

    // Moves the shot's playhead, which the layer adapters read for their current time and for
    // being alive. Clips of the sequence follow the sequence's own current frame instead.
    void SetPlayhead(int frame) { shot->SetCurrentFrame(frame); }

    std::shared_ptr<SolidAsset> plane;
    std::shared_ptr<AssetLayer> grand;
    std::shared_ptr<AssetLayer> parent;
};

// The chain's matrices by hand: parent chain = T(100,50) Rz(-90) T(10,0) (a positive rotation
// turns clockwise on screen); own = T(0,20) S(2,2,1).
static const Matrix kChainParent = Rows({0, 1, 0, 100, -1, 0, 0, 40, 0, 0, 1, 0, 0, 0, 0, 1});
// The scale stands to the right of the translation in the product, so the offset of 20 is not
// doubled.
static const Matrix kChainOwn = Rows({2, 0, 0, 0, 0, 2, 0, 20, 0, 0, 1, 0, 0, 0, 0, 1});
// This is kChainParent times kChainOwn. The quarter turn takes the layer's offset (0, 20) to (20,
// 0), and adding the parent's (100, 40) gives (120, 40); the turn's entries 1 and -1 become 2 and
// -2 through the scale.
static const Matrix kChainWorld = Rows({0, 2, 0, 120, -2, 0, 0, 40, 0, 0, 1, 0, 0, 0, 0, 1});

TEST_F(ObjectAnimationTest, LayerMatricesFollowTheParentChain)
{
    BuildChain();
    const LayerAnimation animation(layer, project);
    EXPECT_TRUE(Near(animation.parentTransform(), kChainParent));
    EXPECT_TRUE(Near(animation.localTransform(), kChainOwn));
    EXPECT_TRUE(Near(animation.worldTransform(), kChainWorld));
    EXPECT_TRUE(Near(animation.anchorOrientation(), Matrix()));

    // The parts value is a set of bits: 2 takes the parent chain, 4 the layer's own transform and
    // 8 the simulation, so 6 is 2 and 4 together and gives the world. Bit 1 changes nothing for
    // this layer, as 7 gives the same result as 6, and no bits at all give the identity.
    struct Row {
        int parts;
        Matrix expected;
    };
    const Row rows[] = {
        {0, Matrix()},    {2, kChainParent}, {4, kChainOwn},   {6, kChainWorld},
        {7, kChainWorld}, {14, kChainWorld}, {8, kChainWorld}, // the simulation alone replaces the identity with the
                                                               // simulated world
    };
    for (const Row& row : rows)
        EXPECT_TRUE(Near(animation.transformAtTime(0, row.parts), row.expected)) << "parts " << row.parts;
}

TEST_F(ObjectAnimationTest, AnswersFollowAKeyFrameChangeAtOnce)
{
    BuildChain();
    const LayerAnimation animation(layer, project);
    // Keyframes on the grand parent: the simulated and the plain answers both move.
    auto& keys = grand->Properties()->KeyFrames("position");
    // The adapter already exists when the keyframes are added, so the answers below can only be
    // right if it reads the properties afresh on each call. In this chain the layer's world x is
    // grand's x plus 20: 300 gives 320 and 500 gives 520.
    keys.Add(KeyFrame::Create(0, PropertyValue(Point3{100, 50, 0}), 1));
    keys.Add(KeyFrame::Create(1000, PropertyValue(Point3{300, 50, 0}), 1));
    SetPlayhead(25);
    // Frame 25 must be 1000 ms, the time of the second keyframe. This is an ASSERT because the
    // playhead-based answers below mean nothing at another time, so the case stops here if it
    // fails.
    ASSERT_EQ(animation.currentTime(), 1000);
    const Matrix before = animation.transformAtTime(1000, 15);
    EXPECT_FLOAT_EQ(before(0, 3), 320.0f);
    EXPECT_FLOAT_EQ(animation.worldTransform()(0, 3), 320.0f);

    keys.AtIndex(1)->SetValue(PropertyValue(Point3{500, 50, 0}));
    EXPECT_FLOAT_EQ(animation.transformAtTime(1000, 15)(0, 3), 520.0f) << "the simulation sees the change";
    EXPECT_FLOAT_EQ(animation.transformAtTime(1000, 6)(0, 3), 520.0f);
    EXPECT_FLOAT_EQ(animation.worldTransform()(0, 3), 520.0f);
    // Half way between the keyframes, at the layer's own time.
    EXPECT_FLOAT_EQ(animation.transformAtTime(500, 15)(0, 3), 320.0f);
}

TEST_F(ObjectAnimationTest, SpanViewRulesAndSizesOfLayers)
{
    auto spanned = NewAssetLayer(10, 20);
    const LayerAnimation animation(spanned, project);
    struct SpanRow {
        int playhead;
        bool alive;
    };
    // The span is half open: with start 10 and end 20 the layer is alive on frames 10 to 19 and
    // gone on 20. The rows sit on both sides of each border.
    for (const SpanRow row : {SpanRow{9, false}, SpanRow{10, true}, SpanRow{19, true}, SpanRow{20, false}}) {
        SetPlayhead(row.playhead);
        EXPECT_EQ(animation.isAlive(), row.alive) << "frame " << row.playhead;
    }
    EXPECT_EQ(animation.startFrame(), 10);
    EXPECT_EQ(animation.endFrame(), 20);
    EXPECT_EQ(animation.sourceWidth(), 200);
    EXPECT_EQ(animation.sourceHeight(), 100);

    // View rules: (nonCameraView, hasCamera) for a flat and a 3D plane layer.
    struct ViewRow {
        // The last two columns hold the expected answers. A flat layer is shown exactly when the
        // view is a camera view, whether or not there is a camera. A 3D plane is shown in a
        // non-camera view, or in a camera view once a camera exists, so (false, false) is the one
        // row that hides it.
        bool nonCameraView, hasCamera, flat, plane;
    };
    const ViewRow views[] = {
        {false, false, true, false}, {false, true, true, true}, {true, false, false, true}, {true, true, false, true}};
    for (const ViewRow& row : views) {
        spanned->SetDimensions(LayerDimensions_2D);
        EXPECT_EQ(animation.isShownInView(row.nonCameraView, row.hasCamera), row.flat);
        spanned->SetDimensions(LayerDimensions_3DPlane);
        EXPECT_EQ(animation.isShownInView(row.nonCameraView, row.hasCamera), row.plane);
    }
    // These answers depend on the dimensions left behind by the loop, which ends with the layer as
    // a 3D plane.
    EXPECT_TRUE(animation.is3D());
    EXPECT_EQ(animation.threeDFlag(), 1);

    auto text = Add(TextLayer::Create(L"Text", 300.0f, 80.0f, 0, 100));
    const LayerAnimation textAnimation(text, project);
    // The 300 by 80 given at creation is not reported as a source size: a text layer has no source
    // asset and answers 0. The 3D model layer below does answer with its own width.
    EXPECT_EQ(textAnimation.sourceWidth(), 0);
    EXPECT_EQ(textAnimation.sourceHeight(), 0);
    auto model3d = Add(Model3DLayer::Create(L"Model", 640, 480, 0, 100));
    EXPECT_EQ(LayerAnimation(model3d, project).sourceWidth(), 640);
}

TEST_F(ObjectAnimationTest, TowardsLayerAlignmentNeedsATarget)
{
    const LayerAnimation animation(layer, project);
    EXPECT_FALSE(animation.hasParent());
    // Two things are needed for hasParent to become true: the alignment mode and a target ID. The
    // steps switch them one at a time, and the last one shows that a target ID still stored on the
    // layer does not count under another mode.
    layer->SetAutoOrientation(AutoOrient_TowardsLayer);
    EXPECT_FALSE(animation.hasParent()) << "no target layer set";
    layer->SetAutoOrientationLayerID(NewAssetLayer()->ID());
    EXPECT_TRUE(animation.hasParent());
    layer->SetAutoOrientation(AutoOrient_TowardsActiveCamera);
    EXPECT_FALSE(animation.hasParent());
}

TEST_F(ObjectAnimationTest, ALayerAlignedToTheActiveCameraFacesIt)
{
    layer->SetDimensions(LayerDimensions_3DPlane);
    Place(*layer, {300, 0, 0}, 30.0f);
    layer->SetAutoOrientation(AutoOrient_TowardsActiveCamera);
    const LayerAnimation animation(layer, project);
    // A copy of the layer's own matrix, taken before any camera exists. It is the reference both
    // for the unaligned answers and for the pivot position once the camera turns the layer.
    const Matrix own = layer->TransformationAtTime(0, false);
    EXPECT_TRUE(Near(animation.localTransform(), own)) << "no active camera: the layer keeps its own transform";
    EXPECT_TRUE(Near(animation.worldTransform(), own));

    // The camera joins the shot after the adapter was built, and the adapter has to find it on the
    // next call.
    auto camera = Add(CameraLayer::Create(L"Camera", 0, 100));
    camera->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, 1000}));
    const Matrix world = animation.worldTransform();
    // The picture's centre, the origin of the layer's space, is the pivot: it stays where it was.
    const Point3 pivot{0, 0, 0};
    // The origin maps to the translation column, here the layer's position (300, 0, 0). Aligning
    // may turn the picture about this point but must not move it.
    const Point3 before = own.TransformPoint(pivot);
    const Point3 after = world.TransformPoint(pivot);
    EXPECT_NEAR(after.x, before.x, 1e-2f);
    EXPECT_NEAR(after.y, before.y, 1e-2f);
    EXPECT_NEAR(after.z, before.z, 1e-2f);
    // Its +z, its front, runs from the pivot to the camera: it looks at the camera.
    Point3 towards{0.0f - after.x, 0.0f - after.y, 1000.0f - after.z};
    const float length = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
    // The third column is where the matrix sends the z axis. It is divided by its length before
    // comparing, so that only the direction counts and not a scale.
    const float zx = world(0, 2), zy = world(1, 2), zz = world(2, 2);
    const float zl = std::sqrt(zx * zx + zy * zy + zz * zz);
    EXPECT_NEAR(zx / zl, towards.x / length, 1e-4f);
    EXPECT_NEAR(zy / zl, towards.y / length, 1e-4f);
    EXPECT_NEAR(zz / zl, towards.z / length, 1e-4f);
    // The scale is kept.
    EXPECT_NEAR(std::sqrt(world(0, 0) * world(0, 0) + world(1, 0) * world(1, 0) + world(2, 0) * world(2, 0)), 1.0f,
                1e-4f);

    // Another alignment, or a layer without a source asset picture, is left alone.
    layer->SetAutoOrientation(AutoOrient_None);
    EXPECT_TRUE(Near(animation.worldTransform(), own));
}

TEST_F(ObjectAnimationTest, AGoneProjectRaisesBadWeakPtr)
{
    BuildChain();
    auto animation = std::make_shared<LayerAnimation>(layer, project);
    auto noAnimation = std::make_shared<LayerNoAnimation>(layer, project);
    // The adapters hold the project weakly, so every strong reference has to go before they can
    // notice. Document, model and fixture each let go here; a single one left would keep the
    // project alive and nothing would be thrown.
    document->SetProject(nullptr);
    model.reset();
    project.reset();
    // Building a shared_ptr from an expired weak_ptr throws std::bad_weak_ptr. Callers therefore
    // get an exception rather than a stale or default answer, for matrices, times and property
    // values alike.
    EXPECT_THROW(animation->worldTransform(), std::bad_weak_ptr);
    EXPECT_THROW(animation->isAlive(), std::bad_weak_ptr);
    EXPECT_THROW(animation->currentTime(), std::bad_weak_ptr);
    EXPECT_THROW(animation->transformAtTime(0, 15), std::bad_weak_ptr);
    EXPECT_THROW(animation->ValueAtTime("position"), std::bad_weak_ptr);
    EXPECT_THROW(noAnimation->worldTransform(), std::bad_weak_ptr);
}

TEST_F(ObjectAnimationTest, ALayerOnItsOwnIsCentredInSquarePixels)
{
    auto hd = SolidAsset::Create(L"HD", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), 1920, 1080, 1.0);
    project->Assets().All().PushBack(hd);
    layer->SetAssetID(hd->ID());
    // The chain gives the layer a placement and two parents purely to show that this adapter
    // ignores them: the expected matrices below contain none of its numbers.
    BuildChain();
    const LayerNoAnimation animation(layer, project);
    // The picture is moved by half its size, 1920 / 2 = 960 and 1080 / 2 = 540, so that its centre
    // lies on the origin.
    EXPECT_TRUE(Near(animation.worldTransform(), Rows({1, 0, 0, -960, 0, 1, 0, -540, 0, 0, 1, 0, 0, 0, 0, 1})));
    hd->SetPixelAspectRatio(2.0);
    // Width is stretched by the pixel aspect ratio after centring, so the x offset doubles as
    // well: 2 times -960 is -1920. Height is untouched. The same adapter gives the new answer, so
    // it reads the ratio on each call.
    EXPECT_TRUE(Near(animation.worldTransform(), Rows({2, 0, 0, -1920, 0, 1, 0, -540, 0, 0, 1, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(Near(animation.parentTransform(), Matrix())) << "the parent chain takes no part";
    // Only worldTransform carries the centring. The parent and local parts and transformAtTime
    // stay the identity, so for this adapter the world is not the product of the other two.
    EXPECT_TRUE(Near(animation.localTransform(), Matrix()));
    EXPECT_TRUE(Near(animation.transformAtTime(0, 15), Matrix()));
    // Frame 500 lies far beyond the layer's end at 100, yet the adapter stays alive: it has no
    // span, and start and end both answer 0.
    SetPlayhead(500);
    EXPECT_TRUE(animation.isAlive());
    EXPECT_EQ(animation.startFrame(), 0);
    EXPECT_EQ(animation.endFrame(), 0);
    EXPECT_TRUE(animation.isShownInView(false, false));
    EXPECT_FALSE(animation.isShownInView(true, true));

    // Without a source asset: the identity.
    auto text = Add(TextLayer::Create(L"Text", 300.0f, 80.0f, 0, 100));
    EXPECT_TRUE(Near(LayerNoAnimation(text, project).worldTransform(), Matrix()));
    // A 3D plane effect layer answers its own size.
    auto effect = Add(Effect3DLayer::Create(L"Sparks", Abstract3DEffect::Create(qvtl::QvID::Generate(), L"Sparks"), 640,
                                            360, 0, 100));
    effect->SetDimensions(LayerDimensions_3DPlane);
    EXPECT_EQ(LayerNoAnimation(effect, project).sourceWidth(), 640);
    effect->SetDimensions(LayerDimensions_2D);
    EXPECT_EQ(LayerNoAnimation(effect, project).sourceWidth(), 0);
}

TEST_F(ObjectAnimationTest, ClipWindowAndWorldAdaptersOfThreeDLayers)
{
    auto effect = Add(Effect3DLayer::Create(L"Sparks", Abstract3DEffect::Create(qvtl::QvID::Generate(), L"Sparks"), 640,
                                            360, 10, 90));
    const Effect3DLayerClipWindowTransformAnimation window(effect, project);
    const Effect3DLayerWorldTransformAnimation world(effect, project);
    struct Row {
        LayerDimensions dimension;
        int code;
        bool shownWithoutFlags;
    };
    // Both adapters count as 3D even for a flat layer; the code is 2 only for the unrolled
    // dimension. Without either view flag only the flat layer is shown, and either flag alone is
    // enough to show the other two.
    for (const Row& row : {Row{LayerDimensions_2D, 1, true}, Row{LayerDimensions_3DPlane, 1, false},
                           Row{LayerDimensions_3DUnrolled, 2, false}}) {
        effect->SetDimensions(row.dimension);
        // The casts give the braced list one element type. Pointers to two different adapter
        // classes would leave the loop's list type undeducible.
        for (const AbstractObjectAnimation* a : {static_cast<const AbstractObjectAnimation*>(&window),
                                                 static_cast<const AbstractObjectAnimation*>(&world)}) {
            EXPECT_TRUE(a->is3D());
            EXPECT_EQ(a->threeDFlag(), row.code);
            EXPECT_EQ(a->isShownInView(false, false), row.shownWithoutFlags);
            EXPECT_TRUE(a->isShownInView(true, false));
            EXPECT_TRUE(a->isShownInView(false, true));
        }
    }
    EXPECT_EQ(window.sourceWidth(), 640);
    EXPECT_EQ(window.sourceHeight(), 360);
    EXPECT_EQ(window.startFrame(), 0);
    EXPECT_EQ(world.sourceWidth(), 0);
    // The layer itself runs from 10 to 90, but this adapter answers 0. The world adapter of a 3D
    // model layer, further down, does follow its layer's span, so the two must not be treated
    // alike.
    EXPECT_EQ(world.startFrame(), 0) << "the 3D effect layer's world adapter keeps the base span";

    BuildChain();
    effect->SetParentLayerID(parent->ID());
    Place(*effect, {0, 20, 0}, 0.0f, 200.0);
    EXPECT_TRUE(Near(world.worldTransform(), kChainWorld));
    EXPECT_TRUE(Near(world.localTransform(), kChainOwn));
    // The parts value means something else here than for LayerAnimation: 4 gives the parent chain,
    // where the plain layer adapter gives the layer's own transform.
    EXPECT_TRUE(Near(world.transformAtTime(0, 4), kChainParent)) << "the base rule: the parent transform";

    auto model3d = Add(Model3DLayer::Create(L"Model", 640, 480, 10, 90));
    model3d->SetParentLayerID(parent->ID());
    Place(*model3d, {0, 20, 0}, 0.0f, 200.0);
    const Model3DWorldTransformAnimation modelWorld(model3d, project);
    EXPECT_EQ(modelWorld.startFrame(), 10);
    EXPECT_EQ(modelWorld.endFrame(), 90);
    EXPECT_TRUE(Near(modelWorld.transformAtTime(0, 6), kChainWorld));
    EXPECT_TRUE(Near(modelWorld.worldTransform(), kChainWorld));
}

TEST_F(ObjectAnimationTest, ModelNodesArePlacedUnderTheirLayer)
{
    BuildChain();
    auto model3d = Add(Model3DLayer::Create(L"Model", 640, 480, 0, 100));
    model3d->SetParentLayerID(parent->ID());
    Place(*model3d, {0, 20, 0}, 0.0f, 200.0);
    auto instance = Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Robot", qvtl::QvID::Generate(), L"Root");
    model3d->Model3DAssetInstances().PushBack(instance);
    auto root = instance->TransformNode();
    auto arm = Model3DTransformNode::Create(qvtl::QvID::Generate(), L"Arm");
    // The arm hangs below the root, so its placement runs through three levels: the layer's world,
    // the root's offset and its own offset.
    root->AppendChildNode(arm);
    root->Properties()->SetStaticValue("position", PropertyValue(Point3{5, 0, 0}));
    arm->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 3, 0}));

    const Model3DTransformNodeAnimation node(arm, model3d, project);
    // Layer world (kChainWorld) x root T(5,0) = parent part; x T(0,3) = world.
    const Matrix layerWorldRoot = Rows({0, 2, 0, 120, -2, 0, 0, 30, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_TRUE(Near(node.parentTransform(), layerWorldRoot));
    // The local transform is the layer's world times the node's own offset, leaving the root out:
    // (0, 3) becomes (6, 0) and gives (126, 40). The world includes the root and gives (126, 30),
    // so multiplying parent by local would count the layer twice.
    EXPECT_TRUE(Near(node.localTransform(), Rows({0, 2, 0, 126, -2, 0, 0, 40, 0, 0, 1, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(Near(node.worldTransform(), Rows({0, 2, 0, 126, -2, 0, 0, 30, 0, 0, 1, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(Near(node.transformAtTime(0, 4), Matrix())) << "identity without the parent bit";
    EXPECT_TRUE(Near(node.transformAtTime(0, 2), layerWorldRoot));
    EXPECT_EQ(node.sourceWidth(), 0);
    EXPECT_TRUE(node.is3D());

    const Model3DAssetInstanceAnimation whole(instance, model3d, project);
    EXPECT_TRUE(Near(whole.worldTransform(), layerWorldRoot)) << "the instance is its root node";
    // For the instance the parent part is the layer's world alone, because the root's offset
    // already counts as the instance's own placement.
    EXPECT_TRUE(Near(whole.parentTransform(), kChainWorld));
}

TEST_F(ObjectAnimationTest, ParticleShapesLiveInTheirLayersWorld)
{
    BuildChain();
    auto effect = Add(Effect3DLayer::Create(L"Sparks", Abstract3DEffect::Create(qvtl::QvID::Generate(), L"Sparks"), 640,
                                            360, 0, 100));
    effect->SetParentLayerID(parent->ID());
    Place(*effect, {0, 20, 0}, 0.0f, 200.0);
    auto sphere = kesp::pyxa::EmitterShape::Create(kesp::pyxa::EmitterShapeSphere);
    sphere->Properties()->SetStaticValue("position", PropertyValue(Point3{1, 2, 3}));
    const EmitterShapeAnimation emitter(effect, sphere, project);
    const Matrix shapeOwn = Rows({1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1});
    EXPECT_TRUE(Near(emitter.localTransform(), shapeOwn));
    EXPECT_TRUE(Near(emitter.parentTransform(), kChainWorld)) << "no layer named: the owner's world";
    // The owner's world applied to (1, 2, 3): x is 120 + 2 * 2 = 124, y is 40 - 2 * 1 = 38, and z
    // stays 3 because the scale leaves z alone.
    EXPECT_TRUE(Near(emitter.worldTransform(), Rows({0, 2, 0, 124, -2, 0, 0, 38, 0, 0, 1, 3, 0, 0, 0, 1})));
    // The held type is compared first because boost::get throws when the variant holds something
    // other than a Point3.
    EXPECT_EQ(emitter.ValueAtTime("position").which(), PropertyValue(Point3{}).which());
    EXPECT_EQ(boost::get<Point3>(emitter.ValueAtTime("position")), (Point3{1, 2, 3})) << "the shape's own values";

    // A named layer: its parent chain and own placement; an unknown one: the owner's world.
    sphere->Properties()->SetStaticValue("layerID", PropertyValue(layer->ID()));
    EXPECT_TRUE(Near(emitter.parentTransform(), kChainWorld));
    sphere->Properties()->SetStaticValue("layerID", PropertyValue(grand->ID()));
    // The result is grand's placement alone, a quarter turn at (100, 50). It differs from the
    // owner's world at (120, 40), so this case shows that the named layer is really used.
    EXPECT_TRUE(Near(emitter.parentTransform(), Rows({0, 1, 0, 100, -1, 0, 0, 50, 0, 0, 1, 0, 0, 0, 0, 1})));
    sphere->Properties()->SetStaticValue("layerID", PropertyValue(qvtl::QvID::Generate()));
    EXPECT_TRUE(Near(emitter.parentTransform(), kChainWorld));

    // Alive only while the layer is switched on.
    EXPECT_TRUE(emitter.isAlive());
    effect->SetVisible(false);
    // All three frames lie inside the effect layer's span of 0 to 100, so the visibility switch
    // alone makes the shape answer false.
    for (const int frame : {0, 50, 99}) {
        SetPlayhead(frame);
        EXPECT_FALSE(emitter.isAlive()) << frame;
    }
    effect->SetVisible(true);

    auto force = kesp::pyxa::ForceShape::Create(0);
    const ForceShapeAnimation forceAnimation(effect, force, project);
    EXPECT_TRUE(Near(forceAnimation.parentTransform(), kChainWorld));
    // The force shape was given no position, so its own part is the identity and its world equals
    // the owner's.
    EXPECT_TRUE(Near(forceAnimation.worldTransform(), kChainWorld));
    auto cuboid = kesp::pyxa::DeflectorShape::Create(kesp::pyxa::DeflectorShapeCuboid);
    cuboid->Properties()->SetStaticValue("position", PropertyValue(Point3{1, 2, 3}));
    const DeflectorShapeAnimation deflector(effect, cuboid, project);
    EXPECT_TRUE(Near(deflector.worldTransform(), Rows({0, 2, 0, 124, -2, 0, 0, 38, 0, 0, 1, 3, 0, 0, 0, 1})));
    EXPECT_EQ(deflector.threeDFlag(), 1);
    EXPECT_EQ(deflector.startFrame(), 0);
}

TEST_F(ObjectAnimationTest, VisualClipsOfTheSequence)
{
    auto grade = GradeVisualObject::Create(1280, 720);
    grade->SetFrames(10, 20);
    // A clip's position is a two-component point, unlike the three-component one of the layers.
    grade->Properties()->SetStaticValue("position", PropertyValue(qvtl::matl::QvPoint<2, float>{30, 40}));
    project->Sequence()->SetCurrentFrame(15);
    const VisualObjectAnimation clip(grade, project);
    EXPECT_TRUE(clip.isAlive());
    // Clip time counts from the clip's first frame: sequence frame 15 less start frame 10 is 5
    // frames, converted with the sequence's frame rate.
    EXPECT_EQ(clip.currentTime(), KespTime::FrameToMilliseconds(5, project->Sequence()->Settings().FrameRate()));
    EXPECT_EQ(clip.sourceWidth(), 1280);
    EXPECT_EQ(clip.sourceHeight(), 720);
    // The clip's position of (30, 40) does not appear here: transformAtTime stays the identity,
    // even with the simulation bit set. The placement is to be asked for through localTransform or
    // worldTransform, which agree because a clip has no parent.
    EXPECT_TRUE(Near(clip.transformAtTime(0, 7), Matrix()));
    EXPECT_TRUE(Near(clip.transformAtTime(0, 15), Matrix())) << "no behaviour effect moves the clip";
    EXPECT_TRUE(Near(clip.parentTransform(), Matrix()));
    EXPECT_TRUE(Near(clip.worldTransform(), clip.localTransform()));
    EXPECT_TRUE(clip.isShownInView(false, true));
    EXPECT_FALSE(clip.isShownInView(true, true));
    // As with layers the end frame is excluded, so a clip set to 10 and 20 is already over on
    // frame 20.
    project->Sequence()->SetCurrentFrame(20);
    EXPECT_FALSE(clip.isAlive());
}
