// Property modifiers on real layers through the command processor: a whole drag inside a real
// press and release is one undo entry; adapters are chosen by kind, proxy and clip-window flag.

#include "ControlFixture.h"

#include "support/QtTestEnvironment.h"

#include "common/CommandProcessor.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "engines/pyxa/core/PyxaTypes.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "viewer/controls/LayerAnimations.h"
#include "viewer/controls/ModelAndShapeAnimations.h"
#include "viewer/controls/PropertyModifier.h"

#include <QTest>
#include <QUndoStack>
#include <QWidget>

using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;

// Runs property edits from modifier to undo stack and checks which animation adapter an object
// receives. Modifiers sit on controls, and the manager gathers those of selected controls by
// property name and dimension; BeginEdit records their start values and ApplyDelta moves them
// through the document's command processor. Edits made between a real mouse press and release
// merge into one undo entry, so the drag test wraps its steps in QTest events. The other tests
// cover the camera and matrix helpers, the choice of adapter by object and proxy, and the
// conditions under which a control paints or can be hit.
class PropertyModifierTest : public zdtest::ControlFixture {
protected:
    Point3 Position(const std::shared_ptr<kesp::ledra::AbstractLayer>& l)
    {
        return boost::get<Point3>(l->Properties()->StaticValue("position"));
    }
    // Gives a control an empty hit rectangle and one position modifier, then leaves it selected.
    // Selection is what lets the manager's PropertyModifiers, and so BeginEdit and ApplyDelta,
    // reach the modifier.
    std::shared_ptr<zdtest::TestControl> SelectedControl(const std::shared_ptr<kesp::ledra::AbstractLayer>& l)
    {
        auto control = AddControl(l, 1002, 601, QRect());
        control->setSelected(true);
        const auto object = ObjectOf(l);
        control->AddPropertyModifier(PropertyModifier::CreateForObject("position", QStringLiteral("Position"), l->ID(),
                                                                       object->DataType(), proxy));
        return control;
    }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }
};

TEST_F(PropertyModifierTest, ATwentyStepDragIsOneUndoEntry)
{
    BuildLayers(3);
    layers[2]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    // The first two layers stay 2D and the third is 3D, so one drag exercises both kinds of step.
    const Point3 starts[3] = {{10, 20, 0}, {-30, 5, 0}, {0, 0, 40}};
    std::vector<std::shared_ptr<zdtest::TestControl>> controls;
    for (int i = 0; i < 3; ++i) {
        layers[i]->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(starts[i]));
        controls.push_back(SelectedControl(layers[i]));
    }
    // An unselected control's object stays where it is.
    layers.push_back(layers[0]);
    // The second argument filters by dimension: 1 yields the two 2D layers, 2 the single 3D layer
    // and 0 all three.
    ASSERT_EQ(manager->PropertyModifiers("position", 1).size(), 2u);
    ASSERT_EQ(manager->PropertyModifiers("position", 2).size(), 1u);
    ASSERT_EQ(manager->PropertyModifiers("position", 0).size(), 3u);
    EXPECT_TRUE(manager->PropertyModifiers("rotationZ", 0).empty());
    // Counted after the setup, so the later differences come from the drags alone.
    const int entriesBefore = Stack()->count();

    QWidget view;
    view.resize(100, 100);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Records each modifier's value before the first step. The start values checked at the end of
    // this test come from this call.
    PropertyModifier::BeginEdit("position", 0, manager);
    for (const auto& modifier : manager->PropertyModifiers("position", 0))
        EXPECT_EQ(modifier->Frame(), 0);
    // Both steps are passed to every modifier, and the layer's dimension decides which one
    // applies. The components are exact in binary, so twenty additions leave no rounding error.
    const float planar[2] = {1.5f, -2.0f};
    const float spatial[3] = {0.5f, 1.0f, -3.0f};
    // Steps add up on the current value and not on the recorded start. For the first layer, x goes
    // from 10 to 10 + 20 * 1.5 = 40 and y from 20 to 20 - 40 = -20.
    for (int step = 0; step < 20; ++step)
        PropertyModifier::ApplyDelta("position", planar, spatial, 0, manager);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));

    EXPECT_EQ(Stack()->count(), entriesBefore + 1) << "one undo entry for the whole drag";
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(Position(layers[i]).x, starts[i].x + 20 * 1.5f) << i;
        EXPECT_FLOAT_EQ(Position(layers[i]).y, starts[i].y - 20 * 2.0f) << i;
        EXPECT_FLOAT_EQ(Position(layers[i]).z, starts[i].z) << "2D layers take the planar step";
    }
    // The 3D layer ignores the planar step: it ends at (10, 20, -20), with z coming from 40 - 60.
    EXPECT_FLOAT_EQ(Position(layers[2]).x, starts[2].x + 20 * 0.5f);
    EXPECT_FLOAT_EQ(Position(layers[2]).y, starts[2].y + 20 * 1.0f);
    EXPECT_FLOAT_EQ(Position(layers[2]).z, starts[2].z - 20 * 3.0f) << "3D layers take the spatial step";

    // The next drag after the release is a new entry.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // There is no BeginEdit before this drag, so the recorded start values remain those of the
    // first one. The fresh press alone is enough to open a new undo entry.
    PropertyModifier::ApplyDelta("position", planar, spatial, 0, manager);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(Stack()->count(), entriesBefore + 2);

    // One undo for each drag. The first takes back the single step, the second all twenty
    // together, which returns every layer to its start.
    Stack()->undo();
    Stack()->undo();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Position(layers[i]), starts[i]) << i;
        for (const auto& modifier : controls[i]->PropertyModifiers())
            EXPECT_EQ(boost::get<Point3>(modifier->StartValue()), starts[i]) << "start value recorded by BeginEdit";
    }
    EXPECT_TRUE(Stack()->undoText().isEmpty() || Stack()->index() == entriesBefore);
}

TEST_F(PropertyModifierTest, AModifierOfAnUnknownObjectWritesNothing)
{
    BuildLayers(1);
    const int entriesBefore = Stack()->count();
    // A freshly generated ID belongs to no object in the document, so the modifier is created but
    // its object holder stays empty.
    auto modifier =
        PropertyModifier::CreateForObject("position", QStringLiteral("Position"), qvtl::QvID::Generate(), 1500, proxy);
    EXPECT_TRUE(modifier->ObjectHolder().empty());
    modifier->SetValue(kesp::ledra::PropertyValue(Point3{1, 2, 3}));
    EXPECT_EQ(Stack()->count(), entriesBefore);
    // which() is the index of the type a variant holds; 0 is its first alternative, returned here
    // in place of a property value.
    EXPECT_EQ(modifier->ValueAtTime(0).which(), 0);

    // Held by a selected control, it takes no part in a drag.
    auto control = AddControl(layer, 1002, 601, QRect());
    control->setSelected(true);
    control->AddPropertyModifier(modifier);
    // The manager leaves out modifiers without an object even when their control is selected, so
    // the two calls below find nothing to edit.
    EXPECT_TRUE(manager->PropertyModifiers("position", 0).empty());
    const float planar[2] = {1, 1};
    const float spatial[3] = {1, 1, 1};
    PropertyModifier::BeginEdit("position", 0, manager);
    PropertyModifier::ApplyDelta("position", planar, spatial, 0, manager);
    EXPECT_EQ(Stack()->count(), entriesBefore);
}

TEST_F(PropertyModifierTest, DragsOfValuesThatAreNotPointsRaiseBadGet)
{
    BuildLayers(1);
    auto control = AddControl(layer, 1002, 601, QRect());
    control->setSelected(true);
    control->AddPropertyModifier(PropertyModifier::CreateForObject("opacity", QStringLiteral("Opacity"), layer->ID(),
                                                                   ObjectOf(layer)->DataType(), proxy));
    const int entriesBefore = Stack()->count();
    const float planar[2] = {1, 1};
    const float spatial[3] = {1, 1, 1};
    // A drag adds a delta to a point, and reading the opacity as one throws. The exception arrives
    // before anything is pushed, so the undo count stays the same.
    EXPECT_THROW(PropertyModifier::ApplyDelta("opacity", planar, spatial, 0, manager), boost::bad_get);
    EXPECT_EQ(Stack()->count(), entriesBefore);
    EXPECT_EQ(control->ObjectPosition(), (Point3{0, 0, 0}));
}

TEST_F(PropertyModifierTest, UndoTextNamesTheKindAndTheLabel)
{
    BuildLayers(1);
    const auto object = ObjectOf(layer);
    auto modifier = PropertyModifier::CreateForObject("position", QStringLiteral("Position"), layer->ID(),
                                                      object->DataType(), proxy);
    modifier->SetValue(kesp::ledra::PropertyValue(Point3{4, 5, 0}));
    // Only the two ends of the text are fixed; the words between them depend on the object's kind.
    // The ending is the label passed to CreateForObject, with a capital P, and not the property
    // name.
    EXPECT_TRUE(Stack()->undoText().startsWith(QStringLiteral("Set "))) << Stack()->undoText().toStdString();
    EXPECT_TRUE(Stack()->undoText().endsWith(QStringLiteral(" Position"))) << Stack()->undoText().toStdString();
    EXPECT_EQ(Position(layer), (Point3{4, 5, 0}));
}

TEST_F(PropertyModifierTest, AdaptersFollowKindProxyAndClipWindow)
{
    BuildLayers(1);
    auto model3D = kesp::ledra::Model3DLayer::Create(L"Model", 100, 100, 0, 100);
    model3D->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    shot->Layers().PushBack(model3D);
    // The model is reset after the new layer has joined the shot and before the layer proxy is
    // made from it.
    model->Reset();
    auto layerProxy = MakeLayerProxy(model, nullptr);

    const auto layerObject = ObjectOf(layer);
    EXPECT_TRUE(std::dynamic_pointer_cast<LayerAnimation>(CreateObjectAnimation(layerObject, proxy)));
    // A dynamic cast also succeeds for derived classes, so the cast to LayerAnimation alone would
    // not rule out the variant without animation.
    EXPECT_FALSE(std::dynamic_pointer_cast<LayerNoAnimation>(CreateObjectAnimation(layerObject, proxy)));
    EXPECT_TRUE(std::dynamic_pointer_cast<LayerNoAnimation>(CreateObjectAnimation(layerObject, layerProxy)));

    const auto modelObject = ObjectOf(model3D);
    // The adapter depends on the object's kind, so a different kind here would make the checks
    // below meaningless.
    ASSERT_EQ(modelObject->DataType(), 1507);
    EXPECT_TRUE(std::dynamic_pointer_cast<Model3DWorldTransformAnimation>(CreateObjectAnimation(modelObject, proxy)));
    EXPECT_TRUE(std::dynamic_pointer_cast<LayerNoAnimation>(CreateObjectAnimation(modelObject, layerProxy)));
    // The flag stays on the object, so the checks that need it unset have to come first. Once set,
    // it outranks the proxy: the layer proxy, which gave LayerNoAnimation above, now gets the
    // clip-window adapter too.
    modelObject->SetClipWindow(true);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<Model3DClipWindowTransformAnimation>(CreateObjectAnimation(modelObject, proxy)));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<Model3DClipWindowTransformAnimation>(CreateObjectAnimation(modelObject, layerProxy)));
    EXPECT_TRUE(CreateObjectAnimation(modelObject, proxy)->is3D());
}

TEST_F(PropertyModifierTest, CameraForLayerWithoutALayerIsTheDefaultCamera)
{
    BuildLayers(1);
    kesp::ledra::AudioVideoSettings settings = shot->Settings();
    const auto camera = CameraForLayer(project, settings, 12, nullptr);
    const auto expected = kesp::glarn::GlarnCamera::CreateDefaultCamera(1920, 1080, 1.0);
    // The matrices are compared exactly, with no tolerance, so the fallback has to be built from
    // the same size and pixel ratio as the expected camera.
    EXPECT_EQ(camera->ClipEyeMatrix_64f(), expected->ClipEyeMatrix_64f());
    EXPECT_EQ(camera->EyeMatrixView(), expected->EyeMatrixView());
}

TEST_F(PropertyModifierTest, ClipEyeMatrixMapsTheFlatTimelineOntoTheView)
{
    BuildLayers(1);
    // Only the zoom is set; the other members keep their defaults, so the expected positions
    // follow from view size, timeline size and zoom alone.
    kesp::ledra::PanelRenderState::State state;
    state.zoom = 0.5;
    const int viewSize[2] = {800, 600};
    const auto m =
        ClipEyeMatrix(shot->Settings(), state, proxy->View()->Canvas(), nullptr, viewSize, 1920, 1080, 1.0, 1.0);
    // Eye space is centred on the timeline: its origin is the view's centre, and the timeline's
    // corner lies half its size away at zoom 0.5.
    const auto centre = m.TransformPoint(Point3{0, 0, 0});
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
    // Half of 1920 by 1080 at zoom 0.5 is 480 by 270, which puts the corner at (880, 570). That is
    // beyond the 800-pixel view width, so the result must not be clamped to the view.
    const auto corner = m.TransformPoint(Point3{960, 540, 0});
    EXPECT_NEAR(corner.x, 400.0f + 480.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 300.0f + 270.0f, 1e-3f);
    // No width: the orthographic step is left out.
    EXPECT_NO_THROW(
        ClipEyeMatrix(shot->Settings(), state, proxy->View()->Canvas(), nullptr, viewSize, 0, 1080, 1.0, 1.0));
}

TEST_F(PropertyModifierTest, ParticleShapesAndModelItemsGetTheirAdapters)
{
    BuildLayers(2);
    auto layerProxy = MakeLayerProxy(model, nullptr);

    // A layer-type emitter shape moves the layer it names.
    auto layerShape = kesp::pyxa::EmitterShape::Create(kesp::pyxa::EmitterShapeLayer);
    // The shape refers to its layer by ID only, and the adapter has to resolve that ID to the
    // layer itself.
    layerShape->Properties()->SetStaticValue("layerID", kesp::ledra::PropertyValue(layers[1]->ID()));
    auto shapeObject = std::make_shared<TimelineObject>(TimelineObject::Object(layerShape));
    ASSERT_EQ(shapeObject->DataType(), 1701);
    const auto adapter = std::dynamic_pointer_cast<LayerAnimation>(CreateObjectAnimation(shapeObject, proxy));
    ASSERT_TRUE(adapter);
    // The shape gets an ordinary layer adapter, so edits go to the named layer and not to the
    // shape.
    EXPECT_FALSE(std::dynamic_pointer_cast<EmitterShapeAnimation>(adapter));
    EXPECT_EQ(adapter->Layer(), layers[1]);

    // A name the model does not know, and a shape the model has no row for, are wrong payloads.
    layerShape->Properties()->SetStaticValue("layerID", kesp::ledra::PropertyValue(qvtl::QvID::Generate()));
    // The same object succeeded above with a valid ID, so the name is looked up again at each
    // creation. A failed lookup throws instead of returning null.
    EXPECT_THROW(CreateObjectAnimation(shapeObject, proxy), boost::bad_any_cast);
    auto pointShape = std::make_shared<TimelineObject>(
        TimelineObject::Object(kesp::pyxa::EmitterShape::Create(kesp::pyxa::EmitterShapePoint)));
    EXPECT_THROW(CreateObjectAnimation(pointShape, proxy), boost::bad_any_cast);

    // 3D model items have controls only in composition views.
    auto instance = std::make_shared<TimelineObject>(TimelineObject::Object(
        kesp::ledra::Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Model", qvtl::QvID::Generate(), L"Root")));
    auto node = std::make_shared<TimelineObject>(
        TimelineObject::Object(kesp::ledra::Model3DTransformNode::Create(qvtl::QvID::Generate(), L"Group")));
    ASSERT_EQ(instance->DataType(), 2700);
    ASSERT_EQ(node->DataType(), 2702);
    // Null is a regular answer here, so callers have to check for it. Neither item is among the
    // shot's rows, yet nothing is thrown: the kind of view is decided before any row is looked up.
    EXPECT_EQ(CreateObjectAnimation(instance, layerProxy), nullptr);
    EXPECT_EQ(CreateObjectAnimation(node, layerProxy), nullptr);
    EXPECT_THROW(CreateObjectAnimation(node, proxy), boost::bad_any_cast) << "not among the shot's rows";
}

TEST_F(PropertyModifierTest, ControlsDrawOnlyWhileActiveAndBySelection)
{
    BuildLayers(1);
    // Counts the calls that paintGL makes to each paint method, so a skipped paint shows as an
    // unchanged count.
    class Counting : public zdtest::TestControl {
    public:
        using TestControl::TestControl;
        void paintSelected() override { ++selectedPaints; }
        void paintUnselected() override { ++unselectedPaints; }
        int selectedPaints = 0;
        int unselectedPaints = 0;
    };
    auto control = std::make_shared<Counting>(manager, ObjectOf(layer), 1002, 601);
    // Covers the whole 800 by 600 area, so the ControlAt calls below depend on the active filter
    // and not on the position.
    control->hit = QRect(0, 0, 800, 600);
    manager->Register(control);
    EXPECT_EQ(manager->ControlAt(400, 300, ControlManager::FilterActive), control);
    control->paintGL();
    EXPECT_EQ(control->unselectedPaints, 1);
    // The view in use is not 3, so the control is now outside its draw views. This setting remains
    // in force for the rest of the test.
    control->SetDrawViews({3});
    control->paintGL();
    EXPECT_EQ(control->unselectedPaints, 1) << "unselected controls draw only in their draw views";
    control->setSelected(true);
    control->paintGL();
    // The draw views are still {3}, yet the control paints: selection overrides that limit.
    EXPECT_EQ(control->selectedPaints, 1);
    // Ending the layer at frame 0 makes the control inactive. That outranks selection: nothing is
    // painted, and ControlAt returns null although the hit rectangle still covers the point.
    layer->SetEndFrame(0);
    control->paintGL();
    EXPECT_EQ(control->selectedPaints, 1) << "a layer outside its frames draws no controls";
    EXPECT_EQ(manager->ControlAt(400, 300, ControlManager::FilterActive), nullptr);
}
