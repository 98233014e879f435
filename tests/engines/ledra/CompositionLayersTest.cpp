#include "CompositionFixtures.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kesp::ledra;
using namespace zdtest::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

// Sums of a few single-precision products; 1e-4 is far below any wrong placement.
constexpr float kTolerance = 1e-4f;

/// A project with one composite shot at 25 frames per second holding a child (frames 20..)
/// under a point layer (frames 10..) that moves from x 0 to x 100 over its first second.
struct CompositionLayers : ::testing::Test {
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);

        parent = PointLayer::Create(L"P", 10, 100);
        parent->Properties()
            ->KeyFrames("position")
            .Add(KeyFrame::Create(0, PropertyValue(Point3{0, 0, 0}), KeyFrame::TemporalLinear));
        parent->Properties()
            ->KeyFrames("position")
            .Add(KeyFrame::Create(1000, PropertyValue(Point3{100, 0, 0}), KeyFrame::TemporalLinear));
        child = AssetLayer::Create(qvtl::QvID::Generate(), L"C", 20, 100, true, false);
        Populate(*child); // keys the child's position from x 1 to x 5 over 800 ms
        child->SetParentLayerID(parent->ID());
        for (const LayerPtr& layer : {LayerPtr(child), LayerPtr(parent)}) {
            layer->SetParentCompositionID(composition->ID());
            composition->Layers().PushBack(layer);
        }
    }

    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<PointLayer> parent;
    std::shared_ptr<AssetLayer> child;
};

TEST_F(CompositionLayers, ParentsAreFoundThroughTheProject)
{
    // No container was set on the layers: the project's composite shot answers.
    EXPECT_FALSE(child->HasParentComposition());
    EXPECT_EQ(child->ParentComposition(project->Assets()), composition);
    // At the child's 200 ms the parent is at 600 ms, x = 60, and the child at x = 2 within it.
    const Point3 origin = child->WorldTransformationAtTime(200, project, true).TransformPoint(Point3{});
    EXPECT_NEAR(origin.x, 62.0f, kTolerance);
    // Without the project nothing is found and the parent part is left out.
    bool cut = false;
    child->ParentTransformationAtTime(200, nullptr, true, true, qvtl::QvID::Null(), &cut, true);
    EXPECT_TRUE(cut);
}

TEST_F(CompositionLayers, LayersTravelWithTheCompositeShot)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const XmlNode element = composition->Serialize(document, root);
    const auto read = CompositionAsset::CreateFromXml(element, nullptr, nullptr);
    ASSERT_EQ(read->Layers().Count(), 2u);
    EXPECT_EQ(read->Layers().At(0)->ID(), child->ID());
    EXPECT_EQ(read->Layers().At(1)->Type(), LayerType_Point);
    EXPECT_EQ(read->FindLayerByID(parent->ID())->Name(), L"P");
    XmlDocument again;
    XmlNode againRoot = again.AppendRootElementNode(QStringLiteral("Root"));
    read->Serialize(again, againRoot);
    EXPECT_EQ(again.ToXmlString(), document.ToXmlString());

    const auto copy = std::static_pointer_cast<CompositionAsset>(composition->Copy(nullptr, 0));
    ASSERT_EQ(copy->Layers().Count(), 2u);
    EXPECT_NE(copy->Layers().At(0)->ID(), child->ID());
    EXPECT_EQ(copy->Layers().At(0)->ParentCompositionID(), copy->ID());
    EXPECT_NE(copy->Layers().At(0)->Properties(), child->Properties());
    EXPECT_FALSE(copy->IsUnchangedCopyOf(*composition, 0));
    // The copied child is parented to the copied parent.
    EXPECT_EQ(copy->Layers().At(0)->ParentLayerID(), copy->Layers().At(1)->ID());
    EXPECT_EQ(copy->Layers().At(0)->ParentContainer(), nullptr);
}

TEST_F(CompositionLayers, PlayheadGivesTheLayersTime)
{
    child->SetParentComposition(composition->ID(), composition);
    composition->SetCurrentFrame(30);
    EXPECT_EQ(child->PlayheadRelativeTime(), 400);
    EXPECT_EQ(child->ParentLayer(), parent);
}

TEST_F(CompositionLayers, TimesFollowTheCompositeShotFoundInTheAssets)
{
    composition->SetCurrentFrame(30);
    EXPECT_EQ(child->PlayheadRelativeTime(project->Assets()), 400);
    EXPECT_EQ(child->RelativeTimeToGlobalFrame(400, project->Assets()), 30);
    EXPECT_EQ(child->GlobalFrameToRelativeTime(30, project->Assets()), 400);
    // A layer whose composite shot is not in the project has no time base.
    child->SetParentCompositionID(qvtl::QvID::Generate());
    EXPECT_EQ(child->PlayheadRelativeTime(project->Assets()), 0);
    EXPECT_EQ(child->RelativeTimeToGlobalFrame(400, project->Assets()), child->StartFrame());
}

TEST_F(CompositionLayers, ActiveCameraIsTheTopVisibleCameraOfTheFrame)
{
    EXPECT_FALSE(composition->Is3D());
    EXPECT_EQ(composition->ActiveCameraLayer(20), nullptr);
    auto early = CameraLayer::Create(L"Early", 0, 20);
    auto top = CameraLayer::Create(L"Top", 10, 40);
    auto below = CameraLayer::Create(L"Below", 0, 100);
    composition->Layers().Insert(0, top);
    composition->Layers().PushBack(early);
    composition->Layers().PushBack(below);
    EXPECT_TRUE(composition->Is3D());
    EXPECT_EQ(composition->ActiveCameraLayer(5), early);
    EXPECT_EQ(composition->ActiveCameraLayer(15), top);
    EXPECT_EQ(composition->ActiveCameraLayer(40), below); // the end frame is outside the span
    top->SetVisible(false);
    EXPECT_EQ(composition->ActiveCameraLayer(15), early);
}

TEST_F(CompositionLayers, MaxLengthIsWhatTheAssetCanSupply)
{
    AudioVideoSettings nestedSettings;
    nestedSettings.SetFrameRate(25.0);
    nestedSettings.SetFrameCount(50);
    auto nested = CompositionAsset::Create(L"Nested", nestedSettings);
    auto still = ImageAsset::Create(L"/tmp/still.png");
    project->Assets().All().PushBack(nested);
    project->Assets().All().PushBack(still);

    auto layer = AssetLayer::Create(nested->ID(), L"N", 0, 10, true, false);
    layer->SetInstanceStart(10);
    // 50 frames at 25 fps are 100 frames at 50 fps, 10 of which lie before the layer's start.
    EXPECT_EQ(layer->MaxLength(project->Assets(), 50.0, false), 90);
    layer->SetInstanceStart(200);
    EXPECT_EQ(layer->MaxLength(project->Assets(), 50.0, false), 0);
    layer->SetAssetID(still->ID());
    EXPECT_EQ(layer->MaxLength(project->Assets(), 50.0, false), std::numeric_limits<int>::max());
    layer->SetAssetID(qvtl::QvID::Generate());
    EXPECT_EQ(layer->MaxLength(project->Assets(), 50.0, false), 0);
}

// A composite shot with one layer of every type, as this version writes it. Reading it must
// keep working, and writing what was read must give the same file.
TEST(CompositionLayersFile, Version1FileReadsAndWritesBackUnchanged)
{
    XmlDocument file;
    ASSERT_EQ(file.ReadFile(QStringLiteral(ZD_TEST_DATA_DIR "/composition-layers-v1.xml")), 0)
        << file.ErrorText().toStdString();
    const XmlNode element = file.RootElementNode().ChildNode(QStringLiteral("CompositionAsset"));
    const auto composition = CompositionAsset::CreateFromXml(element, nullptr, nullptr);

    ASSERT_EQ(composition->Layers().Count(), 8u);
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(composition->Layers().At(static_cast<std::size_t>(type))->Type(), type);
    const LayerPtr& point = composition->Layers().At(5);
    for (const LayerPtr& layer : composition->Layers()) {
        EXPECT_EQ(layer->ParentCompositionID(), composition->ID());
        if (layer != point) {
            EXPECT_EQ(layer->ParentLayerID(), point->ID());
        }
    }
    const LayerPtr& clip = composition->Layers().At(0);
    EXPECT_EQ(clip->Masks().Count(), 2u);
    EXPECT_EQ(clip->Trackers().Count(), 1u);
    EXPECT_EQ(clip->GeometryDazezov().Count(), 1u);
    EXPECT_EQ(static_cast<const Model3DLayer&>(*composition->Layers().At(7)).Model3DAssetInstances().Count(), 1u);
    EXPECT_EQ(static_cast<const LightLayer&>(*composition->Layers().At(3)).LightSourceType(), LightType_Spot);

    XmlDocument again;
    again.AppendXmlDeclaration();
    XmlNode root = again.AppendRootElementNode(QStringLiteral("Composition"));
    composition->Serialize(again, root);
    // Compared as read back, so that an empty text and no text look the same.
    XmlDocument reread;
    ASSERT_TRUE(reread.Read(again.ToByteArray()));
    // Stroke locations are written in today's numbering (behind 0 and over 1 became under 1
    // and over 0); everything else as it was.
    QString expected = file.ToXmlString();
    expected.replace(QStringLiteral("<StrokeLocation>0</StrokeLocation>"),
                     QStringLiteral("<StrokeLocation>under</StrokeLocation>"));
    expected.replace(QStringLiteral("<StrokeLocation>1</StrokeLocation>"),
                     QStringLiteral("<StrokeLocation Order=\"2\">0</StrokeLocation>"));
    expected.replace(QStringLiteral("<StrokeLocation>under</StrokeLocation>"),
                     QStringLiteral("<StrokeLocation Order=\"2\">1</StrokeLocation>"));
    EXPECT_EQ(reread.ToXmlString().toStdString(), expected.toStdString());
}

// Files written before text layers held their text read with an empty text box.
TEST(CompositionLayersFile, TextLayerWithoutTextReadsWithAnEmptyBox)
{
    XmlDocument file;
    ASSERT_EQ(file.ReadFile(QStringLiteral(ZD_TEST_DATA_DIR "/composition-layers-without-text.xml")), 0)
        << file.ErrorText().toStdString();
    const XmlNode element = file.RootElementNode().ChildNode(QStringLiteral("CompositionAsset"));
    const auto composition = CompositionAsset::CreateFromXml(element, nullptr, nullptr);
    ASSERT_EQ(composition->Layers().Count(), 8u);
    const auto& text = static_cast<const TextLayer&>(*composition->Layers().At(6));
    ASSERT_NE(text.Text(), nullptr);
    EXPECT_TRUE(text.Text()->Text().empty());
}

} // namespace

// A camera's vertical view angle follows its zoom; a zoom that is not positive gives no angle.
TEST(CameraLayerLens, VerticalViewAngleFromTheZoom)
{
    struct Case {
        float zoom;
        double height;
        double angle;
    };
    const double kPi = 3.14159265358979323846;
    const Case cases[] = {
        {250.0f, 500.0, kPi / 2.0}, // half the height at the zoom's distance: 45 degrees each way
        {1295.6864f, 500.0, 2.0 * std::atan(250.0 / 1295.6864)},
        {0.0f, 500.0, 0.0},
        {-10.0f, 500.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        auto camera = CameraLayer::Create(L"Camera", 17.7f, c.zoom, c.zoom, 100.0f);
        EXPECT_NEAR(CameraLayer::CalculateVerticalFOV(*camera, 0, c.height), c.angle, 1e-6);
    }
}
