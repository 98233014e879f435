// A light made with the shot panel's New Layer > Light lights the 3D layers at depth 0 at once,
// through the camera it asks for. The expected pixels come from the lighting formula computed
// here on the CPU for the pixel's point of the plane.

#include "GlarnRenderFixture.h"
#include "ShadingMath.h"

#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/actions/CompositionActions.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"

#include <QAction>
#include <QActionGroup>
#include <QWidget>

#include <cmath>

using namespace zdtest::glarn;
namespace ledra = kesp::ledra;
namespace Tools = kesp::ui::composition::CompositionTools;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kTolerance = 2.0f / 255.0f;

Vec PositionOf(const ledra::AbstractLayer& layer)
{
    const auto p = boost::get<Point3>(layer.Properties()->StaticValue("position"));
    return {p.x, p.y, p.z};
}

double FloatOf(const ledra::AbstractLayer& layer, const char* key)
{
    return boost::get<float>(layer.Properties()->StaticValue(key));
}

/// The point of the plane z = 0 that pixel (x, y) shows through a camera standing its zoom in
/// front of the frame (one unit a pixel, y up).
Vec PlanePoint(int x, int y) { return {x + 0.5 - kWidth / 2.0, kHeight / 2.0 - (y + 0.5), 0}; }

/// A white point light without fall-off at `light`, intensity `intensity`, on a plane of straight
/// grey `c` (normal +z) at `p` seen from `eye`: c x (diffuse x (n.l) x C + specular x (n.h)^shininess).
double LitGrey(double c, const Vec& p, const Vec& eye, const Vec& light, double intensity, double diffuse,
               double specular, double shininess)
{
    const Vec n{0, 0, 1};
    const Vec l = Unit(light - p);
    const double nl = Dot(n, l);
    if (nl <= 0)
        return 0;
    const Vec h = Unit(l + Unit(eye - p));
    return intensity * (diffuse * nl * c + specular * std::pow(std::max(0.0, Dot(n, h)), shininess));
}

} // namespace

TEST(GlarnNewLight, TheMenuLightLightsAPlaneAtDepthZero)
{
    constexpr double kGrey = 0.6;
    RenderFixture f(kWidth, kHeight);
    auto plane = f.AddPlane({float(kGrey), float(kGrey), float(kGrey), 1}, kWidth, kHeight);
    plane->SetDimension(ledra::LayerDimensions_3DPlane);
    auto document = std::make_shared<kesp::ui::common::KespDocument>();
    document->SetProject(f.project);
    auto model = kesp::ui::composition::CompositionModel::Create(document, f.composition);
    model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
    model->Reset();
    Tools::QuestionBox = [](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::StandardButton,
                            const QString&) { return int(QMessageBox::Yes); };
    QWidget panel;
    auto actions = kesp::ui::composition::CompositionActions::Create(model, &panel, f.composition->ID());
    QAction* newLight = nullptr;
    for (QAction* action : actions->NewLayerGroup()->actions())
        if (action->objectName() == QLatin1String("Light"))
            newLight = action;
    ASSERT_NE(newLight, nullptr);
    newLight->trigger();
    Tools::QuestionBox = Tools::DefaultQuestionBox;

    // The shot now holds the camera it asked for, the light and the plane.
    ASSERT_EQ(f.composition->Layers().size(), 3u);
    const auto camera = std::dynamic_pointer_cast<ledra::CameraLayer>(f.composition->Layers().At(0));
    const auto light = std::dynamic_pointer_cast<ledra::LightLayer>(f.composition->Layers().At(1));
    ASSERT_TRUE(camera && light);
    const Vec eye = PositionOf(*camera);
    const Vec at = PositionOf(*light);
    // In front of the plane, towards the camera.
    EXPECT_GT(at.z, 0.0);
    EXPECT_LT(at.z, eye.z);

    const Picture picture = f.Render();
    ASSERT_TRUE(picture.delivered);
    const double intensity = FloatOf(*light, "intensity") / 100.0;
    const double diffuse = FloatOf(*plane, "matDiffuse") / 100.0;
    const double specular = FloatOf(*plane, "matSpecular") / 100.0;
    const double shininess = FloatOf(*plane, "matShininess");
    for (const auto& [x, y] : {std::pair{160, 120}, {60, 120}, {300, 30}, {10, 230}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        const double lit = LitGrey(kGrey, PlanePoint(x, y), eye, at, intensity, diffuse, specular, shininess);
        const float g = static_cast<float>(std::clamp(lit, 0.0, 1.0));
        EXPECT_TRUE(PixelNear(picture, x, y, {g, g, g, 1}, kTolerance));
    }
    // Lit, not left dark: the frame's centre takes the light head on.
    const Vec centre = PlanePoint(160, 120);
    EXPECT_GT(LitGrey(kGrey, centre, eye, at, intensity, diffuse, specular, shininess), 0.9 * kGrey);
}
