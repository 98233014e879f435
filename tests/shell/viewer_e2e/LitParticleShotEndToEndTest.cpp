// Particles, a light and a lens in the real main window, end to end. A saved project's shot holds
// a camera looking down at the red 3D plane, a spot light straight above the plane and a particle
// layer whose sphere emitter (with a mobile emitter) draws its systems' built-in texture above the
// plane. Through the camera the viewer shows the particles, the light's "Intensity" typed into its
// row lights the plane as the test computes, and Ctrl+Z draws the same frame again with the first
// picture's pixels; the camera focuses in front of the plane, and its lens "Blur" typed into its
// row spreads the plane's edge over the lens's disc, Ctrl+Z giving back the sharp picture exactly.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PyxaTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "viewer/OpenGLView.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;
using namespace kesp::pyxa;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

/// The spot light straight above the plane's centre, pointing at it.
constexpr double kLightZ = 400;
/// The camera: at z = 1000 looking along -z, focused 500 ahead, so the plane (1000 ahead) lies
/// out of focus; its lens spreads the plane over a disc of aperture x zoom x |1/500 - 1/1000| =
/// 25 shot pixels at a "Blur" of 100 %.
constexpr double kCameraZ = 1000;
constexpr double kZoom = 1000;
constexpr double kFocus = 500;
constexpr double kAperture = 25;
constexpr double kDisc = kAperture * kZoom * (1 / kFocus - 1 / kCameraZ);

struct LitShotIds {
    qvtl::QvID shot;
    qvtl::QvID light;
    qvtl::QvID camera;
    qvtl::QvID system;
};

/// Saves the shot in `folder`; the path written. The spot light sits straight above the red 3D
/// plane, the particles above it, and the camera looks down -z at it, focused short of it with a
/// "Blur" of 0 (sharp).
QString WriteShot(zdtest::TempFolder& folder, LitShotIds& ids)
{
    Editor editor;
    const auto [shot, plane] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    plane->SetDimension(LayerDimensions_3DPlane);
    const auto container = std::static_pointer_cast<LayerContainer>(shot);

    auto camera = CameraLayer::Create(L"Camera", 0, 50);
    auto& lens = *camera->Properties();
    lens.SetStaticValue("position", PropertyValue(Point3{0, 0, float(kCameraZ)}));
    lens.SetStaticValue("zoom", PropertyValue(float(kZoom)));
    lens.SetStaticValue("focusDistance", PropertyValue(float(kFocus)));
    lens.SetStaticValue("aperture", PropertyValue(float(kAperture)));
    lens.SetStaticValue("blurDoF", PropertyValue(0.0f));
    camera->SetDepthOfField(true);
    camera->SetParentComposition(shot->ID(), container);
    ids.camera = camera->ID();

    plane->Properties()->SetStaticValue("illuminated", PropertyValue(true));
    auto light = LightLayer::Create(L"Spot", LightType_Spot, 0, 50);
    light->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, float(kLightZ)}));
    light->Properties()->SetStaticValue("falloff", PropertyValue(1));
    light->SetParentComposition(shot->ID(), container);
    ids.light = light->ID();
    // Particles above the plane, released two seconds ahead of the layer and barely moving; the
    // systems draw the first built-in texture.
    auto layer = Pyxa::CreateEffect3DLayer(EffectGUID::Particle3DEffect, nullptr, 640, 360);
    layer->SetStartFrame(0);
    layer->SetEndFrame(50);
    layer->SetParentComposition(shot->ID(), container);
    auto& effect = static_cast<Particle3DEffect&>(*layer->Effect());
    // Only the emitters made here, not the new layer's own.
    effect.RootEmitterSystems().Clear();
    effect.Properties()->SetStaticValue("timeShift", 2.0f);
    auto emitter = RootEmitterSystem::Create(L"Emitter");
    emitter->SetParentID(effect.ID());
    emitter->SetShape(EmitterShapeSphere);
    emitter->Shape()->Properties()->SetStaticValue("position", Point3{0, 125, 0});
    emitter->Shape()->Properties()->SetStaticValue("radius", 30.0f);
    emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionRandom));
    const auto slow = [](PropertyManager& p, float rate) {
        p.SetStaticValue("particlesPerSecond", rate);
        p.SetStaticValue("life", 10.0f);
        p.SetStaticValue("speed", 1.0f);
        p.SetStaticValue("scale", 25.0f);
    };
    auto system = ParticleSystem::Create(L"Dots");
    system->SetParentID(emitter->ID());
    slow(*system->Properties(), 10);
    EXPECT_EQ(boost::get<int>(system->Texture()->Properties()->StaticValue("source")), int(TextureSourceBuiltIn));
    emitter->ParticleSystems().PushBack(system);
    ids.system = system->ID();
    auto mobile = FreeEmitterSystem::Create(L"Mobile");
    mobile->SetParentID(emitter->ID());
    slow(*mobile->Properties(), 1);
    auto trail = ParticleSystem::Create(L"Trail");
    trail->SetParentID(mobile->ID());
    slow(*trail->Properties(), 2);
    mobile->ParticleSystems().PushBack(trail);
    emitter->FreeEmitterSystems().PushBack(mobile);
    effect.RootEmitterSystems().PushBack(emitter);

    shot->Layers().Insert(0, layer);
    shot->Layers().Insert(0, light);
    shot->Layers().Insert(0, camera);
    const QString path = folder.Path(QStringLiteral("litparticles.zavpx"));
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// A textures folder whose one particle texture is a white disc.
QString WriteTextures(zdtest::TempFolder& folder)
{
    const QString root = folder.Path(QStringLiteral("textures"));
    QDir().mkpath(root + QStringLiteral("/Particles"));
    QImage disc(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            disc.setPixel(x, y, std::hypot(x + 0.5 - 16, y + 0.5 - 16) < 14 ? qRgba(255, 255, 255, 255) : 0);
    EXPECT_TRUE(disc.save(root + QStringLiteral("/Particles/Disc.png")));
    return root;
}

/// Types `text` into the editor of the owner's row of `key` and presses Return, as a user does.
void TypeIntoRow(QWidget* shotPanel, const ShownShot& shown, const qvtl::QvID& owner, const char* key,
                 const QString& label, const QString& text)
{
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);
    const std::string rowKey = common::TreeItem::MakePropertyKey(owner, key);
    const auto row = shown.model->Rows().FindByKey(rowKey);
    ASSERT_TRUE(row) << key;
    EXPECT_EQ(row->Label(), label);
    QModelIndex index;
    QTRY_VERIFY_WITH_TIMEOUT((index = PropertyRowIndex(tree, shown.model, rowKey)).isValid(), 10000);
    QApplication::setActiveWindow(shotPanel->window());
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, index, RowsOutOfView::Scroll));
    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(tree, index, text));
    QCoreApplication::processEvents();
    auto* editorWidget = qobject_cast<kivo::DoubleEditorWidget*>(tree->indexWidget(index.sibling(index.row(), 1)));
    ASSERT_TRUE(editorWidget) << key;
    EXPECT_DOUBLE_EQ(editorWidget->Value(), text.toDouble());
}

/// The plane's red at shot point (x, y) lit by the spot at `intensity`: I x (n.l), the plane's
/// normal +z, no fall-off, well inside the cone's full part, diffuse 100 % and no specular.
double LitRed(double x, double y, double intensity)
{
    return intensity * kLightZ / std::sqrt(x * x + y * y + kLightZ * kLightZ);
}

/// The share of a disc of diameter c centred t pixels inside a straight edge that lies inside.
double DiscShare(double t, double c)
{
    const double r = c / 2;
    if (t >= r)
        return 1;
    if (t <= -r)
        return 0;
    return (r * r * std::acos(-t / r) + t * std::sqrt(r * r - t * t)) / (3.14159265358979323846 * r * r);
}

/// Pixels above the plane, where the particles are, that are neither black nor plain red.
int ParticlePixels(const QImage& image, const ViewMapping& m)
{
    const QPointF from = m.ToView(-80, 175);
    const QPointF to = m.ToView(80, 75);
    int lit = 0;
    for (int y = int(from.y()); y <= int(to.y()); ++y)
        for (int x = int(from.x()); x <= int(to.x()); ++x)
            lit += image.rect().contains(x, y) && image.pixelColor(x, y).green() > 100;
    return lit;
}

/// The shot opened in the main window and shown in the viewer.
struct OpenShot {
    DazezovScreen* screen = nullptr;
    ShownShot shown;
    QWidget* panel = nullptr;
};

void Open(Editor& editor, const QString& path, const qvtl::QvID& shot, OpenShot& open)
{
    open.screen = OpenFixtureShot(editor, path, shot);
    ASSERT_TRUE(open.screen);
    open.shown = ShowShotInViewer(editor, open.screen, shot);
    ASSERT_TRUE(open.shown.view && open.shown.model);
    open.panel = open.screen->PanelManager().PanelByID(shot);
    ASSERT_TRUE(open.panel);
}

TEST(LitParticleShotEndToEnd, ParticlesShowOverTheLitPlaneAndTheLightsIntensityRowLightsItAsComputed)
{
    zdtest::TempFolder folder;
    LitShotIds ids;
    const QString path = WriteShot(folder, ids);
    Editor editor;
    // As start-up does: the particle engine with its textures folder.
    editor.document->SetParticleEngine(Pyxa::Create({L"*.png"}, WriteTextures(folder).toStdWString()));
    ASSERT_EQ(editor.document->ParticleEngine()->ParticleTextures().size(), 1u);
    OpenShot open;
    Open(editor, path, ids.shot, open);
    viewer::OpenGLView* view = open.shown.view;

    // Fully lit, the plane is bright enough to be found; the particles show above it.
    QImage first;
    ViewMapping m;
    WaitForRedPlane(view, first, m);
    QTRY_VERIFY_WITH_TIMEOUT(ParticlePixels(view->grabFramebuffer(), m) > 20, 60000);
    QTest::qWait(300);
    first = view->grabFramebuffer();
    // Points of the plane clear of the selected light's on-canvas controls (its axes run through
    // the plane's centre, its cone's rings round it): the red there is the light's I x (n.l).
    const auto redAt = [&](const QImage& image, const QPointF& shotPoint) {
        return image.pixelColor(m.ToView(shotPoint.x(), shotPoint.y()).toPoint()).red();
    };
    const QPointF points[] = {{70, 30}, {-70, 30}, {70, -30}, {-70, -30}, {35, 40}};
    const auto lit = [&](const QPointF& p, double intensity) {
        // The pixel's centre, in shot units.
        const QPoint at = m.ToView(p.x(), p.y()).toPoint();
        return int(
            std::lround(255 * LitRed((at.x() + 0.5 - m.cx) / m.scale, (m.cy - (at.y() + 0.5)) / m.scale, intensity)));
    };
    for (const QPointF& p : points) {
        EXPECT_NEAR(redAt(first, p), lit(p, 1.0), 2) << p.x() << ", " << p.y();
        EXPECT_EQ(first.pixelColor(m.ToView(p.x(), p.y()).toPoint()).green(), 0);
    }

    // The light's "Intensity" at 40 %: the plane is lit as computed here.
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    TypeIntoRow(open.panel, open.shown, ids.light, "intensity", QStringLiteral("Intensity"), QStringLiteral("40"));
    EXPECT_EQ(undo->count(), steps + 1);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(redAt(view->grabFramebuffer(), points[0]) - lit(points[0], 0.4)) <= 2, 30000);
    QTest::qWait(200);
    const QImage dimmed = view->grabFramebuffer();
    for (const QPointF& p : points)
        EXPECT_NEAR(redAt(dimmed, p), lit(p, 0.4), 2) << p.x() << ", " << p.y();
    EXPECT_GT(ParticlePixels(dimmed, m), 20);

    // Ctrl+Z lights the plane fully again; with the light deselected (Escape in the viewer) the
    // same frame drawn again gives the first picture's pixels, particles included.
    QApplication::setActiveWindow(editor.window.get());
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(redAt(view->grabFramebuffer(), points[0]) == redAt(first, points[0]), 30000);
    QWidget* keys = ClickViewerForKeys(view);
    ASSERT_TRUE(keys) << "a click on the viewer's playback bar gives the viewer the keys";
    QTest::keyClick(keys, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(view->grabFramebuffer() == first, 30000);
}

TEST(LitParticleShotEndToEnd, TheLensBlurRowSpreadsThePlaneOutOfFocusOverTheLensDisc)
{
    zdtest::TempFolder folder;
    LitShotIds ids;
    const QString path = WriteShot(folder, ids);
    Editor editor;
    OpenShot open;
    Open(editor, path, ids.shot, open);
    viewer::OpenGLView* view = open.shown.view;
    QImage first;
    ViewMapping m;
    WaitForRedPlane(view, first, m);
    QTest::qWait(300);
    first = view->grabFramebuffer();
    const int row = view->height() / 2;
    const auto red = [&](const QImage& image, double x) {
        return image.pixelColor(int(std::floor(m.ToView(x, 0).x())), row).red();
    };
    // Sharp at a "Blur" of 0: along the centre row the plane ends within a pixel of its edge.
    EXPECT_GT(red(first, 97), 240);
    EXPECT_EQ(red(first, 103), 0);

    // The lens "Blur" at 100 %: the plane's right edge spreads over the lens's disc.
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    TypeIntoRow(open.panel, open.shown, ids.camera, "blurDoF", QStringLiteral("Blur"), QStringLiteral("100"));
    EXPECT_EQ(undo->count(), steps + 1);
    QTRY_VERIFY_WITH_TIMEOUT(red(view->grabFramebuffer(), 97) < 230 && red(view->grabFramebuffer(), 103) > 30, 30000);
    QTest::qWait(200);
    const QImage blurred = view->grabFramebuffer();
    const int left = int(std::ceil(m.ToView(100 - kDisc, 0).x()));
    const int right = int(std::floor(m.ToView(100 + kDisc, 0).x()));
    for (int x = left; x <= right; ++x) {
        const double sx = (x + 0.5 - m.cx) / m.scale;
        EXPECT_NEAR(blurred.pixelColor(x, row).red(), 255 * LitRed(sx, 0, 1.0) * DiscShare(100 - sx, kDisc), 0.1 * 255)
            << "shot x " << sx;
    }
    // Well inside the plane the picture is left as it was.
    const QPoint centre(view->width() / 2, row);
    EXPECT_EQ(blurred.pixelColor(centre).rgb(), first.pixelColor(centre).rgb());

    // Ctrl+Z: the plane is sharp again, the first picture exactly.
    QApplication::setActiveWindow(editor.window.get());
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(view->grabFramebuffer() == first, 30000);
}

} // namespace
