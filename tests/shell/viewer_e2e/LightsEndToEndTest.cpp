// Lights, shadows, the lens and fog in the real main window, end to end, by input only. A saved
// project (written here, before the case begins) holds a shot seen through a camera with depth of
// field: a grey 3D plane that takes lights, a blue plane nearer the camera that casts a shadow,
// a spot light that casts shadows, and the shot's fog. Opened through File > Open with its path
// typed into the dialog and the shot double-clicked in the bin, the viewer shows the plane lit,
// shadowed and fogged and the nearer plane blurred, each pixel as computed here on the CPU from
// the lighting, fog and lens formulas. The light's "Intensity" typed into its row brightens the
// plane; the viewer's paused quality "Fastest" shows it unlit, "Draft" lit and shadowed but
// sharp; Edit > Undo brings the first intensity back.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/CompositionRenderSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/project/ProjectSettings.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/OpenGLView.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/effectcontrols/LightControls.h"
#include "viewer/tools/ToolMode.h"
#include "widgets/PlaybackQualityButton.h"

#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <array>
#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// The scene, in the shot's units (origin at the centre, y up). The camera looks along -z from
// z = 1000 with a zoom of 1000, so the plane z = 0 is drawn a shot unit a canvas pixel, and
// focuses on it.
constexpr double kCameraZ = 1000;
constexpr double kZoom = 1000;
constexpr double kAperture = 25;
// The grey receiver fills the 640 x 360 shot at z = 0.
constexpr double kGrey = 0.5;
// The blue caster, 60 x 60 with its corner at the shot's centre, lies at z = 300: drawn at
// 1000 / 700 its size, out of focus.
constexpr double kCasterZ = 300;
constexpr double kCasterSide = 60;
const std::array<double, 3> kCasterColour{0.1, 0.2, 0.9};
// The spot at (-200, 0, 600) faces along -z, its cone 90 degrees with a hard edge, white, with no
// fall-off: the whole shot lies inside its cone. Its shadow, at 60 %, black.
constexpr double kLightX = -200;
constexpr double kLightZ = 600;
constexpr double kShadowOpacity = 0.6;
// The reach case's plane, bluish so that the canvas is found by its colour, and its point
// light 150 in front of its centre with a linear fall-off, over an ambient light of 20 %.
const std::array<double, 3> kPlaneColour{0.3, 0.4, 0.9};
constexpr double kPointZ = 150;
constexpr double kReach = 250;
constexpr double kAmbient = 0.2;
// The shot's linear fog from 400 to 2400 in front of the eye.
constexpr double kFogNear = 400;
constexpr double kFogFar = 2400;
const std::array<double, 3> kFogColour{0.2, 0.4, 0.6};

struct SceneIds {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID receiver = qvtl::QvID::Null();
    qvtl::QvID caster = qvtl::QvID::Null();
    qvtl::QvID light = qvtl::QvID::Null();
    qvtl::QvID camera = qvtl::QvID::Null();
};

/// Writes the project as `file` in `folder`; the path written.
QString WriteLitScene(zdtest::TempFolder& folder, const QString& file, double intensity, SceneIds& ids)
{
    Editor writer;
    EXPECT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
    writer.Project()->Settings().SetUseLinearColor(false);
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(640);
    settings.SetHeight(360);
    auto shot = CompositionAsset::Create(L"Lit shot", settings);
    writer.Project()->Assets().All().PushBack(shot);
    auto& render = shot->RenderSettings();
    render.SetFogEnabled(true);
    render.SetFogFalloff(CompositionRenderSettings::Linear);
    render.SetFogNearDistance(float(kFogNear));
    render.SetFogFarDistance(float(kFogFar));
    render.SetFogColor(KespColor(float(kFogColour[0]), float(kFogColour[1]), float(kFogColour[2]), 1.0f, false));

    auto receiver = writer.AddPlaneLayer(shot, L"Receiver",
                                         KespColor(float(kGrey), float(kGrey), float(kGrey), 1, false), 640, 360, true);
    receiver->SetDimension(LayerDimensions_3DPlane);
    auto& rp = *receiver->Properties();
    rp.SetStaticValue("illuminated", PropertyValue(true));
    rp.SetStaticValue("receiveShadows", PropertyValue(true));
    rp.SetStaticValue("castShadows", PropertyValue(false));
    rp.SetStaticValue("matDiffuse", PropertyValue(100.0f));
    rp.SetStaticValue("matSpecular", PropertyValue(0.0f));

    auto caster = writer.AddPlaneLayer(
        shot, L"Caster", KespColor(float(kCasterColour[0]), float(kCasterColour[1]), float(kCasterColour[2]), 1, false),
        int(kCasterSide), int(kCasterSide), true);
    caster->SetDimension(LayerDimensions_3DPlane);
    auto& cp = *caster->Properties();
    cp.SetStaticValue("position", PropertyValue(Point3{float(kCasterSide / 2), 0, float(kCasterZ)}));
    cp.SetStaticValue("illuminated", PropertyValue(false));
    cp.SetStaticValue("castShadows", PropertyValue(true));

    auto light = LightLayer::Create(L"Spot", LightType_Spot, 0, 50);
    auto& lp = *light->Properties();
    lp.SetStaticValue("position", PropertyValue(Point3{float(kLightX), 0, float(kLightZ)}));
    lp.SetStaticValue("intensity", PropertyValue(float(intensity * 100)));
    lp.SetStaticValue("falloff", PropertyValue(1));
    lp.SetStaticValue("spotlightAngle", PropertyValue(90.0f));
    lp.SetStaticValue("spotlightFeather", PropertyValue(0.0f));
    lp.SetStaticValue("castShadows", PropertyValue(true));
    lp.SetStaticValue("shadowOpacity", PropertyValue(float(kShadowOpacity * 100)));
    lp.SetStaticValue("shadowDiffusion", PropertyValue(0.0f));
    lp.SetStaticValue("shadowColor", PropertyValue(KespColor(0.0f, 0.0f, 0.0f, 1.0f, false)));
    light->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().Insert(0, light);

    auto camera = CameraLayer::Create(L"Camera", 0, 50);
    auto& kp = *camera->Properties();
    kp.SetStaticValue("position", PropertyValue(Point3{0, 0, float(kCameraZ)}));
    kp.SetStaticValue("zoom", PropertyValue(float(kZoom)));
    kp.SetStaticValue("focusDistance", PropertyValue(float(kCameraZ)));
    kp.SetStaticValue("aperture", PropertyValue(float(kAperture)));
    kp.SetStaticValue("blurDoF", PropertyValue(100.0f));
    camera->SetDepthOfField(true);
    camera->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().Insert(0, camera);

    ids.shot = shot->ID();
    ids.receiver = receiver->ID();
    ids.caster = caster->ID();
    ids.light = light->ID();
    ids.camera = camera->ID();
    const QString path = folder.Path(file);
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

/// The fog's share of a point's own colour at eye depth `d` (linear fall-off).
double FogKeeps(double d) { return std::clamp((kFogFar - d) / (kFogFar - kFogNear), 0.0, 1.0); }

/// The receiver's colour at its point (x, y): its grey lit by the spot, I x A x K x S x
/// matDiffuse x (n.l) x C with no fall-off (A = 1), inside the cone (K = 1), S the shadow's mix
/// to black where `shadowed` and 1 otherwise, matDiffuse 1 and n = +z; unlit its plain grey. Then
/// fogged by its eye depth.
std::array<double, 3> ReceiverColour(double x, double y, double intensity, bool lit, bool shadowed)
{
    double c = kGrey;
    if (lit) {
        const double lx = kLightX - x, ly = -y, lz = kLightZ;
        const double nl = lz / std::sqrt(lx * lx + ly * ly + lz * lz);
        const double s = shadowed ? (1 - kShadowOpacity) : 1.0;
        c = intensity * s * nl * kGrey;
    }
    const double f = FogKeeps(kCameraZ);
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(f * c + (1 - f) * kFogColour[i], 0.0, 1.0);
    return out;
}

/// The caster's own colour as drawn: unlit, fogged by its eye depth.
std::array<double, 3> CasterColour()
{
    const double f = FogKeeps(kCameraZ - kCasterZ);
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[i] = f * kCasterColour[i] + (1 - f) * kFogColour[i];
    return out;
}

/// The lens's disc on the canvas for the caster: aperture x zoom x |1/s - 1/d|, in pixels.
double CasterDisc()
{
    const double s = kCameraZ;
    const double d = kCameraZ - kCasterZ;
    return kAperture * kZoom * std::fabs(1 / s - 1 / d);
}

/// Where the view shows the canvas: its centre and view pixels per canvas pixel.
struct Canvas {
    double cx = 0, cy = 0, scale = 0;
    QPoint At(double x, double y) const
    {
        return QPoint(int(std::floor(cx + x * scale)), int(std::floor(cy - y * scale)));
    }
};

/// The canvas in the view, found by the receiver's colour along the view's middle row and column
/// (the fog makes its blue the highest of its channels, which the view's surround never has).
Canvas FindCanvas(const QImage& image)
{
    const auto isShot = [](const QColor& c) { return c.blue() > c.red() + 20; };
    Canvas canvas;
    int left = -1, right = -1, top = -1, bottom = -1;
    const int row = image.height() / 2 - image.height() / 5;
    for (int x = 0; x < image.width(); ++x)
        if (isShot(image.pixelColor(x, row))) {
            if (left < 0)
                left = x;
            right = x;
        }
    const int column = image.width() / 2 - image.width() / 5;
    for (int y = 0; y < image.height(); ++y)
        if (isShot(image.pixelColor(column, y))) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    if (left < 0 || top < 0)
        return canvas;
    canvas.scale = (right - left + 1) / 640.0;
    canvas.cx = left + (right - left + 1) / 2.0;
    canvas.cy = top + (bottom - top + 1) / 2.0;
    return canvas;
}

/// The largest difference of a pixel's channels from a colour, in 8-bit levels.
int Off(const QColor& pixel, const std::array<double, 3>& colour)
{
    const int r = std::abs(pixel.red() - int(std::lround(colour[0] * 255)));
    const int g = std::abs(pixel.green() - int(std::lround(colour[1] * 255)));
    const int b = std::abs(pixel.blue() - int(std::lround(colour[2] * 255)));
    return std::max({r, g, b});
}

/// The probes of the receiver: lit points clear of the caster and its shadow, and a point well
/// inside the shadow (the caster's corners (0..60, -30..30) at z = 300, seen from the spot, fall
/// on x 200..320, y -60..60).
struct Probe {
    double x, y;
    bool shadowed;
};
const Probe kProbes[] = {{-100, 0, false}, {150, -100, false}, {-250, 120, false}, {230, 20, true}};

/// Whether the view shows every probe as the receiver's colour within 3 levels.
bool ShowsReceiver(const QImage& image, const Canvas& canvas, double intensity, bool lit, bool shadows)
{
    for (const Probe& probe : kProbes) {
        const QColor pixel = image.pixelColor(canvas.At(probe.x, probe.y));
        if (Off(pixel, ReceiverColour(probe.x, probe.y, intensity, lit, lit && shadows && probe.shadowed)) > 3)
            return false;
    }
    return true;
}

void ExpectReceiver(const QImage& image, const Canvas& canvas, double intensity, bool lit, bool shadows)
{
    for (const Probe& probe : kProbes) {
        const QColor pixel = image.pixelColor(canvas.At(probe.x, probe.y));
        const auto expected = ReceiverColour(probe.x, probe.y, intensity, lit, lit && shadows && probe.shadowed);
        EXPECT_LE(Off(pixel, expected), 3)
            << "at (" << probe.x << ", " << probe.y << ") " << pixel.red() << "," << pixel.green() << ","
            << pixel.blue() << " for " << expected[0] * 255 << "," << expected[1] * 255 << "," << expected[2] * 255;
    }
}

/// The share of a disc of diameter c centred t pixels inside an edge that lies inside.
double DiscShare(double t, double c)
{
    const double r = c / 2;
    if (t >= r)
        return 1;
    if (t <= -r)
        return 0;
    return (r * r * std::acos(-t / r) + t * std::sqrt(r * r - t * t)) / (3.14159265358979323846 * r * r);
}

/// Along the shot's row y = 10 across the caster's left edge (the shot's x = 0): the view's
/// blue channel against the caster over the lit receiver, its edge spread over a disc of `disc`
/// canvas pixels (0: sharp). Checked from 2 + disc / 2 pixels out on each side, where the
/// picture is the caster's or the receiver's own, to the edge, half covered (8 % of the step).
bool CasterEdgeFits(const QImage& image, const Canvas& canvas, double intensity, double disc, bool report)
{
    bool fits = true;
    const double caster = CasterColour()[2];
    const double reach = disc / 2 + 2;
    const int from = int(std::floor(canvas.cx - (reach + 6) * canvas.scale));
    const int to = int(std::ceil(canvas.cx + (reach + 6) * canvas.scale));
    const int y = canvas.At(0, 10).y();
    for (int x = from; x <= to; ++x) {
        const double t = (x + 0.5 - canvas.cx) / canvas.scale; // canvas pixels inside the caster
        const double behind = ReceiverColour(t, 10, intensity, true, false)[2];
        const double share = disc > 0 ? DiscShare(t, disc) : (t > 0 ? 1.0 : 0.0);
        const double expected = share * caster + (1 - share) * behind;
        const double value = image.pixelColor(x, y).blue() / 255.0;
        const double tolerance = std::fabs(t) > reach ? 3.0 / 255 : 0.08 * std::fabs(caster - behind) + 3.0 / 255;
        if (disc == 0 && std::fabs(t) < 1.5 * std::max(1.0, canvas.scale))
            continue; // the sharp edge's own pixel
        if (std::fabs(value - expected) <= tolerance)
            continue;
        fits = false;
        if (report)
            ADD_FAILURE() << "at " << t << " canvas pixels in from the edge: " << value * 255 << " for "
                          << expected * 255 << " (disc " << disc << ")";
    }
    return fits;
}

void ExpectCasterEdge(const QImage& image, const Canvas& canvas, double intensity, double disc)
{
    (void)CasterEdgeFits(image, canvas, intensity, disc, true);
}

/// The paused quality and resolution a test chose are set back when it ends.
class PausedQualityKept {
public:
    PausedQualityKept()
    {
        for (const Key& key : kKeys)
            m_old.push_back(common::KespUserPref::Value(kGroup, QLatin1String(key.name), key.usual));
    }
    ~PausedQualityKept()
    {
        for (std::size_t i = 0; i < m_old.size(); ++i)
            common::KespUserPref::SetValue(kGroup, QLatin1String(kKeys[i].name), m_old[i]);
    }

private:
    const QString kGroup = QStringLiteral("Options/Profiles");
    struct Key {
        const char* name;
        QVariant usual; // what a key not set behaves as
    };
    const Key kKeys[2] = {{"PausedQualityProfile", QStringLiteral("final")}, {"PausedDownsampleMode", 2}};
    std::vector<QVariant> m_old;
};

/// Picks "Paused Quality" > `profile` from the viewer's quality button.
bool ChoosePausedQuality(QWidget* viewerPanel, const QString& profile)
{
    common::PlaybackQualityButton* button = nullptr;
    for (auto* each : viewerPanel->findChildren<common::PlaybackQualityButton*>())
        if (each->isVisible())
            button = each;
    if (!button)
        return false;
    return PickFromMenus(
        [button] { QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center()); },
        {QStringLiteral("Paused Quality"), profile});
}

TEST(LightsEndToEnd, ASavedLitShotShowsLightShadowLensAndFogAndFollowsIntensityProfilesAndUndo)
{
    zdtest::TempFolder folder;
    SceneIds ids;
    constexpr double kFirst = 0.6;
    constexpr double kTyped = 1.5;
    const QString path = WriteLitScene(folder, QStringLiteral("lit.zavpx"), kFirst, ids);
    const PausedQualityKept keptQuality;
    common::KespUserPref::SetValue("Options/Profiles", "PausedQualityProfile", "final");
    common::KespUserPref::SetValue("Options/Profiles", "PausedDownsampleMode", 2);

    Editor editor;
    GiveRenderServices(editor);
    editor.window->resize(1900, 1060);
    QApplication::setActiveWindow(editor.window.get());

    // File > Open..., the path typed; the shot double-clicked in the bin.
    ASSERT_TRUE(OpenProjectFromTheFileMenu(editor, path)) << "File > Open... and its dialog";
    QTRY_VERIFY_WITH_TIMEOUT(editor.Project() && editor.Project()->Assets().GetByID(ids.shot), 20000);
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(OpenShotFromTheBin(editor, ids.shot)) << "the shot's bin row";
    const ShownShot shown = WaitForShownShot(screen, ids.shot, QSize(700, 400));
    ASSERT_TRUE(shown.view && shown.model) << "the viewer shows no shot";
    viewer::OpenGLView* view = shown.view;
    const auto shot = shown.model->Composition();
    const auto light = std::dynamic_pointer_cast<LightLayer>(shot->Layers().GetByID(ids.light));
    ASSERT_TRUE(light);

    // Final: lit, shadowed and fogged, the nearer plane's edge spread over its disc.
    Canvas canvas;
    QTRY_VERIFY_WITH_TIMEOUT((canvas = FindCanvas(view->grabFramebuffer())).scale > 0.5, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(
        ShowsReceiver(view->grabFramebuffer(), canvas = FindCanvas(view->grabFramebuffer()), kFirst, true, true),
        60000);
    QImage picture = view->grabFramebuffer();
    ASSERT_NEAR(canvas.scale, 1.0, 0.5);
    ExpectReceiver(picture, canvas, kFirst, true, true);
    EXPECT_LE(Off(picture.pixelColor(canvas.At(30, 0)), CasterColour()), 3) << "the caster's middle";
    ASSERT_GT(CasterDisc(), 8.0);
    ExpectCasterEdge(picture, canvas, kFirst, CasterDisc());

    // The light's "Intensity" typed into its row.
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);
    auto* rows = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(rows);
    ASSERT_NO_FATAL_FAILURE(WidenTheRowNames(shotPanel));
    QModelIndex intensityRow;
    QTRY_VERIFY_WITH_TIMEOUT(
        (intensityRow = PropertyRowIndex(rows, shown.model, common::TreeItem::MakePropertyKey(ids.light, "intensity")))
            .isValid(),
        10000);
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(rows, intensityRow));
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    // Without a window manager nothing hands the activation back to the window once the dialog
    // and the menus have closed; one would.
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(rows, intensityRow, QStringLiteral("150")));
    EXPECT_EQ(undo->count(), steps + 1) << "the typed intensity is one undo step";
    EXPECT_FLOAT_EQ(boost::get<float>(light->Properties()->StaticValue("intensity")), float(kTyped * 100));
    QTRY_VERIFY_WITH_TIMEOUT(ShowsReceiver(view->grabFramebuffer(), canvas, kTyped, true, true), 30000);
    ExpectReceiver(view->grabFramebuffer(), canvas, kTyped, true, true);

    // "Fastest": unlit (fogged as ever), the caster sharp.
    QWidget* viewerPanel = screen->PanelManager().Panel(common::PanelTypeViewer);
    ASSERT_TRUE(ChoosePausedQuality(viewerPanel, QStringLiteral("Fastest"))) << "Paused Quality > Fastest";
    QTRY_VERIFY_WITH_TIMEOUT(ShowsReceiver(view->grabFramebuffer(), canvas, kTyped, false, false), 30000);
    picture = view->grabFramebuffer();
    ExpectReceiver(picture, canvas, kTyped, false, false);

    // "Draft": lit and shadowed, but sharp.
    ASSERT_TRUE(ChoosePausedQuality(viewerPanel, QStringLiteral("Draft"))) << "Paused Quality > Draft";
    QTRY_VERIFY_WITH_TIMEOUT(ShowsReceiver(view->grabFramebuffer(), canvas, kTyped, true, true), 30000);
    picture = view->grabFramebuffer();
    ExpectReceiver(picture, canvas, kTyped, true, true);
    ExpectCasterEdge(picture, canvas, kTyped, 0.0);

    // Edit > Undo: the first intensity again.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_FLOAT_EQ(boost::get<float>(light->Properties()->StaticValue("intensity")), float(kFirst * 100));
    QTRY_VERIFY_WITH_TIMEOUT(ShowsReceiver(view->grabFramebuffer(), canvas, kFirst, true, true), 30000);
    ExpectReceiver(view->grabFramebuffer(), canvas, kFirst, true, true);

    // "Final" again: blurred as at first.
    ASSERT_TRUE(ChoosePausedQuality(viewerPanel, QStringLiteral("Final"))) << "Paused Quality > Final";
    QTRY_VERIFY_WITH_TIMEOUT(CasterEdgeFits(view->grabFramebuffer(), canvas, kFirst, CasterDisc(), false), 30000);
    ExpectCasterEdge(view->grabFramebuffer(), canvas, kFirst, CasterDisc());
}

struct ReachIds {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID light = qvtl::QvID::Null();
};

/// Writes the reach case's project as `file` in `folder`: the camera of the first case without
/// depth of field, the plane filling the shot at z = 0, the point light and the ambient one.
QString WriteReachScene(zdtest::TempFolder& folder, const QString& file, ReachIds& ids)
{
    Editor writer;
    EXPECT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
    writer.Project()->Settings().SetUseLinearColor(false);
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(640);
    settings.SetHeight(360);
    auto shot = CompositionAsset::Create(L"Reach shot", settings);
    writer.Project()->Assets().All().PushBack(shot);
    auto plane = writer.AddPlaneLayer(
        shot, L"Plane", KespColor(float(kPlaneColour[0]), float(kPlaneColour[1]), float(kPlaneColour[2]), 1, false),
        640, 360, true);
    plane->SetDimension(LayerDimensions_3DPlane);
    auto& pp = *plane->Properties();
    pp.SetStaticValue("illuminated", PropertyValue(true));
    pp.SetStaticValue("matAmbient", PropertyValue(100.0f));
    pp.SetStaticValue("matDiffuse", PropertyValue(100.0f));
    pp.SetStaticValue("matSpecular", PropertyValue(0.0f));

    auto ambient = LightLayer::Create(L"Ambient", LightType_Ambient, 0, 50);
    ambient->Properties()->SetStaticValue("intensity", PropertyValue(float(kAmbient * 100)));
    ambient->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().Insert(0, ambient);
    auto light = LightLayer::Create(L"Point", LightType_Point, 0, 50);
    auto& lp = *light->Properties();
    lp.SetStaticValue("position", PropertyValue(Point3{0, 0, float(kPointZ)}));
    lp.SetStaticValue("intensity", PropertyValue(100.0f));
    lp.SetStaticValue("falloff", PropertyValue(2));
    lp.SetStaticValue("reach", PropertyValue(float(kReach)));
    light->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().Insert(0, light);

    auto camera = CameraLayer::Create(L"Camera", 0, 50);
    camera->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, float(kCameraZ)}));
    camera->Properties()->SetStaticValue("zoom", PropertyValue(float(kZoom)));
    camera->SetDepthOfField(false);
    camera->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().Insert(0, camera);

    ids.shot = shot->ID();
    ids.light = light->ID();
    const QString path = folder.Path(file);
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

/// The plane's colour at its point (x, y) under the ambient light and the point light of `reach`:
/// ambient x matAmbient x C + A x matDiffuse x (n.l) x C, A = max(0, 1 - d / reach).
std::array<double, 3> ReachLit(double x, double y, double reach)
{
    const double d = std::sqrt(x * x + y * y + kPointZ * kPointZ);
    const double nl = kPointZ / d;
    const double a = std::max(0.0, 1 - d / reach);
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(kAmbient * kPlaneColour[i] + a * nl * kPlaneColour[i], 0.0, 1.0);
    return out;
}

/// Probes clear of the selected light's marker and of its reach's circle and handle line.
const QPointF kReachProbes[] = {{30, 60}, {-150, 40}, {200, -100}, {100, 120}};

bool ShowsReach(const QImage& image, const Canvas& canvas, double reach, bool report)
{
    bool fits = true;
    for (const QPointF& probe : kReachProbes) {
        const QColor pixel = image.pixelColor(canvas.At(probe.x(), probe.y()));
        const auto expected = ReachLit(probe.x(), probe.y(), reach);
        if (Off(pixel, expected) <= 3)
            continue;
        fits = false;
        if (report)
            ADD_FAILURE() << "at (" << probe.x() << ", " << probe.y() << ") " << pixel.red() << "," << pixel.green()
                          << "," << pixel.blue() << " for " << expected[0] * 255 << "," << expected[1] * 255 << ","
                          << expected[2] * 255 << " at reach " << reach;
    }
    return fits;
}

/// The selected point light's reach handle among the view's controls; null while it has none.
std::shared_ptr<viewer::PointLightReachControl> ReachHandle(viewer::OpenGLView* view)
{
    const auto& tool = view->CurrentToolMode();
    if (!tool || !tool->Manager())
        return nullptr;
    for (const auto& control : tool->Manager()->ControlsOfType(1043, 0))
        if (auto reach = std::dynamic_pointer_cast<viewer::PointLightReachControl>(control))
            return reach;
    return nullptr;
}

// A point light's reach dragged in the viewer: the light picked by a click on its row, its reach
// handle pressed, moved and released in the view. The plane's lit pixels follow the new reach as
// the fall-off computes them here, and Edit > Undo brings back the first reach and its picture.
TEST(LightsEndToEnd, DraggingAPointLightsReachInTheViewerChangesTheLitPixels)
{
    zdtest::TempFolder folder;
    ReachIds ids;
    const QString path = WriteReachScene(folder, QStringLiteral("reach.zavpx"), ids);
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
    const auto light = std::dynamic_pointer_cast<LightLayer>(shown.model->Composition()->Layers().GetByID(ids.light));
    ASSERT_TRUE(light);
    const auto reachNow = [&] { return double(boost::get<float>(light->Properties()->StaticValue("reach"))); };
    Canvas canvas;
    QTRY_VERIFY_WITH_TIMEOUT((canvas = FindCanvas(view->grabFramebuffer())).scale > 0.5, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(
        ShowsReach(view->grabFramebuffer(), canvas = FindCanvas(view->grabFramebuffer()), kReach, false), 60000);
    EXPECT_TRUE(ShowsReach(view->grabFramebuffer(), canvas, kReach, true));

    // The light picked by its row in the shot's panel.
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);
    auto* rows = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(rows);
    QRect row;
    QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(rows, shown.model, ids.light)).isValid(), 10000);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 40, row.center().y()));
    QTRY_COMPARE_WITH_TIMEOUT(shown.model->SelectionLayers().size(), std::size_t(1), 10000);
    ASSERT_EQ((*shown.model->SelectionLayers().begin())->ID(), ids.light);

    // The reach handle pressed, moved 60 view pixels out and released.
    std::shared_ptr<viewer::PointLightReachControl> handle;
    QTRY_VERIFY_WITH_TIMEOUT((handle = ReachHandle(view)) != nullptr, 20000);
    const double ratio = view->devicePixelRatioF();
    const QPointF at = handle->HandlePosition();
    const QPoint press(int(std::lround(at.x() / ratio)), int(std::lround(at.y() / ratio)));
    const QPoint release = press + QPoint(press.x() >= view->width() / 2 ? 60 : -60, 0);
    ASSERT_TRUE(view->rect().contains(press) && view->rect().contains(release))
        << "the handle at " << press.x() << "," << press.y() << " in a view of " << view->width() << " x "
        << view->height();
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    ASSERT_TRUE(UserDrag(view, press, release, 6)) << "the press on the handle reaches the view";
    ASSERT_EQ(undo->count(), steps + 1) << "the drag is one undo step";
    EXPECT_TRUE(undo->text(undo->index() - 1).endsWith(QStringLiteral("Reach")))
        << undo->text(undo->index() - 1).toStdString();
    const double dragged = reachNow();
    ASSERT_GT(dragged, kReach + 20) << "the reach grew";
    QTRY_VERIFY_WITH_TIMEOUT(ShowsReach(view->grabFramebuffer(), canvas, dragged, false), 30000);
    EXPECT_TRUE(ShowsReach(view->grabFramebuffer(), canvas, dragged, true));
    EXPECT_FALSE(ShowsReach(view->grabFramebuffer(), canvas, kReach, false)) << "the lit pixels changed";

    // Edit > Undo: the first reach and its picture.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_DOUBLE_EQ(reachNow(), kReach);
    QTRY_VERIFY_WITH_TIMEOUT(ShowsReach(view->grabFramebuffer(), canvas, kReach, false), 30000);
    EXPECT_TRUE(ShowsReach(view->grabFramebuffer(), canvas, kReach, true));
}

} // namespace
