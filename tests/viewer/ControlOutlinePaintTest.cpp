// What the outline, camera and particle-shape controls draw, read back from an offscreen target
// at points projected on the CPU, within a pixel.

#include <GL/glew.h>

#include "ControlPaintFixture.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "support/QtTestEnvironment.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/LayerControls.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/selection/CanvasSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
namespace pyxa = kesp::pyxa;
using Point3 = qvtl::matl::QvPoint<3, float>;
using kesp::ledra::PropertyValue;

namespace {

// Paints viewer controls into an offscreen target and checks the pixels around expected points,
// some worked out by hand and some projected with ObjectToView. The base class supplies the colour
// tests, and the two derived fixtures build a camera scene and a particle scene in SetUp. The
// order is the same throughout: build the layers, set the view state, call PaintInto so that the
// manager has its draw resources, then create a control through ControlFactory and paint it.
// Paints accumulate in the one target, so a check for emptiness after an earlier paint needs Clear
// first.
class ControlOutlinePaintTest : public zdtest::ControlPaintFixture {
protected:
    // The target is cleared to zero alpha, so an untouched pixel fails, while a partly covered
    // line pixel still counts once its alpha passes 60 of 255.
    static bool Lit(const Rgba& p) { return p[3] > 60; }
    // Blue is judged relative to red, so a lighter or darker blue passes but white or grey does
    // not: (80, 120, 200) passes, (255, 255, 255) fails.
    static bool Blue(const Rgba& p) { return p[3] > 60 && p[2] > p[0] + 40; }
    static bool Red(const Rgba& p) { return p[3] > 60 && p[0] > 150 && p[1] < 60 && p[2] < 60; }
    static bool Green(const Rgba& p) { return p[3] > 60 && p[1] > 150 && p[0] < 60 && p[2] < 60; }
    // All nine pixels around the point must be unlit, so a probe has to stand at least two pixels
    // clear of any line.
    bool Empty(double x, double y) const { return !Near(x, y, Lit); }

    // Needs BuildLayers first, since it changes the project and layers[0]. The asset joins the
    // project before the layer refers to its ID, and the model is reset once both are in place.
    void UseFullHdLayer()
    {
        auto big = ledra::SolidAsset::Create(L"Big", ledra::KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 1920, 1080, 1.0);
        project->Assets().All().PushBack(big);
        layers[0]->SetAssetID(big->ID());
        model->Reset();
    }
};

TEST_F(ControlOutlinePaintTest, AFullHdLayerOutlineInTheFlatView)
{
    BuildLayers(1);
    UseFullHdLayer();
    proxy->ActiveViewState().zoom = 0.25;
    PaintInto(800, 600);
    // The layer is selected before its control is created. A control that already exists when the
    // selection changes needs updateSelection, as the camera body test shows.
    AddToSelection(proxy, 1500, layers[0]->ID(), false);
    auto outline = ControlFactory::Create(1022, ObjectOf(layers[0]), manager);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->Priority(), 608);
    outline->paintGL();
    // The shot's centre is the view's (400, 300); at a quarter size the frame is 480 x 270.
    for (const auto& p : {QPointF(160, 300), QPointF(640, 300), QPointF(400, 165), QPointF(400, 435), QPointF(200, 165),
                          QPointF(600, 435)})
        EXPECT_TRUE(Near(p.x(), p.y(), Blue)) << p.x() << ", " << p.y();
    // The first two points lie five pixels inside the left edge (400 - 240 = 160) and the top edge
    // (300 - 135 = 165), the third is the centre and the last lies ten pixels outside. Together
    // they show a thin frame with no fill.
    for (const auto& p : {QPointF(165, 300), QPointF(400, 170), QPointF(400, 300), QPointF(150, 300)})
        EXPECT_TRUE(Empty(p.x(), p.y())) << p.x() << ", " << p.y();
}

TEST_F(ControlOutlinePaintTest, AnOutlineAcrossTheNearPlaneIsClipped)
{
    BuildLayers(1);
    UseFullHdLayer();
    layers[0]->SetDimensions(ledra::LayerDimensions_3DPlane);
    // A quarter turn about x lays the layer level, so its 1080 units of height become depth along
    // the view direction and the layer can straddle the near plane.
    layers[0]->Properties()->SetStaticValue("rotationX", PropertyValue(90.0f));
    auto camera = kesp::glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0);
    proxy->ActiveViewState().viewType = 2;
    proxy->SetCamera(camera);
    PaintInto(800, 600);
    AddToSelection(proxy, 1500, layers[0]->ID(), false);
    auto outline = ControlFactory::Create(1022, ObjectOf(layers[0]), manager);
    ASSERT_TRUE(outline);
    // Move the layer so that its near half lies behind the camera's near plane.
    const auto world = outline->Animation()->worldTransform();
    // The middles of the two edges that differ in local y. After the turn they are the layer's
    // extremes in depth, and the mean of their z values is its centre.
    const Point3 a = world.TransformPoint(Point3{0, -540, 0}), b = world.TransformPoint(Point3{0, 540, 0});
    // The eye stands at z = +zoom looking along -z.
    const float nearZ = static_cast<float>(camera->Zoom() - camera->NearClip());
    Point3 position = boost::get<Point3>(layers[0]->Properties()->StaticValue("position"));
    // Puts the layer's centre 20 units beyond the near plane. With 540 units of depth on either
    // side, one edge lands at nearZ + 520, behind the plane, and the other at nearZ - 560, in
    // view.
    position.z += nearZ - (a.z + b.z) * 0.5f - 20.0f;
    layers[0]->Properties()->SetStaticValue("position", PropertyValue(position));
    // A level layer at the eye's own height would project to a single line; the 100 units of
    // offset spread its edges over the screen.
    position.y += 100.0f;
    layers[0]->Properties()->SetStaticValue("position", PropertyValue(position));

    // The transform is read again because `world` dates from before the move. The control is the
    // same one, so this also relies on its animation following the layer's properties.
    const auto moved = outline->Animation()->worldTransform();
    Point3 corners[4];
    const float x0 = -960, y0 = -540;
    // The corners run round the rectangle, so each neighbouring pair is an edge and (i + 1) % 4
    // closes the loop.
    const Point3 local[4] = {{x0, y0, 0}, {-x0, y0, 0}, {-x0, -y0, 0}, {x0, -y0, 0}};
    for (int i = 0; i < 4; ++i)
        corners[i] = moved.TransformPoint(local[i]);
    outline->paintGL();
    int drawn = 0, behind = 0;
    for (int i = 0; i < 4; ++i) {
        Point3 p = corners[i], q = corners[(i + 1) % 4];
        // Clipping shortens p and q in place and returns false when nothing of the edge is left.
        // They are copies, so the corners stay intact for the next edge.
        if (!camera->ClipLineSegmentNearPlane(p, q)) {
            ++behind;
            continue;
        }
        // The middle of what is left of the edge, projected on the CPU.
        const Point3 middle{(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f};
        const QPointF v = outline->ObjectToView(middle);
        // Near reads one pixel to each side, so points this close to the border or beyond it are
        // skipped to keep the reads inside the 800 x 600 target.
        if (v.x() < 2 || v.y() < 2 || v.x() > 797 || v.y() > 597)
            continue;
        EXPECT_TRUE(Near(v.x(), v.y(), Blue)) << "edge " << i;
        ++drawn;
    }
    EXPECT_EQ(behind, 1) << "one edge wholly behind the near plane";
    // Without this the loop could pass by skipping every edge as off the screen.
    EXPECT_GE(drawn, 1);
}

// A shot with a camera layer at the origin, watched from the side by a separate view camera 20000
// units away. The camera under test is a layer of the shot; viewCamera only supplies the
// projection.
class CameraBodyPaintTest : public ControlOutlinePaintTest {
protected:
    void SetUp() override
    {
        ControlOutlinePaintTest::SetUp();
        // The second argument is the device pixel ratio. At 2.0 the body's sizes in pixels are
        // doubled, which is why the target is 1600 x 1200 and the probes below use the doubled
        // numbers.
        BuildLayers(1, 2.0);
        camera = ledra::CameraLayer::Create(L"Camera", 0, 100);
        camera->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        shot->Layers().PushBack(camera);
        // Looking along the world's +x, so that the body lies along the screen.
        camera->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, 0}));
        camera->Properties()->SetStaticValue("rotationY", PropertyValue(90.0f));
        model->Reset();
        // A view camera with a narrow angle far away: next to no perspective over the body.
        viewCamera = kesp::glarn::GlarnCamera::Create(Point3{0, 0, 20000}, Point3{0, 0, 0}, 10.0, 100000.0,
                                                      1920.0 / 1080.0, 0.03, 1600, 1200, 1.0);
        // View type 2 is a perspective view with a camera of its own. Types 0 and 1 look through
        // the shot's camera and would hide this body.
        proxy->ActiveViewState().viewType = 2;
        proxy->SetCamera(viewCamera);
        PaintInto(1600, 1200);
    }
    std::shared_ptr<ledra::CameraLayer> camera;
    std::shared_ptr<kesp::glarn::GlarnCamera> viewCamera;
};

TEST_F(CameraBodyPaintTest, TheBodyAtRatioTwoIsThirtyTwoByFiftyBySeventyPixels)
{
    auto control =
        std::dynamic_pointer_cast<CameraLayerControl>(ControlFactory::Create(1038, ObjectOf(camera), manager));
    ASSERT_TRUE(control);
    ASSERT_FALSE(control->isSelected());
    ASSERT_TRUE(control->IsCameraShown());
    const auto world = control->Animation()->worldTransform();
    const QPointF at = control->ObjectToView(world.TransformPoint(Point3{0, 0, 0}));
    // The camera looks along its local -z; its body lies behind it.
    const QPointF ahead = control->ObjectToView(world.TransformPoint(Point3{0, 0, -100}));
    // The side of the screen that lies behind the camera is measured, not assumed, so the probes
    // hold whichever way the 90 degree turn goes.
    const double back = ahead.x() > at.x() ? -1.0 : 1.0;
    // If the axis pointed at the viewer, `back` would be meaningless and the offsets along it
    // would probe the wrong places.
    ASSERT_GT(std::fabs(ahead.x() - at.x()), 10.0) << "the camera's axis lies along the screen";

    // Drawn unselected in the perspective view.
    control->paintGL();
    const double x0 = at.x(), y0 = at.y();
    // The box: from 12 to 82 pixels behind the position, 50 high; the lens ring (radius 14)
    // seen edge-on at the position.
    for (const auto& p :
         {QPointF(x0 + back * 12, y0 + 20), QPointF(x0 + back * 82, y0 - 20), QPointF(x0 + back * 47, y0 - 25),
          QPointF(x0 + back * 47, y0 + 25), QPointF(x0, y0 + 10), QPointF(x0, y0 - 10)})
        EXPECT_TRUE(Near(p.x(), p.y(), Lit)) << p.x() - x0 << ", " << p.y() - y0;
    // In order: the middle of the box, (12 + 82) / 2 = 47, which shows that it is a wireframe; ten
    // pixels past its rear; seven beyond its half height of 25; outside the lens radius of 14; and
    // ahead of the camera, where an unselected control draws no frustum.
    for (const auto& p : {QPointF(x0 + back * 47, y0), QPointF(x0 + back * 92, y0), QPointF(x0 + back * 47, y0 + 32),
                          QPointF(x0, y0 + 20), QPointF(x0 - back * 10, y0)})
        EXPECT_TRUE(Empty(p.x(), p.y())) << p.x() - x0 << ", " << p.y() - y0;
    // The box's segments: 12 edges, then the rings and the four joins.
    const auto segments = control->BodySegments();
    // Points come in pairs, two to a segment: 2 * (12 + 38 + 2 + 4) = 112.
    EXPECT_EQ(segments.size(), 2u * (12 + 19 * 2 + 2 + 4));
    float top = 1e9f, bottom = -1e9f;
    // The box's 12 edges come first as 24 points. Stopping there keeps the lens rings out of the
    // measured height.
    for (std::size_t i = 0; i < 24; ++i) {
        top = std::min(top, segments[i].y);
        bottom = std::max(bottom, segments[i].y);
    }
    EXPECT_NEAR(bottom - top, 50.0f, 1.0f) << "the box's height";

    // The shot's active camera draws no body in the views that look through a camera.
    ASSERT_EQ(proxy->ActiveCameraLayer()->ID(), camera->ID());
    for (int view : {0, 1}) {
        Clear();
        proxy->ActiveViewState().viewType = view;
        EXPECT_FALSE(control->IsCameraShown()) << view;
        control->paintGL();
        // These two points were lit in the perspective view, so finding them empty means that the
        // body is hidden and not that the probe missed it.
        EXPECT_TRUE(Empty(x0 + back * 12, y0 + 20)) << view;
        EXPECT_TRUE(Empty(x0, y0 + 10)) << view;
    }
    proxy->ActiveViewState().viewType = 2;

    // Selected: the frustum too, reaching out ahead of the camera.
    Clear();
    AddToSelection(proxy, 1502, camera->ID(), false);
    // The control was created while the camera was unselected, so it has to take up the new
    // selection before isSelected and the colour change.
    control->updateSelection();
    ASSERT_TRUE(control->isSelected());
    EXPECT_EQ(control->FrustumSegments().size(), 24u);
    control->paintGL();
    EXPECT_TRUE(Near(x0 + back * 47, y0 - 25, Blue));
}

TEST_F(CameraBodyPaintTest, NoBodyWhenACornerIsBehindTheNearPlane)
{
    // Without the turn the camera looks along -z, away from the view camera, and its body extends
    // along +z towards the viewer.
    camera->Properties()->SetStaticValue("rotationY", PropertyValue(0.0f));
    // Just in front of the view camera's near plane, the body behind it reaches past the plane.
    camera->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, 20000 - 10.0f - 0.005f}));
    auto control =
        std::dynamic_pointer_cast<CameraLayerControl>(ControlFactory::Create(1038, ObjectOf(camera), manager));
    ASSERT_TRUE(control);
    // The body is all or nothing: one corner behind the plane empties the whole list, whereas a
    // layer outline is clipped edge by edge.
    EXPECT_TRUE(control->BodySegments().empty());
    camera->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, 0}));
    // The same control has its body again once the camera moves back, so the empty result is not
    // remembered.
    EXPECT_FALSE(control->BodySegments().empty());
}

TEST_F(CameraBodyPaintTest, ACameraScaledToNothingIsLeftOutOfThePaintWithOneWarning)
{
    // Cameras have no scale of their own: a parent scaled to nothing flattens this one.
    layers[0]->SetDimensions(ledra::LayerDimensions_3DPlane);
    layers[0]->Properties()->SetStaticValue("scale", PropertyValue(ledra::Scale3D(0.0, 0.0, 0.0)));
    camera->SetParentLayerID(layers[0]->ID());
    auto control =
        std::dynamic_pointer_cast<CameraLayerControl>(ControlFactory::Create(1038, ObjectOf(camera), manager));
    ASSERT_TRUE(control);
    // Called directly, BodySegments passes the failure on to its caller; paintGL has to absorb it,
    // as a paint must not throw.
    EXPECT_THROW(control->BodySegments(), std::runtime_error);
    // The watcher is set up before the first paint so that it sees the message from both calls.
    zdtest::ExpectQtMessage warning("Camera layer not drawn");
    EXPECT_NO_THROW(control->paintGL());
    // The second paint meets the same failure and must stay silent, otherwise every repaint would
    // log the warning again.
    EXPECT_NO_THROW(control->paintGL());
    EXPECT_EQ(warning.Count(), 1) << "warned once";
    // The middle of the 1600 x 1200 target, where the view camera's aim point, the origin, is
    // projected.
    EXPECT_TRUE(Empty(800, 600));
}

// One flat effect layer whose particle effect holds an emitter, a deflector and a force. Tests
// swap or resize their shapes and get a control for a shape through ShapeControl.
class ParticleShapePaintTest : public ControlOutlinePaintTest {
protected:
    void SetUp() override
    {
        ControlOutlinePaintTest::SetUp();
        BuildLayers(1);
        UseFullHdLayer();
        particles = std::static_pointer_cast<pyxa::Particle3DEffect>(
            pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
        emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
        particles->RootEmitterSystems().PushBack(emitter);
        deflector = pyxa::Deflector::Create(L"Deflector");
        particles->Deflectors().PushBack(deflector);
        force = pyxa::Force::Create(L"Force");
        force->SetShape(pyxa::ForceShape::Create(0));
        force->SetStrategy(pyxa::ForceStrategy::Create(0));
        particles->Forces().PushBack(force);
        effectLayer = ledra::Effect3DLayer::Create(L"Sparks", particles, 200, 100, 0, 100);
        effectLayer->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        // A flat effect layer shows its shapes in the flat view.
        effectLayer->SetDimensions(ledra::LayerDimensions_2D);
        shot->Layers().PushBack(effectLayer);
        model->Reset();
        proxy->ActiveViewState().zoom = 0.25;
        PaintInto(800, 600);
    }

    // Gives the emitter a new shape of the raw type number (0 is a point, 1 a circle) and returns
    // its control. Controls from earlier calls belong to the replaced shape. The model is reset
    // before the new shape is selected.
    std::shared_ptr<ParticleShapeControl> Emitter(int type)
    {
        emitter->SetShape(pyxa::EmitterShape::Create(static_cast<pyxa::EmitterShapeType>(type)));
        model->Reset();
        return ShapeControl(emitter->Shape());
    }

    static void SetLength(const std::shared_ptr<kesp::ledra::PropertyManager>& properties, const char* name, double v)
    {
        // Index 3 of the variant is the double alternative. Writing back the kind already stored
        // keeps the property's type, so 200 goes in as a double or as 200.0f to match.
        if (properties->StaticValue(name).which() == 3)
            properties->SetStaticValue(name, PropertyValue(v));
        else
            properties->SetStaticValue(name, PropertyValue(static_cast<float>(v)));
    }

    /// The shape's control, built while the shape is selected (an unselected shape draws and
    /// holds nothing in the flat view).
    std::shared_ptr<ParticleShapeControl> ShapeControl(TimelineObject::Object shape)
    {
        // This first wrapper only supplies the data type and ID for the selection. The shape is
        // copied here because it is moved into the second wrapper below.
        const auto object = std::make_shared<TimelineObject>(shape);
        AddToSelection(proxy, object->DataType(), object->ID(), false);
        auto control = std::dynamic_pointer_cast<ParticleShapeControl>(
            ControlFactory::Create(1017, std::make_shared<TimelineObject>(std::move(shape)), manager));
        return control;
    }

    std::shared_ptr<pyxa::Particle3DEffect> particles;
    std::shared_ptr<pyxa::RootEmitterSystem> emitter;
    std::shared_ptr<pyxa::Deflector> deflector;
    std::shared_ptr<pyxa::Force> force;
    std::shared_ptr<ledra::Effect3DLayer> effectLayer;
};

TEST_F(ParticleShapePaintTest, EachShapeInItsColour)
{
    // A circle emitter: 50 segments closing on (1, 0, 0) of the shape's space.
    auto circle = Emitter(1);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->Priority(), 603);
    std::vector<int> children;
    for (const auto& child : circle->Children())
        children.push_back(child->ControlType());
    EXPECT_EQ(children, (std::vector<int>{1021, 1023})) << "transform handles and origin";
    const auto world = circle->Animation()->worldTransform();
    auto outline = circle->BuildOutline();
    // Two points for each of the 50 segments. The first and the last must both fall on the
    // transformed (1, 0, 0), which proves that the circle closes and that the points are already
    // in world space.
    ASSERT_EQ(outline.points.size(), 100u);
    const Point3 start = world.TransformPoint(Point3{1, 0, 0});
    for (const Point3& end : {outline.points.front(), outline.points.back()}) {
        EXPECT_NEAR(end.x, start.x, 1e-3f);
        EXPECT_NEAR(end.y, start.y, 1e-3f);
    }

    // A deflector box of 200 x 100 x 50, centred on the shape's position.
    SetLength(deflector->Shape()->Properties(), "width", 200);
    SetLength(deflector->Shape()->Properties(), "height", 100);
    SetLength(deflector->Shape()->Properties(), "depth", 50);
    auto box = ShapeControl(deflector->Shape());
    ASSERT_TRUE(box);
    const auto boxWorld = box->Animation()->worldTransform();
    const Point3 centre = boxWorld.TransformPoint(Point3{0, 0, 0});
    outline = box->BuildOutline();
    // Twelve box edges with two points each.
    ASSERT_EQ(outline.points.size(), 24u);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const Point3& p : outline.points) {
        // Measured from the box's centre, so the layer's own position drops out and only the
        // extents remain, for example -100 to 100 in x.
        const float v[3] = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
    }
    const float extent[3] = {200, 100, 50};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lo[i], -extent[i] / 2, 1e-2f) << i;
        EXPECT_NEAR(hi[i], extent[i] / 2, 1e-2f) << i;
    }
    // Red on the screen: the box's left and right sides.
    box->paintGL();
    const QPointF left = box->ObjectToView(boxWorld.TransformPoint(Point3{-100, 0, 0}));
    const QPointF right = box->ObjectToView(boxWorld.TransformPoint(Point3{100, 0, 0}));
    EXPECT_NEAR(right.x() - left.x(), 50.0, 1.0) << "200 units at zoom 0.25";
    EXPECT_TRUE(Near(left.x(), left.y(), Red));
    EXPECT_TRUE(Near(right.x(), right.y(), Red));
    // The middle between the sides is empty: the box is drawn as lines, without filled faces.
    EXPECT_TRUE(Empty((left.x() + right.x()) / 2, left.y()));

    // A layer-shaped emitter follows its layer's rectangle.
    Clear();
    emitter->SetShape(pyxa::EmitterShape::Create(pyxa::EmitterShapeLayer));
    // The emitter has no size of its own here; this ID names the layer whose rectangle it takes.
    emitter->Shape()->Properties()->SetStaticValue("layerID", PropertyValue(layers[0]->ID()));
    model->Reset();
    auto rectangle = ShapeControl(emitter->Shape());
    ASSERT_TRUE(rectangle);
    rectangle->paintGL();
    // The 1920 x 1080 layer at a quarter size about the view's centre.
    for (const auto& p : {QPointF(160, 300), QPointF(640, 300), QPointF(400, 165), QPointF(400, 435)})
        EXPECT_TRUE(Near(p.x(), p.y(), Blue)) << p.x() << ", " << p.y();
    Point3 position = boost::get<Point3>(layers[0]->Properties()->StaticValue("position"));
    // 40 units at zoom 0.25 are 10 pixels, so the left edge moves from 160 to 170.
    position.x += 40.0f;
    layers[0]->Properties()->SetStaticValue("position", PropertyValue(position));
    // The earlier rectangle is still in the target and would keep x = 160 lit. The control is
    // neither rebuilt nor reset, so paintGL itself has to pick up the new position.
    Clear();
    rectangle->paintGL();
    EXPECT_TRUE(Near(170, 300, Blue)) << "moved with its layer";
    EXPECT_TRUE(Empty(160, 300));

    // A point emitter and a global force draw nothing, but keep their handles.
    Clear();
    auto point = Emitter(0);
    ASSERT_TRUE(point);
    EXPECT_TRUE(point->BuildOutline().points.empty());
    // An empty outline does not cost the point emitter its two child controls, so it can still be
    // handled in the view.
    EXPECT_EQ(point->Children().size(), 2u);
    auto global = ShapeControl(force->Shape());
    ASSERT_TRUE(global);
    EXPECT_TRUE(global->BuildOutline().points.empty());
    // Painting with no points must be harmless and leave the centre of the view untouched.
    point->paintGL();
    global->paintGL();
    EXPECT_TRUE(Empty(400, 300));
}

} // namespace
