/*
 * Writes small Maya ASCII scenes to a temporary file, imports them with CreateComposition and
 * checks the resulting shot: its layers, static values, keys, length and pixel size.
 * MayaSceneWriter produces the ordinary scenes, while tests about spelling, key order or broken
 * statements put the bytes together by hand. Import returns the raw result code (1000 done, 1001
 * not opened, 1002 parse error, 1003 not Maya ASCII), and ImportOk expects 1000 and returns the
 * shot. ReadFileInfo, the scan that runs before an import, is tested directly on a text stream.
 */
#include "prerender/CameraTrackingFactory.h"

#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "support/MayaSceneWriter.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using kesp::ledra::CompositionAsset;
using kesp::ledra::LayerPtr;
using kesp::ledra::PropertyValue;
using kesp::ui::media::CameraTrackingFactory;
using zdtest::MayaSceneWriter;
using Point3 = qvtl::matl::QvPoint<3, float>;

constexpr double kRadians = 57.29577951308232;

// Leaves object.camera at the writer's default, which has to mean a camera; Locator is the one
// that switches it off.
MayaSceneWriter::Object Camera(const QString& name, std::vector<MayaSceneWriter::Curve> curves)
{
    MayaSceneWriter::Object object;
    object.name = name;
    object.curves = std::move(curves);
    return object;
}

MayaSceneWriter::Object Locator(const QString& name)
{
    MayaSceneWriter::Object object;
    object.camera = false;
    object.name = name;
    return object;
}

// The map sorts by frame and holds each frame once, so a scene made this way can't contain
// unordered or repeated keys.
MayaSceneWriter::Curve Keys(const QString& attribute, QMap<int, double> keys) { return {attribute, std::move(keys)}; }

// Evenly stepped keys on consecutive frames: Ramp(10, 3, -5, -1) gives -5, -6 and -7 at frames 10,
// 11 and 12.
QMap<int, double> Ramp(int first, int count, double start, double step)
{
    QMap<int, double> keys;
    for (int i = 0; i < count; ++i)
        keys.insert(first + i, start + step * i);
    return keys;
}

class CameraTrackingFactoryTest : public ::testing::Test {
protected:
    // A fixed length of four seconds keeps scenes without curves independent of the preference
    // stored on the machine.
    void SetUp() override { kesp::ui::common::KespUserPref::SetValue("Options", "CompositionLength", "00:00:04:00"); }
    // The limit is set through a static call and would carry over into later tests. Resetting it
    // here also works when an ASSERT leaves a test early.
    void TearDown() override { kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(0); }

    // Writes the bytes to the same scene.ma each time, so a test can import several scenes in
    // turn. The caller gets the code unchecked, which lets the failing cases use it too.
    int Import(const QByteArray& bytes, std::shared_ptr<CompositionAsset>& shot, int points = 250, double rate = 25.0)
    {
        const QString path = m_folder.Path("scene.ma");
        zdtest::WriteFile(path, bytes);
        CameraTrackingFactory::FileInfo info;
        info.name = QStringLiteral("Solve");
        info.frameRate = rate;
        info.locatorCount = points;
        info.filePath = path;
        return CameraTrackingFactory::CreateComposition(info, 48000, shot);
    }

    std::shared_ptr<CompositionAsset> ImportOk(const QByteArray& bytes, int points = 250)
    {
        std::shared_ptr<CompositionAsset> shot;
        // ASSERT can't be used in a function that returns a value, so a failed import is recorded
        // here and callers still have to check the shot before using it.
        EXPECT_EQ(Import(bytes, shot, points), 1000);
        return shot;
    }

    // Searches from the top layer down and returns the first match, or null. Tests with several
    // layers use it so as not to depend on the stacking order.
    static LayerPtr Named(const CompositionAsset& shot, const std::wstring& name)
    {
        for (const LayerPtr& layer : shot.Layers()) {
            if (layer->Name() == name)
                return layer;
        }
        return nullptr;
    }

    static std::vector<float> FloatKeys(const LayerPtr& layer, const char* property)
    {
        std::vector<float> values;
        // boost::get throws if a key holds another type, so this suits scalar properties such as
        // zoom and rotationZ, not position, whose keys are Point3.
        layer->Properties()->KeyFrames(property).ForEach(
            [&](const auto& key) { values.push_back(boost::get<float>(key->Value())); });
        return values;
    }

    // gtest builds a new fixture object for each test, so each one starts with its own folder
    // object.
    zdtest::TempFolder m_folder;
};

} // namespace

// Cameras with curves and locators up to the asked number become layers, the last made on top.
TEST_F(CameraTrackingFactoryTest, CamerasAndTheFirstLocatorsBecomeLayersLastOnTop)
{
    MayaSceneWriter scene;
    // The curves matter here: a camera gets a layer because it has one, which is why "still" is
    // left out although it is a camera.
    scene.objects = {Camera("camA", {Keys("tx", Ramp(1, 3, 0, 1))}), Locator("p1"), Locator("p2"),
                     Camera("camB", {Keys("ty", Ramp(1, 3, 0, 1))}), Locator("p3"), Camera("still", {})};
    const auto shot = ImportOk(scene.Write(), 2);
    ASSERT_TRUE(shot);
    // Layers carry the name of the shape node, not of its transform. Comparing the whole list
    // checks order and count, so an extra layer would show as well.
    std::vector<std::wstring> names;
    for (const LayerPtr& layer : shot->Layers())
        names.push_back(layer->Name());
    // camB's shape is made after p1 and p2; "still" has no curves, p3 is beyond the two points.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"camBShape", L"p2Shape", L"p1Shape", L"camAShape"}));
    for (const LayerPtr& layer : shot->Layers()) {
        EXPECT_NE(layer->Dimension(), kesp::ledra::LayerDimensions_2D);
        EXPECT_EQ(layer->ParentCompositionID(), shot->ID());
    }
    EXPECT_EQ(shot->Layers().At(0)->Type(), kesp::ledra::LayerType_Camera);
    EXPECT_EQ(shot->Layers().At(1)->Type(), kesp::ledra::LayerType_Point);
}

// The static transform of a locator under each angle unit.
TEST_F(CameraTrackingFactoryTest, StaticTransformFollowsTheAngleUnit)
{
    struct Case {
        const char* angle;
        bool units;
        bool rotated;
        // What the written 90 is multiplied by to give degrees; it is not used when rotated is
        // false.
        double factor;
    };
    // Without a unit line the rotation is dropped and stays 0, while position and scale are still
    // expected from the file.
    const std::vector<Case> cases = {{"deg", true, true, 1.0},
                                     {"degree", true, true, 1.0},
                                     {"rad", true, true, kRadians},
                                     {"deg", false, false, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.angle) + (c.units ? "" : " (no units)"));
        MayaSceneWriter scene;
        scene.angle = QString::fromLatin1(c.angle);
        scene.writeUnits = c.units;
        auto point = Locator("p");
        point.translate[0] = 1, point.translate[1] = 2, point.translate[2] = 3;
        point.scale[0] = point.scale[1] = point.scale[2] = 2;
        point.rotate[1] = 90;
        scene.objects = {point};
        const auto shot = ImportOk(scene.Write());
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->Layers().Count(), 1u);
        const auto& p = *shot->Layers().At(0)->Properties();
        EXPECT_EQ(boost::get<Point3>(p.StaticValue("position")), (Point3{1, 2, 3}));
        // The shot holds scale in percent, so a file scale of 2 becomes 200.
        EXPECT_EQ(boost::get<kesp::ledra::Scale3D>(p.StaticValue("scale")), kesp::ledra::Scale3D(200, 200, 200));
        EXPECT_FLOAT_EQ(boost::get<float>(p.StaticValue("rotationX")), 0.0f);
        EXPECT_FLOAT_EQ(boost::get<float>(p.StaticValue("rotationY")), c.rotated ? float(90 * c.factor) : 0.0f);
    }
}

// Keys are placed by their position in the curve; the file's frame numbers only order them.
TEST_F(CameraTrackingFactoryTest, KeysArePlacedFromTheFirstFrameOfTheShot)
{
    MayaSceneWriter scene;
    scene.objects = {
        Camera("cam", {Keys("tx", {{12, 30.0}, {10, 10.0}, {11, 20.0}}), Keys("tz", Ramp(10, 3, -5, -1))})};
    const auto shot = ImportOk(scene.Write());
    ASSERT_TRUE(shot);
    const LayerPtr camera = shot->Layers().At(0);
    const auto& keys = camera->Properties()->KeyFrames("position");
    ASSERT_EQ(keys.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The rate has to be the one Import passes by default, or the expected times would be
        // those of other frames.
        EXPECT_EQ(keys.AtIndex(i)->Time(), camera->GlobalFrameToRelativeTime(i, 25.0));
        EXPECT_EQ(boost::get<Point3>(keys.AtIndex(i)->Value()), (Point3{10.0f * (i + 1), 0.0f, -5.0f - i}));
    }
    // The length is the number of keys, 3, not the last frame number, 12.
    EXPECT_EQ(shot->Settings().FrameCount(), 3);
}

// Key lists as trackers may write them: each curve's keys in frame order, a frame given twice
// keeping its last value, and the n-th keys of all curves meeting on the shot's n-th frame (a
// point a shorter curve leaves out keeps 0 on that axis).
TEST_F(CameraTrackingFactoryTest, KeyListsAreOrderedByFrameAndCurvesMeetByKeyIndex)
{
    struct Case {
        // Alternating frame numbers and values, as they stand in the file; an axis with an empty
        // list gets no curve at all.
        const char* tx;
        const char* ty;
        std::vector<Point3> expected;
    };
    // In the third row frame 1 comes twice, so tx becomes 5, 8; the one ty key, though at frame 5,
    // meets the first of them, giving (5, 4) and (8, 0). In the last row frames 4 and 9 become
    // shot frames 0 and 1, so the gap between them is lost.
    const std::vector<Case> cases = {
        {"1 7 2 8 3 9", "1 1 2 2 3 3", {{7, 1, 0}, {8, 2, 0}, {9, 3, 0}}},
        {"3 9 1 7 2 8", "2 2 1 1", {{7, 1, 0}, {8, 2, 0}, {9, 0, 0}}},
        {"1 7 2 8 1 5", "5 4", {{5, 4, 0}, {8, 0, 0}}},
        {"2 1 2 2 2 3", "", {{3, 0, 0}}},
        {"", "4 1 9 2", {{0, 1, 0}, {0, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tx) + " / " + c.ty);
        // Written by hand because the QMap behind Keys would sort the frames and merge the
        // repeated ones before they reached the file.
        QByteArray bytes = "//Maya ASCII\n"
                           "currentUnit -l cm -a deg -t pal;\n"
                           "createNode transform -n \"cam\";\n"
                           "createNode camera -n \"camShape\" -p \"cam\";\n";
        for (const auto& [axis, keys] : {std::pair<const char*, const char*>{"tx", c.tx}, {"ty", c.ty}}) {
            if (!*keys)
                continue;
            // The header announces three keys whatever the list holds, so "5 4" shows that the
            // import goes by the pairs present and not by the announced count.
            bytes += QByteArray("createNode animCurveTL -n \"cam_") + axis + "\";\n\tsetAttr -s 3 \".ktv[0:2]\" " + keys
                + ";\nconnectAttr \"cam_" + axis + ".o\" \"cam." + axis + "\";\n";
        }
        const auto shot = ImportOk(bytes);
        ASSERT_TRUE(shot);
        const LayerPtr camera = shot->Layers().At(0);
        const auto& keys = camera->Properties()->KeyFrames("position");
        ASSERT_EQ(keys.Count(), int(c.expected.size()));
        for (int i = 0; i < keys.Count(); ++i) {
            EXPECT_EQ(keys.AtIndex(i)->Time(), camera->GlobalFrameToRelativeTime(i, 25.0)) << i;
            EXPECT_EQ(boost::get<Point3>(keys.AtIndex(i)->Value()), c.expected[std::size_t(i)]) << i;
        }
        EXPECT_EQ(shot->Settings().FrameCount(), int(c.expected.size()));
    }
}

// Rotation curves become a continuous turn: steps of more than half a turn are unwound.
TEST_F(CameraTrackingFactoryTest, RotationKeysAreMadeContinuous)
{
    struct Case {
        std::vector<double> rz; // as written, in degrees
        std::vector<float> expected; // the shot's rotationZ keys
    };
    // The shot's rotation turns the other way round from the file's.
    const std::vector<Case> cases = {
        {{-170, 175, 160}, {170, 185, 200}}, {{170, -175}, {-170, -185}}, {{10, 20, 30}, {-10, -20, -30}}};
    for (const Case& c : cases) {
        QMap<int, double> keys;
        for (std::size_t i = 0; i < c.rz.size(); ++i)
            keys.insert(int(i) + 1, c.rz[i]);
        MayaSceneWriter scene;
        scene.objects = {Camera("cam", {Keys("rz", keys)})};
        const auto shot = ImportOk(scene.Write());
        ASSERT_TRUE(shot);
        const std::vector<float> got = FloatKeys(shot->Layers().At(0), "rotationZ");
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-3) << i;
        // No rx curve was written, so a key on this axis may differ from 0 by whole turns at most:
        // -360 becomes 360 after the shift and leaves 0.
        for (float x : FloatKeys(shot->Layers().At(0), "rotationX"))
            EXPECT_NEAR(std::fmod(x + 720.0f, 360.0f), 0.0f, 1e-3);
    }
}

// The longest curve sets the length of the shot and of every layer; without curves the
// preference does, and a length beyond the ceiling is cut.
TEST_F(CameraTrackingFactoryTest, LengthComesFromTheLongestCurveElseThePreference)
{
    MayaSceneWriter scene;
    // 240 keys against 120, and a locator with none: camera b and the locator must be stretched to
    // the 240 frames of camera a.
    scene.objects = {Camera("a", {Keys("tx", Ramp(1, 240, 0, 1))}), Camera("b", {Keys("tx", Ramp(1, 120, 0, 1))}),
                     Locator("p")};
    auto shot = ImportOk(scene.Write());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Settings().FrameCount(), 240);
    EXPECT_EQ(shot->OutPoint(), 240);
    for (const LayerPtr& layer : shot->Layers())
        EXPECT_EQ(layer->EndFrame(), 240);

    MayaSceneWriter still;
    still.objects = {Locator("p")};
    shot = ImportOk(still.Write());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Settings().FrameCount(), 100); // 4 s at 25 fps
    EXPECT_EQ(shot->Layers().At(0)->EndFrame(), 100);
}

// The unit line: every accepted spelling, and the ones that fail the import.
TEST_F(CameraTrackingFactoryTest, UnitTable)
{
    struct Case {
        const char* line;
        int result;
    };
    // The rows that fail with 1002 each have one thing wrong: the length unit, the angle unit, the
    // time unit, or a valid line given twice. The first rows mix long and short flags.
    const std::vector<Case> cases = {
        {"currentUnit -l centimeter -a degree -t film;", 1000},
        {"currentUnit -linear mm -angle rad -time ntscf;", 1000},
        {"currentUnit -l in -a deg -t game;", 1000},
        {"currentUnit -l mile -a radian -t show;", 1000},
        {"currentUnit -l parsec -a deg -t film;", 1002},
        {"currentUnit -l cm -a grad -t film;", 1002},
        {"currentUnit -l cm -a deg -t 1000fps;", 1002},
        {"currentUnit -l cm -a deg -t film;\ncurrentUnit -l cm -a deg -t film;", 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Header and unit line make up the whole file, so the import has to succeed for a scene
        // without any node.
        const QByteArray bytes = QByteArray("//Maya ASCII 2012 scene\n") + c.line + "\n";
        std::shared_ptr<CompositionAsset> shot;
        EXPECT_EQ(Import(bytes, shot), c.result);
    }
}

// The pixel size of the shot is the render resolution, capped at the card's and 8192.
TEST_F(CameraTrackingFactoryTest, ResolutionIsCappedAndCheckedAndUnknownLimitsCountAsTheLargest)
{
    struct Case {
        int cardLimit; // 0: the card's own, unknown here
        QByteArray width;
        int result;
        int expected;
    };
    // The expected width is the smallest of the written width, the card's limit and 8192: 10000 on
    // a 16384 card gives 8192, and 5000 on a 4096 card gives 4096. A width of zero or one that is
    // no number fails the parse.
    const std::vector<Case> cases = {{16384, "5000", 1000, 5000}, {16384, "10000", 1000, 8192},
                                     {4096, "5000", 1000, 4096},  {0, "5000", 1000, 5000},
                                     {16384, "0", 1002, 0},       {16384, "wide", 1002, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width.toStdString() + " on " + std::to_string(c.cardLimit));
        // Has to come before the import, which applies the limit when it sizes the shot.
        kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(c.cardLimit);
        const QByteArray bytes = "//Maya ASCII\nselect -ne :defaultResolution;\n\tsetAttr \".w\" " + c.width
            + ";\n\tsetAttr \".h\" 1080;\n\tsetAttr \".pa\" 1;\n";
        std::shared_ptr<CompositionAsset> shot;
        ASSERT_EQ(Import(bytes, shot), c.result);
        if (c.result == 1000) {
            EXPECT_EQ(shot->Width(), c.expected);
            // The height keeps its 1080 even where the width is cut; the two are capped
            // separately, without keeping the proportions.
            EXPECT_EQ(shot->Height(), 1080);
        }
    }
    // A scene that names no resolution still imports and gives a shot of 1 x 1.
    std::shared_ptr<CompositionAsset> shot;
    ASSERT_EQ(Import("//Maya ASCII\n", shot), 1000);
    EXPECT_EQ(shot->Width(), 1);
    EXPECT_EQ(shot->Height(), 1);
}

// The zoom is width x aspect x focal length / aperture; a camera without an aperture takes the
// one before it in the same file, else a 36 mm gate; no focal length keeps a new camera's zoom.
TEST_F(CameraTrackingFactoryTest, ZoomFromFocalLengthAndAperture)
{
    MayaSceneWriter scene;
    scene.width = 2000;
    // Each camera here has a tx curve so that it becomes a layer; the values of that curve play no
    // part in the zoom.
    auto first = Camera("first", {Keys("tx", Ramp(1, 2, 0, 1))});
    first.focalLength = 50;
    first.apertureInches = 1.0;
    // No aperture is set, so the 1 inch of "first" applies: 2000 x 30 / 25.4 is about 2362.2. The
    // focal length curve gives zoom keys beside that static value, about 1968.5 and 7874.0.
    auto second = Camera("second", {Keys("tx", Ramp(1, 2, 0, 1)), Keys("fl", {{1, 25.0}, {2, 100.0}})});
    second.focalLength = 30;
    auto blind = Camera("blind", {Keys("tx", Ramp(1, 2, 0, 1))});
    blind.focalLength = 0;
    scene.objects = {first, second, blind};
    auto shot = ImportOk(scene.Write());
    ASSERT_TRUE(shot);
    // Captures shot by reference, so after the second import below the same lambda reads the new
    // shot.
    auto zoom = [&](const wchar_t* name) {
        return boost::get<float>(Named(*shot, name)->Properties()->StaticValue("zoom"));
    };
    EXPECT_NEAR(zoom(L"firstShape"), 2000.0 * 50 / 25.4, 1e-2);
    EXPECT_NEAR(zoom(L"secondShape"), 2000.0 * 30 / 25.4, 1e-2);
    const std::vector<float> keys = FloatKeys(Named(*shot, L"secondShape"), "zoom");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NEAR(keys[0], 2000.0 * 25 / 25.4, 1e-2);
    EXPECT_NEAR(keys[1], 2000.0 * 100 / 25.4, 1e-2);
    // Read from a newly made camera rather than written as a number, so the check still holds if
    // the default zoom changes.
    const float fresh =
        boost::get<float>(kesp::ledra::CameraLayer::Create(L"c", 0, 0)->Properties()->StaticValue("zoom"));
    EXPECT_FLOAT_EQ(zoom(L"blindShape"), fresh);

    // A new import starts again from the 36 mm gate.
    MayaSceneWriter alone;
    alone.width = 2000;
    // The same camera as before, now with none ahead of it. 1.41732 inches are 36 mm, so the zoom
    // is about 2000 x 30 / 36 = 1666.7 instead of 2362.2; an aperture kept from the earlier import
    // would show here.
    alone.objects = {second};
    shot = ImportOk(alone.Write());
    ASSERT_TRUE(shot);
    EXPECT_NEAR(zoom(L"secondShape"), 2000.0 * 30 / (1.41732 * 25.4), 1e-2);
}

// Statements spread over lines, nodes cut short by other commands, files that are not scenes.
TEST_F(CameraTrackingFactoryTest, StatementsNodesAndFiles)
{
    // The semicolon ends a statement, not the line: the translation and the key list run over
    // several lines, and the list even breaks between frame 3 and its value 9. The rename closes
    // the transform node, so the .r after it belongs to no node.
    const QByteArray multiLine = "//Maya ASCII\n"
                                 "currentUnit -l cm -a deg -t pal;\n"
                                 "createNode transform -n \"cam\";\n"
                                 "\tsetAttr \".t\" -type \"double3\"\n"
                                 "\t\t4 5 6 ;\n"
                                 "\tsetAttr \".s\" -type \"double3\" 3 3 3 ;\n"
                                 "rename -uid \"X\";\n"
                                 "\tsetAttr \".r\" -type \"double3\" 0 45 0 ;\n"
                                 "createNode camera -n \"camShape\" -p \"cam\";\n"
                                 "createNode animCurveTL -n \"cam_tx\";\n"
                                 "\tsetAttr -s 3 \".ktv[0:2]\"  1 7\n"
                                 "\t\t2 8 3\n"
                                 "\t\t9;\n"
                                 "connectAttr \"cam_tx.o\" \"cam.tx\";\n";
    const auto shot = ImportOk(multiLine);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->Layers().Count(), 1u);
    const auto& p = *shot->Layers().At(0)->Properties();
    // The static position comes from .t and stays beside the keys that the tx curve adds.
    EXPECT_EQ(boost::get<Point3>(p.StaticValue("position")), (Point3{4, 5, 6}));
    EXPECT_FALSE(p.HasProperty("scale")); // a camera has none: its scale is passed over
    EXPECT_FLOAT_EQ(boost::get<float>(p.StaticValue("rotationY")), 0.0f); // after the rename: dropped
    EXPECT_EQ(p.KeyFrames("position").Count(), 3);
    EXPECT_EQ(boost::get<Point3>(p.KeyFrames("position").AtIndex(2)->Value()).x, 9.0f);

    struct FileCase {
        QByteArray bytes;
        int result;
    };
    // The file has to begin with "//Maya" exactly: a space before or after the slashes is refused,
    // while the rest of the first line is free.
    for (const FileCase& c : std::vector<FileCase>{
             {" //Maya ASCII\n", 1003}, {"// Maya\n", 1003}, {"", 1003}, {"//Maya anything at all\n", 1000}}) {
        std::shared_ptr<CompositionAsset> out;
        EXPECT_EQ(Import(c.bytes, out), c.result) << c.bytes.toStdString();
    }
    // Calls CreateComposition directly, because Import would first write the file that has to be
    // absent here.
    CameraTrackingFactory::FileInfo missing;
    missing.filePath = m_folder.Path("gone.ma");
    std::shared_ptr<CompositionAsset> out;
    EXPECT_EQ(CameraTrackingFactory::CreateComposition(missing, 48000, out), 1001);
    EXPECT_EQ(CameraTrackingFactory::ResultText(1001), QStringLiteral("Unable to open file."));
    EXPECT_EQ(CameraTrackingFactory::ResultText(1002), QStringLiteral("Error during parsing file."));
    EXPECT_EQ(CameraTrackingFactory::ResultText(1003), QStringLiteral("The file is not a Maya ASCII file."));
}

// The pre-scan: frame rate, locators and the footage when it exists.
TEST_F(CameraTrackingFactoryTest, ReadFileInfoCountsLocatorsAndFindsTheFootage)
{
    const QString footage = m_folder.Path("plate.mov");
    // The content is no film on purpose: the path is reported because the file exists, not because
    // it can be played.
    zdtest::WriteFile(footage, "not really a film");
    struct Case {
        QString time;
        QString imagePlane;
        double rate;
        QString mediaPath;
    };
    // The rows cover footage that exists, a path to a file that is not there, and no path; the
    // last two both leave mediaPath empty.
    const std::vector<Case> cases = {{"film", footage, 24.0, footage},
                                     {"ntsc", m_folder.Path("missing.mov"), 30.0, QString()},
                                     {"palf", QString(), 50.0, QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toStdString());
        MayaSceneWriter scene;
        scene.time = c.time;
        scene.imagePlane = c.imagePlane;
        scene.objects = {Camera("cam", {Keys("tx", Ramp(1, 2, 0, 1))}), Locator("a"), Locator("b"), Locator("c")};
        QByteArray bytes = scene.Write();
        QTextStream stream(&bytes);
        // Takes the header line off the stream, so that ReadFileInfo starts at the line after it;
        // the bytes further down have no header for the same reason.
        stream.readLine();
        CameraTrackingFactory::FileInfo info;
        ASSERT_TRUE(CameraTrackingFactory::ReadFileInfo(stream, info));
        EXPECT_EQ(info.frameRate, c.rate);
        EXPECT_EQ(info.locatorCount, 3);
        EXPECT_EQ(info.mediaPath, c.mediaPath);
    }
    // A second unit line makes the scan fail, just as it makes a full import end with 1002.
    QByteArray twice = "currentUnit -t film;\ncurrentUnit -t pal;\n";
    QTextStream stream(&twice);
    CameraTrackingFactory::FileInfo info;
    EXPECT_FALSE(CameraTrackingFactory::ReadFileInfo(stream, info));
}

// A tracker's solve read back: every key of every channel at the shot's frames.
TEST_F(CameraTrackingFactoryTest, TrackerSceneReadsBackToTheSameKeys)
{
    MayaSceneWriter scene;
    scene.time = QStringLiteral("film");
    // The curves start at frame 101, yet their first keys are expected at shot frame 0. With 48
    // keys tx runs from -3.5 to -3.5 + 0.25 x 47 = 8.25.
    auto camera = Camera("solve",
                         {Keys("tx", Ramp(101, 48, -3.5, 0.25)), Keys("ty", Ramp(101, 48, 12, -0.5)),
                          Keys("tz", Ramp(101, 48, 100, 1e-3))});
    auto point = Locator("track1");
    point.translate[0] = -7.25;
    point.translate[1] = 0.5;
    point.translate[2] = 1e-4;
    scene.objects = {camera, point};
    std::shared_ptr<CompositionAsset> shot;
    // The rate passed in agrees with the scene's "film" unit, and the key times below are worked
    // out at the same 24.
    ASSERT_EQ(Import(scene.Write(), shot, 250, 24.0), 1000);
    EXPECT_EQ(shot->Settings().FrameRate(), 24.0);
    EXPECT_EQ(shot->Settings().FrameCount(), 48);
    const LayerPtr solve = Named(*shot, L"solveShape");
    ASSERT_TRUE(solve);
    const auto& keys = solve->Properties()->KeyFrames("position");
    ASSERT_EQ(keys.Count(), 48);
    for (int i = 0; i < 48; ++i) {
        const Point3 p = boost::get<Point3>(keys.AtIndex(i)->Value());
        EXPECT_EQ(keys.AtIndex(i)->Time(), solve->GlobalFrameToRelativeTime(i, 24.0));
        EXPECT_FLOAT_EQ(p.x, float(-3.5 + 0.25 * i));
        EXPECT_FLOAT_EQ(p.y, float(12 - 0.5 * i));
        EXPECT_FLOAT_EQ(p.z, float(100 + 1e-3 * i));
    }
    // Compared exactly, unlike the keys above, so even the small 1e-4 must survive the way through
    // the text file as the same float.
    EXPECT_EQ(boost::get<Point3>(Named(*shot, L"track1Shape")->Properties()->StaticValue("position")),
              (Point3{-7.25f, 0.5f, 1e-4f}));
}
