// A camera carried from one composite shot to another through an FBX file with the panel's
// "Export Camera To FBX" and "3D Camera Data (.fbx)", the file dialogs answered as a user would;
// both shots, rendered on the render thread, show a 3D plane where the lens puts it.

#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"
#include "support/TempFolder.h"

#include "common/CommandProcessor.h"
#include "common/SelectionChangedMsg.h"
#include "common/settings/KespUserPref.h"
#include "composition/actions/CompositionActions.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "composition/tools/CompositionTools.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/PluginManager.h"
#include "platform/KnownFolders.h"
#include "render/RenderManager.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionModel;
using kesp::ui::composition::CompositionPanelWidget;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Drives the camera export and import of two composition panels through their file dialogs. A
// camera selected in the first shot is written to a file in a temporary folder, and that file is
// read onto the camera selected in the other shot. The outcome is checked on key-frame values,
// rendered pixels, warnings, remembered folders and the undo stack. Both shots belong to one
// document and so share that stack: an export adds nothing to it and a successful import adds one
// step. Each model needs its camera selected before its action is triggered, as the actions work
// on the selection.
class CameraFbxInPanel : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 101);
        source = CameraLayer::Create(L"Flying", 0, 101);
        KeyFrameList& keys = source->Properties()->KeyFrames("position");
        keys.Add(KeyFrame::Create(0, PropertyValue(Point3{0.f, 0.f, -800.f}), KeyFrame::TemporalLinear));
        // 4000 ms is frame 100 at 40 ms a frame, so between the two keys the camera moves 3, -1.5
        // and 12 units a frame along x, y and z.
        keys.Add(KeyFrame::Create(4000, PropertyValue(Point3{300.f, -150.f, 400.f}), KeyFrame::TemporalLinear));
        AddLayer(source);
        Show(model, host);

        // Takes the first shot's settings, so both have the same frame size and rate and their
        // pictures can be compared pixel by pixel.
        other = CompositionAsset::Create(L"Other", shot->Settings());
        project->Assets().All().PushBack(other);
        otherModel = CompositionModel::Create(document, other);
        otherModel->SetDispatchMode(CommonModel::DispatchBroadcast);
        otherModel->Reset();
        target = CameraLayer::Create(L"Still", 0, 101);
        target->SetParentComposition(other->ID(), std::static_pointer_cast<LayerContainer>(other));
        other->Layers().PushBack(target);
        // The camera was pushed straight into the shot, so the model is rebuilt before the panel
        // is made over it.
        otherModel->Reset();
        Show(otherModel, otherHost);
    }
    void TearDown() override
    {
        // Deleting a child widget takes it out of its window, so the window members don't delete
        // it a second time. A slot that was never filled is null, and deleting null does nothing.
        delete panels[0];
        delete panels[1];
    }
    void Show(const std::shared_ptr<CompositionModel>& shown, QWidget& window)
    {
        auto* panel = new CompositionPanelWidget(shown, &window);
        // The first call finds slot 0 empty and fills it, the second goes to slot 1. There is no
        // room for a third panel.
        panels[panels[0] ? 1 : 0] = panel;
        auto* box = new QVBoxLayout(&window);
        box->addWidget(panel);
        window.resize(900, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    static void SelectCamera(const std::shared_ptr<CompositionModel>& in, const std::shared_ptr<CameraLayer>& camera)
    {
        SelectCameras(in, {camera});
    }
    static void SelectCameras(const std::shared_ptr<CompositionModel>& in,
                              const std::vector<std::shared_ptr<CameraLayer>>& cameras)
    {
        QList<qvtl::QvID> ids;
        for (const auto& camera : cameras)
            ids << camera->ID();
        // Camera layers are selected under their own kind, `TypeAssetLayer + 2`, not under that of
        // the media layers.
        SelectionChangedMsg select({{TypeAssetLayer + 2, ids}}, 1000, qvtl::QvID::Null(), 0, 2);
        in->Notify(select);
    }
    std::shared_ptr<CameraLayer> AddCamera(const std::shared_ptr<CompositionAsset>& into,
                                           const std::shared_ptr<CompositionModel>& intoModel, const wchar_t* name)
    {
        auto camera = CameraLayer::Create(name, 0, 101);
        // The parent is set before the layer goes into the shot, and the model is rebuilt after
        // it. The new camera gets no key frames, so its position is static until an import keys
        // it.
        camera->SetParentComposition(into->ID(), std::static_pointer_cast<LayerContainer>(into));
        into->Layers().PushBack(camera);
        intoModel->Reset();
        return camera;
    }
    /// The warnings shown while `run` runs, in order; no box opens.
    static QStringList WarningsOf(const std::function<void()>& run)
    {
        QStringList warned;
        // The hook is static and shared by all panels, so the one in place is kept and put back
        // after the run. The replacement writes into a local list and must not outlive this call.
        const auto keep = kesp::ui::composition::CompositionTools::WarningBox;
        kesp::ui::composition::CompositionTools::WarningBox =
            [&](QWidget*, const QString& text, QMessageBox::StandardButtons, const QString&) { warned << text; };
        run();
        kesp::ui::composition::CompositionTools::WarningBox = keep;
        return warned;
    }
    // One stack for the whole document, so steps made through either panel are counted here.
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    /// The render thread as start-up gives it: the shared OpenGL context, the card's limits, a
    /// render manager and the effect runtime.
    void StartRenderThread()
    {
        // The document and the render manager get the same context.
        const auto context = zdtest::SharedGLContext();
        document->SetRenderContext(context);
        document->InitializeGraphics();
        document->SetRenderManager(
            std::make_shared<kesp::ui::viewer::RenderManager>(context, document->FontCache(), false, false));
        document->SetPluginManager(kesp::zelk::PluginManager::Create());
    }
    /// The shot's frame at its own size over black, as the render thread delivers it; null when
    /// the render failed.
    QImage Snapshot(const std::shared_ptr<CompositionAsset>& of, int frame)
    {
        kesp::glarn::FrameRequest request;
        request.width = of->Width();
        request.height = of->Height();
        // Opaque black keeps everything outside the red plane from being counted as red.
        request.options.backgroundColor = {0, 0, 0, 1};
        QImage picture;
        // The first image only wraps the delivered buffer. Converting it to another format gives
        // `picture` pixels of its own, which stay valid when the buffer is gone, and 32-bit rows
        // that can be read as `QRgb`.
        request.deliver = [&picture](const void* pixels, int width, int height, int rowBytes) {
            picture = QImage(static_cast<const uchar*>(pixels), width, height, rowBytes,
                             QImage::Format_RGBA8888_Premultiplied)
                          .convertToFormat(QImage::Format_RGB32);
        };
        // The callback writes into a local of this method, so the frame has to be delivered before
        // this call returns. Any result but 0 counts as a failure and gives a null image.
        if (document->RenderManager()->RenderCompositionSnapshot(of, frame, request) != 0)
            return QImage();
        return picture;
    }

    zdtest::TempFolder folder;
    QWidget host, otherHost;
    CompositionPanelWidget* panels[2] = {nullptr, nullptr};
    std::shared_ptr<CameraLayer> source, target;
    std::shared_ptr<CompositionAsset> other;
    std::shared_ptr<CompositionModel> otherModel;
};

TEST_F(CameraFbxInPanel, ACameraExportedFromOneShotMovesTheSameInAnotherAsOneStep)
{
    SelectCamera(model, source);
    QAction* exportCamera = model->Actions()->ExportCameraToFbxAction();
    // Triggering a disabled action does nothing, and no dialog would then open to be answered.
    ASSERT_TRUE(exportCamera->isEnabled());
    const QString file = folder.Path(QStringLiteral("flying.fbx"));
    // The answer is given along with the trigger, because the trigger itself opens the dialog that
    // has to be answered.
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, file); },
                             [&] { exportCamera->trigger(); });
    ASSERT_TRUE(QFileInfo(file).size() > 0);
    // Exporting only reads the shot, so it must leave nothing to undo.
    EXPECT_EQ(Stack().count(), 0);

    SelectCamera(otherModel, target);
    QAction* importCamera = otherModel->Actions()->ImportCameraFromFbxAction();
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, file); },
                             [&] { importCamera->trigger(); });
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().command(0)->text(), QStringLiteral("Import 3D Camera Data (.fbx)"));
    for (int frame : {0, 50, 100}) {
        SCOPED_TRACE(frame);
        // The path is linear, so at frame 50 the expected position is (150, -75, -200).
        const float f = frame / 100.f;
        const Point3 expected{300.f * f, -150.f * f, -800.f + 1200.f * f};
        // The time is in milliseconds, 40 for each frame.
        const Point3 got = boost::get<Point3>(target->Properties()->ValueAtTime("position", frame * 40));
        EXPECT_NEAR(got.x, expected.x, 1e-3);
        EXPECT_NEAR(got.y, expected.y, 1e-3);
        EXPECT_NEAR(got.z, expected.z, 1e-3);
    }
    // A single undo has to take back the whole import: no key is left and the position is static
    // again.
    Stack().undo();
    EXPECT_TRUE(target->Properties()->IsStatic("position"));
    EXPECT_EQ(target->Properties()->KeyFrames("position").Count(), 0);
}

/// The pixels of a row or column that are plainly red: the first and one past the last.
struct Span {
    // Both stay -1 when no pixel is red, which fails any comparison with an edge inside the
    // picture.
    int first = -1;
    int end = -1;
};
// Walks one row or column and stretches the span from the first red pixel to the last. Red at
// pixels 10 to 19 gives 10 and 20, so `end - first` is the width. A gap between red pixels doesn't
// split the span.
Span RedSpan(const QImage& picture, bool alongRow, int at)
{
    Span span;
    const int length = alongRow ? picture.width() : picture.height();
    for (int i = 0; i < length; ++i) {
        const QRgb c = alongRow ? picture.pixel(i, at) : picture.pixel(at, i);
        // Over black, an edge pixel that the plane covers by about half or more still counts as
        // red, so the span ends within a pixel of the true edge.
        if (qRed(c) > 127 && qGreen(c) < 60 && qBlue(c) < 60) {
            if (span.first < 0)
                span.first = i;
            span.end = i + 1;
        }
    }
    return span;
}

// The exported camera, imported onto the other shot's camera, shows the other shot exactly as the
// first one at frames 0, 50 and 100: a 400 px square 3D plane at z = -2000 whose edges lie where
// a pinhole camera of that "zoom" puts them (looking along -z, y up, the shot's centre on the axis).
TEST_F(CameraFbxInPanel, BothShotsShowThePlaneWhereTheMovingLensPutsIt)
{
    // The set-up doesn't start rendering, so this has to come before the first `Snapshot`.
    StartRenderThread();
    constexpr float kSide = 400.f;
    constexpr float kPlaneZ = -2000.f;
    auto red =
        SolidAsset::Create(L"Red", kesp::ledra::KespColor(1.f, 0.f, 0.f, 1.f, false), int(kSide), int(kSide), 1.0);
    project->Assets().All().PushBack(red);
    // Each shot gets a layer of its own, since a layer has one parent, but both show the same
    // asset at the same place. Only the cameras can make the pictures differ.
    for (const auto& into : {shot, other}) {
        auto plane = AssetLayer::Create(red->ID(), L"Plane", 0, 101, true, true);
        plane->SetDimension(LayerDimensions_3DPlane);
        plane->Properties()->SetStaticValue("position", PropertyValue(Point3{0.f, 0.f, kPlaneZ}));
        plane->SetParentComposition(into->ID(), std::static_pointer_cast<LayerContainer>(into));
        into->Layers().PushBack(plane);
    }

    SelectCamera(model, source);
    const QString file = folder.Path(QStringLiteral("flying.fbx"));
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, file); },
                             [&] { model->Actions()->ExportCameraToFbxAction()->trigger(); });
    SelectCamera(otherModel, target);
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, file); },
                             [&] { otherModel->Actions()->ImportCameraFromFbxAction()->trigger(); });
    ASSERT_EQ(Stack().count(), 1);

    // One value serves for all frames, as only the position of the camera is keyed.
    const double zoom = boost::get<float>(source->Properties()->StaticValue("zoom"));
    const double w = shot->Width();
    const double h = shot->Height();
    for (int frame : {0, 50, 100}) {
        SCOPED_TRACE(frame);
        const QImage original = Snapshot(shot, frame);
        // This picture is taken through the imported camera, the other through the one that was
        // exported.
        const QImage imported = Snapshot(other, frame);
        ASSERT_FALSE(original.isNull());
        // The comparison below reads both pictures at the same x and y, so their sizes have to
        // agree.
        ASSERT_EQ(imported.size(), original.size());

        // Where the lens puts the plane's edges, from the camera's keyed path.
        const double f = frame / 100.0;
        const double cx = 300.0 * f, cy = -150.0 * f, cz = -800.0 + 1200.0 * f;
        // Picture pixels per unit at the plane's distance. At frame 0 the camera is 1200 away and
        // at frame 100 it is 2400 away, so the plane is shown at half the size.
        const double scale = zoom / (cz - kPlaneZ);
        // Offsets are taken from the camera, which looks straight ahead. At frame 100 it stands at
        // x = 300, so the edges lie 500 and 100 units to the left of the centre.
        const double left = w / 2 + (-kSide / 2 - cx) * scale;
        const double right = w / 2 + (kSide / 2 - cx) * scale;
        // World y points up and picture rows count down, hence the minus. At frame 100 the camera
        // is at y = -150, which puts the top edge 350 units above the centre and the bottom edge
        // 50 below it.
        const double top = h / 2 - (kSide / 2 - cy) * scale;
        const double bottom = h / 2 - (-kSide / 2 - cy) * scale;
        // The row and the column run through the middle of the plane rather than of the picture,
        // as the plane drifts away from the centre while the camera moves.
        const int midRow = int((top + bottom) / 2);
        const int midColumn = int((left + right) / 2);
        for (const QImage* picture : {&original, &imported}) {
            const Span across = RedSpan(*picture, true, midRow);
            const Span down = RedSpan(*picture, false, midColumn);
            // One pixel of play, because an edge can fall inside a pixel.
            EXPECT_NEAR(across.first, left, 1.0);
            EXPECT_NEAR(across.end, right, 1.0);
            EXPECT_NEAR(down.first, top, 1.0);
            EXPECT_NEAR(down.end, bottom, 1.0);
        }

        // The same picture, up to the smoothing of an edge moved by a rounding of the file.
        int differing = 0;
        int largest = 0;
        for (int y = 0; y < original.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(original.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(imported.constScanLine(y));
            for (int x = 0; x < original.width(); ++x) {
                // The largest difference of the three colour channels: (250, 0, 0) against (247,
                // 1, 0) gives 3.
                const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                        std::abs(qBlue(a[x]) - qBlue(b[x]))});
                largest = std::max(largest, d);
                // A difference of up to 2 is let through. `largest` only serves the failure
                // message.
                differing += d > 2 ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "largest difference " << largest;
    }
}

TEST_F(CameraFbxInPanel, AFileWithoutACameraOrThatCannotBeReadChangesNothing)
{
    struct Case {
        const char* name;
        QByteArray content;
        const char* message;
    };
    // The first file is a readable scene whose one object is no camera, the second is no scene at
    // all. The two failures have to give different messages.
    const Case cases[] = {
        {"empty.fbx",
         "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n\tModel: 10, "
         "\"Model::Empty\", \"Null\" {\n\t}\n}\nConnections:  {\n\tC: \"OO\",10,0\n}\n",
         "No cameras were found in the imported file"},
        {"broken.fbx", "not a scene", "Failed to import the camera data"},
    };
    SelectCamera(otherModel, target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.Path(QString::fromLatin1(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        // Closing writes the content out before the import opens the file.
        out.close();
        // The dialog is answered inside the run, so a warning raised after the file is chosen is
        // still caught.
        const QStringList warned = WarningsOf([&] {
            zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, file); },
                                     [&] { otherModel->Actions()->ImportCameraFromFbxAction()->trigger(); });
        });
        // Comparing the whole list also rules out a second warning.
        EXPECT_EQ(warned, QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(Stack().count(), 0);
    }
}

/// The folder a file dialog shows, resolved.
QString Shown(QFileDialog* dialog) { return QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(); }
// Compares folders by their real path, so that a link on the way to a temporary folder doesn't
// matter. The result is empty for a folder that doesn't exist.
QString Resolved(const QString& folder) { return QFileInfo(folder).canonicalFilePath(); }

TEST_F(CameraFbxInPanel, EachSelectedCameraIsAskedForInTurnAndACancelEndsTheExport)
{
    const auto second = AddCamera(shot, model, L"Second");
    const auto third = AddCamera(shot, model, L"Third");
    SelectCameras(model, {source, second, third});
    QStringList titles;
    QStringList filters;
    const QString file = folder.Path(QStringLiteral("first.fbx"));
    // Returns how many dialogs were answered, so the export can be stopped early and counted.
    const int asked = zdtest::AnswerFileDialogs({[&](QFileDialog* dialog) {
                                                     titles << dialog->windowTitle();
                                                     filters << dialog->nameFilters();
                                                     EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
                                                     zdtest::AcceptFileName(dialog, file);
                                                 },
                                                 [&](QFileDialog* dialog) {
                                                     titles << dialog->windowTitle();
                                                     dialog->reject();
                                                 },
                                                 [&](QFileDialog* dialog) {
                                                     // Stands ready so that a third dialog, if one
                                                     // opened, would be closed and counted instead of
                                                     // waiting for an answer.
                                                     titles << dialog->windowTitle();
                                                     dialog->reject();
                                                 }},
                                                [&] { model->Actions()->SlotExportCameraToFbx(); });
    EXPECT_EQ(asked, 2) << "the third camera is not asked for after a cancel";
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(filters, QStringList{QStringLiteral("Autodesk FilmBox(*.fbx)")});
    // The order in which the cameras are asked for isn't fixed here. Taking each name out of the
    // list once shows that two different selected cameras were named.
    QStringList names{QStringLiteral("Flying"), QStringLiteral("Second"), QStringLiteral("Third")};
    for (const QString& title : titles) {
        ASSERT_TRUE(title.startsWith(QStringLiteral("Export Camera To FilmBox: "))) << title.toStdString();
        // The prefix "Export Camera To FilmBox: " is 26 characters long, so the rest is the
        // camera's name.
        EXPECT_TRUE(names.removeOne(title.mid(26))) << title.toStdString();
    }
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    // The cancelled camera must not leave a file behind.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{QStringLiteral("first.fbx")});
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(CameraFbxInPanel, AFailedWriteNamesItsCameraAndTheNextCameraIsStillWritten)
{
    const auto second = AddCamera(shot, model, L"Second");
    SelectCameras(model, {source, second});
    // A link into a folder that does not exist: the dialog takes the name, the write fails.
    const QString broken = folder.Path(QStringLiteral("broken.fbx"));
    // `broken.fbx` is the link and the path in the missing folder is its target.
    ASSERT_TRUE(QFile::link(folder.Path(QStringLiteral("gone/camera.fbx")), broken));
    const QString good = folder.Path(QStringLiteral("good.fbx"));
    QStringList titles;
    int asked = 0;
    const QStringList warned = WarningsOf([&] {
        asked = zdtest::AnswerFileDialogs({[&](QFileDialog* dialog) {
                                               titles << dialog->windowTitle();
                                               // The first camera asked for gets the name that
                                               // can't be written, the second the good one.
                                               zdtest::AcceptFileName(dialog, broken);
                                           },
                                           [&](QFileDialog* dialog) {
                                               titles << dialog->windowTitle();
                                               zdtest::AcceptFileName(dialog, good);
                                           }},
                                          [&] { model->Actions()->SlotExportCameraToFbx(); });
    });
    ASSERT_EQ(asked, 2);
    // Either camera may be asked for first, so the expected name is read from the first dialog's
    // title.
    const QString firstName = titles[0].mid(26);
    EXPECT_EQ(warned, QStringList{QStringLiteral("Failed to export the camera: ") + firstName});
    EXPECT_TRUE(QFileInfo(good).size() > 0);
    // The failed export must not create the missing folder either.
    EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("gone"))));
}

TEST_F(CameraFbxInPanel, ExportAndImportEachStartInTheFolderTheyLastUsed)
{
    const QString group = QStringLiteral("RecentFolders");
    // Both settings are emptied, so folders remembered by earlier tests have no influence.
    KespUserPref::SetValue(group, QStringLiteral("ExportCameraToFBX"), QString());
    KespUserPref::SetValue(group, QStringLiteral("ImportCameraFromFBX"), QString());
    const QString desktop = kesp::platform::KnownFolders::Path(kesp::platform::KnownFolder::Desktop);
    // The folder has to exist for the dialog to open in it. `mkpath` also succeeds when it is
    // already there.
    ASSERT_TRUE(QDir().mkpath(desktop));
    // Two separate folders, so that mixing up the two settings would show.
    zdtest::TempFolder exports, imports;
    const QString written = exports.Path(QStringLiteral("flying.fbx"));
    QStringList started;

    // Nothing remembered: both start on the desktop.
    SelectCamera(model, source);
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            started << Shown(dialog);
            zdtest::AcceptFileName(dialog, written);
        },
        [&] { model->Actions()->ExportCameraToFbxAction()->trigger(); });
    EXPECT_EQ(KespUserPref::Value(group, QStringLiteral("ExportCameraToFBX")).toString(), exports.Path());
    // The import reads a copy from another folder, which gives it a folder of its own to remember.
    ASSERT_TRUE(QFile::copy(written, imports.Path(QStringLiteral("copy.fbx"))));
    SelectCamera(otherModel, target);
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            started << Shown(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import Camera From FilmBox"));
            EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Autodesk FilmBox(*.fbx)")});
            zdtest::AcceptFileName(dialog, imports.Path(QStringLiteral("copy.fbx")));
        },
        [&] { otherModel->Actions()->ImportCameraFromFbxAction()->trigger(); });
    EXPECT_EQ(KespUserPref::Value(group, QStringLiteral("ImportCameraFromFBX")).toString(), imports.Path());
    // The import must leave the folder of the export as it was.
    EXPECT_EQ(KespUserPref::Value(group, QStringLiteral("ExportCameraToFBX")).toString(), exports.Path());
    EXPECT_EQ(Stack().count(), 1);

    // Each again: its own folder. A cancel remembers nothing.
    const auto startsIn = [&](QAction* action) {
        // Opens the dialog, notes the folder it starts in and cancels it, so nothing is read,
        // written or remembered.
        QString shown;
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) {
                shown = Shown(dialog);
                dialog->reject();
            },
            [&] { action->trigger(); });
        return shown;
    };
    started << startsIn(model->Actions()->ExportCameraToFbxAction());
    started << startsIn(otherModel->Actions()->ImportCameraFromFbxAction());
    // The import folder gone: back to the desktop.
    const QString importFolder = Resolved(imports.Path());
    ASSERT_TRUE(QDir(imports.Path()).removeRecursively());
    started << startsIn(otherModel->Actions()->ImportCameraFromFbxAction());
    // In order: the first export, the first import, each of them again, and the import after its
    // folder is gone.
    EXPECT_EQ(
        started,
        (QStringList{Resolved(desktop), Resolved(desktop), Resolved(exports.Path()), importFolder, Resolved(desktop)}));
    EXPECT_EQ(KespUserPref::Value(group, QStringLiteral("ExportCameraToFBX")).toString(), exports.Path());
    // Still the one step of the first import, as the cancelled dialogs add none.
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(CameraFbxInPanel, WithTwoCamerasSelectedTheFileGoesToTheFirstOfTheSelectionOnly)
{
    SelectCamera(model, source);
    const QString file = folder.Path(QStringLiteral("flying.fbx"));
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, file); },
                             [&] { model->Actions()->SlotExportCameraToFbx(); });
    const auto alsoStill = AddCamera(other, otherModel, L"Also Still");
    SelectCameras(otherModel, {target, alsoStill});
    // The order is read from the tools' own helper instead of being taken from the ids passed in,
    // so the test holds whichever camera comes first.
    const auto selected = kesp::ui::composition::CompositionTools::SelectedCameraLayers(*otherModel);
    ASSERT_EQ(selected.size(), 2u);
    const std::shared_ptr<CameraLayer> first = *selected.begin();
    const std::shared_ptr<CameraLayer> second = *std::next(selected.begin());
    // The slot is called directly, so the result doesn't depend on whether the menu entry is
    // enabled for two cameras.
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, file); },
                             [&] { otherModel->Actions()->SlotImportCameraFromFbx(); });
    ASSERT_EQ(Stack().count(), 1);
    // Imported keys make a position non-static, so exactly the first camera has been written to.
    EXPECT_FALSE(first->Properties()->IsStatic("position"));
    EXPECT_TRUE(second->Properties()->IsStatic("position"));
}

/// A text FBX scene of cameras named by `names`, each placed at its own position.
QByteArray CamerasScene(const std::vector<std::pair<std::string, std::string>>& namedPositions)
{
    std::string objects, links;
    // Each camera takes two ids, one for its model and one for its attribute: 100 and 101 for the
    // first, 102 and 103 for the second.
    int id = 100;
    for (const auto& [name, position] : namedPositions) {
        const int model = id++, attribute = id++;
        objects += "\tNodeAttribute: " + std::to_string(attribute) + ", \"NodeAttribute::" + name
            + "\", \"Camera\" {\n\t\tTypeFlags: \"Camera\"\n\t}\n";
        objects += "\tModel: " + std::to_string(model) + ", \"Model::" + name
            + "\", \"Camera\" {\n\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", "
              "\"A\","
            + position + "\n\t\t}\n\t}\n";
        // The model hangs on the scene root, id 0, and the attribute on its model. For the first
        // camera these are the links 100 to 0 and 101 to 100.
        links += "\tC: \"OO\"," + std::to_string(model) + ",0\n\tC: \"OO\"," + std::to_string(attribute) + ","
            + std::to_string(model) + "\n";
    }
    return QByteArray::fromStdString("; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\n"
                                     "Objects:  {\n"
                                     + objects + "}\nConnections:  {\n" + links + "}\n");
}

TEST_F(CameraFbxInPanel, AFileOfTwoCamerasGivesTheFirstOfThem)
{
    // The two files with one camera each show what either camera gives alone. The third holds both
    // and is compared with them.
    const struct {
        const char* file;
        QByteArray content;
    } files[] = {
        {"first.fbx", CamerasScene({{"First", "10,20,30"}})},
        {"second.fbx", CamerasScene({{"Second", "400,500,600"}})},
        {"both.fbx", CamerasScene({{"First", "10,20,30"}, {"Second", "400,500,600"}})},
    };
    SelectCamera(otherModel, target);
    std::vector<Point3> taken;
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const QString path = folder.Path(QString::fromLatin1(f.file));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.content);
        out.close();
        const QStringList warned = WarningsOf([&] {
            zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, path); },
                                     [&] { otherModel->Actions()->ImportCameraFromFbxAction()->trigger(); });
        });
        EXPECT_TRUE(warned.isEmpty()) << warned.join(", ").toStdString();
        ASSERT_EQ(Stack().count(), 1);
        // Has to be read before the undo below, which takes the imported values away again.
        taken.push_back(boost::get<Point3>(target->Properties()->ValueAtTime("position", 0)));
        Stack().undo();
        // An undone command still counts in the stack because it could be redone. Clearing it lets
        // the next file start from 0 again.
        Stack().clear();
    }
    ASSERT_EQ(taken.size(), 3u);
    // If both cameras gave the same place, the comparison below couldn't tell which one was taken.
    EXPECT_NE(taken[0].x, taken[1].x) << "the two cameras stand apart";
    // Compared with the file holding only the first camera, not with 10, 20, 30, so the test
    // assumes nothing about how the import converts axes or units.
    EXPECT_FLOAT_EQ(taken[2].x, taken[0].x);
    EXPECT_FLOAT_EQ(taken[2].y, taken[0].y);
    EXPECT_FLOAT_EQ(taken[2].z, taken[0].z);
}

} // namespace
