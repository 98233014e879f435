// Motion blur and unrolled shots in the real main window, end to end: a saved project whose shot
// has motion blur on holds a moving red plane and a nested shot of two 3D planes. The layer row's
// motion-blur button blurs the plane in the viewer's read-back (its edges become ramps) and Ctrl+Z
// makes it sharp again; "3D Unrolled" from the nested shot layer's dimension menu shows the inner
// planes where the composed matrices put them, seen through the shot's camera.

#include "ViewerE2EFixture.h"

#include "composition/CompositionModel.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "shell/CompositionTimelinePanel.h"
#include "viewer/OpenGLView.h"
#include "widgets/MenuOnDemandToolButton.h"

#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

/// Where the nested shot's layer lies in the outer shot: its depth counts once it is unrolled.
const Point3 kNestedAt{0, 0, -200};
/// The inner planes: a green one and a blue one, 40 x 40, at these places of the nested shot.
const Point3 kGreenAt{-150, 120, 100};
const Point3 kBlueAt{150, 120, -100};
/// The shot's camera stands at this z, its zoom the same.
constexpr float kCameraZ = 1000.0f;

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID plane = qvtl::QvID::Null();
    qvtl::QvID nested = qvtl::QvID::Null();
};

/// The fixture's 640 x 360 shot with motion blur on (180 degrees from -90, 8 samples); its red
/// plane moves 40 px a frame through the centre at frame 0; a nested shot holds the two planes.
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor editor;
    const auto [shot, plane] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    ids.plane = plane->ID();
    auto& settings = shot->RenderSettings();
    settings.SetMotionBlurEnabled(true);
    settings.SetShutterAngle(180.0f);
    settings.SetShutterPhase(-90.0f);
    settings.SetMaxNumOfSamples(8);
    settings.SetUseAdaptiveSamples(false);
    auto& keys = plane->Properties()->KeyFrames("position");
    keys.Add(KeyFrame::Create(-1000, PropertyValue(Point3{-1000, 0, 0}), KeyFrame::TemporalLinear));
    keys.Add(KeyFrame::Create(1000, PropertyValue(Point3{1000, 0, 0}), KeyFrame::TemporalLinear));

    auto inner = CompositionAsset::Create(L"Inner", shot->Settings());
    editor.Project()->Assets().All().PushBack(inner);
    for (const auto& [colour, at] :
         {std::pair{KespColor(0, 1, 0, 1, false), kGreenAt}, std::pair{KespColor(0, 0, 1, 1, false), kBlueAt}}) {
        auto solid = SolidAsset::Create(L"Inner plane", colour, 40, 40, 1.0);
        editor.Project()->Assets().All().PushBack(solid);
        auto layer = AssetLayer::Create(solid->ID(), L"Inner plane", 0, 50, true, true);
        layer->Properties()->SetStaticValue("position", PropertyValue(at));
        layer->SetDimension(LayerDimensions_3DPlane);
        layer->SetParentComposition(inner->ID(), std::static_pointer_cast<LayerContainer>(inner));
        inner->Layers().PushBack(layer);
    }
    // The shot's camera: at z = 1000 looking along -z, showing z = 0 one to one.
    auto camera = CameraLayer::Create(L"Camera", 0, 50);
    camera->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, kCameraZ}));
    camera->Properties()->SetStaticValue("zoom", PropertyValue(kCameraZ));
    camera->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(camera);
    auto nested = AssetLayer::Create(inner->ID(), L"Nested", 0, 50, true, true);
    nested->Properties()->SetStaticValue("position", PropertyValue(kNestedAt));
    nested->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(nested);
    ids.nested = nested->ID();
    const QString path = folder.Path("blur.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// Pixels of the view's row `y` between the plane's colour and the background: the ramps of a
/// blurred edge (a sharp edge has a pixel or two).
int RampPixels(const QImage& image, int y)
{
    int ramp = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.green() < 60 && c.blue() < 60 && c.red() > 50 && c.red() < 200)
            ++ramp;
    }
    return ramp;
}

/// Where a point of the nested shot lies in the outer shot's pixels once unrolled, as the
/// shot's camera sees it.
QPointF Unrolled(const Point3& inner)
{
    const double z = kNestedAt.z + inner.z;
    const double scale = kCameraZ / (kCameraZ - z);
    return {(kNestedAt.x + inner.x) * scale, (kNestedAt.y + inner.y) * scale};
}

TEST(MotionBlurEndToEnd, TheRowButtonBlursThePlaneAndUnrollingPlacesTheInnerPlanes)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = nullptr;
    const ShownShot shown = ShowFixtureShot(editor, path, ids.shot, screen);
    ASSERT_TRUE(shown.view && shown.model);
    viewer::OpenGLView* view = shown.view;
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);

    QImage image;
    ViewMapping m;
    ASSERT_NO_FATAL_FAILURE(WaitForRedPlane(view, image, m));
    const int row = static_cast<int>(std::lround(m.cy));
    EXPECT_LE(RampPixels(image, row), 4) << "the plane is sharp";

    // The row's motion-blur button: 10 shot pixels of ramp at each edge of the plane.
    composition::LayerPropertyTreeLayerWidget* planeRow = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((planeRow = LayerRowOf(shotPanel, ids.plane)) != nullptr, 10000);
    auto* blurButton = planeRow->findChild<QToolButton*>(QStringLiteral("MotionBlurButton"));
    ASSERT_TRUE(blurButton);
    ASSERT_TRUE(blurButton->isEnabled());
    ASSERT_TRUE(blurButton->isVisible());
    QTest::mouseClick(blurButton, Qt::LeftButton, Qt::NoModifier, blurButton->rect().center());
    const auto layer = shown.model->Composition()->Layers().GetByID(ids.plane);
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->IsMotionBlurEnabled());
    const int ramp = static_cast<int>(16 * m.scale);
    QTRY_VERIFY_WITH_TIMEOUT(RampPixels(image = view->grabFramebuffer(), row) >= ramp, 30000);

    // Ctrl+Z takes the blur away.
    QApplication::setActiveWindow(editor.window.get());
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(layer->IsMotionBlurEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(RampPixels(image = view->grabFramebuffer(), row) <= 4, 30000);

    // "3D Unrolled" from the nested shot layer's dimension menu: the inner planes lie at the
    // composed places, seen through the shot's camera.
    const auto isGreen = [](const QColor& c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; };
    const auto isBlue = [](const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    const auto at = [&](const Point3& inner) {
        const QPointF p = Unrolled(inner);
        const QPointF v = m.ToView(p.x(), p.y());
        return QPoint(int(std::lround(v.x())), int(std::lround(v.y())));
    };
    image = view->grabFramebuffer();
    EXPECT_FALSE(isGreen(image.pixelColor(at(kGreenAt)))) << "the flat nested picture lies elsewhere";
    composition::LayerPropertyTreeLayerWidget* nestedRow = LayerRowOf(shotPanel, ids.nested);
    ASSERT_TRUE(nestedRow);
    // Chosen from the menu the row's dimension button pops up.
    QToolButton* dimensionButton = nestedRow->Controls().dimensionButton;
    ASSERT_TRUE(dimensionButton);
    ASSERT_TRUE(PickFromMenus([dimensionButton] { QTest::mouseClick(dimensionButton, Qt::LeftButton); },
                              {QStringLiteral("3D Unrolled")}));
    const auto nested = shown.model->Composition()->Layers().GetByID(ids.nested);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->Dimension(), LayerDimensions_3DUnrolled);
    QTRY_VERIFY_WITH_TIMEOUT(isGreen((image = view->grabFramebuffer()).pixelColor(at(kGreenAt))), 30000);
    EXPECT_TRUE(isBlue(image.pixelColor(at(kBlueAt))));

    // A click on an inner plane's pixels picks the unrolled layer.
    const auto click = [view](QEvent::Type type, const QPoint& p, Qt::MouseButtons buttons) {
        QMouseEvent event(type, p, view->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    };
    click(QEvent::MouseButtonPress, at(kGreenAt), Qt::LeftButton);
    click(QEvent::MouseButtonRelease, at(kGreenAt), Qt::NoButton);
    QTRY_COMPARE(shown.model->SelectionLayers().size(), std::size_t(1));
    EXPECT_EQ(*shown.model->SelectionLayers().begin(), nested);
}

} // namespace
