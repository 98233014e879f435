// Lights in the real main window, end to end: a saved project's shot holds a red 3D plane that
// takes lights. A point light in front of it, inserted as one undoable step, lights the plane in
// the viewer's read-back with its diffuse term computed here on the CPU; the light row's
// visibility toggle in the shot's panel leaves the plane in its plain colour and Ctrl+Z brings the
// light back.

#include "ViewerE2EFixture.h"

#include "commands/InsertLayerCmd.h"
#include "common/CommonModel.h"
#include "composition/CompositionModel.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/OpenGLView.h"

#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

/// The point light: up and to the right of the plane's centre, in front of it, at 60 % with no
/// fall-off.
constexpr double kLightX = 120;
constexpr double kLightY = 40;
constexpr double kLightZ = 240;
constexpr double kIntensity = 0.6;

/// The straight red of the plane z = 0 (normal +z, towards the viewer) at (x, y): the point
/// light's diffuse term I x A x matDiffuse x (n.l) x C, with I the white light's intensity, no
/// fall-off (A = 1), matDiffuse 100 % and C the plane's red 1.
double DiffuseRed(double x, double y)
{
    const double lx = kLightX - x;
    const double ly = kLightY - y;
    const double lz = kLightZ;
    const double nl = lz / std::sqrt(lx * lx + ly * ly + lz * lz);
    return nl > 0 ? kIntensity * 1.0 * 1.0 * nl * 1.0 : 0.0;
}

int Red(viewer::OpenGLView* view, const QPoint& at) { return view->grabFramebuffer().pixelColor(at).red(); }

TEST(LightsEndToEnd, APointLightLightsThePlaneAndHidingItLeavesThePlainColour)
{
    zdtest::TempFolder folder;
    LitPlaneIds ids;
    const QString path = WriteLitPlaneProject(folder, QStringLiteral("lights.zavpx"), ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(editor, screen, ids.shot);
    ASSERT_TRUE(shown.view && shown.model);
    viewer::OpenGLView* view = shown.view;
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);

    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    const QPoint centre(view->width() / 2, view->height() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(Red(view, centre) > 250, 60000);
    const QImage unlit = view->grabFramebuffer();
    const ViewMapping m = ReadMapping(unlit);
    ASSERT_GT(m.scale, 0.2);
    const QColor plain = unlit.pixelColor(centre);
    EXPECT_EQ(plain.green(), 0);
    EXPECT_EQ(plain.blue(), 0);

    // The point light, inserted in front of the plane as one step.
    const auto shot = shown.model->Composition();
    ASSERT_TRUE(shot);
    auto light = LightLayer::Create(L"Light", LightType_Point, 0, 50);
    auto& p = *light->Properties();
    p.SetStaticValue("position", PropertyValue(Point3{float(kLightX), float(kLightY), float(kLightZ)}));
    p.SetStaticValue("intensity", PropertyValue(float(kIntensity * 100)));
    p.SetStaticValue("falloff", PropertyValue(1));
    const auto model = std::static_pointer_cast<common::CommonModel>(shown.model);
    QUndoStack* undo = editor.Undo();
    const int before = undo->count();
    common::CommonModel::Push(model, new common::InsertLayerCmd(model, light, shot, 0));
    ASSERT_EQ(undo->count(), before + 1);
    ASSERT_TRUE(shot->Layers().GetByID(light->ID()));

    // The shot point under the view's centre pixel, lit on 8 bits.
    const double x = (centre.x() + 0.5 - m.cx) / m.scale;
    const double y = (m.cy - (centre.y() + 0.5)) / m.scale;
    const int expected = static_cast<int>(std::lround(std::clamp(DiffuseRed(x, y), 0.0, 1.0) * 255));
    ASSERT_LT(expected, 200);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(Red(view, centre) - expected) <= 2, 30000);
    QTest::qWait(200); // no later picture changes it
    QColor lit = view->grabFramebuffer().pixelColor(centre);
    EXPECT_NEAR(lit.red(), expected, 2);
    EXPECT_EQ(lit.green(), 0);
    EXPECT_EQ(lit.blue(), 0);

    // The light row's visibility toggle hides the light: the plane is drawn unlit.
    composition::LayerPropertyTreeLayerWidget* lightRow = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((lightRow = LayerRowOf(shotPanel, light->ID())) != nullptr, 10000);
    auto* visibility = lightRow->findChild<QToolButton*>(QStringLiteral("HiddenButton"));
    ASSERT_TRUE(visibility);
    ASSERT_FALSE(visibility->isChecked()) << "on means hidden";
    visibility->click();
    EXPECT_FALSE(light->IsVisible());
    QTRY_COMPARE_WITH_TIMEOUT(view->grabFramebuffer().pixelColor(centre).rgb(), plain.rgb(), 30000);

    // Ctrl+Z shows the light again.
    QApplication::setActiveWindow(editor.window.get());
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(light->IsVisible());
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(Red(view, centre) - expected) <= 2, 30000);
    lit = view->grabFramebuffer().pixelColor(centre);
    EXPECT_EQ(lit.green(), 0);
    EXPECT_EQ(lit.blue(), 0);
}

} // namespace
