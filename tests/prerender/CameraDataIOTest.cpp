// Camera layers written to FBX files and read back: by assimp directly (what other programs see)
// and by the editor's own import.

#include "support/CanonicalShotXml.h"
#include "support/ShotModelFixture.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "prerender/fbx/CameraDataIO.h"
#include "prerender/fbx/FbxNodeReader.h"

#include <QDir>
#include <QFile>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <cmath>
#include <functional>
#include <map>

using namespace kesp::ledra;
namespace io = kesp::ui::media::CameraDataIO;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Divides shot pixels into the units of the file: 254 px are written as 10.
constexpr double kInchPixels = 25.4; // one pixel to the millimetre

class CameraDataIOTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The shot covers frames 0 to 100 and its camera spans it. The tests count at 25 fps, 40
        // ms to the frame, so a key at 4000 ms lies on frame 100, the last.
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
    // The path is returned even when the export fails: the EXPECT marks the test as failed and the
    // caller's own checks on the file follow.
    std::string Export(const QString& name)
    {
        const std::string path = QFile::encodeName(folder.Path(name)).toStdString();
        EXPECT_TRUE(io::ExportFbxCamera(camera, shot, project, path));
        return path;
    }
    // With pivots preserved assimp splits a node's transform over helper nodes; switched off, the
    // node named after the camera carries all of it, which the searches by name rely on. The
    // importer owns the scene, so it must outlive the pointer. An unreadable file gives null.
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
    // Frames outside 0 to 100 hold the nearer end. Halfway from (0, 0, -1000) to (254, -127, 508),
    // at frame 50, it gives (127, -63.5, -246).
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
    // assimp may leave the rate at 0 for unknown; 25 is then taken, which makes a tick one frame.
    // At 1000 ticks a second a frame of 25 fps is 40 ticks.
    const double ticksPerFrame = (animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 25.0) / 25.0;
    for (int frame : {0, 50, 100}) {
        SCOPED_TRACE(frame);
        const aiVectorKey* key = nullptr;
        // Key times are doubles, so a key counts as being on the frame when it lies within a
        // thousandth of a tick. If none does, the pointer stays null, which means that the frame
        // was not keyed.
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
    // With the colon each search matches the start of one kind of object, so both kinds have to be
    // asked for.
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
    // The still position must sit in the node's own matrix, whose fourth column is the
    // translation: 127 / 25.4 = 5 along x and -254 / 25.4 = -10 along z.
    EXPECT_NEAR(node->mTransformation.a4, 5.0, 1e-4);
    EXPECT_NEAR(node->mTransformation.c4, -10.0, 1e-4);
}

TEST_F(CameraDataIOTest, AMoveBetweenFramesTenAndTwentyIsKeyedAtZeroAndEachChangedFrame)
{
    // At 25 fps these keys lie on frames 10 and 20. The camera rests up to frame 10, so the key at
    // 0 stands for that stretch and frame 11 is the first with a new value. That makes 1 + 10 = 11
    // keys.
    Move({{400, Point3{0.f, 0.f, 0.f}}, {800, Point3{100.f, 0.f, 0.f}}});
    const QByteArray text = Text(Export(QStringLiteral("short.fbx")));
    // The three position curves, each keyed at frame 0 and at frames 11 to 20.
    const qint64 ticksPerFrame = 46186158000LL / 25;
    // FBX counts 46186158000 ticks a second, so a frame is 1847446320 ticks and the first time
    // after 0 is 11 times that, 20321909520.
    QByteArray expected = "a: 0";
    for (int frame = 11; frame <= 20; ++frame)
        expected += "," + QByteArray::number(frame * ticksPerFrame);
    // The line break at the end of the searched text makes sure that no twelfth time follows. y
    // and z are keyed at the same times as x although they stay at 0.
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
    // The file holds a focal length and a film gate rather than a zoom in pixels, so the shot's
    // width and pixel aspect are handed over for turning them back into one.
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
        // One orientation can be written as more than one set of three angles. Getting 10, 30 and
        // 0 back shows that the import arrives at the same set and not just at an equal
        // orientation.
        EXPECT_NEAR(boost::get<float>(imported.Properties()->ValueAtTime("rotationZ", frame * 40)), 0.f, 1e-2);
    }
}

/// The keys of each animation curve of a written file, by the property and axis it drives.
std::map<std::string, std::vector<double>> CurveValues(const QByteArray& text)
{
    namespace fbx = kesp::ui::media::fbx;
    fbx::FbxDocument doc;
    EXPECT_TRUE(doc.Read(text));
    // Each object's first value is its id; the map leads from that id to the object's node in the
    // document, because the connections name objects by id.
    std::map<std::int64_t, int> byId;
    const int objects = doc.Child(0, "Objects");
    for (int child : doc.Node(objects).children)
        byId[doc.Node(child).values[0].integer] = child;
    std::map<std::int64_t, std::string> nodeProperty;
    std::map<std::string, std::vector<double>> out;
    const int connections = doc.Child(0, "Connections");
    // First pass: a connection that drives a property has four values (kind, source, target,
    // property name), while a plain one has three and is passed over. For a curve node the name is
    // the property it animates, such as Lcl Translation.
    for (int c : doc.Node(connections).children) {
        const auto& v = doc.Node(c).values;
        // An id that is not among the objects maps to node 0, the document's root, whose name
        // matches neither kind.
        if (v.size() >= 4 && doc.Node(byId[v[1].integer]).name == "AnimationCurveNode")
            nodeProperty[v[1].integer] = v[3].text;
    }
    // Second pass: a curve is tied to its curve node, and the name on that connection is the axis,
    // so the result is keyed like "Lcl Translation d|X". It needs the full nodeProperty map, as
    // the connections may come in any order.
    for (int c : doc.Node(connections).children) {
        const auto& v = doc.Node(c).values;
        if (v.size() >= 4 && doc.Node(byId[v[1].integer]).name == "AnimationCurve") {
            const int values = doc.Child(byId[v[1].integer], "KeyValueFloat");
            out[nodeProperty[v[2].integer] + " " + v[3].text] = doc.Node(values).values[0].Numbers();
        }
    }
    return out;
}

/// A numbered property of the written camera or node.
double FileProperty(const QByteArray& text, const char* name, int component = 0)
{
    namespace fbx = kesp::ui::media::fbx;
    fbx::FbxDocument doc;
    EXPECT_TRUE(doc.Read(text));
    // In a P entry four texts, the name first, come before the numbers, so component 0 is value 4.
    // The first entry of that name in the whole file wins. When there is none the test is marked
    // as failed and goes on with 0.
    for (const auto& node : doc.Nodes())
        if (node.name == "P" && node.values.size() > std::size_t(4 + component) && node.values[0].text == name)
            return node.values[std::size_t(4 + component)].Number();
    ADD_FAILURE() << name;
    return 0.0;
}

TEST_F(CameraDataIOTest, AChildOfAnAnimatedParentWritesItsWholeTransformEachFrame)
{
    auto parent = PointLayer::Create(L"Rig", 0, 101);
    parent->SetDimension(LayerDimensions_3DPlane);
    parent->Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(0, Point3{0.f, 0.f, 0.f}, KeyFrame::TemporalLinear));
    parent->Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(4000, Point3{254.f, 0.f, 0.f}, KeyFrame::TemporalLinear));
    AddLayer(parent);
    // From here the camera's place depends on the rig, so the export must write the combined
    // transform of each frame although the camera has no key of its own.
    camera->SetParentLayerID(parent->ID());
    const QByteArray text = Text(Export(QStringLiteral("child.fbx")));
    const auto curves = CurveValues(text);
    // Once the parent moves, a curve is written for each of the nine transform values, also for
    // those that do not change.
    for (const char* property : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"})
        for (const char* axis : {"d|X", "d|Y", "d|Z"})
            EXPECT_EQ(curves.count(std::string(property) + " " + axis), 1u) << property << axis;
    // The camera's own values are still; the parent carries it 254 px (10 in) along x.
    const auto& x = curves.at("Lcl Translation d|X");
    // The x value differs at each frame, so there is one key per frame. At frame 50 the rig is at
    // 127 px, and 127 / 25.4 = 5.
    ASSERT_EQ(x.size(), 101u);
    EXPECT_NEAR(x.front(), 0.0, 1e-5);
    EXPECT_NEAR(x[50], 5.0, 1e-4);
    EXPECT_NEAR(x.back(), 10.0, 1e-4);
    // The scale is the same plain factor in the keys as in the still value.
    for (const char* axis : {"d|X", "d|Y", "d|Z"}) {
        const auto& scale = curves.at(std::string("Lcl Scaling ") + axis);
        // A value that does not change gets a single key, and 1.0 rather than 100 shows that the
        // file uses a factor and not a percentage.
        ASSERT_EQ(scale.size(), 1u);
        EXPECT_NEAR(scale.front(), 1.0, 1e-6);
    }
    EXPECT_NEAR(FileProperty(text, "Lcl Scaling"), 1.0, 1e-6);
    EXPECT_EQ(curves.count("FieldOfView d|FieldOfView"), 0u);
}

TEST_F(CameraDataIOTest, LensStaticsFollowOneSetOfFormulas)
{
    // zoom = W x aspect x focal / gate; field = 2 atan(W x aspect / 2 / zoom);
    // f-stop = focal / (aperture / px-per-mm); aperture = focal / f-stop x px-per-mm.
    struct Case {
        int width;
        double aspect, focal, gate, fStop;
    };
    const Case cases[] = {
        {1920, 1.0, 50.0, 36.0, 2.8}, {720, 1.0926, 35.0, 24.892, 8.0}, {4096, 2.0, 18.0, 21.9456, 1.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto lens = CameraLayer::Create(L"Lens", 0, 10);
        lens->SetHorizontalFilmSize(c.gate);
        // For the first case the zoom is 1920 x 50 / 36 = 2666.67 px, the field 2 atan(18 / 50) =
        // 39.6 degrees and the aperture 50 / 2.8 = 17.86 mm.
        const float zoom = CameraLayer::LensZoomInPixels(float(c.focal), float(c.gate), c.width, c.aspect);
        EXPECT_NEAR(zoom, c.width * c.aspect * c.focal / c.gate, 1e-2);
        lens->Properties()->SetStaticValue("zoom", zoom);
        const double field = CameraLayer::CalculateHorizontalFOV(zoom, c.width, c.aspect);
        EXPECT_NEAR(field, 2.0 * std::atan(c.gate / 2.0 / c.focal), 1e-6);
        // CalculateHorizontalFOV answers in radians and CalculateLensZoom takes degrees, hence the
        // conversion.
        EXPECT_NEAR(CameraLayer::CalculateLensZoom(float(field * 180.0 / M_PI), c.width, c.aspect), zoom, 0.05);
        // The width handed over is already in square pixels and loses its fraction: 720 x 1.0926 =
        // 786.67 becomes 786, which turns 35 mm into 34.97. The allowed error, a thousandth of the
        // focal length (0.035 here), leaves room for that.
        const double focal = CameraLayer::CalculateFocalLength(*lens, 0, int(c.width * c.aspect));
        EXPECT_NEAR(focal, c.focal, 1e-2 * c.focal / 10);
        const double aperture = CameraLayer::CalculateAperture(c.focal, c.fStop);
        EXPECT_NEAR(aperture, c.focal / c.fStop * CameraLayer::GetPixelsPerMM(), 1e-9);
        lens->Properties()->SetStaticValue("aperture", float(aperture));
        EXPECT_NEAR(CameraLayer::CalculateFStop(*lens, 0, c.focal), c.fStop, 1e-5);
    }
    // Nothing divides by zero.
    auto lens = CameraLayer::Create(L"Lens", 0, 10);
    lens->Properties()->SetStaticValue("aperture", 0.f);
    lens->Properties()->SetStaticValue("zoom", 0.f);
    EXPECT_EQ(CameraLayer::CalculateHorizontalFOV(0.0, 1920, 1.0), 0.0);
    EXPECT_EQ(CameraLayer::CalculateHorizontalFOV(1000.0, 0, 1.0), 0.0);
    EXPECT_EQ(CameraLayer::CalculateFocalLength(*lens, 0, 1920), 0.0);
    EXPECT_EQ(CameraLayer::CalculateFStop(*lens, 0, 50.0), 0.0);
    EXPECT_EQ(CameraLayer::CalculateAperture(50.0, 0.0), 0.0);
    // A negative film size is not taken; the layer answers with 36 mm.
    lens->SetHorizontalFilmSize(-3.0);
    EXPECT_EQ(lens->HorizontalFilmSize(), 36.0);
}

TEST_F(CameraDataIOTest, FilmGateFStopAndFocusTravelBothWays)
{
    camera->SetHorizontalFilmSize(24.892);
    camera->SetVerticalFilmSize(18.669);
    camera->SetDepthOfField(true);
    camera->Properties()->SetStaticValue("zoom", 1500.f);
    camera->Properties()->SetStaticValue("focusDistance", 762.f);
    // The aperture grows evenly from 20 to 40 px, so the f-stop, focal / aperture, falls along a
    // curve and not a line; that is why it is keyed at each of the 101 frames. At frame 50 the
    // aperture is 30.
    camera->Properties()->KeyFrames("aperture").Add(KeyFrame::Create(0, 20.f, KeyFrame::TemporalLinear));
    camera->Properties()->KeyFrames("aperture").Add(KeyFrame::Create(4000, 40.f, KeyFrame::TemporalLinear));
    const std::string path = Export(QStringLiteral("lens.fbx"));
    const QByteArray text = Text(path);
    const double squareWidth = shot->Width() * shot->PixelAspectRatioValue();
    const double focal = 1500.0 * 24.892 / squareWidth;
    // The film sizes go from millimetres to inches: 24.892 / 25.4 = 0.98.
    EXPECT_NEAR(FileProperty(text, "FilmWidth"), 24.892 / 25.4, 1e-9);
    EXPECT_NEAR(FileProperty(text, "FilmHeight"), 18.669 / 25.4, 1e-9);
    EXPECT_NEAR(FileProperty(text, "FocalLength"), focal, 1e-3);
    // FocusAngle carries the f-stop. The still value is the one of frame 0, where the aperture is
    // 20.
    EXPECT_NEAR(FileProperty(text, "FocusAngle"), focal / 20.0, 1e-5);
    EXPECT_NEAR(FileProperty(text, "FocusDistance"), 30.0, 1e-6);
    const std::vector<double> fStops = CurveValues(text).at("FocusAngle d|FocusAngle");
    ASSERT_EQ(fStops.size(), 101u);
    EXPECT_NEAR(fStops[50], focal / 30.0, 1e-4);

    std::vector<std::shared_ptr<io::CameraSceneData>> cameras;
    ASSERT_TRUE(io::ImportFbxCameras(path, 25.0, shot->Width(), shot->PixelAspectRatioValue(), cameras));
    ASSERT_EQ(cameras.size(), 1u);
    const CameraLayer& back = *cameras[0]->camera;
    EXPECT_NEAR(back.HorizontalFilmSize(), 24.892, 1e-4);
    EXPECT_NEAR(back.VerticalFilmSize(), 18.669, 1e-4);
    EXPECT_TRUE(back.HasDepthOfField());
    EXPECT_NEAR(boost::get<float>(back.Properties()->StaticValue("zoom")), 1500.f, 0.05f);
    EXPECT_NEAR(boost::get<float>(back.Properties()->StaticValue("focusDistance")), 762.f, 1e-2);
    // The f-stops are turned back into apertures in pixels: 20, 30 and 40 at frames 0, 50 and 100.
    for (int frame : {0, 50, 100})
        EXPECT_NEAR(boost::get<float>(back.Properties()->ValueAtTime("aperture", frame * 40)), 20.f + frame / 5.f, 1e-2)
            << frame;
    EXPECT_EQ(cameras[0]->settings.Width(), shot->Width());
    EXPECT_EQ(cameras[0]->settings.Height(), shot->Height());
    EXPECT_DOUBLE_EQ(cameras[0]->settings.FrameRate(), 25.0);
    EXPECT_EQ(cameras[0]->settings.FrameCount(), 101);
}

TEST(CameraDataImportTest, FilesThatHoldNoCameraOrCannotBeRead)
{
    zdtest::TempFolder folder;
    struct Case {
        const char* name;
        QByteArray content; // empty: the file is not made
        // The import answers true when the file could be read, even if it holds no camera, and
        // false when it could not.
        bool opened;
    };
    // In a connection such as C: "OO",12,11 the first id is the child and the second the parent,
    // with 0 for the scene itself. ring_of_three hangs 11 under 10, 12 under 11 and 10 under 12,
    // so walking up from 12 comes back to 12.
    const Case cases[] = {
        {"missing.fbx", QByteArray(), false},
        {"garbage.fbx", QByteArray("this is not a scene at all \x01\x02\x03", 30), false},
        {"nothing.fbx",
         "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
         "Objects:  {\n\tModel: 10, \"Model::Empty\", \"Null\" {\n\t\tVersion: 232\n\t}\n}\n"
         "Connections:  {\n\tC: \"OO\",10,0\n}\n",
         true},
        // A model that is its own ancestor is a broken file, not one without end.
        {"parented_to_itself.fbx",
         "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
         "Objects:  {\n\tModel: 10, \"Model::Loop\", \"Null\" {\n\t\tVersion: 232\n\t}\n}\n"
         "Connections:  {\n\tC: \"OO\",10,0\n\tC: \"OO\",10,10\n}\n",
         false},
        {"ring_of_three.fbx",
         "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
         "Objects:  {\n\tModel: 10, \"Model::A\", \"Null\" {\n\t}\n\tModel: 11, \"Model::B\", \"Null\" {\n\t}\n"
         "\tModel: 12, \"Model::C\", \"Null\" {\n\t}\n}\n"
         "Connections:  {\n\tC: \"OO\",10,0\n\tC: \"OO\",11,10\n\tC: \"OO\",12,11\n\tC: \"OO\",10,12\n}\n",
         false},
        // assimp reads an id by the digits it starts with.
        {"parented_to_itself_by_a_word.fbx",
         "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
         "Objects:  {\n\tModel: 10, \"Model::Loop\", \"Null\" {\n\t\tVersion: 232\n\t}\n}\n"
         "Connections:  {\n\tC: \"OO\",10,0\n\tC: \"OO\",10,10Loop\n}\n",
         false},
        // Two parents of one model make no ring.
        {"two_parents.fbx",
         "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
         "Objects:  {\n\tModel: 10, \"Model::A\", \"Null\" {\n\t}\n\tModel: 11, \"Model::B\", \"Null\" {\n\t}\n"
         "\tModel: 12, \"Model::C\", \"Null\" {\n\t}\n}\n"
         "Connections:  {\n\tC: \"OO\",10,0\n\tC: \"OO\",11,0\n\tC: \"OO\",12,10\n\tC: \"OO\",12,11\n}\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.Path(QString::fromLatin1(c.name));
        if (!c.content.isEmpty())
            zdtest::WriteFile(path, c.content);
        // The list starts with an entry in it, so the check below shows that the import empties
        // it, also when the file cannot be read.
        std::vector<std::shared_ptr<io::CameraSceneData>> cameras{std::make_shared<io::CameraSceneData>()};
        EXPECT_EQ(io::ImportFbxCameras(QFile::encodeName(path).toStdString(), 25.0, 1920, 1.0, cameras), c.opened);
        EXPECT_TRUE(cameras.empty());
    }
}

/// The cameras of the stored exchanges: one that moves, turns, zooms, focuses and opens with
/// every kind of key over a start later than the shot's, and one carried by a scaled and turning
/// rig. Their files are written as the stored ones byte for byte, and the stored files read back
/// into the stored cameras (the shot XML of each camera read, identifiers by order).
TEST_F(CameraDataIOTest, StoredExchangesWriteAndReadAsBefore)
{
    const auto key = [](const std::shared_ptr<AbstractLayer>& owner, const char* name, TimeMs time,
                        const PropertyValue& value, KeyFrame::KeyFrameTemporalType type) {
        owner->Properties()->KeyFrames(name).Add(KeyFrame::Create(time, value, type));
    };
    struct Case {
        const char* name;
        // Run inside the loop, since building adds layers to the shot: the second camera is made
        // after the first has been exported and read.
        std::function<std::shared_ptr<CameraLayer>()> build;
    };
    const Case cases[] = {
        {"camera-moving",
         [&] {
             // The quotes in the name have to be written in a form that the FBX text can hold. The
             // layer starts at frame 3, while the shot starts at 0.
             auto moving = CameraLayer::Create(L"Moving \"Lens\"", 3, 31);
             AddLayer(moving);
             key(moving, "position", 0, Point3{0.f, 0.f, -1000.f}, KeyFrame::TemporalLinear);
             key(moving, "position", 200, Point3{100.f, 50.f, -900.f}, KeyFrame::TemporalSmooth);
             key(moving, "position", 600, Point3{100.f, 50.f, -900.f}, KeyFrame::TemporalConstant);
             key(moving, "position", 1000, Point3{-40.f, 10.5f, -500.f}, KeyFrame::TemporalLinear);
             key(moving, "rotationY", 0, 0.f, KeyFrame::TemporalLinear);
             key(moving, "rotationY", 1200, 91.25f, KeyFrame::TemporalSmooth);
             moving->Properties()->SetStaticValue("rotationX", 12.5f);
             moving->Properties()->SetStaticValue("orientation", Orientation3D(10.f, 20.f, 0.f));
             key(moving, "zoom", 0, 1500.f, KeyFrame::TemporalLinear);
             key(moving, "zoom", 800, 2200.f, KeyFrame::TemporalLinear);
             key(moving, "focusDistance", 400, 700.f, KeyFrame::TemporalConstant);
             key(moving, "focusDistance", 900, 1300.f, KeyFrame::TemporalConstant);
             key(moving, "aperture", 0, 20.f, KeyFrame::TemporalLinear);
             key(moving, "aperture", 1000, 35.f, KeyFrame::TemporalLinear);
             moving->SetDepthOfField(true);
             moving->SetHorizontalFilmSize(24.892);
             moving->SetVerticalFilmSize(18.669);
             moving->SetNearClip(3.f);
             moving->SetFarClip(12000.f);
             return moving;
         }},
        {"camera-on-rig",
         [&] {
             auto rig = PointLayer::Create(L"Rig", 0, 30);
             rig->SetDimension(LayerDimensions_3DPlane);
             key(rig, "position", 0, Point3{0.f, 0.f, 0.f}, KeyFrame::TemporalLinear);
             key(rig, "position", 1160, Point3{254.f, -60.f, 30.f}, KeyFrame::TemporalLinear);
             key(rig, "rotationZ", 0, -15.f, KeyFrame::TemporalLinear);
             key(rig, "rotationZ", 800, 40.f, KeyFrame::TemporalLinear);
             key(rig, "scale", 0, Scale3D(100.0, 100.0, 100.0), KeyFrame::TemporalLinear);
             // The scale grows unevenly while the camera below turns on its own axis, so the
             // combined matrix is not a plain rotation times a scale. The export still has to
             // split it into translation, rotation and scaling.
             key(rig, "scale", 1000, Scale3D(150.0, 120.0, 100.0), KeyFrame::TemporalLinear);
             AddLayer(rig);
             auto carried = CameraLayer::Create(L"Carried", 0, 30);
             AddLayer(carried);
             carried->SetParentLayerID(rig->ID());
             carried->Properties()->SetStaticValue("position", Point3{20.f, 0.f, -300.f});
             key(carried, "rotationX", 0, 5.f, KeyFrame::TemporalLinear);
             key(carried, "rotationX", 1000, -25.f, KeyFrame::TemporalLinear);
             return carried;
         }},
    };
    const QDir data(QStringLiteral(ZD_TEST_DATA_DIR));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const std::shared_ptr<CameraLayer> built = c.build();
        const std::string path = QFile::encodeName(folder.Path(name + QStringLiteral(".fbx"))).toStdString();
        ASSERT_TRUE(io::ExportFbxCamera(built, shot, project, path));
        QFile expected(data.filePath(name + QStringLiteral(".fbx")));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << expected.fileName().toStdString();
        const QByteArray stored = expected.readAll();
        // A change in the writer's number format, order or spacing shows here. The comparison is
        // made as a bool, so a mismatch prints the file's name and not both files.
        EXPECT_TRUE(Text(path) == stored) << "the written file differs from " << expected.fileName().toStdString();

        std::vector<std::shared_ptr<io::CameraSceneData>> cameras;
        // Reads the stored file and not the one just written, so the reader is checked on its own
        // even when the writer's output has changed.
        ASSERT_TRUE(io::ImportFbxCameras(QFile::encodeName(expected.fileName()).toStdString(), 25.0, shot->Width(),
                                         shot->PixelAspectRatioValue(), cameras));
        ASSERT_EQ(cameras.size(), 1u);
        const AudioVideoSettings& settings = cameras[0]->settings;
        auto holder = CompositionAsset::Create(L"Read", settings);
        holder->Layers().PushBack(cameras[0]->camera);
        // Seventeen significant digits tell any two doubles apart, so a small drift in rate or
        // aspect changes the text.
        const QString read = QStringLiteral("%1 x %2, %3 fps, %4 frames, aspect %5\n")
                                 .arg(settings.Width())
                                 .arg(settings.Height())
                                 .arg(settings.FrameRate(), 0, 'g', 17)
                                 .arg(settings.FrameCount())
                                 .arg(settings.PixelAspectRatioValue(), 0, 'g', 17)
            + zdtest::CanonicalShotXml(*holder);
        QFile readBack(data.filePath(name + QStringLiteral("-read.xml")));
        ASSERT_TRUE(readBack.open(QIODevice::ReadOnly)) << readBack.fileName().toStdString();
        EXPECT_EQ(read.toStdString(), QString::fromUtf8(readBack.readAll()).toStdString());
    }
}

} // namespace
