// Camera layers written to FBX files and read back: by assimp directly (what other programs see)
// and by the editor's own import.

#include "support/ShotModelFixture.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "prerender/fbx/CameraDataIO.h"

#include <QFile>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <cmath>

using namespace kesp::ledra;
namespace io = kesp::ui::media::CameraDataIO;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

constexpr double kInchPixels = 25.4; // one pixel to the millimetre

class CameraDataIOTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 101);
        camera = CameraLayer::Create(L"Shot Camera", 0, 101);
        AddLayer(camera);
    }
    /// Position keys in ms with linear interpolation.
    void Move(std::initializer_list<std::pair<TimeMs, Point3>> keys)
    {
        for (const auto& [time, value] : keys)
            camera->Properties()->KeyFrames("position").Add(KeyFrame::Create(time, value, KeyFrame::TemporalLinear));
    }
    std::string Export(const QString& name)
    {
        const std::string path = QFile::encodeName(folder.Path(name)).toStdString();
        EXPECT_TRUE(io::ExportFbxCamera(camera, shot, project, path));
        return path;
    }
    static const aiScene* Read(Assimp::Importer& importer, const std::string& path)
    {
        importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
        return importer.ReadFile(path, 0);
    }
    static QByteArray Text(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    zdtest::TempFolder folder;
    std::shared_ptr<CameraLayer> camera;
};

/// The expected position at a frame of 25 fps keys moving linearly from `a` at 0 ms to `b` at
/// 4000 ms (frame 100).
Point3 Between(const Point3& a, const Point3& b, int frame)
{
    const float f = std::clamp(frame / 100.0f, 0.0f, 1.0f);
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

TEST_F(CameraDataIOTest, AnAnimatedCameraReadsBackThroughAssimpAtItsFrames)
{
    const Point3 from{0.f, 0.f, -1000.f}, to{254.f, -127.f, 508.f};
    Move({{0, from}, {4000, to}});
    const std::string path = Export(QStringLiteral("moving.fbx"));

    Assimp::Importer importer;
    const aiScene* scene = Read(importer, path);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    ASSERT_EQ(scene->mNumCameras, 1u);
    EXPECT_STREQ(scene->mCameras[0]->mName.C_Str(), "Shot Camera");
    const aiNode* node = scene->mRootNode->FindNode("Shot Camera");
    ASSERT_NE(node, nullptr);
    ASSERT_GE(scene->mNumAnimations, 1u);
    const aiAnimation* animation = scene->mAnimations[0];
    const aiNodeAnim* channel = nullptr;
    for (unsigned i = 0; i < animation->mNumChannels; ++i)
        if (animation->mChannels[i]->mNodeName == node->mName)
            channel = animation->mChannels[i];
    ASSERT_NE(channel, nullptr);
    const double ticksPerFrame = (animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 25.0) / 25.0;
    for (int frame : {0, 50, 100}) {
        SCOPED_TRACE(frame);
        const aiVectorKey* key = nullptr;
        for (unsigned k = 0; k < channel->mNumPositionKeys; ++k)
            if (std::fabs(channel->mPositionKeys[k].mTime - frame * ticksPerFrame) < 1e-3)
                key = &channel->mPositionKeys[k];
        ASSERT_NE(key, nullptr);
        const Point3 expected = Between(from, to, frame);
        EXPECT_NEAR(key->mValue.x, expected.x / kInchPixels, 1e-3);
        EXPECT_NEAR(key->mValue.y, expected.y / kInchPixels, 1e-3);
        EXPECT_NEAR(key->mValue.z, expected.z / kInchPixels, 1e-3);
    }
    EXPECT_TRUE(Text(path).contains("KeyAttrFlags"));
}

TEST_F(CameraDataIOTest, AStillCameraWritesNoCurves)
{
    camera->Properties()->SetStaticValue("position", Point3{127.f, 0.f, -254.f});
    const std::string path = Export(QStringLiteral("still.fbx"));
    const QByteArray text = Text(path);
    EXPECT_FALSE(text.contains("AnimationCurve:"));
    EXPECT_FALSE(text.contains("AnimationCurveNode:"));

    Assimp::Importer importer;
    const aiScene* scene = Read(importer, path);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    ASSERT_EQ(scene->mNumCameras, 1u);
    for (unsigned i = 0; i < scene->mNumAnimations; ++i)
        EXPECT_EQ(scene->mAnimations[i]->mNumChannels, 0u);
    const aiNode* node = scene->mRootNode->FindNode("Shot Camera");
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->mTransformation.a4, 5.0, 1e-4);
    EXPECT_NEAR(node->mTransformation.c4, -10.0, 1e-4);
}

TEST_F(CameraDataIOTest, AMoveBetweenFramesTenAndTwentyIsKeyedAtZeroAndEachChangedFrame)
{
    Move({{400, Point3{0.f, 0.f, 0.f}}, {800, Point3{100.f, 0.f, 0.f}}});
    const QByteArray text = Text(Export(QStringLiteral("short.fbx")));
    // The three position curves, each keyed at frame 0 and at frames 11 to 20.
    const qint64 ticksPerFrame = 46186158000LL / 25;
    QByteArray expected = "a: 0";
    for (int frame = 11; frame <= 20; ++frame)
        expected += "," + QByteArray::number(frame * ticksPerFrame);
    EXPECT_EQ(text.count("KeyTime: *11 {\n\t\t\t" + expected + "\n"), 3) << text.toStdString();
}

TEST_F(CameraDataIOTest, TheImportGivesBackTheExportedMove)
{
    const Point3 from{0.f, 0.f, -1000.f}, to{254.f, -127.f, 508.f};
    Move({{0, from}, {4000, to}});
    camera->Properties()->SetStaticValue("rotationY", 30.f);
    camera->Properties()->SetStaticValue("rotationX", 10.f);
    camera->Properties()->SetStaticValue("zoom", 1200.f);
    camera->SetNearClip(2.f);
    camera->SetFarClip(9000.f);
    const std::string path = Export(QStringLiteral("round.fbx"));

    std::vector<std::shared_ptr<io::CameraSceneData>> cameras;
    ASSERT_TRUE(io::ImportFbxCameras(path, 25.0, shot->Width(), shot->PixelAspectRatioValue(), cameras));
    ASSERT_EQ(cameras.size(), 1u);
    const CameraLayer& imported = *cameras.front()->camera;
    EXPECT_EQ(imported.Name(), std::wstring(L"Shot Camera"));
    EXPECT_EQ(imported.StartFrame(), 0);
    EXPECT_EQ(imported.EndFrame(), 101);
    EXPECT_NEAR(imported.NearClip(), 2.f, 1e-3);
    EXPECT_NEAR(imported.FarClip(), 9000.f, 1e-1);
    EXPECT_NEAR(boost::get<float>(imported.Properties()->StaticValue("zoom")), 1200.f, 0.5f);
    for (int frame : {0, 50, 100}) {
        SCOPED_TRACE(frame);
        const Point3 got = boost::get<Point3>(imported.Properties()->ValueAtTime("position", frame * 40));
        const Point3 expected = Between(from, to, frame);
        EXPECT_NEAR(got.x, expected.x, 1e-3);
        EXPECT_NEAR(got.y, expected.y, 1e-3);
        EXPECT_NEAR(got.z, expected.z, 1e-3);
        EXPECT_NEAR(boost::get<float>(imported.Properties()->ValueAtTime("rotationX", frame * 40)), 10.f, 1e-2);
        EXPECT_NEAR(boost::get<float>(imported.Properties()->ValueAtTime("rotationY", frame * 40)), 30.f, 1e-2);
        EXPECT_NEAR(boost::get<float>(imported.Properties()->ValueAtTime("rotationZ", frame * 40)), 0.f, 1e-2);
    }
}

TEST(CameraDataImportTest, FilesThatHoldNoCameraOrCannotBeRead)
{
    zdtest::TempFolder folder;
    struct Case {
        const char* name;
        QByteArray content; // empty: the file is not made
        bool opened;
    };
    const Case cases[] = {
        {"missing.fbx", QByteArray(), false},
        {"garbage.fbx", QByteArray("this is not a scene at all \x01\x02\x03", 30), false},
        {"nothing.fbx",
         "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
         "Objects:  {\n\tModel: 10, \"Model::Empty\", \"Null\" {\n\t\tVersion: 232\n\t}\n}\n"
         "Connections:  {\n\tC: \"OO\",10,0\n}\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.Path(QString::fromLatin1(c.name));
        if (!c.content.isEmpty())
            zdtest::WriteFile(path, c.content);
        std::vector<std::shared_ptr<io::CameraSceneData>> cameras{std::make_shared<io::CameraSceneData>()};
        EXPECT_EQ(io::ImportFbxCameras(QFile::encodeName(path).toStdString(), 25.0, 1920, 1.0, cameras), c.opened);
        EXPECT_TRUE(cameras.empty());
    }
}

} // namespace
