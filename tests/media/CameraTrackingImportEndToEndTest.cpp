// A camera tracker's Maya scene into the bin from the real main window under Xvfb: File > Import
// > "3D Camera Tracking Data" picks the scene in Qt's own file dialog, the camera tracking dialog
// names the shot and chooses the points, and its Create adds a composite shot whose camera and
// points are keyed as in the scene, as one undo step; a file that is not a scene only warns.

#include "MediaEndToEnd.h"
#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/MayaSceneWriter.h"
#include "support/ModalDialogAnswer.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include "app/KespUserPref.h"
#include "common/SignalSlotController.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "media/MediaActions.h"
#include "media/MediaImportMenu.h"
#include "media/MediaModel.h"
#include "media/MediaTreeWidget.h"
#include "prerender/CameraTrackingDialog.h"
#include "shell/WindowHeaderWidget.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

using zdtest::MediaContent;
using Point3 = qvtl::matl::QvPoint<3, float>;

Point3 PositionAt(const LayerPtr& layer, int frame, double rate)
{
    return boost::get<Point3>(
        layer->Properties()->ValueAtTime("position", layer->GlobalFrameToRelativeTime(frame, rate)));
}

} // namespace

TEST(CameraTrackingImportEndToEnd, ASceneThroughTheImportMenuAndDialogBecomesAKeyedShotInOneStep)
{
    zdtest::TempFolder folder;
    zdtest::MayaSceneWriter scene;
    scene.time = QStringLiteral("film");
    scene.width = 320;
    scene.height = 180;
    zdtest::MayaSceneWriter::Object camera;
    camera.name = QStringLiteral("trackCam");
    camera.focalLength = 35;
    camera.apertureInches = 1.417;
    QMap<int, double> tx, tz;
    for (int f = 0; f < 12; ++f) {
        tx.insert(1001 + f, -2.0 + 0.5 * f);
        tz.insert(1001 + f, 40.0 - f);
    }
    camera.curves = {{QStringLiteral("tx"), tx}, {QStringLiteral("tz"), tz}};
    scene.objects = {camera};
    for (int i = 0; i < 3; ++i) {
        zdtest::MayaSceneWriter::Object point;
        point.camera = false;
        point.name = QStringLiteral("track%1").arg(i + 1);
        point.translate[0] = i * 3.0;
        point.translate[1] = -i;
        scene.objects.push_back(point);
    }
    const QString path = folder.Path("plate.v2.ma");
    zdtest::WriteFile(path, scene.Write());

    Editor editor;
    editor.window->NewProject();
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    QApplication::setActiveWindow(editor.window.get());
    const auto project = content->Tree()->Model()->CurrentProject();
    ASSERT_TRUE(project);
    const std::size_t shotsBefore = zdtest::ShotsOf(project).size();
    common::KespUserPref::SetValue("RecentFolders", "AddCameraTracking", QDir::tempPath());
    QSignalSpy opened(editor.document->SignalSlotController().get(),
                      &common::SignalSlotController::SignalOpenComposition);
    const int steps = editor.Undo()->count();

    QString shownName;
    int shownPoints = -1;
    const bool answered = zdtest::AnswerModalDialog<media::CameraTrackingDialog>(
        [&](media::CameraTrackingDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Camera Tracking Import"));
            shownName = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text();
            auto* points = dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxNumberOfPoints"));
            shownPoints = points->value();
            points->setValue(2);
            dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->setText(QStringLiteral("Solve"));
            dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"))->click();
        },
        [&] {
            zdtest::AnswerFileDialog(
                [&](QFileDialog* dialog) {
                    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import 3D Camera Tracking Data"));
                    EXPECT_EQ(dialog->nameFilters().first(), QStringLiteral("Autodesk Maya (*.ma)"));
                    zdtest::AcceptFileName(dialog, path);
                },
                [&] {
                    editor.window->UpdateMediaMenus();
                    QMenu* menu = editor.window->Header()->menuImport;
                    ASSERT_TRUE(menu->isEnabled());
                    QAction* entry = zdtest::MenuEntry(menu, QStringLiteral("3D Camera Tracking Data"));
                    ASSERT_TRUE(entry);
                    entry->trigger();
                });
        });
    ASSERT_TRUE(answered);
    EXPECT_EQ(shownName, QStringLiteral("plate")); // up to the first dot
    EXPECT_EQ(shownPoints, 3);

    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Add New 3D Camera Tracking Data"));
    const auto shots = zdtest::ShotsOf(project);
    ASSERT_EQ(shots.size(), shotsBefore + 1);
    std::shared_ptr<CompositionAsset> shot;
    for (const auto& s : shots)
        if (s->Name() == L"Solve")
            shot = s;
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 320);
    EXPECT_EQ(shot->Height(), 180);
    EXPECT_DOUBLE_EQ(shot->Settings().FrameRate(), 24.0);
    EXPECT_EQ(shot->Settings().FrameCount(), 12);
    ASSERT_EQ(shot->Layers().Count(), 3u); // the camera and the first two points
    EXPECT_EQ(shot->Layers().At(0)->Name(), L"track2Shape");
    EXPECT_EQ(shot->Layers().At(1)->Name(), L"track1Shape");
    const LayerPtr cam = shot->Layers().At(2);
    ASSERT_EQ(cam->Type(), LayerType_Camera);
    EXPECT_TRUE(shot->Is3D());
    // The camera moves as the scene says, frame by frame from the shot's first frame.
    for (int f : {0, 5, 11}) {
        SCOPED_TRACE(f);
        const Point3 p = PositionAt(cam, f, 24.0);
        EXPECT_NEAR(p.x, -2.0 + 0.5 * f, 1e-4);
        EXPECT_NEAR(p.z, 40.0 - f, 1e-4);
    }
    EXPECT_EQ(boost::get<Point3>(shot->Layers().At(0)->Properties()->StaticValue("position")), (Point3{3, -1, 0}));
    EXPECT_NEAR(boost::get<float>(cam->Properties()->StaticValue("zoom")), 320.0 * 35.0 / (1.417 * 25.4), 1e-2);
    ASSERT_TRUE(content->Tree()->ItemForID(shot->ID()));
    EXPECT_TRUE(content->Tree()->ItemForID(shot->ID())->isSelected());
    ASSERT_GE(opened.size(), 1);
    EXPECT_EQ(opened.last().at(0).value<qvtl::QvID>(), shot->ID());

    editor.Undo()->undo();
    EXPECT_EQ(zdtest::ShotsOf(project).size(), shotsBefore);
}

TEST(CameraTrackingImportEndToEnd, AFileThatIsNotASceneWarnsAndAddsNothing)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("notes.ma");
    zdtest::WriteFile(path, " //Maya ASCII with a blank in front\n");
    Editor editor;
    editor.window->NewProject();
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    QApplication::setActiveWindow(editor.window.get());
    const auto project = content->Tree()->Model()->CurrentProject();
    const std::size_t shotsBefore = zdtest::ShotsOf(project).size();
    const int steps = editor.Undo()->count();
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, path); },
                             [&] { content->Actions()->ImportCameraTrackingAction()->trigger(); });
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("The file is not a Maya ASCII file.")});
    EXPECT_EQ(editor.Undo()->count(), steps);
    EXPECT_EQ(zdtest::ShotsOf(project).size(), shotsBefore);
    EXPECT_EQ(common::KespUserPref::Value("RecentFolders", "AddCameraTracking").toString(), folder.Path());
}

// The footage the scene names: a film becomes a bin asset and the shot's bottom 2D layer for its
// length at the shot's rate; a sound file only a bin asset. One undo takes shot and footage.
TEST(CameraTrackingImportEndToEnd, TheSceneFootageComesAlongAsABackgroundLayer)
{
    struct Case {
        const char* file;
        bool layer;
    };
    for (const Case& c : {Case{"clip.mp4", true}, Case{"tone.wav", false}}) {
        SCOPED_TRACE(c.file);
        zdtest::TempFolder folder;
        zdtest::MayaSceneWriter scene;
        scene.time = QStringLiteral("film");
        scene.imagePlane = QStringLiteral(ZD_TEST_DATA_DIR "/") + QLatin1String(c.file);
        zdtest::MayaSceneWriter::Object camera;
        camera.name = QStringLiteral("cam");
        camera.curves = {{QStringLiteral("ty"), {{1, 0.0}, {2, 1.0}, {3, 2.0}}}};
        scene.objects = {camera};
        const QString path = folder.Path("withPlate.ma");
        zdtest::WriteFile(path, scene.Write());

        Editor editor;
        zdtest::MediaServices services(editor);
        editor.window->NewProject();
        media::MediaPanelWidget* content = MediaContent(editor);
        ASSERT_TRUE(content);
        QApplication::setActiveWindow(editor.window.get());
        const auto project = content->Tree()->Model()->CurrentProject();
        const std::size_t shotsBefore = zdtest::ShotsOf(project).size();
        const std::size_t mediaBefore = project->Assets().GetByType(AssetType_Media).size();
        const int steps = editor.Undo()->count();
        QString shownVideo;
        const bool answered = zdtest::AnswerModalDialog<media::CameraTrackingDialog>(
            [&](media::CameraTrackingDialog* dialog) {
                shownVideo = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditVideoPath"))->text();
                dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"))->click();
            },
            [&] {
                zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, path); },
                                         [&] { content->Actions()->ImportCameraTrackingAction()->trigger(); });
            });
        ASSERT_TRUE(answered);
        EXPECT_EQ(shownVideo, QDir::toNativeSeparators(scene.imagePlane));
        ASSERT_EQ(editor.Undo()->count(), steps + 1);
        const auto media = project->Assets().GetByType(AssetType_Media);
        ASSERT_EQ(media.size(), mediaBefore + 1);
        std::shared_ptr<CompositionAsset> shot;
        for (const auto& s : zdtest::ShotsOf(project))
            if (s->Name() == L"withPlate")
                shot = s;
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->Layers().Count(), c.layer ? 2u : 1u);
        if (c.layer) {
            const LayerPtr plate = shot->Layers().At(0);
            EXPECT_EQ(plate->Type(), LayerType_Asset);
            EXPECT_EQ(plate->Dimension(), LayerDimensions_2D);
            EXPECT_EQ(plate->StartFrame(), 0);
            EXPECT_EQ(plate->EndFrame(), 48); // two seconds at 24 frames a second
            EXPECT_EQ(shot->Layers().At(1)->Type(), LayerType_Camera);
        }
        editor.Undo()->undo();
        EXPECT_EQ(zdtest::ShotsOf(project).size(), shotsBefore);
        EXPECT_EQ(project->Assets().GetByType(AssetType_Media).size(), mediaBefore);
    }
}
