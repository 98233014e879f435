// The 3D model dialog's live preview on a real document with a render thread on Mesa under
// Xvfb: the fit, the navigation by mouse, wheel and the Dolly and Pan buttons, the suspension of
// the main viewers, the deferred resize and the rendered picture read back from the widget.

#include "media/model3d/Model3DViewer.h"

#include "media/model3d/Model3DAdvancedPane.h"
#include "media/model3d/Model3DGroupsPane.h"
#include "media/model3d/Model3DMaterialItemModel.h"
#include "media/model3d/Model3DMaterialsTree.h"

#include "engines/glarn/Model3DCubeFile.h"
#include "support/GLTestContext.h"
#include "support/GTestQtTry.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "common/CommonModel.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/core/Orientation3D.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/zelk/PluginManager.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <tuple>

using namespace kesp::ui::common;
using kesp::ledra::Model3DAsset;
using kesp::ledra::Model3DImportOptions;
using Point3 = qvtl::matl::QvPoint3_32f;

namespace {

constexpr float kZoom = 1295.6864f; // the preview camera's zoom

/// Waits (without a fixed sleep) until `done` holds; false when it never did.
template <class Done>
bool WaitFor(Done done)
{
    return QTest::qWaitFor(done, 20000 * zdtest::kWaitScale);
}

/// A grey glTF cube of half size `h` read as the dialog reads it: centred on its box, 1 file
/// unit = 1 unit (no normalising).
std::shared_ptr<Model3DAsset> Cube(const zdtest::TempFolder& folder, float h, const QString& name = "cube.gltf")
{
    const QString path = folder.Path(name);
    if (!zdtest::WriteCubeFile(path, h, {0.8f, 0.8f, 0.8f, 1}, {0.8f, 0.8f, 0.8f, 1}))
        return nullptr;
    auto options = Model3DImportOptions::Create();
    options->SetAutoNormalize(false);
    options->SetModelUnits(kesp::ledra::LinearType_Centimeter);
    return Model3DAsset::Create(path.toStdWString(), *options);
}

/// The half size of a cube whose bounding sphere fills a view `height` pixels high at `distance`.
float HalfSizeAt(float distance, int height) { return distance * (height / 2.0f) / kZoom / std::sqrt(3.0f); }

/// The editor's document as start-up makes it, with a render manager whose thread runs.
struct PreviewDocument {
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<kesp::ui::viewer::RenderManager> manager;

    PreviewDocument()
    {
        const auto context = zdtest::SharedGLContext();
        document->SetRenderContext(context);
        document->InitializeGraphics();
        manager = std::make_shared<kesp::ui::viewer::RenderManager>(context, document->FontCache(), false, false);
        document->SetRenderManager(manager);
        document->SetPluginManager(kesp::zelk::PluginManager::Create());
    }
};

/// Moves the pointer only in the test's own records (other tests share the display).
struct TestPointer {
    QPoint position;
    TestPointer()
    {
        kesp::ui::kivo::CursorUtilities::SetPointerDevice([this] { return position; },
                                                          [this](const QPoint& p) { position = p; });
    }
    ~TestPointer()
    {
        kesp::ui::kivo::CursorUtilities::SetPointerDevice(nullptr, nullptr);
        kesp::ui::kivo::CursorUtilities::ShowCursor();
    }
};

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void SendWheel(QWidget* target, int notches)
{
    const QPoint at(target->width() / 2, target->height() / 2);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

QToolButton* Button(Model3DViewer& viewer, const QString& toolTipOrText)
{
    for (auto* button : viewer.findChildren<QToolButton*>()) {
        if (button->toolTip() == toolTipOrText || button->text() == toolTipOrText)
            return button;
    }
    return nullptr;
}

QLabel* Status(Model3DViewer& viewer) { return viewer.findChild<QLabel*>(); }

/// A viewer of a fixed size that navigation tests drive without showing it.
struct SizedViewer {
    Model3DViewer viewer;
    explicit SizedViewer(int side = 500) { viewer.resize(side, side); }
};

TEST(Model3DViewer, SetAssetFitsTheBoundingSphereToTheHeightAndKeepsOneInstance)
{
    zdtest::TempFolder folder;
    SizedViewer sized;
    Model3DViewer& viewer = sized.viewer;
    EXPECT_TRUE(Status(viewer)->isVisibleTo(&viewer));
    EXPECT_EQ(Status(viewer)->text(), "Loading Model...");
    EXPECT_FALSE(Button(viewer, "Reset")->isVisibleTo(&viewer));

    for (const float h : {20.0f, 55.0f}) {
        SCOPED_TRACE(h);
        auto asset = Cube(folder, h, QString("cube%1.gltf").arg(h));
        ASSERT_TRUE(asset);
        viewer.SetAsset(asset);
        // The sphere around the box (radius sqrt(3) h) fills half the vertical view angle.
        const double halfAngle = std::atan(500.0 / 2.0 / kZoom);
        const double expected = std::sqrt(3.0) * h / std::tan(halfAngle);
        EXPECT_NEAR(-viewer.ModelPosition().z, expected, expected * 1e-4);
        EXPECT_EQ(viewer.ModelPosition().x, 0.0f);
        EXPECT_EQ(viewer.ModelPosition().y, 0.0f);
        EXPECT_EQ(viewer.HomePosition(), viewer.ModelPosition());
        EXPECT_EQ(viewer.ModelLayer()->Model3DAssetInstances().Count(), 1u);
        EXPECT_EQ(viewer.ModelLayer()->Model3DAssetInstances().At(0)->AssetID(), asset->ID());
    }
    EXPECT_FALSE(Status(viewer)->isVisibleTo(&viewer));
    for (const char* name : {"Reset", "Dolly", "Pan"})
        EXPECT_TRUE(Button(viewer, name)->isVisibleTo(&viewer)) << name;
}

// A box of no size (a flat square seen edge-on has size in two axes only; a point has none)
// still gets a sphere of radius 1, so the model never sits in the camera.
TEST(Model3DViewer, ATinyBoxStillSitsInFrontOfTheCamera)
{
    zdtest::TempFolder folder;
    SizedViewer sized;
    auto asset = Cube(folder, 0.01f);
    ASSERT_TRUE(asset);
    sized.viewer.SetAsset(asset);
    const double expected = 1.0 / std::tan(std::atan(500.0 / 2.0 / kZoom));
    EXPECT_NEAR(-sized.viewer.ModelPosition().z, expected, 1e-3);
}

TEST(Model3DViewer, WheelNotchesDollyByTheDistance)
{
    zdtest::TempFolder folder;
    struct Case {
        float distance;
        int notches;
        float moved; // towards the camera
    };
    const Case cases[] = {
        {500.0f, 1, 100.0f},
        {500.0f, -1, -100.0f},
        {8.0f, 1, 2.0f},
        {8.0f, -1, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.notches);
        SizedViewer sized;
        auto asset = Cube(folder, HalfSizeAt(c.distance, 500), QString("c%1.gltf").arg(c.distance));
        ASSERT_TRUE(asset);
        sized.viewer.SetAsset(asset);
        const float before = sized.viewer.ModelPosition().z;
        ASSERT_NEAR(-before, c.distance, c.distance * 1e-3);
        SendWheel(&sized.viewer, c.notches);
        EXPECT_NEAR(sized.viewer.ModelPosition().z - before, c.moved, std::abs(c.moved) * 2e-3);
        EXPECT_EQ(sized.viewer.ModelPosition().x, 0.0f);
    }
}

TEST(Model3DViewer, TurningFollowsTheArcballAndResetRestoresTheFit)
{
    zdtest::TempFolder folder;
    SizedViewer sized;
    Model3DViewer& viewer = sized.viewer;
    viewer.SetAsset(Cube(folder, 30.0f));
    // The arc scale comes with the GL set-up; a shown viewer has it (GL loaded as at start-up).
    zdtest::SharedGLContext();
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    const QPoint centre(250, 250);

    // Dragging from the exact press point keeps the orientation.
    QTest::mousePress(&viewer, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(viewer.NavigationMode(), 1);
    SendMouse(&viewer, QEvent::MouseMove, viewer.mapToGlobal(centre), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(viewer.Orientation().w, 1.0f);
    EXPECT_EQ(viewer.Orientation().y, 0.0f);
    EXPECT_EQ(viewer.Rotation(), (Point3{0, 0, 0}));

    // A drag to the right turns the model about the vertical axis by the arc between the points.
    SendMouse(&viewer, QEvent::MouseMove, viewer.mapToGlobal(QPoint(350, 250)), Qt::NoButton, Qt::LeftButton);
    const float x = 350.0f / 249.5f - 1.0f; // the arcball point of (350, 250)
    const float z = std::sqrt(1.0f - x * x);
    EXPECT_NEAR(viewer.Orientation().w, z, 1e-3); // start . current with start (0, ~0, 1)
    EXPECT_NEAR(viewer.Orientation().y, x, 5e-3);
    EXPECT_NEAR(std::abs(viewer.Rotation().y), std::atan2(x, z) * 2.0f, 0.05f);
    QTest::mouseRelease(&viewer, Qt::LeftButton, Qt::NoModifier, QPoint(350, 250));
    EXPECT_EQ(viewer.NavigationMode(), 0);

    // A right-button press starts nothing.
    QTest::mousePress(&viewer, Qt::RightButton, Qt::NoModifier, centre);
    EXPECT_EQ(viewer.NavigationMode(), 0);
    QTest::mouseRelease(&viewer, Qt::RightButton, Qt::NoModifier, centre);

    SendWheel(&viewer, 1);
    ASSERT_NE(viewer.ModelPosition(), viewer.HomePosition());
    Button(viewer, "Reset")->click();
    EXPECT_EQ(viewer.ModelPosition(), viewer.HomePosition());
    EXPECT_EQ(viewer.Rotation(), (Point3{0, 0, 0}));
    EXPECT_EQ(viewer.Orientation().w, 1.0f);
    const auto orientation = viewer.ModelLayer()->Properties()->ValueAtTime("orientation", 0);
    const auto* degrees = boost::get<kesp::ledra::Orientation3D>(&orientation);
    ASSERT_TRUE(degrees);
    EXPECT_EQ(degrees->x, 0.0f);
    EXPECT_EQ(degrees->y, 0.0f);
}

TEST(Model3DViewer, DollyAndPanButtonsMoveByThePointerAndHideIt)
{
    zdtest::TempFolder folder;
    TestPointer pointer;
    struct Case {
        const char* button;
        QPoint motion;
        Point3 moved;
    };
    // At 500 units a pixel pans 0.5 units and dollies 5.
    const Case cases[] = {
        {"Pan", {10, 0}, {5, 0, 0}},
        {"Pan", {0, -4}, {0, 2, 0}},
        {"Dolly", {0, -2}, {0, 0, 10}},
        {"Dolly", {3, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " " << c.motion.x() << "," << c.motion.y());
        SizedViewer sized;
        Model3DViewer& viewer = sized.viewer;
        viewer.SetAsset(Cube(folder, HalfSizeAt(500.0f, 500), "at500.gltf"));
        zdtest::SharedGLContext();
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        QToolButton* button = Button(viewer, c.button);
        ASSERT_TRUE(button);
        const Point3 before = viewer.ModelPosition();
        const QPoint press = button->mapToGlobal(button->rect().center());
        pointer.position = {10, 10};
        SendMouse(button, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(kesp::ui::kivo::CursorUtilities::IsCursorHidden());
        EXPECT_EQ(pointer.position, press) << "the pointer waits at the press point";
        EXPECT_EQ(viewer.NavigationMode(), std::string(c.button) == "Pan" ? 3 : 2);

        pointer.position = press + c.motion;
        SendMouse(button, QEvent::MouseMove, pointer.position, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(pointer.position, press) << "put back after each move";
        const Point3 after = viewer.ModelPosition();
        EXPECT_NEAR(after.x - before.x, c.moved.x, 1e-2);
        EXPECT_NEAR(after.y - before.y, c.moved.y, 1e-2);
        EXPECT_NEAR(after.z - before.z, c.moved.z, 2e-2);

        // The wheel does nothing during the drag.
        SendWheel(&viewer, 1);
        EXPECT_EQ(viewer.ModelPosition(), after);
        EXPECT_TRUE(kesp::ui::kivo::CursorUtilities::IsCursorHidden());

        pointer.position = {5, 5};
        SendMouse(button, QEvent::MouseButtonRelease, pointer.position, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(kesp::ui::kivo::CursorUtilities::IsCursorHidden());
        EXPECT_EQ(pointer.position, press) << "it reappears where the press was";
        EXPECT_EQ(viewer.NavigationMode(), 0);
    }
}

// ----------------------------------------------------------------------------- rendering

int Brightness(QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel); }

/// How many pixels of the picture's middle row show something.
int LitRow(const QImage& image)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += Brightness(image.pixel(x, image.height() / 2)) > 0 ? 1 : 0;
    return count;
}

/// Waits until the shown viewer's picture has the model in it (its centre not black).
QImage Picture(Model3DViewer& viewer)
{
    QImage image;
    WaitFor([&] {
        image = viewer.grabFramebuffer();
        return !image.isNull() && Brightness(image.pixel(image.width() / 2, image.height() / 2)) > 0;
    });
    return image;
}

TEST(Model3DViewer, ShowsTheModelLitOverOpaqueBlack)
{
    zdtest::TempFolder folder;
    PreviewDocument doc;
    Model3DViewer viewer;
    viewer.SetDocument(doc.document);
    viewer.resize(300, 300);
    viewer.SetAsset(Cube(folder, 40.0f));
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    const QImage image = Picture(viewer);
    ASSERT_EQ(image.size(), QSize(300, 300));
    const QRgb centre = image.pixel(150, 150);
    EXPECT_GT(Brightness(centre), 3 * 40) << "the lit front face";
    EXPECT_EQ(qAlpha(centre), 255);
    for (const QPoint corner : {QPoint(2, 2), QPoint(297, 2), QPoint(2, 297), QPoint(297, 297)}) {
        EXPECT_EQ(image.pixel(corner), qRgba(0, 0, 0, 255)) << corner.x() << "," << corner.y();
    }
    // The front face of a cube seen head on covers 2h / (2 r) = 1 / sqrt(3) of the fitted
    // height, nearer than the centre plane: somewhat more. Its edge lies well inside the view.
    int lit = 0;
    for (int x = 0; x < 300; ++x)
        lit += Brightness(image.pixel(x, 150)) > 0 ? 1 : 0;
    EXPECT_GT(lit, 300 / 2);
    EXPECT_LT(lit, 300 * 3 / 4);

    // The wheel brings it nearer: it covers more of the row.
    SendWheel(&viewer, 1);
    WaitFor([&] {
        const QImage nearer = viewer.grabFramebuffer();
        int count = 0;
        for (int x = 0; x < 300; ++x)
            count += Brightness(nearer.pixel(x, 150)) > 0 ? 1 : 0;
        return count > lit + 10;
    });
    const QImage nearer = viewer.grabFramebuffer();
    int count = 0;
    for (int x = 0; x < 300; ++x)
        count += Brightness(nearer.pixel(x, 150)) > 0 ? 1 : 0;
    EXPECT_GT(count, lit + 10);
}

TEST(Model3DViewer, TheMainViewersWaitWhileThePreviewLives)
{
    struct Case {
        bool enabledBefore;
        bool requestMeanwhile;
        int requestsAfter;
        bool enabledAfter;
    };
    const Case cases[] = {
        {true, true, 1, true},
        {true, false, 0, true},
        {false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabledBefore << c.requestMeanwhile);
        PreviewDocument doc;
        doc.manager->SetRenderingEnabled(c.enabledBefore);
        QSignalSpy requests(doc.document->Signals().get(), &KespSignals::RequestRender);
        {
            Model3DViewer viewer;
            viewer.SetDocument(doc.document);
            EXPECT_FALSE(doc.manager->IsRenderingEnabled());
            if (c.requestMeanwhile) {
                // Two viewer requests while suspended leave one pending request.
                for (int i = 0; i < 2; ++i)
                    doc.manager->RenderLayerView(qvtl::QvID::Generate(), qvtl::QvID::Generate(), 0, 1, nullptr);
            }
            EXPECT_EQ(requests.count(), 0);
        }
        EXPECT_EQ(doc.manager->IsRenderingEnabled(), c.enabledAfter);
        EXPECT_EQ(requests.count(), c.requestsAfter);
    }
}

TEST(Model3DViewer, AResizeWaitsForTheButtonReleaseAndKeepsTheView)
{
    zdtest::TempFolder folder;
    PreviewDocument doc;
    QWidget window;
    window.resize(300, 300);
    auto* viewer = new Model3DViewer(&window);
    viewer->setGeometry(0, 0, 300, 300);
    viewer->SetDocument(doc.document);
    viewer->SetAsset(Cube(folder, 40.0f));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Farther away, so that the model stays inside the smaller view.
    const int fitted = LitRow(Picture(*viewer));
    SendWheel(viewer, -1);
    ASSERT_TRUE(WaitFor([&] { return LitRow(viewer->grabFramebuffer()) < fitted - 10; }));
    const int lit = LitRow(viewer->grabFramebuffer());
    const Point3 navigated = viewer->ModelPosition();

    auto* timer = viewer->findChild<QTimer*>("resizeTimer");
    ASSERT_TRUE(timer);
    QSignalSpy timeouts(timer, &QTimer::timeout);
    // A button held somewhere in the program (the user drags the dialog's edge).
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(290, 290));
    ASSERT_NE(QApplication::mouseButtons(), Qt::NoButton);
    viewer->setGeometry(0, 0, 200, 240);
    ASSERT_TRUE(WaitFor([&] { return Status(*viewer)->isVisible(); }));
    EXPECT_EQ(Status(*viewer)->text(), "Resizing...");
    // Two settle steps pass while the button is held: the label stays, the timer runs again.
    ASSERT_TRUE(WaitFor([&] { return timeouts.count() >= 2; }));
    EXPECT_TRUE(Status(*viewer)->isVisible());
    EXPECT_TRUE(timer->isActive());

    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(290, 290));
    ASSERT_TRUE(WaitFor([&] { return !Status(*viewer)->isVisible(); }));
    EXPECT_EQ(viewer->ModelPosition(), navigated) << "not fitted again";
    const QImage image = Picture(*viewer);
    EXPECT_EQ(image.size(), QSize(200, 240));
    EXPECT_EQ(image.pixel(2, 2), qRgba(0, 0, 0, 255));
    // The same distance through the same lens: the same size on screen (a fit to the new
    // height would have made it smaller).
    EXPECT_NEAR(LitRow(image), lit, 2);
    EXPECT_EQ(viewer->Composition()->Width(), 200);
    EXPECT_EQ(viewer->Composition()->Height(), 240);
}

// Without the document (the editor closing) a paint shows black and returns.
TEST(Model3DViewer, PaintsBlackWithoutTheDocument)
{
    zdtest::TempFolder folder;
    auto doc = std::make_unique<PreviewDocument>();
    Model3DViewer viewer;
    viewer.SetDocument(doc->document);
    viewer.resize(200, 200);
    viewer.SetAsset(Cube(folder, 40.0f));
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    Picture(viewer);
    doc.reset();
    viewer.update();
    QImage image;
    ASSERT_TRUE(WaitFor([&] {
        image = viewer.grabFramebuffer();
        return image.pixel(100, 100) == qRgba(0, 0, 0, 255);
    }));
}

// The preview beside the Advanced pane in a window on a real document, as the dialog holds them:
// the model shows lit, a drag turns it, the wheel enlarges it, and Flip Normals with Update
// Preview turns its lit front away from the light.
TEST(Model3DViewer, ThePanesChangeWhatThePreviewShows)
{
    zdtest::TempFolder folder;
    PreviewDocument doc;
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* viewer = new Model3DViewer;
    viewer->setFixedSize(300, 300);
    auto* pane = new Model3DAdvancedPane;
    layout->addWidget(viewer);
    layout->addWidget(pane);
    QObject::connect(pane, &Model3DAdvancedPane::SignalUpdateView, viewer, [viewer] { viewer->update(); });
    viewer->SetDocument(doc.document);
    pane->SetProject(doc.document, true);
    auto asset = Cube(folder, 40.0f);
    ASSERT_TRUE(asset);
    viewer->SetAsset(asset);
    pane->SetAsset(asset);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage first = Picture(*viewer);
    const int front = Brightness(first.pixel(150, 150));
    const int width = LitRow(first);
    ASSERT_GT(front, 3 * 40);

    // A drag to the right turns the cube: another face comes into view, the picture changes.
    QTest::mousePress(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    SendMouse(viewer, QEvent::MouseMove, viewer->mapToGlobal(QPoint(220, 150)), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(220, 150));
    ASSERT_TRUE(WaitFor([&] { return viewer->grabFramebuffer() != first; }));
    EXPECT_GT(LitRow(viewer->grabFramebuffer()), width) << "a turned cube is wider on screen";
    Button(*viewer, "Reset")->click();
    ASSERT_TRUE(WaitFor([&] { return viewer->grabFramebuffer() == first; }));

    auto* flip = pane->findChild<QCheckBox*>("checkBoxFlipNormals");
    auto* update = pane->findChild<QToolButton*>("toolButtonUpdatePreview");
    ASSERT_TRUE(flip && update);
    flip->click();
    ASSERT_TRUE(update->isEnabled());
    update->click();
    ASSERT_TRUE(WaitFor([&] { return Brightness(viewer->grabFramebuffer().pixel(150, 150)) < front / 2; }))
        << "the front, its normals turned away from the light, goes dark";
}

/// An OBJ box of half sizes (hx, hy, hz) around (ox, oy, oz), its triangles wound
/// counter-clockwise seen from outside, or the other way round (`insideOut`).
bool WriteBox(const QString& path, const Point3& half, const Point3& offset, bool insideOut)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text;
    for (int i = 0; i < 8; ++i) {
        text += QByteArray("v ") + QByteArray::number(offset.x + (i & 1 ? half.x : -half.x)) + ' '
            + QByteArray::number(offset.y + (i & 2 ? half.y : -half.y)) + ' '
            + QByteArray::number(offset.z + (i & 4 ? half.z : -half.z)) + '\n';
    }
    const int quads[6][4] = {{5, 6, 8, 7}, {1, 3, 4, 2}, {2, 4, 8, 6}, {1, 5, 7, 3}, {3, 7, 8, 4}, {1, 2, 6, 5}};
    for (const auto& q : quads) {
        for (const auto& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            const int b = insideOut ? t[2] : t[1];
            const int c = insideOut ? t[1] : t[2];
            text += "f " + QByteArray::number(t[0]) + ' ' + QByteArray::number(b) + ' ' + QByteArray::number(c) + '\n';
        }
    }
    return file.write(text) == text.size();
}

/// How many pixels of the picture's middle column show something.
int LitColumn(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += Brightness(image.pixel(image.width() / 2, y)) > 0 ? 1 : 0;
    return count;
}

/// The mean x of the lit pixels of the middle row (-1 when none).
double RowCentre(const QImage& image)
{
    double sum = 0;
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (Brightness(image.pixel(x, image.height() / 2)) > 0) {
            sum += x;
            ++count;
        }
    }
    return count ? sum / count : -1.0;
}

// Each import option, changed in the Advanced pane and applied with Update Preview, changes
// what the preview draws (the view is not fitted again, so sizes and places show).
TEST(Model3DViewer, EachImportOptionChangesThePicture)
{
    using M = Model3DAdvancedPaneModel;
    enum Probe { CentreDarker, CentreBrighter, Narrower, Shorter, MovesRight };
    struct Case {
        const char* what;
        Point3 half;
        Point3 offset;
        bool insideOut;
        std::vector<std::pair<int, QVariant>> rows;
        Probe probe;
    };
    const Case cases[] = {
        {"flip normals", {40, 40, 40}, {0, 0, 0}, false, {{M::FlipNormals, true}}, CentreDarker},
        {"unify normals", {40, 40, 40}, {0, 0, 0}, true, {{M::UnifyNormals, true}}, CentreBrighter},
        {"no normalising, centimetres",
         {40, 40, 40},
         {0, 0, 0},
         false,
         {{M::AutoNormalize, false}, {M::ModelUnits, int(kesp::ledra::LinearType_Centimeter)}},
         Narrower},
        // Metres are 100 units each: only the scale keeps the box (8,000 units) small.
        {"single unit scale, metres",
         {40, 40, 40},
         {0, 0, 0},
         false,
         {{M::AutoNormalize, false}, {M::ModelScale, 0.02}},
         Narrower},
        {"flip YZ axis", {40, 40, 10}, {0, 0, 0}, false, {{M::FlipZYAxis, true}}, Shorter},
        {"no centred anchor point", {40, 40, 40}, {60, 0, 0}, false, {{M::CenterAnchorPoint, false}}, MovesRight},
    };
    zdtest::TempFolder folder;
    PreviewDocument doc;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.Path(QString("box%1.obj").arg(index++));
        ASSERT_TRUE(WriteBox(path, c.half, c.offset, c.insideOut));
        auto asset = Model3DAsset::Create(path.toStdWString(), *Model3DImportOptions::Create());
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* viewer = new Model3DViewer;
        viewer->setFixedSize(300, 300);
        auto* pane = new Model3DAdvancedPane;
        layout->addWidget(viewer);
        layout->addWidget(pane);
        QObject::connect(pane, &Model3DAdvancedPane::SignalUpdateView, viewer, [viewer] { viewer->update(); });
        viewer->SetDocument(doc.document);
        pane->SetProject(doc.document, true);
        viewer->SetAsset(asset);
        pane->SetAsset(asset);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QImage before;
        ASSERT_TRUE(WaitFor([&] {
            // An inside-out box shows nothing lit: only its back faces face the light.
            before = viewer->grabFramebuffer();
            return c.insideOut || LitRow(before) > 0;
        }));
        for (const auto& [row, value] : c.rows)
            pane->Model()->setData(pane->Model()->index(row, 0), value);
        auto* update = pane->findChild<QToolButton*>("toolButtonUpdatePreview");
        ASSERT_TRUE(update);
        ASSERT_TRUE(update->isEnabled());
        update->click();
        const int centre = Brightness(before.pixel(150, 150));
        const auto changed = [&](const QImage& after) {
            switch (c.probe) {
            case CentreDarker: return Brightness(after.pixel(150, 150)) < centre / 2;
            case CentreBrighter: return Brightness(after.pixel(150, 150)) > centre * 2 + 60;
            case Narrower: return LitRow(after) < LitRow(before) * 3 / 4;
            case Shorter: return LitColumn(after) < LitColumn(before) * 3 / 4;
            case MovesRight: return RowCentre(after) > RowCentre(before) + 20;
            }
            return false;
        };
        QImage after;
        EXPECT_TRUE(WaitFor([&] {
            after = viewer->grabFramebuffer();
            return changed(after);
        })) << "centre "
            << centre << " -> " << Brightness(after.pixel(150, 150)) << ", row " << LitRow(before) << " -> "
            << LitRow(after) << ", column " << LitColumn(before) << " -> " << LitColumn(after) << ", row centre "
            << RowCentre(before) << " -> " << RowCentre(after);
    }
}

/// Pans with a pointer the platform will not move: each move counts from the last position.
TEST(Model3DViewer, APanWithAPointerThatCannotBeMovedCountsFromTheLastPosition)
{
    zdtest::TempFolder folder;
    QPoint where;
    kesp::ui::kivo::CursorUtilities::SetPointerDevice([&where] { return where; }, [](const QPoint&) {});
    struct Restore {
        ~Restore()
        {
            kesp::ui::kivo::CursorUtilities::SetPointerDevice(nullptr, nullptr);
            kesp::ui::kivo::CursorUtilities::ShowCursor();
        }
    } restore;
    SizedViewer sized;
    Model3DViewer& viewer = sized.viewer;
    viewer.SetAsset(Cube(folder, HalfSizeAt(500.0f, 500)));
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QToolButton* pan = Button(viewer, "Pan");
    ASSERT_TRUE(pan);
    const Point3 before = viewer.ModelPosition();
    const QPoint press = pan->mapToGlobal(pan->rect().center());
    where = press;
    SendMouse(pan, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // Three moves of 10 pixels each to the right: 30 pixels, 15 units at 500.
    for (int step = 1; step <= 3; ++step) {
        where = press + QPoint(10 * step, 0);
        SendMouse(pan, QEvent::MouseMove, where, Qt::NoButton, Qt::LeftButton);
    }
    EXPECT_NEAR(viewer.ModelPosition().x - before.x, 15.0f, 0.05f);
    EXPECT_NEAR(viewer.ModelPosition().y - before.y, 0.0f, 1e-3f);
    SendMouse(pan, QEvent::MouseButtonRelease, where, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(kesp::ui::kivo::CursorUtilities::IsCursorHidden());
    EXPECT_EQ(viewer.NavigationMode(), 0);

    // A new drag starts from its own press, not from where the last one ended.
    const Point3 second = viewer.ModelPosition();
    where = press;
    SendMouse(pan, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    where = press + QPoint(0, -4);
    SendMouse(pan, QEvent::MouseMove, where, Qt::NoButton, Qt::LeftButton);
    SendMouse(pan, QEvent::MouseButtonRelease, where, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(viewer.ModelPosition().x - second.x, 0.0f, 1e-3f);
    EXPECT_NEAR(viewer.ModelPosition().y - second.y, 2.0f, 0.05f);
}

// ----------------------------------------------------------------------------- normals

constexpr double kPi = 3.14159265358979323846;
constexpr int kSides = 12;
constexpr double kTubeRadius = 40, kTubeHalfHeight = 40, kTubeGrey = 0.8;

/// An open 12-sided tube around the y axis (radius 40, height 80) in a matt grey (no specular),
/// each side one quad wound counter-clockwise seen from outside; with `fileNormals` each side
/// carries its own flat normal.
bool WriteTube(const QString& folder, const QString& name, bool fileNormals)
{
    QFile material(folder + "/grey.mtl");
    if (!material.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    material.write("newmtl Grey\nKa 0 0 0\nKd 0.8 0.8 0.8\nKs 0 0 0\nNs 10\nillum 1\n");
    material.close();
    QByteArray text = "mtllib grey.mtl\no Tube\nusemtl Grey\n";
    for (int i = 0; i < kSides; ++i) {
        const double a = 2 * kPi * i / kSides;
        for (double y : {-kTubeHalfHeight, kTubeHalfHeight})
            text += "v " + QByteArray::number(kTubeRadius * std::cos(a), 'g', 12) + ' ' + QByteArray::number(y) + ' '
                + QByteArray::number(kTubeRadius * std::sin(a), 'g', 12) + '\n';
    }
    for (int i = 0; i < kSides; ++i) {
        const double a = 2 * kPi * (i + 0.5) / kSides;
        text +=
            "vn " + QByteArray::number(std::cos(a), 'g', 12) + " 0 " + QByteArray::number(std::sin(a), 'g', 12) + '\n';
    }
    for (int i = 0; i < kSides; ++i) {
        // Bottom and top of this side's first and second edge.
        const int a0 = 2 * i + 1, a1 = a0 + 1, b0 = 2 * ((i + 1) % kSides) + 1, b1 = b0 + 1;
        text += 'f';
        for (int v : {a0, a1, b1, b0}) {
            text += ' ' + QByteArray::number(v);
            if (fileNormals)
                text += "//" + QByteArray::number(i + 1);
        }
        text += '\n';
    }
    QFile file(folder + '/' + name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

/// The green level the preview should show at column `px` of the middle row of a `side` x
/// `side` picture of the fitted tube, worked out from the scene: the camera at the origin looking
/// along -z with a focal length of its zoom in pixels, the tube's centre at the fitted distance,
/// one white light at (0, 200, 1500) with full strength, and a Lambert grey. -1 where the column
/// misses the tube or lies within 2 pixels of an edge between sides.
struct TubeProbe {
    int side;
    double distance;

    explicit TubeProbe(int side_)
        : side(side_)
    {
        // The fit: the sphere around the box (80 x 80 x 80) fills the height.
        const double r = 0.5 * std::sqrt(3.0 * 80.0 * 80.0);
        const double halfFov = std::atan(side / 2.0 / kZoom);
        distance = r / std::tan(halfFov);
    }

    /// The side a column's ray meets first and where along it (0..1); side -1 on a miss.
    std::pair<int, double> Hit(double px) const
    {
        const double dx = (px - side / 2.0) / kZoom; // the ray (dx, 0, -1) from the origin
        double nearest = 1e30;
        std::pair<int, double> hit{-1, 0};
        for (int i = 0; i < kSides; ++i) {
            const double a0 = 2 * kPi * i / kSides, a1 = 2 * kPi * (i + 1) / kSides;
            const double x0 = kTubeRadius * std::cos(a0), z0 = kTubeRadius * std::sin(a0) - distance;
            const double ex = kTubeRadius * std::cos(a1) - x0, ez = kTubeRadius * std::sin(a1) - distance - z0;
            // t (dx, -1) = (x0, z0) + s (ex, ez)
            const double det = dx * (-ez) - (-1.0) * (-ex);
            if (std::abs(det) < 1e-12)
                continue;
            const double t = (x0 * (-ez) - (-ex) * z0) / det;
            const double s = (dx * z0 - (-1.0) * x0) / det;
            if (t > 0 && s >= 0 && s <= 1 && t < nearest) {
                nearest = t;
                hit = {i, s};
            }
        }
        return hit;
    }

    int Expected(int column, bool smooth) const
    {
        const double px = column + 0.5;
        const auto [i, s] = Hit(px);
        if (i < 0)
            return -1;
        for (double near : {px - 2.0, px + 2.0}) {
            if (Hit(near).first != i)
                return -1;
        }
        const double a0 = 2 * kPi * i / kSides, a1 = 2 * kPi * (i + 1) / kSides;
        double nx, nz;
        if (smooth) {
            nx = (1 - s) * std::cos(a0) + s * std::cos(a1);
            nz = (1 - s) * std::sin(a0) + s * std::sin(a1);
        } else {
            nx = std::cos((a0 + a1) / 2);
            nz = std::sin((a0 + a1) / 2);
        }
        const double nl = std::hypot(nx, nz);
        nx /= nl;
        nz /= nl;
        const double x = kTubeRadius * std::cos(a0) + s * kTubeRadius * (std::cos(a1) - std::cos(a0));
        const double z = kTubeRadius * std::sin(a0) + s * kTubeRadius * (std::sin(a1) - std::sin(a0)) - distance;
        const double lx = 0 - x, ly = 200, lz = 1500 - z;
        const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
        const double lambert = std::max(0.0, (nx * lx + nz * lz) / ll);
        return int(std::lround(255.0 * std::min(1.0, kTubeGrey * lambert)));
    }
};

// Each normal method and smoothing angle draws the tube faceted or smooth: the middle row's
// pixels against the lighting worked out for flat sides and for normals blended across them.
TEST(Model3DViewer, TheNormalMethodAndAngleDrawTheTubeFacetedOrSmooth)
{
    struct Case {
        const char* what;
        bool fileNormals;
        Model3DImportOptions::NormalGenerationType method;
        float angle;
        bool smooth;
    };
    const Case cases[] = {
        {"from file, none there: smoothed", false, Model3DImportOptions::FromFile, 20, true},
        {"from file, flat ones kept", true, Model3DImportOptions::FromFile, 45, false},
        {"faceted", true, Model3DImportOptions::GenerateFaceted, 45, false},
        {"generated, smoothed below 45", true, Model3DImportOptions::GenerateFacetedAutoSmoothing, 45, true},
        {"generated, 20 keeps the sides", false, Model3DImportOptions::GenerateFacetedAutoSmoothing, 20, false},
        {"from file, none there, smoothed below 45", false, Model3DImportOptions::FromFileAutoSmoothing, 45, true},
        {"from file, none there, 20 keeps the sides", false, Model3DImportOptions::FromFileAutoSmoothing, 20, false},
        {"from file with smoothing, flat ones kept", true, Model3DImportOptions::FromFileAutoSmoothing, 45, false},
    };
    constexpr int kSide = 300;
    const TubeProbe probe(kSide);
    // The two shadings must tell apart somewhere, or the table proves nothing.
    int apart = 0;
    for (int x = 0; x < kSide; ++x) {
        const int flat = probe.Expected(x, false), smooth = probe.Expected(x, true);
        apart += flat >= 0 && std::abs(flat - smooth) > 12 ? 1 : 0;
    }
    ASSERT_GT(apart, 20);

    zdtest::TempFolder folder;
    PreviewDocument doc;
    ASSERT_TRUE(WriteTube(folder.Path(), "plain.obj", false));
    ASSERT_TRUE(WriteTube(folder.Path(), "normals.obj", true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto options = Model3DImportOptions::Create();
        options->SetAutoNormalize(false);
        options->SetModelUnits(kesp::ledra::LinearType_Centimeter);
        options->SetFlipZYAxis(false);
        options->SetNormalGenerationMode(c.method);
        options->SetAutoSmoothingAngle(c.angle);
        const QString file = folder.Path(c.fileNormals ? "normals.obj" : "plain.obj");
        auto asset = Model3DAsset::Create(file.toStdWString(), *options);
        Model3DViewer viewer;
        viewer.SetDocument(doc.document);
        viewer.setFixedSize(kSide, kSide);
        viewer.SetAsset(asset);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        const QImage image = Picture(viewer);
        ASSERT_EQ(image.size(), QSize(kSide, kSide));
        int probes = 0, wrong = 0;
        QString first;
        for (int x = 0; x < kSide; ++x) {
            const int expected = probe.Expected(x, c.smooth);
            if (expected < 0)
                continue;
            ++probes;
            const int shown = qGreen(image.pixel(x, kSide / 2));
            if (std::abs(shown - expected) > 5) {
                if (!wrong++)
                    first = QString("column %1: %2, expected %3 (the other shading: %4)")
                                .arg(x)
                                .arg(shown)
                                .arg(expected)
                                .arg(probe.Expected(x, !c.smooth));
            }
        }
        EXPECT_GT(probes, 100);
        EXPECT_EQ(wrong, 0) << first.toStdString();
    }
}

// ----------------------------------------------------------------------------- outlines

/// Two boxes side by side, "Left" (half size 20 around (-40, 0, 0), material "Matte") and
/// "Right" (around (40, 0, 0), material "Gloss"), both mid grey.
bool WriteTwoBoxes(const QString& folder)
{
    QFile material(folder + "/two.mtl");
    if (!material.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    material.write("newmtl Matte\nKd 0.5 0.5 0.5\nKs 0 0 0\nillum 1\nnewmtl Gloss\nKd 0.5 0.5 0.5\nKs 0 0 0\n"
                   "illum 1\n");
    material.close();
    QByteArray text = "mtllib two.mtl\n";
    const int quads[6][4] = {{5, 6, 8, 7}, {1, 3, 4, 2}, {2, 4, 8, 6}, {1, 5, 7, 3}, {3, 7, 8, 4}, {1, 2, 6, 5}};
    int base = 0;
    for (const auto& [name, mtl, cx] : {std::tuple<const char*, const char*, int>{"Left", "Matte", -40},
                                        std::tuple<const char*, const char*, int>{"Right", "Gloss", 40}}) {
        text += QByteArray("o ") + name + "\nusemtl " + mtl + '\n';
        for (int i = 0; i < 8; ++i)
            text += "v " + QByteArray::number(cx + (i & 1 ? 20 : -20)) + ' ' + QByteArray::number(i & 2 ? 20 : -20)
                + ' ' + QByteArray::number(i & 4 ? 20 : -20) + '\n';
        for (const auto& q : quads)
            text += "f " + QByteArray::number(base + q[0]) + ' ' + QByteArray::number(base + q[1]) + ' '
                + QByteArray::number(base + q[2]) + ' ' + QByteArray::number(base + q[3]) + '\n';
        base += 8;
    }
    QFile file(folder + "/two.obj");
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

/// Whether a pixel shows the outline's orange rather than the grey of a lit or dark surface.
bool Orange(QRgb p) { return qRed(p) > 150 && qRed(p) - qBlue(p) > 100 && qGreen(p) > qBlue(p) + 40; }

/// Whether some pixel within 2 of (x, y) is orange.
bool OrangeNear(const QImage& image, double x, double y)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint at(int(std::floor(x)) + dx, int(std::floor(y)) + dy);
            if (image.rect().contains(at) && Orange(image.pixel(at)))
                return true;
        }
    }
    return false;
}

// Selecting groups in the Groups pane and materials in the Materials pane outlines those parts
// of the model in the preview, at the places the camera puts their edges.
TEST(Model3DViewer, SelectedGroupsAndMaterialsAreOutlined)
{
    zdtest::TempFolder folder;
    ASSERT_TRUE(WriteTwoBoxes(folder.Path()));
    auto options = Model3DImportOptions::Create();
    options->SetAutoNormalize(false);
    options->SetModelUnits(kesp::ledra::LinearType_Centimeter);
    options->SetFlipZYAxis(false);
    auto asset = Model3DAsset::Create(folder.Path("two.obj").toStdWString(), *options);
    ASSERT_TRUE(asset);

    constexpr int kSide = 300;
    // The fit of the whole box (120 x 40 x 40): the model's centre at d in front of the camera.
    const double d = 0.5 * std::sqrt(120.0 * 120.0 + 2 * 40.0 * 40.0) * kZoom / (kSide / 2.0);
    // Where the middle of a box's top front edge falls: (cx, 20, 20) seen from the origin.
    const auto edge = [&](double cx) {
        const double depth = d - 20.0;
        return QPointF(kSide / 2.0 + kZoom * cx / depth, kSide / 2.0 - kZoom * 20.0 / depth);
    };

    PreviewDocument doc;
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* viewer = new Model3DViewer;
    viewer->setFixedSize(kSide, kSide);
    auto* groups = new Model3DGroupsPane;
    auto* materials = new Model3DMaterialsTree;
    layout->addWidget(viewer);
    layout->addWidget(groups);
    layout->addWidget(materials);
    QObject::connect(groups, &Model3DGroupsPane::UpdateView, viewer, [viewer] { viewer->update(); });
    QObject::connect(materials, &Model3DMaterialsTree::SignalUpdateView, viewer, [viewer] { viewer->update(); });
    viewer->SetDocument(doc.document);
    viewer->SetAsset(asset);
    groups->SetAsset(asset);
    materials->SetAsset(nullptr, asset);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const auto groupRow = [&](const QString& name) {
        auto* model = groups->View()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == name)
                return model->index(row, 0);
        }
        return QModelIndex();
    };
    const auto materialRow = [&](const QString& name) {
        auto* model = materials->View()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant id = model->index(row, 0).data(Model3DMaterialItemModel::MaterialIdRole);
            for (const auto& material : asset->Materials()) {
                if (material->ID() == id.value<qvtl::QvID>() && QString::fromStdWString(material->Name()) == name)
                    return model->index(row, 0);
            }
        }
        return QModelIndex();
    };
    struct Case {
        const char* what;
        const char* group;
        const char* material;
        bool left, right;
    };
    const Case cases[] = {
        {"nothing selected", nullptr, nullptr, false, false},
        {"the left group", "Left", nullptr, true, false},
        {"the right box's material", nullptr, "Gloss", false, true},
        {"a group and the other's material", "Left", "Gloss", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        groups->View()->selectionModel()->clearSelection();
        materials->View()->selectionModel()->clearSelection();
        if (c.group) {
            const QModelIndex row = groupRow(c.group);
            ASSERT_TRUE(row.isValid());
            groups->View()->selectionModel()->select(row, QItemSelectionModel::Select);
        }
        if (c.material) {
            const QModelIndex row = materialRow(c.material);
            ASSERT_TRUE(row.isValid());
            materials->View()->selectionModel()->select(row, QItemSelectionModel::Select);
        }
        const QPointF left = edge(-40), right = edge(40);
        QImage image;
        const bool shown = WaitFor([&] {
            image = viewer->grabFramebuffer();
            return OrangeNear(image, left.x(), left.y()) == c.left && OrangeNear(image, right.x(), right.y()) == c.right
                && Brightness(image.pixel(int(left.x()), kSide / 2)) > 0;
        });
        EXPECT_TRUE(shown) << "left edge orange " << OrangeNear(image, left.x(), left.y()) << ", right edge orange "
                           << OrangeNear(image, right.x(), right.y());
        if (!c.left && !c.right) {
            int orange = 0;
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x)
                    orange += Orange(image.pixel(x, y)) ? 1 : 0;
            }
            EXPECT_EQ(orange, 0) << "no outline without a selection";
        }
    }
}

} // namespace

namespace {

/// A machine registry of the test's own whose "EnvironmentMaps" path names `folder`; the
/// application's names and the registry are set back when it goes.
struct InstalledEnvironmentMaps {
    QByteArray oldRegistry = qgetenv("ZD_MACHINE_REGISTRY_DIR");
    QString oldOrganisation = QCoreApplication::organizationName();
    QString oldApplication = QCoreApplication::applicationName();

    InstalledEnvironmentMaps(const zdtest::TempFolder& temp, const QString& folder)
    {
        using namespace kesp::platform;
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
        QCoreApplication::setApplicationName(QStringLiteral("Zavora Dazezov"));
        qputenv("ZD_MACHINE_REGISTRY_DIR", temp.Path("machine").toUtf8());
        RegistryHives::SetElevatedOverride(1);
        RegistryKey key;
        EXPECT_EQ(key.Create(RegistryHive::LocalMachine,
                             QStringLiteral("SOFTWARE\\%1\\%2\\Paths")
                                 .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName())),
                  RegistryStatus::Ok);
        EXPECT_EQ(key.WriteString("EnvironmentMaps", folder), RegistryStatus::Ok);
    }
    ~InstalledEnvironmentMaps()
    {
        kesp::platform::RegistryHives::SetElevatedOverride(-1);
        if (oldRegistry.isNull())
            qunsetenv("ZD_MACHINE_REGISTRY_DIR");
        else
            qputenv("ZD_MACHINE_REGISTRY_DIR", oldRegistry);
        QCoreApplication::setOrganizationName(oldOrganisation);
        QCoreApplication::setApplicationName(oldApplication);
    }
};

} // namespace

// With the environment maps installed, the preview hands the engine "Container Blur.jpg" of
// that folder, and a black mirror-like material shows it: seen head on the front face reflects
// the picture straight back (a single colour here), while the clear canvas around stays black.
TEST(Model3DViewer, AMirrorLikeMaterialShowsTheInstalledEnvironmentMap)
{
    zdtest::TempFolder folder;
    const QString maps = folder.Path("EnvironmentMaps");
    ASSERT_TRUE(QDir().mkpath(maps));
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(QColor(60, 170, 100));
    ASSERT_TRUE(picture.save(maps + "/Container Blur.jpg", "JPG", 100));
    InstalledEnvironmentMaps installed(folder, maps);

    auto cube = Cube(folder, 40.0f);
    ASSERT_TRUE(cube);
    ASSERT_FALSE(cube->Materials().empty());
    for (const auto& material : cube->Materials()) {
        // Phong with no colour of its own: only the mirrored environment can light it.
        material->SetIlluminationModel(kesp::ledra::IlluminationType_Phong);
        material->SetDiffuseColor(kesp::ledra::KespColor(0, 0, 0, 1, false));
        material->SetSpecularColor(kesp::ledra::KespColor(0, 0, 0, 1, false));
        material->SetSpecularReflectivity(100);
    }
    PreviewDocument doc;
    Model3DViewer viewer;
    viewer.SetDocument(doc.document);
    viewer.resize(300, 300);
    viewer.SetAsset(cube);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    const auto near = [](QRgb c) {
        return std::abs(qRed(c) - 60) <= 3 && std::abs(qGreen(c) - 170) <= 3 && std::abs(qBlue(c) - 100) <= 3;
    };
    QImage image;
    WaitFor([&] {
        image = viewer.grabFramebuffer();
        return near(image.pixel(150, 150));
    });
    for (const QPoint p : {QPoint(150, 150), QPoint(130, 140), QPoint(170, 160)})
        EXPECT_TRUE(near(image.pixel(p))) << p.x() << "," << p.y() << ": " << std::hex << image.pixel(p);
    for (const QPoint corner : {QPoint(2, 2), QPoint(297, 297)})
        EXPECT_EQ(image.pixel(corner), qRgba(0, 0, 0, 255)) << corner.x() << "," << corner.y();
}

// A "Diffuse Color" edit written through the Materials tab reaches the next paint of the
// preview. The front face of a box seen head on is lit the same whatever its colour, so each
// channel of its pixel is affine in the diffuse colour: with the pixels of a black and a mid-grey
// face measured, the pixel of any other colour up to that grey follows, worked out here (a white
// face is lit past full white).
TEST(Model3DViewer, ADiffuseColorEditRepaintsTheFaceInItsColour)
{
    zdtest::TempFolder folder;
    QFile library(folder.Path("box.mtl"));
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.write("newmtl face\nKd 0.5 0.5 0.5\nKs 0 0 0\nKa 0 0 0\nKe 0 0 0\n");
    library.close();
    const QString path = folder.Path("box.obj");
    ASSERT_TRUE(WriteBox(path, Point3{20, 20, 20}, Point3{0, 0, 0}, false));
    {
        QFile box(path);
        ASSERT_TRUE(box.open(QIODevice::ReadOnly));
        const QByteArray faces = box.readAll();
        box.close();
        ASSERT_TRUE(box.open(QIODevice::WriteOnly | QIODevice::Truncate));
        box.write("mtllib box.mtl\nusemtl face\n" + faces);
    }
    const auto asset = Model3DAsset::Create(path.toStdWString(), *Model3DImportOptions::Create());
    ASSERT_TRUE(asset);
    int face = -1;
    for (std::size_t i = 0; i < asset->Materials().size(); ++i) {
        if (asset->Materials()[i]->Name() == L"face")
            face = int(i);
    }
    ASSERT_GE(face, 0);

    PreviewDocument doc;
    const auto model = std::make_shared<CommonModel>(CommonModel::ModelMediaBin, doc.document);
    Model3DViewer viewer;
    viewer.SetDocument(doc.document);
    viewer.resize(300, 300);
    viewer.SetAsset(asset);
    Model3DMaterialsTree tree;
    tree.SetAsset(model, asset);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    ASSERT_GT(Brightness(Picture(viewer).pixel(150, 150)), 0);

    // The face material's row is the asset's material of that index; its "Diffuse Color" cell
    // is written as the colour editor writes it.
    Model3DMaterialItemModel& items = *tree.Model();
    const QModelIndex row = items.index(face, 0);
    QModelIndex colour;
    for (int r = 0; r < items.rowCount(row); ++r) {
        const QModelIndex cell = items.index(r, 1, row);
        if (items.ItemFromIndex(cell) && items.ItemFromIndex(cell)->FieldID() == 9503)
            colour = cell;
    }
    ASSERT_TRUE(colour.isValid());
    const auto paintWith = [&](float r, float g, float b) {
        EXPECT_TRUE(items.setData(colour, QVariant::fromValue(kesp::ledra::KespColor(r, g, b, 1, false)),
                                  Model3DMaterialItemModel::ApplyRole));
        return viewer.grabFramebuffer().pixel(150, 150);
    };
    const QRgb black = paintWith(0, 0, 0);
    const QRgb grey = paintWith(0.5f, 0.5f, 0.5f);
    const std::array<int, 3> low{qRed(black), qGreen(black), qBlue(black)};
    const std::array<int, 3> high{qRed(grey), qGreen(grey), qBlue(grey)};
    for (int c = 0; c < 3; ++c) {
        // A face that shows its colour, not clipped at full white.
        ASSERT_GT(high[c] - low[c], 60) << c;
        ASSERT_LT(high[c], 250) << c;
    }
    struct Case {
        std::array<float, 3> diffuse;
    };
    for (const Case& test : {Case{{0.1f, 0.3f, 0.45f}}, Case{{0.45f, 0.15f, 0.05f}}, Case{{0.25f, 0.25f, 0.25f}},
                             Case{{0.5f, 0.0f, 0.125f}}}) {
        SCOPED_TRACE(testing::Message() << test.diffuse[0] << "," << test.diffuse[1] << "," << test.diffuse[2]);
        const QRgb shown = paintWith(test.diffuse[0], test.diffuse[1], test.diffuse[2]);
        const std::array<int, 3> got{qRed(shown), qGreen(shown), qBlue(shown)};
        for (int c = 0; c < 3; ++c) {
            const double expected = low[c] + test.diffuse[std::size_t(c)] / 0.5 * (high[c] - low[c]);
            EXPECT_NEAR(got[std::size_t(c)], expected, 3.0) << "channel " << c;
        }
        EXPECT_EQ(qAlpha(shown), 255);
    }
    // The corners stay black over the edits.
    EXPECT_EQ(viewer.grabFramebuffer().pixel(2, 2), qRgba(0, 0, 0, 255));
}
