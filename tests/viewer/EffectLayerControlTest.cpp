// The 3D effect layer control's children for each kind of selection: particle parts, masks and
// effects of a planar layer, and the layer's own transform children, on a real composite shot
// whose model holds the particle parts with their rows.

#include "ControlFixture.h"

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ArrowControl.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/Effect3DLayerControl.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/masks/MaskBoundingBoxControl.h"
#include "viewer/selection/CanvasSelection.h"

#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
namespace pyxa = kesp::pyxa;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Checks which child controls a 3D effect layer's control builds for a given selection. SetUp puts
// a particle effect with an emitter, a nested mobile emitter, a deflector and two forces on an
// effect layer in the fixture's shot. Build selects the layer and extra rows and has the factory
// make control 1016; the tests then compare the children's type numbers or object IDs, in order.
// The model, selection proxy and control manager are shared through the base fixture, so a row
// must be in the model before a test looks it up.
class EffectLayerControlTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        particles = std::static_pointer_cast<pyxa::Particle3DEffect>(
            pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
        emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
        mobile = pyxa::FreeEmitterSystem::Create(L"Mobile");
        emitter->FreeEmitterSystems().PushBack(mobile);
        particles->RootEmitterSystems().PushBack(emitter);
        deflector = pyxa::Deflector::Create(L"Deflector");
        particles->Deflectors().PushBack(deflector);
        // The order fixes the indices: forces[0] gets shape type 1 and forces[1] type 0. The
        // handle test relies on this, expecting a handle for the first and none for the second.
        for (int type : {1, 0}) {
            auto force = pyxa::Force::Create(L"Force");
            force->SetShape(pyxa::ForceShape::Create(type));
            force->SetStrategy(pyxa::ForceStrategy::Create(0));
            particles->Forces().PushBack(force);
            forces.push_back(force);
        }
        effectLayer = ledra::Effect3DLayer::Create(L"Sparks", particles, 200, 100, 0, 100);
        effectLayer->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        effectLayer->SetDimensions(ledra::LayerDimensions_3DPlane);
        // The layer joins the shot once its parent and dimensions are set, and before a Build,
        // whose model reset reads the shot.
        shot->Layers().PushBack(effectLayer);
    }

    /// Selects the layer and then the given rows, and builds the layer's control; the model is
    /// reset from the shot first unless told not to (a reset makes the group rows anew).
    std::shared_ptr<Control> Build(const std::vector<std::pair<int, qvtl::QvID>>& rows = {}, bool reset = true)
    {
        if (reset)
            model->Reset();
        // An empty selection goes out first, so that cases run in a loop don't inherit rows from
        // the Build before.
        kesp::ui::common::SelectionChangedMsg clear({}, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(clear);
        AddToSelection(proxy, 1501, effectLayer->ID(), false);
        for (const auto& row : rows)
            AddToSelection(proxy, row.first, row.second, true);
        return ControlFactory::Create(1016, ObjectOf(effectLayer), manager);
    }

    static std::vector<int> Types(const std::shared_ptr<Control>& control)
    {
        std::vector<int> types;
        for (const auto& child : control->Children())
            types.push_back(child->ControlType());
        return types;
    }

    std::vector<qvtl::QvID> ChildObjects(const std::shared_ptr<Control>& control)
    {
        std::vector<qvtl::QvID> ids;
        for (const auto& child : control->Children())
            ids.push_back(child->ObjectId());
        return ids;
    }

    // Calls the control's handler directly instead of sending the message around, so a test can
    // look at the children as soon as this returns.
    static void FieldChangeOf(const std::shared_ptr<Control>& control, int field)
    {
        kesp::ui::common::FieldChangeMsg message;
        message.field = field;
        control->onFieldChange(message);
    }

    // Group rows get new IDs at a reset, so they are found by key: the effect's ID as text
    // followed by the name, as in ID + "forces". The model must have been reset since the particle
    // parts were added; a key that isn't there gives the Null ID.
    qvtl::QvID GroupRow(const char* name)
    {
        const auto row = model->Rows().FindByKey(particles->ID().ToStdString() + name);
        return row ? row->ID() : qvtl::QvID::Null();
    }

    std::shared_ptr<pyxa::Particle3DEffect> particles;
    std::shared_ptr<pyxa::RootEmitterSystem> emitter;
    std::shared_ptr<pyxa::FreeEmitterSystem> mobile;
    std::shared_ptr<pyxa::Deflector> deflector;
    std::vector<std::shared_ptr<pyxa::Force>> forces;
    std::shared_ptr<ledra::Effect3DLayer> effectLayer;
};

TEST_F(EffectLayerControlTest, TheLayerAloneShowsItsTransformChildren)
{
    auto control = Build();
    EXPECT_EQ(Types(control), (std::vector<int>{1005, 1021, 1023})) << "quad, gizmo, origin";
    auto origin = std::dynamic_pointer_cast<OriginControl>(control->Children().back());
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->Priority(), 1);
    EXPECT_TRUE(origin->HideWhileSiblingPressed());
    EXPECT_TRUE(origin->SelectableByClick());
    ASSERT_EQ(origin->PropertyModifiers().size(), 1u);
    EXPECT_EQ(origin->PropertyModifiers()[0]->PropertyName(), "position");
    // The motion-path control exists although it isn't among the children; the flag further down
    // decides whether it is listed.
    const auto path = std::static_pointer_cast<Effect3DLayerControl>(control)->MotionPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->ControlType(), 1044);
    EXPECT_EQ(path->Priority(), 618);

    // A rebuild keeps the one motion-path control.
    FieldChangeOf(control, 1709);
    EXPECT_EQ(std::static_pointer_cast<Effect3DLayerControl>(control)->MotionPath(), path);
    EXPECT_EQ(Types(control), (std::vector<int>{1005, 1021, 1023}));

    // "Show Motion Path" adds that same control first, and takes it away again.
    proxy->ActiveViewState().showMotionPath = true;
    FieldChangeOf(control, 1709);
    EXPECT_EQ(Types(control), (std::vector<int>{1044, 1005, 1021, 1023}));
    EXPECT_EQ(control->Children().front(), path);
    proxy->ActiveViewState().showMotionPath = false;
    FieldChangeOf(control, 1709);
    EXPECT_EQ(Types(control), (std::vector<int>{1005, 1021, 1023}));
}

TEST_F(EffectLayerControlTest, ParticlePartsGiveOnlyTheirShapeHandles)
{
    // One reset serves the whole test: the table stores group row IDs from GroupRow, so the loop
    // passes false to Build to keep them valid. A reset per case would make new group rows, and
    // the IDs in the table would match none of them.
    model->Reset();
    struct Case {
        const char* what;
        std::vector<std::pair<int, qvtl::QvID>> rows;
        std::vector<qvtl::QvID> handles;
    };
    // The handle belongs to the force's shape, not the force: the selected row is forces[0]
    // itself, while the child's object ID is that of its shape.
    const qvtl::QvID force0 = forces[0]->Shape()->ID();
    const Case cases[] = {
        {"an emitter's shape", {{1701, emitter->Shape()->ID()}}, {emitter->Shape()->ID()}},
        {"a mobile emitter's shape gets no handle, and no gizmo either", {{1701, mobile->Shape()->ID()}}, {}},
        {"a deflector", {{1705, deflector->ID()}}, {deflector->Shape()->ID()}},
        {"the deflectors' group row", {{2106, GroupRow("deflectors")}}, {deflector->Shape()->ID()}},
        {"a cuboid force", {{1706, forces[0]->ID()}}, {force0}},
        {"a global force has no handle", {{1706, forces[1]->ID()}}, {}},
        {"the forces' group row: the cuboid only", {{2107, GroupRow("forces")}}, {force0}},
    };
    for (const Case& c : cases) {
        // GroupRow gives a Null ID when a key isn't found; stopping here keeps a failed lookup
        // from being read as a wrong set of handles.
        for (const auto& row : c.rows)
            ASSERT_FALSE(row.second.IsNull()) << c.what;
        auto control = Build(c.rows, false);
        EXPECT_EQ(ChildObjects(control), c.handles) << c.what;
        for (const auto& child : control->Children()) {
            EXPECT_EQ(child->ControlType(), 1017) << c.what;
            EXPECT_EQ(child->Priority(), 603) << c.what;
        }
    }
}

TEST_F(EffectLayerControlTest, LayerShapesWithoutALayerGetNoHandle)
{
    emitter->SetShape(pyxa::EmitterShapeLayer);
    deflector->SetShape(pyxa::DeflectorShape::Create(pyxa::DeflectorShapeLayer));
    auto control = Build({{1701, emitter->Shape()->ID()}, {1705, deflector->ID()}});
    EXPECT_TRUE(control->Children().empty());

    // Naming a layer gives the emitter's shape its handle; the shape's "layerID" change rebuilds.
    emitter->Shape()->Properties()->SetStaticValue("layerID", ledra::PropertyValue(layers[0]->ID()));
    // The layerID value is already set at this point, yet a message about "position" must leave
    // the children empty: the property named in the message triggers the rebuild, not the state of
    // the shape.
    kesp::ui::common::PropertyChangeMsg other;
    other.type = 1701;
    other.id = emitter->Shape()->ID();
    other.property = "position";
    control->onPropertyChange(other);
    EXPECT_TRUE(control->Children().empty()) << "another property changes nothing";
    // A copy, so type and ID stay the same and the property name is the only difference between
    // the message that is ignored and the one that rebuilds.
    kesp::ui::common::PropertyChangeMsg change = other;
    change.property = "layerID";
    control->onPropertyChange(change);
    EXPECT_EQ(ChildObjects(control), std::vector<qvtl::QvID>{emitter->Shape()->ID()});
}

TEST_F(EffectLayerControlTest, MasksAndEffectsOfAPlanarLayer)
{
    // Spreads the points along the diagonal: mask(2) gets (0, 0) and (1, 1), a path with some
    // extent, while mask(1) has a lone point at (0, 0) and so no extent for a box.
    auto mask = [&](int points) {
        auto m = ledra::Mask::Create(effectLayer->ID(), L"Mask");
        for (int i = 0; i < points; ++i)
            m->Path()->Points().PushBack(ledra::PathPoint::Create(m->Path()->ID(), {float(i), float(i)}));
        effectLayer->Masks().PushBack(m);
        return m;
    };
    auto effect = [&](int pluginType) {
        auto e = ledra::EffectInstance::Create(qvtl::QvID::Generate(), pluginType, 1, L"Effect");
        if (pluginType == ledra::EffectInstance::BehaviorEffect)
            effectLayer->BehaviorDazezov().PushBack(e);
        else
            effectLayer->Dazezov().PushBack(e);
        return e;
    };
    const auto twoPoints = mask(2);
    const auto onePoint = mask(1);
    const auto third = mask(3);
    const auto visual = effect(ledra::EffectInstance::VisualEffect);
    const auto behaviour = effect(ledra::EffectInstance::BehaviorEffect);
    const auto behaviour2 = effect(ledra::EffectInstance::BehaviorEffect);
    struct Case {
        const char* what;
        std::vector<std::pair<int, qvtl::QvID>> rows;
        std::vector<int> types;
    };
    // A lone mask or effect replaces the transform children. With two behaviour effects both sets
    // appear: 1005 and two 1008 for the effects, then 1005, 1021 and 1023 for the transform, so
    // 1005 occurs twice. Two masks still leave the transform out, but a mask together with an
    // effect falls back to the transform alone.
    const Case cases[] = {
        {"one mask of two points: its box", {{1600, twoPoints->ID()}}, {1035}},
        {"one mask of one point: nothing at all", {{1600, onePoint->ID()}}, {}},
        {"two masks: their outline and the layer's", {{1600, twoPoints->ID()}, {1600, third->ID()}}, {1034, 1022}},
        {"one behaviour effect: its control alone", {{1905, behaviour->ID()}}, {1008}},
        {"one visual effect: a quad and its control", {{1900, visual->ID()}}, {1005, 1008}},
        {"two behaviour effects: quad, controls, then the transform",
         {{1905, behaviour->ID()}, {1905, behaviour2->ID()}},
         {1005, 1008, 1008, 1005, 1021, 1023}},
        {"a mask and an effect: the transform", {{1600, twoPoints->ID()}, {1900, visual->ID()}}, {1005, 1021, 1023}},
    };
    for (const Case& c : cases) {
        auto control = Build(c.rows);
        EXPECT_EQ(Types(control), c.types) << c.what;
    }

    // The box belongs to the mask and stays selected; the single behaviour effect's control
    // works on the layer, the others on its clip window.
    auto box = Build({{1600, twoPoints->ID()}});
    auto boxControl = std::dynamic_pointer_cast<MaskBoundingBoxControl>(box->Children().at(0));
    ASSERT_TRUE(boxControl);
    EXPECT_EQ(boxControl->ObjectId(), twoPoints->ID());
    EXPECT_EQ(boxControl->ObjectKind(), 1600);
    EXPECT_EQ(boxControl->Priority(), 401);
    boxControl->setSelected(false);
    EXPECT_TRUE(boxControl->isSelected());
    box.reset();
    auto single = Build({{1905, behaviour->ID()}});
    EXPECT_FALSE(single->Children().at(0)->Object()->ClipWindow());
    single.reset();
    auto visualOnly = Build({{1900, visual->ID()}});
    EXPECT_TRUE(visualOnly->Children().at(0)->Object()->ClipWindow());
    EXPECT_EQ(visualOnly->Children().at(0)->PropertyModifiers().at(0)->PropertyName(), "clipPosition");
}

TEST_F(EffectLayerControlTest, AnUnrolledLayerSkipsTheMasksAndEffects)
{
    effectLayer->SetDimensions(ledra::LayerDimensions_3DUnrolled);
    auto m = ledra::Mask::Create(effectLayer->ID(), L"Mask");
    // On a planar layer a lone selected mask keeps the transform children away; here the gizmo and
    // the origin must appear in spite of it.
    effectLayer->Masks().PushBack(m);
    auto control = Build({{1600, m->ID()}});
    EXPECT_EQ(control->Animation()->threeDFlag(), 2);
    EXPECT_EQ(Types(control), (std::vector<int>{1021, 1023})) << "no quad off a plane, no mask controls";
    effectLayer->SetDimensions(ledra::LayerDimensions_2D);
    EXPECT_EQ(Build({{1600, m->ID()}})->Animation()->threeDFlag(), 1) << "a flat effect layer counts as planar";
}

TEST_F(EffectLayerControlTest, ASelectedClipWindowRowSwitchesToTheClipWindow)
{
    // The reset must come before the hand-made row, as a later one rebuilds the rows from the
    // shot, which holds no such row. For the same reason the control comes straight from the
    // factory below: Build would reset by default.
    model->Reset();
    // The clip window's group row under the layer's row.
    auto layerRow = model->TreeItemForID(effectLayer->ID());
    ASSERT_TRUE(layerRow);
    auto group = std::make_shared<kesp::ui::common::TreeItem>(qvtl::QvID::Generate(), 1713, QStringLiteral("Clip"));
    group->SetKey(effectLayer->ID().ToStdString() + "clipWindow");
    layerRow->AppendChild(group);
    model->Rows().Add(group);
    AddToSelection(proxy, 1501, effectLayer->ID(), false);
    AddToSelection(proxy, 1713, group->ID(), true);
    auto control = ControlFactory::Create(1016, ObjectOf(effectLayer), manager);
    ASSERT_EQ(Types(control), (std::vector<int>{1005, 1021, 1023}));
    // Looks at the first and last child, the quad and the origin; the gizmo between them isn't
    // checked.
    for (const auto& child : {control->Children().front(), control->Children().back()})
        EXPECT_EQ(child->PropertyModifiers().at(0)->PropertyName(), "clipPosition");
}

TEST_F(EffectLayerControlTest, TheArrowsOfAFlatEffectLayerDragItsPositionThroughTheOrigin)
{
    effectLayer->SetDimensions(ledra::LayerDimensions_2D);
    auto control = Build();
    ASSERT_EQ(Types(control), (std::vector<int>{1021, 1023})) << "no quad: the origin carries the position";
    std::shared_ptr<ArrowControl> arrow;
    // The arrow isn't a direct child of the layer's control, so it is taken from the manager by
    // type 1007, this layer's ID and axis 0. The static cast relies on the filter by type number.
    for (const auto& c : manager->ControlsOfType(1007, 0)) {
        auto candidate = std::static_pointer_cast<ArrowControl>(c);
        if (candidate->ObjectId() == effectLayer->ID() && candidate->Axis() == 0)
            arrow = candidate;
    }
    ASSERT_TRUE(arrow);
    const auto start = boost::get<Point3>(effectLayer->Properties()->StaticValue("position"));
    auto* stack = document->CommandProcessor().UndoStack();
    const int before = stack->count();
    // Gives Qt a real press and release around the drag; the arrow itself is fed through
    // MouseState and not through this widget.
    QWidget view;
    view.resize(100, 100);
    // The press has to land on the arrow: a point 35 units along its axis from the object's
    // position, turned into view coordinates and rounded to whole pixels.
    const QPointF cone =
        arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), arrow->AxisVector(), 35.0f));
    MouseState mouse;
    mouse.Press(int(std::lround(cone.x())), int(std::lround(cone.y())), Qt::LeftButton, 0);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(arrow->mousePress(mouse));
    for (int i = 0; i < 3; ++i) {
        // The previous position is stored before x moves; the other way round the step would be
        // zero. Three steps of 10 give 30 view pixels, and 30 / 0.5 = 60 units of position, which
        // must end up as a single undo entry.
        mouse.previousX = mouse.x;
        mouse.previousY = mouse.y;
        mouse.x += 10;
        arrow->mouseDrag(mouse);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    const auto end = boost::get<Point3>(effectLayer->Properties()->StaticValue("position"));
    EXPECT_NEAR(end.x - start.x, 60.0f, 0.5f) << "30 view pixels at zoom 0.5";
    EXPECT_EQ(end.y, start.y);
    EXPECT_EQ(stack->count(), before + 1) << "one undo entry";
}

} // namespace
