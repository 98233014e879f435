// A camera tracker's Maya scene into the bin from the real main window under Xvfb: File > Import
// > "3D Camera Tracking Data" picks the scene in Qt's own file dialog, the camera tracking dialog
// names the shot and chooses the points, and its Create adds a composite shot whose camera and
// points are keyed as in the scene, as one undo step; a file that is not a scene only warns.

#include "MediaEndToEnd.h"
#include "shell/viewer_e2e/ViewerE2EFixture.h"
#include "shell/viewer_e2e/WindowSteps.h"
#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/GLTestContext.h"
#include "support/MayaSceneWriter.h"
#include "support/MenuPick.h"
#include "support/ModalDialogAnswer.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include "common/SignalSlotController.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/Point3DEditorWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "media/AssetEditing.h"
#include "media/MediaActions.h"
#include "media/MediaImportMenu.h"
#include "media/MediaModel.h"
#include "media/MediaTreeWidget.h"
#include "media/PlaneSettingsDialog.h"
#include "prerender/CameraTrackingDialog.h"
#include "shell/WindowHeaderWidget.h"
#include "widgets/MenuOnDemandToolButton.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QOpenGLContext>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// File > Import > the camera-tracking entry picked in the menu bar of the window that holds
/// `content`, as a user starts the import.
bool ImportCameraTrackingFromFileMenu(media::MediaPanelWidget* content)
{
    auto* header = content->window()->findChild<common::WindowHeaderWidget*>();
    return header
        && zdtest::PickFromMenuBar(
               header->menuBar, header->menuFile,
               {header->menuImport->title(), content->Actions()->ImportCameraTrackingAction()->text()});
}

using Point3 = qvtl::matl::QvPoint<3, float>;

Point3 PositionAt(const LayerPtr& layer, int frame, double rate)
{
    return boost::get<Point3>(
        layer->Properties()->ValueAtTime("position", layer->GlobalFrameToRelativeTime(frame, rate)));
}

/// A 320 x 180 scene on film time holding the camera `name` (a 35 mm lens on a 1.417 inch film
/// back) keyed in x and z once a frame for `frames` frames from 1001 on, at `x(f)` and `z(f)`.
zdtest::MayaSceneWriter FilmCameraScene(const QString& name, int frames, const std::function<double(int)>& x,
                                        const std::function<double(int)>& z)
{
    zdtest::MayaSceneWriter scene;
    scene.time = QStringLiteral("film");
    scene.width = 320;
    scene.height = 180;
    zdtest::MayaSceneWriter::Object camera;
    camera.name = name;
    camera.focalLength = 35;
    camera.apertureInches = 1.417;
    QMap<int, double> tx, tz;
    for (int f = 0; f < frames; ++f) {
        tx.insert(1001 + f, x(f));
        tz.insert(1001 + f, z(f));
    }
    camera.curves = {{QStringLiteral("tx"), tx}, {QStringLiteral("tz"), tz}};
    scene.objects = {camera};
    return scene;
}

/// Imports the scene through the bin's "3D Camera Tracking Data" action: the file picked in Qt's
/// file dialog, the tracking dialog filled by `fill` (when given) and created. Whether the
/// tracking dialog came up and was answered.
bool ImportScene(media::MediaPanelWidget* content, const QString& path,
                 const std::function<void(media::CameraTrackingDialog*)>& fill = {})
{
    return zdtest::AnswerModalDialog<media::CameraTrackingDialog>(
        [&](media::CameraTrackingDialog* dialog) {
            if (fill)
                fill(dialog);
            EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))) << "OK";
        },
        [&] {
            zdtest::AnswerFileDialog(
                [&](QFileDialog* dialog) {
                    EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open));
                },
                [&] { EXPECT_TRUE(ImportCameraTrackingFromFileMenu(content)) << "File > Import"; });
        });
}

} // namespace

TEST(CameraTrackingImportEndToEnd, ASceneThroughTheImportMenuAndDialogBecomesAKeyedShotInOneStep)
{
    zdtest::TempFolder folder;
    zdtest::MayaSceneWriter scene = FilmCameraScene(
        QStringLiteral("trackCam"), 12, [](int f) { return -2.0 + 0.5 * f; }, [](int f) { return 40.0 - f; });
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
    const zdtest::BinProject bin = zdtest::NewBinProject(editor);
    ASSERT_TRUE(bin);
    media::MediaPanelWidget* content = bin.content;
    const auto project = bin.project;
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
            // Two points typed over the three, then the name, then OK clicked.
            EXPECT_TRUE(zdtest::TypeIntoField(points, QStringLiteral("2"))) << "the number of points typed";
            EXPECT_TRUE(zdtest::TypeIntoField(dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName")),
                                              QStringLiteral("Solve")))
                << "the name typed";
            EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))) << "OK";
        },
        [&] {
            zdtest::AnswerFileDialog(
                [&](QFileDialog* dialog) {
                    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import 3D Camera Tracking Data"));
                    EXPECT_EQ(dialog->nameFilters().first(), QStringLiteral("Autodesk Maya (*.ma)"));
                    EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open));
                },
                [&] {
                    ASSERT_TRUE(
                        editor.PickFromMenuBar(editor.window->Header()->menuFile,
                                               {QStringLiteral("Import"), QStringLiteral("3D Camera Tracking Data")}))
                        << "File > Import > 3D Camera Tracking Data";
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

    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(zdtest::ShotsOf(project).size(), shotsBefore);
}

TEST(CameraTrackingImportEndToEnd, AFileThatIsNotASceneWarnsAndAddsNothing)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("notes.ma");
    zdtest::WriteFile(path, " //Maya ASCII with a blank in front\n");
    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor);
    ASSERT_TRUE(bin);
    media::MediaPanelWidget* content = bin.content;
    const auto project = bin.project;
    const std::size_t shotsBefore = zdtest::ShotsOf(project).size();
    const int steps = editor.Undo()->count();
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) { EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open)); },
        [&] { EXPECT_TRUE(ImportCameraTrackingFromFileMenu(content)) << "File > Import"; });
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("The file is not a Maya ASCII file.")});
    EXPECT_EQ(editor.Undo()->count(), steps);
    EXPECT_EQ(zdtest::ShotsOf(project).size(), shotsBefore);
    EXPECT_EQ(common::KespUserPref::Value("RecentFolders", "AddCameraTracking").toString(), folder.Path());
}

// A card too small for the new shot only warns, once the shot is in and open, with the text of
// one shot; the shot stays.
TEST(CameraTrackingImportEndToEnd, TooLittleVideoMemoryForTheNewShotWarnsOfItsResolution)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("big.ma");
    zdtest::WriteFile(path,
                      FilmCameraScene(
                          QStringLiteral("cam"), 3, [](int f) { return double(f); }, [](int) { return 10.0; })
                          .Write());
    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor);
    ASSERT_TRUE(bin);
    const auto project = bin.project;
    const std::size_t shotsBefore = zdtest::ShotsOf(project).size();
    QSignalSpy opened(editor.document->SignalSlotController().get(),
                      &common::SignalSlotController::SignalOpenComposition);
    std::vector<std::pair<int, int>> asked;
    int openedWhenAsked = -1;
    common::AssetEditing::SetBufferCheck([&](int, int width, int height, int) {
        asked.emplace_back(width, height);
        openedWhenAsked = opened.size();
        return false;
    });
    const auto reset = qScopeGuard([] { common::AssetEditing::SetBufferCheck(nullptr); });
    // The card is asked only while a context is current, as it is after the viewers drew: the
    // shot's opening (the editor's own receivers first) leaves one current.
    QObject::connect(editor.document->SignalSlotController().get(),
                     &common::SignalSlotController::SignalOpenComposition, bin.content,
                     [] { ASSERT_TRUE(zdtest::SharedGLContext()); });
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    ASSERT_TRUE(ImportScene(bin.content, path));
    QTRY_COMPARE(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0].toStdString(), common::AssetEditing::VideoMemoryWarning().toStdString());
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{320, 180}}));
    EXPECT_EQ(openedWhenAsked, 1) << "asked after the shot was opened";
    EXPECT_EQ(zdtest::ShotsOf(project).size(), shotsBefore + 1) << "the shot stays";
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
        const zdtest::BinProject bin = zdtest::NewBinProject(editor);
        ASSERT_TRUE(bin);
        const auto project = bin.project;
        const std::size_t shotsBefore = zdtest::ShotsOf(project).size();
        const std::size_t mediaBefore = project->Assets().GetByType(AssetType_Media).size();
        const int steps = editor.Undo()->count();
        QString shownVideo;
        ASSERT_TRUE(ImportScene(bin.content, path, [&](media::CameraTrackingDialog* dialog) {
            shownVideo = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditVideoPath"))->text();
        }));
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
        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
        EXPECT_EQ(zdtest::ShotsOf(project).size(), shotsBefore);
        EXPECT_EQ(project->Assets().GetByType(AssetType_Media).size(), mediaBefore);
    }
}

namespace {

/// A plane's place in the viewer, in shot pixels from the shot's centre (y up), and its width.
struct Seen {
    double x = 0;
    double y = 0;
    double width = 0;
};

/// The bounds of the plainly red and the plainly green pixels of the view's picture.
QRect Ink(const QImage& image, bool red)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool hit = red ? c.red() > 127 && c.green() < 60 && c.blue() < 60
                                 : c.green() > 127 && c.red() < 60 && c.blue() < 60;
            if (hit)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

} // namespace

// The tracked camera in the real main viewer: a red 3D plane put at a tracked point moves between
// the shot's first and last frames as a pinhole camera on the solved path puts it (looking along
// -z, y up, its zoom the picture width times the focal length over the film back), measured
// against a green 2D plate that the camera does not move. Both planes are added through the shot
// panel's New Layer menu and placed by typing into their position rows.
TEST(CameraTrackingImportEndToEnd, APlaneAtATrackedPointMovesInTheViewerAsTheTrackedCameraSays)
{
    constexpr double kPoint[3] = {30, 20, 0};
    constexpr double kSide = 40;
    constexpr double kPlateWidth = 60;
    constexpr double kPlateX = -110;
    constexpr int kFrames = 12;
    const auto cameraX = [](int frame) { return -60.0 + 10.0 * frame; };
    const auto cameraZ = [](int frame) { return 400.0 - 10.0 * frame; };
    zdtest::TempFolder folder;
    zdtest::MayaSceneWriter scene = FilmCameraScene(QStringLiteral("solveCam"), kFrames, cameraX, cameraZ);
    zdtest::MayaSceneWriter::Object corner;
    corner.camera = false;
    corner.name = QStringLiteral("corner");
    std::copy(std::begin(kPoint), std::end(kPoint), corner.translate);
    scene.objects.push_back(corner);
    const QString path = folder.Path("street.ma");
    zdtest::WriteFile(path, scene.Write());
    const double zoom = 320.0 * 35.0 / (1.417 * 25.4);

    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor, zdtest::SharedGLContext());
    ASSERT_TRUE(bin);
    common::KespUserPref::SetValue("RecentFolders", "AddCameraTracking", QDir::tempPath());
    ASSERT_TRUE(ImportScene(bin.content, path));
    std::shared_ptr<CompositionAsset> shot;
    for (const auto& s : zdtest::ShotsOf(bin.project))
        if (s->Name() == L"street")
            shot = s;
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->Settings().FrameCount(), kFrames);

    LayerPtr trackedPoint;
    for (const auto& layer : shot->Layers())
        if (layer->Name() == L"cornerShape")
            trackedPoint = layer;
    ASSERT_TRUE(trackedPoint);
    const Point3 at = boost::get<Point3>(trackedPoint->Properties()->StaticValue("position"));
    EXPECT_EQ(at, (Point3{float(kPoint[0]), float(kPoint[1]), float(kPoint[2])}));

    // The shot opened from the bin and shown in the viewer.
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(editor, screen, shot->ID());
    ASSERT_TRUE(shown.view && shown.model);
    QWidget* shotPanel = screen->PanelManager().PanelByID(shot->ID());
    ASSERT_TRUE(shotPanel);
    common::TimelinePropertyTree* tree = TreeOf(screen, shot->ID());
    ASSERT_TRUE(tree);

    // The point layer draws nothing: a red plane at the tracked point, and the green plate, each
    // added by the shot panel's New Layer > Plane, named, sized and coloured in its dialog (the
    // colour's HTML text typed into the colour dialog), the red one made a 3D plane by its row's
    // dimension menu, and each placed by typing into its position row.
    const struct {
        const char* name;
        const char* colour;
        int width, height;
        Point3 position;
        bool plane3D;
    } added[] = {
        {"Red", "#ff0000", int(kSide), int(kSide), at, true},
        {"Plate", "#00ff00", int(kPlateWidth), 20, Point3{float(kPlateX), 0, 0}, false},
    };
    for (const auto& a : added) {
        SCOPED_TRACE(a.name);
        const std::size_t layersBefore = shot->Layers().Count();
        const bool answered = zdtest::AnswerModalDialog<media::PlaneSettingsDialog>(
            [&](media::PlaneSettingsDialog* dialog) {
                EXPECT_TRUE(zdtest::TypeIntoField(dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName")),
                                                  QString::fromLatin1(a.name)))
                    << "the name typed";
                EXPECT_TRUE(zdtest::TypeIntoField(dialog->findChild<QAbstractSpinBox*>(QStringLiteral("spinBoxWidth")),
                                                  QString::number(a.width)))
                    << "the width typed";
                EXPECT_TRUE(zdtest::TypeIntoField(dialog->findChild<QAbstractSpinBox*>(QStringLiteral("spinBoxHeight")),
                                                  QString::number(a.height)))
                    << "the height typed";
                auto* swatch = dialog->findChild<QWidget*>(QStringLiteral("widgetColor"));
                EXPECT_TRUE(swatch && swatch->isVisible());
                const bool coloured = zdtest::AnswerModalDialog<QColorDialog>(
                    [&](QColorDialog* colours) {
                        QLineEdit* html = nullptr;
                        for (auto* field : colours->findChildren<QLineEdit*>())
                            if (field->isVisible() && !qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
                                html = field;
                        EXPECT_TRUE(zdtest::TypeIntoField(html, QString::fromLatin1(a.colour))) << "the HTML text";
                        auto* buttons = colours->findChild<QDialogButtonBox*>();
                        EXPECT_TRUE(buttons && zdtest::ClickButton(buttons->button(QDialogButtonBox::Ok)))
                            << "the colour dialog's OK";
                    },
                    [&] {
                        if (swatch)
                            QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, swatch->rect().center());
                    });
                EXPECT_TRUE(coloured) << "the swatch opens the colour dialog";
                EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"))))
                    << "OK";
            },
            [&] {
                // The user works in the shot's panel: a click on its layer list first.
                QApplication::setActiveWindow(editor.window.get());
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint(20, tree->viewport()->height() - 5));
                QToolButton* newLayer = shotPanel->findChild<QToolButton*>(QStringLiteral("toolButtonNewLayer"));
                ASSERT_TRUE(newLayer && newLayer->isVisible());
                ASSERT_TRUE(zdtest::PickFromMenus([newLayer] { QTest::mouseClick(newLayer, Qt::LeftButton); },
                                                  {QStringLiteral("Plane")}))
                    << "New Layer > Plane";
            });
        ASSERT_TRUE(answered) << "the plane's dialog";
        ASSERT_EQ(shot->Layers().Count(), layersBefore + 1);
        const LayerPtr layer = shot->Layers().At(0);
        ASSERT_EQ(layer->Name(), QString::fromLatin1(a.name).toStdWString());
        if (a.plane3D) {
            composition::LayerPropertyTreeLayerWidget* row = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((row = LayerRowOf(shotPanel, layer->ID())) && row->isVisible(), 10000);
            QToolButton* dimension = row->Controls().dimensionButton;
            ASSERT_TRUE(dimension);
            ASSERT_TRUE(zdtest::PickFromMenus([dimension] { QTest::mouseClick(dimension, Qt::LeftButton); },
                                              {QStringLiteral("3D Plane")}))
                << "the row's dimension menu";
            ASSERT_EQ(layer->Dimension(), LayerDimensions_3DPlane);
        }
        // The position row, opened by the arrows above it, its X and Y typed.
        QModelIndex position;
        QTRY_VERIFY_WITH_TIMEOUT(
            (position = PropertyRowIndex(tree, shown.model, common::TreeItem::MakePropertyKey(layer->ID(), "position")))
                .isValid(),
            10000);
        ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, position, RowsOutOfView::Scroll));
        kivo::Point3DEditorWidget* field = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (field = qobject_cast<kivo::Point3DEditorWidget*>(tree->indexWidget(position.sibling(position.row(), 1))))
                && field->isVisible(),
            10000);
        // The window has the keyboard again once the plane's dialog has gone (no window manager
        // hands it back here).
        QApplication::setActiveWindow(editor.window.get());
        EXPECT_TRUE(zdtest::TypeIntoField(field->SpinBoxX(), QString::number(a.position.x), Qt::Key_Return))
            << "X typed";
        EXPECT_TRUE(zdtest::TypeIntoField(field->SpinBoxY(), QString::number(a.position.y), Qt::Key_Return))
            << "Y typed";
        QTRY_COMPARE_WITH_TIMEOUT(boost::get<Point3>(layer->Properties()->StaticValue("position")), a.position, 10000);
        const auto solid = std::dynamic_pointer_cast<SolidAsset>(
            bin.project->Assets().GetByID(std::static_pointer_cast<AssetLayer>(layer)->AssetID()));
        ASSERT_TRUE(solid);
        EXPECT_EQ(solid->Width(), a.width);
        EXPECT_EQ(solid->Height(), a.height);
        EXPECT_EQ(QColor::fromRgbF(solid->Color().R(false), solid->Color().G(false), solid->Color().B(false)).name(),
                  QString::fromLatin1(a.colour));
    }

    viewer::OpenGLView* view = shown.view;
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    // A click in the viewer on the shot's empty part, below the planes, clears the selection: the
    // viewer draws no controls over them.
    QApplication::setActiveWindow(editor.window.get());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() / 2, view->height() * 3 / 4));
    QTRY_VERIFY_WITH_TIMEOUT(shown.model->SelectionLayers().empty(), 10000);

    // The red plane in shot pixels, the view's scale and the shot's centre read from the plate.
    const auto look = [&]() -> std::optional<Seen> {
        const QImage image = view->grabFramebuffer();
        const QRect plate = Ink(image, false);
        const QRect plane = Ink(image, true);
        if (plate.width() < 10 || plane.isEmpty())
            return std::nullopt;
        const double scale = plate.width() / kPlateWidth;
        const double cx = plate.left() + plate.width() / 2.0 - kPlateX * scale;
        const double cy = plate.top() + plate.height() / 2.0;
        return Seen{(plane.left() + plane.width() / 2.0 - cx) / scale,
                    (cy - plane.top() - plane.height() / 2.0) / scale, plane.width() / scale};
    };
    // Where the tracked camera puts the point and how wide it shows the plane at a frame.
    const auto expected = [&](int frame) {
        const double depth = cameraZ(frame) - kPoint[2];
        return Seen{zoom * (kPoint[0] - cameraX(frame)) / depth, zoom * kPoint[1] / depth, zoom * kSide / depth};
    };
    std::optional<Seen> seen;
    const auto near = [&](int frame) {
        seen = look();
        const Seen want = expected(frame);
        return seen && std::abs(seen->x - want.x) < 1.5 && std::abs(seen->y - want.y) < 1.5
            && std::abs(seen->width - want.width) < 2.0;
    };
    const auto report = [&](int frame) {
        const Seen want = expected(frame);
        std::ostringstream text;
        text << "frame " << frame << ": want (" << want.x << ", " << want.y << ") " << want.width << " wide";
        if (seen)
            text << ", seen (" << seen->x << ", " << seen->y << ") " << seen->width << " wide";
        return text.str();
    };

    EXPECT_EQ(shown.model->PlayheadFrame(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return near(0); }, 60000)) << report(0);
    const Seen first = *seen;

    // End in the viewer: the last frame, the plane moved as the camera says.
    QApplication::setActiveWindow(editor.window.get());
    QWidget* keys = ClickViewerForKeys(view);
    ASSERT_TRUE(keys) << "a click on the viewer's playback bar gives the viewer the keys";
    QTest::keyClick(keys, Qt::Key_End);
    const int last = shown.model->PlayheadFrame();
    EXPECT_EQ(last, kFrames - 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return near(last); }, 60000)) << report(last);
    ASSERT_TRUE(seen);
    EXPECT_NEAR(seen->x - first.x, expected(last).x - expected(0).x, 2.0);
}
