// An FBX camera into the bin from the real main window under Xvfb: File > Import > "3D Camera
// Data (.fbx)" picks the file in Qt's own file dialog and the file's first camera becomes the only
// layer of a new composite shot made to the camera's picture, rate and length, filed in the bin's
// root and opened, as one undo step; files that hold no camera or cannot be read only warn.

#include "MediaEndToEnd.h"
#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include "common/SignalSlotController.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "media/MediaActions.h"
#include "media/MediaImportMenu.h"
#include "media/MediaModel.h"
#include "media/MediaTreeWidget.h"
#include "prerender/fbx/CameraDataIO.h"
#include "shell/WindowHeaderWidget.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>

#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

/// Writes a 640 x 360, 30 fps shot's camera moving from (0, 0, -900) to (300, -60, 300) over 90
/// frames with a 30 mm lens on a 24.892 mm gate.
void WriteMovingCamera(const QString& path)
{
    // Each number here comes back as an expectation in the first test, so the two must change
    // together.
    AudioVideoSettings settings;
    settings.SetWidth(640);
    settings.SetHeight(360);
    settings.SetFrameRate(30.0);
    settings.SetFrameCount(90);
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Source", settings);
    project->Assets().All().PushBack(shot);
    auto camera = CameraLayer::Create(L"Tracked Camera", 0, 90);
    camera->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(camera);
    camera->SetHorizontalFilmSize(24.892);
    // Zoom is the picture width in pixels times the focal length over the film back: 640 x 30 /
    // 24.892 is about 771.33. The 30 mm lens is stored nowhere else; it follows from the zoom and
    // the gate set above.
    camera->Properties()->SetStaticValue("zoom", float(640.0 * 30.0 / 24.892));
    camera->Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(0, Point3{0.f, 0.f, -900.f}, KeyFrame::TemporalLinear));
    // Key times are milliseconds, so 3000 is frame 90 at 30 fps, one past the last frame, 89. The
    // last picture therefore stops just short of (300, -60, 300).
    camera->Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(3000, Point3{300.f, -60.f, 300.f}, KeyFrame::TemporalLinear));
    // ASSERT_TRUE compiles only in a function that returns void, so this helper hands back no
    // result.
    ASSERT_TRUE(media::CameraDataIO::ExportFbxCamera(camera, shot, project, QFile::encodeName(path).toStdString()));
}

} // namespace

TEST(CameraFbxBinImportEndToEnd, TheFirstCameraBecomesANewShotInTheRootInOneStep)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("solve.fbx");
    // The source project lives only inside the helper, so a shot found in the editor's project
    // later can have come only through the file.
    WriteMovingCamera(path);

    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor);
    ASSERT_TRUE(bin);
    const auto project = bin.project;
    const std::size_t shotsBefore = zdtest::ShotsOf(project).size();
    common::KespUserPref::SetValue("RecentFolders", "CameraData", QDir::tempPath());
    // The spy records only what is emitted after it is built, so it has to exist before the import
    // starts.
    QSignalSpy opened(editor.document->SignalSlotController().get(),
                      &common::SignalSlotController::SignalOpenComposition);
    const int steps = editor.Undo()->count();

    // The second callable brings the dialog up and the first answers it while it is open.
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            // EXPECT rather than ASSERT: a wrong title must not leave the lambda before the path
            // is typed, or the dialog would stay unanswered.
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import Camera From FilmBox"));
            EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open));
        },
        [&] {
            // A failed ASSERT leaves only this lambda. The undo count checked below is what then
            // ends the test.
            ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuFile,
                                               {QStringLiteral("Import"), QStringLiteral("3D Camera Data (.fbx)")}))
                << "File > Import > 3D Camera Data (.fbx)";
        });

    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    const auto shots = zdtest::ShotsOf(project);
    ASSERT_EQ(shots.size(), shotsBefore + 1);
    std::shared_ptr<CompositionAsset> shot;
    // The name comes from the number of shots, not from the file or its "Source" shot: with one
    // shot before, the new one is "Composite Shot 2".
    const std::wstring expectedName = L"Composite Shot " + std::to_wstring(shotsBefore + 1);
    for (const auto& s : shots)
        if (s->Name() == expectedName)
            shot = s;
    ASSERT_TRUE(shot);
    // A null parent folder ID stands for the bin's root.
    EXPECT_EQ(shot->ParentFolderID(), qvtl::QvID::Null());
    EXPECT_EQ(shot->Width(), 640);
    EXPECT_EQ(shot->Height(), 360);
    EXPECT_DOUBLE_EQ(shot->Settings().FrameRate(), 30.0);
    EXPECT_EQ(shot->Settings().FrameCount(), 90);
    ASSERT_EQ(shot->Layers().Count(), 1u);
    const LayerPtr camera = shot->Layers().At(0);
    // Must be fatal, as the static_cast below is valid only for a camera layer.
    ASSERT_EQ(camera->Type(), LayerType_Camera);
    EXPECT_EQ(camera->Name(), L"Tracked Camera");
    const auto& lens = static_cast<const CameraLayer&>(*camera);
    // FBX keeps the film aperture in inches (24.892 mm is 0.98 in), so the value is compared with
    // a tolerance after its conversion there and back.
    EXPECT_NEAR(lens.HorizontalFilmSize(), 24.892, 1e-4);
    EXPECT_NEAR(boost::get<float>(lens.Properties()->StaticValue("zoom")), 640.0 * 30.0 / 24.892, 0.05);
    // First, middle and last frame. Frame 45 is at 1500 ms, so t is 0.5 and the camera is at (150,
    // -30, -300).
    for (int f : {0, 45, 89}) {
        SCOPED_TRACE(f);
        const Point3 p = boost::get<Point3>(
            camera->Properties()->ValueAtTime("position", camera->GlobalFrameToRelativeTime(f, 30.0)));
        // Layer times are whole milliseconds: frame f is at round(f x 1000 / 30) ms of 3000.
        const float t = float(std::round(f * 1000.0 / 30.0) / 3000.0);
        // The rounding in t matters at this tolerance: frame 89 is at 2967 ms, not 2966.67, which
        // alone moves z by about 0.13.
        EXPECT_NEAR(p.x, 300.f * t, 1e-2);
        EXPECT_NEAR(p.y, -60.f * t, 1e-2);
        EXPECT_NEAR(p.z, -900.f + 1200.f * t, 1e-2);
    }
    // Fatal because last() needs a non-empty list. Earlier emissions are allowed; only the last
    // must name the new shot.
    ASSERT_GE(opened.size(), 1);
    EXPECT_EQ(opened.last().at(0).value<qvtl::QvID>(), shot->ID());

    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(zdtest::ShotsOf(project).size(), shotsBefore);
}

TEST(CameraFbxBinImportEndToEnd, FilesWithoutACameraOrUnreadableOnlyWarn)
{
    zdtest::TempFolder folder;
    struct Case {
        const char* name;
        QByteArray content;
        const char* message;
    };
    // The first file is a readable scene whose one object is a plain null node, so reading works
    // and the camera search comes up empty. The second fails at reading, which has its own
    // message.
    const Case cases[] = {
        {"empty.fbx",
         "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
         "Objects:  {\n\tModel: 10, \"Model::Empty\", \"Null\" {\n\t\tVersion: 232\n\t}\n}\n"
         "Connections:  {\n\tC: \"OO\",10,0\n}\n",
         "No cameras were found in the imported file"},
        {"garbage.fbx", QByteArray("not a scene \x01\x02\x03", 15), "Failed to import the camera data"},
    };
    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor);
    ASSERT_TRUE(bin);
    const auto project = bin.project;
    const std::size_t shotsBefore = zdtest::ShotsOf(project).size();
    // Taken once for both cases, which share one editor: anything the first file left behind would
    // fail the checks of the second as well.
    const int steps = editor.Undo()->count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.Path(QString::fromLatin1(c.name));
        zdtest::WriteFile(path, c.content);
        // Made anew for each file and before the import, so it is in place when the warning comes
        // up and its texts belong to this case alone.
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) { EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open)); },
            [&] {
                EXPECT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuFile,
                                                   {QStringLiteral("Import"), QStringLiteral("3D Camera Data (.fbx)")}))
                    << "File > Import > 3D Camera Data (.fbx)";
            });
        // The whole list is compared, so a missing warning or a second box fails too.
        EXPECT_EQ(boxes.texts, QStringList{QString::fromLatin1(c.message)});
        // An unchanged count also rules out an empty undo step.
        EXPECT_EQ(editor.Undo()->count(), steps);
        EXPECT_EQ(zdtest::ShotsOf(project).size(), shotsBefore);
    }
}
