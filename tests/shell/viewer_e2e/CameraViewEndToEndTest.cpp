// The viewer's camera in the real main window, by input only: a saved 3D shot (a red plane and a
// camera aimed at it) opened through File > Open and the bin. In the Active Camera view an Alt
// drag orbits the camera as one undo entry and the plane is drawn where the camera's projection,
// computed here, puts its corners; Edit > Undo brings the first picture back; a drag on the
// HUD's Pan button moves the camera and the plane with it as the projection says; the camera
// menu's Front gives an orthographic view, and its "Reset Current View" undoes a HUD pan of that
// view.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxy.h"
#include "viewer/OpenGLView.h"
#include "viewer/view/RenderViewOverlayWidget.h"
#include "viewer/view/ViewCameraButton.h"

#include <QCursor>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

constexpr double kCameraZ = 800;
constexpr double kZoom = 800;

struct CameraIds {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID camera = qvtl::QvID::Null();
};

/// The fixture's shot with its red 200 x 100 plane made a 3D plane and a camera at z = 800 aimed
/// at the origin with a zoom of 800 (the plane drawn a shot unit a canvas pixel).
QString WriteCameraScene(zdtest::TempFolder& folder, CameraIds& ids)
{
    Editor writer;
    const auto [shot, plane] = writer.NewRedPlaneShotProject();
    plane->SetDimension(LayerDimensions_3DPlane);
    plane->Properties()->SetStaticValue("illuminated", PropertyValue(false));
    auto camera = CameraLayer::Create(L"Camera", 0, 50);
    camera->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().Insert(0, camera);
    camera->SetAutoOrientation(AutoOrient_TowardsTargetPosition);
    camera->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, float(kCameraZ)}));
    camera->Properties()->SetStaticValue("target", PropertyValue(Point3{0, 0, 0}));
    camera->Properties()->SetStaticValue("zoom", PropertyValue(float(kZoom)));
    ids.shot = shot->ID();
    ids.camera = camera->ID();
    const QString path = folder.Path("camera.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

struct Vec {
    double x, y, z;
};
Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Unit(const Vec& a)
{
    const double l = std::sqrt(Dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

/// The horizontal span, in canvas pixels from the canvas centre (right positive), of the plane's
/// corners (x +-100, y +-50, z 0) seen by a camera at `eye` aimed at `target` (up +y) with `zoom`.
std::pair<double, double> ProjectedSpan(const Vec& eye, const Vec& target, double zoom)
{
    const Vec f = Unit(Sub(target, eye));
    const Vec r = Unit(Cross(f, Vec{0, 1, 0}));
    double low = 1e9, high = -1e9;
    for (const double x : {-100.0, 100.0})
        for (const double y : {-50.0, 50.0}) {
            const Vec d = Sub(Vec{x, y, 0}, eye);
            const double sx = zoom * Dot(d, r) / Dot(d, f);
            low = std::min(low, sx);
            high = std::max(high, sx);
        }
    return {low, high};
}

Vec Read(const std::shared_ptr<CameraLayer>& camera, const char* key)
{
    const Point3 p = boost::get<Point3>(camera->Properties()->StaticValue(key));
    return {p.x, p.y, p.z};
}

bool IsRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

/// The view's picture: the canvas (the black frame on the view's grey), and the red plane.
struct Seen {
    QRect canvas;
    QRect plane;
    double scale = 0;
};

Seen Look(viewer::OpenGLView* view)
{
    const QImage image = view->grabFramebuffer();
    Seen seen;
    seen.canvas = FrameOnSurround(image, image.pixelColor(2, image.height() / 2));
    seen.plane = ColourInk(image, image.rect(), IsRed);
    seen.scale = seen.canvas.width() / 640.0;
    return seen;
}

/// Whether the red plane spans what the camera's projection gives, within 3 view pixels.
bool SpansAsProjected(const Seen& seen, const std::pair<double, double>& span)
{
    if (seen.plane.isEmpty() || seen.scale <= 0)
        return false;
    const double cx = seen.canvas.left() + seen.canvas.width() / 2.0;
    return std::fabs(seen.plane.left() - (cx + span.first * seen.scale)) <= 3
        && std::fabs(seen.plane.right() + 1 - (cx + span.second * seen.scale)) <= 3;
}

/// A drag on one of the HUD's camera buttons, as the real pointer gives it: pressed, the pointer
/// (which the button holds at the view's centre) moved `delta` in `steps` and let go.
void HudDrag(QToolButton* button, const QPoint& delta, int steps = 4)
{
    const QPoint at = button->rect().center();
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, at);
    for (int i = 0; i < steps; ++i) {
        const QPoint held = QCursor::pos();
        const QPoint to = held + delta / steps;
        QCursor::setPos(to);
        (void)QTest::qWaitFor([&] { return QCursor::pos() == to; }, 2000);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(button->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(button, &move);
    }
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, at);
}

/// Picks `entry` from the view's camera menu, opened by a click on its button.
bool PickFromCameraMenu(viewer::OpenGLView* view, const QString& entry)
{
    viewer::ViewCameraButton* button = view->Overlay()->CameraButton();
    if (!button || !button->isVisible())
        return false;
    return PickFromMenus([button] { QTest::mouseClick(button, Qt::LeftButton); }, {entry});
}

TEST(CameraViewEndToEnd, OrbitHudPanFrontAndResetFollowTheCameraByInputOnly)
{
    zdtest::TempFolder folder;
    CameraIds ids;
    const QString path = WriteCameraScene(folder, ids);
    Editor editor;
    GiveRenderServices(editor);
    editor.window->resize(1900, 1060);
    QApplication::setActiveWindow(editor.window.get());

    ASSERT_TRUE(OpenProjectFromTheFileMenu(editor, path)) << "File > Open... and its dialog";
    QTRY_VERIFY_WITH_TIMEOUT(editor.Project() && editor.Project()->Assets().GetByID(ids.shot), 20000);
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(OpenShotFromTheBin(editor, ids.shot)) << "the shot's bin row";
    const ShownShot shown = WaitForShownShot(screen, ids.shot, QSize(700, 400));
    ASSERT_TRUE(shown.view && shown.model) << "the viewer shows no shot";
    viewer::OpenGLView* view = shown.view;
    const auto camera =
        std::dynamic_pointer_cast<CameraLayer>(shown.model->Composition()->Layers().GetByID(ids.camera));
    ASSERT_TRUE(camera);
    EXPECT_EQ(view->Proxy()->ActiveViewStateConst().viewType, PanelRenderState::ViewType_ActiveCamera);

    const Vec eye0 = Read(camera, "position");
    const Vec target0 = Read(camera, "target");
    QTRY_VERIFY_WITH_TIMEOUT(SpansAsProjected(Look(view), ProjectedSpan(eye0, target0, kZoom)), 60000);
    const Seen first = Look(view);
    EXPECT_NEAR(first.plane.width() / double(first.plane.height()), 2.0, 0.05) << "head-on";

    // An Alt drag with the left button orbits the camera: one entry, the picture as projected.
    QUndoStack* undo = editor.Undo();
    const int entries = undo->count();
    const QPoint from(20, view->height() - 20);
    const auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::AltModifier);
        QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i)
        send(QEvent::MouseMove, from + QPoint(15 * i, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(150, 0), Qt::NoButton);
    ASSERT_EQ(undo->count(), entries + 1) << "one undo entry";
    EXPECT_EQ(undo->text(undo->index() - 1), QStringLiteral("Set Camera Layer Position"));
    const Vec orbited = Read(camera, "position");
    EXPECT_NEAR(std::hypot(orbited.x, orbited.z), kCameraZ, 1.0) << "as far from the plane";
    // 150 pixels at 0.2 degree each: 30 degrees around the plane.
    EXPECT_NEAR(std::abs(std::atan2(orbited.x, orbited.z)) * 180 / M_PI, 30.0, 0.5);
    QTRY_VERIFY_WITH_TIMEOUT(SpansAsProjected(Look(view), ProjectedSpan(orbited, Read(camera, "target"), kZoom)),
                             30000);
    EXPECT_LT(Look(view).plane.width(), first.plane.width() - 10) << "seen from the side";

    // Edit > Undo: the camera and the picture as at first.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_DOUBLE_EQ(Read(camera, "position").x, eye0.x);
    QTRY_VERIFY_WITH_TIMEOUT(Look(view).plane == first.plane, 30000);

    // A drag on the HUD's Pan button moves the camera; the plane goes where the camera now puts it.
    QToolButton* pan = view->Overlay()->DragButton(1);
    ASSERT_TRUE(pan && pan->isVisible() && pan->isEnabled());
    const int beforePan = undo->index();
    HudDrag(pan, QPoint(80, 0));
    EXPECT_EQ(undo->index(), beforePan + 1) << "the pan is one undo entry";
    const Vec panned = Read(camera, "position");
    ASSERT_GT(std::fabs(panned.x - eye0.x), 5.0) << "the camera moved sideways";
    EXPECT_NEAR(panned.z, eye0.z, 0.5);
    QTRY_VERIFY_WITH_TIMEOUT(SpansAsProjected(Look(view), ProjectedSpan(panned, Read(camera, "target"), kZoom)), 30000);
    EXPECT_GT(std::abs(Look(view).plane.center().x() - first.plane.center().x()), 5);

    // The camera menu's Front: an orthographic view.
    ASSERT_TRUE(PickFromCameraMenu(view, QStringLiteral("Front"))) << "the camera menu's Front";
    EXPECT_EQ(view->Proxy()->ActiveViewStateConst().viewType, PanelRenderState::ViewType_Front);
    ASSERT_TRUE(view->Proxy()->Camera());
    EXPECT_TRUE(view->Proxy()->Camera()->IsOrthographic());
    EXPECT_EQ(Read(camera, "position").x, panned.x) << "the shot's camera stays where the pan left it";

    // Panned by the HUD, then "Reset Current View": the front view's own camera as it first came.
    const auto viewCameraX = [view] { return view->Proxy()->ActiveViewStateConst().cameraPosition[0]; };
    const float frontX = viewCameraX();
    QToolButton* frontPan = view->Overlay()->DragButton(1);
    ASSERT_TRUE(frontPan && frontPan->isVisible() && frontPan->isEnabled());
    HudDrag(frontPan, QPoint(60, 0));
    EXPECT_NEAR(viewCameraX(), frontX - 60, 0.5) << "60 view pixels at the front view's zoom of 1";
    ASSERT_TRUE(PickFromCameraMenu(view, QStringLiteral("Reset Current View"))) << "Reset Current View";
    EXPECT_EQ(view->Proxy()->ActiveViewStateConst().viewType, PanelRenderState::ViewType_Front);
    EXPECT_TRUE(view->Proxy()->Camera()->IsOrthographic());
    EXPECT_EQ(viewCameraX(), frontX);
}

} // namespace
