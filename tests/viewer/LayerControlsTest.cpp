// The children that the layer, point-layer, light and camera controls build for each selection
// and view, on a real composite shot whose model holds masks, effects, lights and cameras with
// their rows.

#include "ControlFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/LayerControls.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/trackercontrols/TrackingPathControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Rows = std::vector<std::pair<int, qvtl::QvID>>;

namespace {

using zdtest::ChildTypes;

// Each test puts the model into a known selection and view state, has the factory build a control
// from its numeric code, and compares the child types as an ordered list, so a change in child
// order fails as surely as a missing child. Because children depend on state set beforehand, the
// order is always the same: attach objects to the layer, reset the model, set the view, select,
// then create.
class LayerControlsTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        // Two layers are needed: layers[0] is the one whose control is built, and layers[1]
        // supplies the foreign mask and the foreign visibility change that test how far a layer
        // looks beyond itself.
        BuildLayers(2);
    }

    // Sets the parent before the layer joins the shot and hands the same pointer back. The model
    // is not reset here: callers first attach effects and then call model->Reset() once, before
    // they select anything.
    template <typename L>
    std::shared_ptr<L> Add(const std::shared_ptr<L>& extra)
    {
        extra->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        shot->Layers().PushBack(extra);
        return extra;
    }

    /// Clears the selection, selects the rows (the first being the object itself when asked)
    /// and builds the control of `code` for the layer.
    std::shared_ptr<Control> Build(int code, const std::shared_ptr<ledra::AbstractLayer>& l, const Rows& rows,
                                   bool selectLayer = true)
    {
        // The empty selection goes out through the model first, so that no row of an earlier case
        // is still selected when the next one is built.
        kesp::ui::common::SelectionChangedMsg clear({}, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(clear);
        // With selectLayer false and no rows, nothing is added after the clear, which is how the
        // unselected cases are made.
        if (selectLayer)
            AddToSelection(proxy, ObjectOf(l)->DataType(), l->ID(), false);
        for (const auto& row : rows)
            AddToSelection(proxy, row.first, row.second, true);
        // Creation comes last, so the selection and view state already in force decide which
        // children the new control gets.
        return ControlFactory::Create(code, ObjectOf(l), manager);
    }

    // Hands the message straight to the control, with only the field number filled in. A test that
    // cares which object changed has to build its own message and set the id.
    static void FieldChange(const std::shared_ptr<Control>& control, int field)
    {
        kesp::ui::common::FieldChangeMsg message;
        message.field = field;
        control->onFieldChange(message);
    }

    // These two write straight into the active view state and send no message, so tests call them
    // before Build. The values stay until changed, which is why the tests switch motion paths off
    // again after a case that needs them.
    void View(int viewType) { proxy->ActiveViewState().viewType = viewType; }
    void MotionPaths(bool on) { proxy->ActiveViewState().showMotionPath = on; }
};

TEST_F(LayerControlsTest, LayerChildrenBySelection)
{
    const auto& l = layers[0];
    const auto twoPoints = MaskOf(l, 2);
    const auto onePoint = MaskOf(l, 1);
    const auto visual = EffectOf(l, ledra::EffectInstance::VisualEffect);
    const auto behaviour = EffectOf(l, ledra::EffectInstance::BehaviorEffect);
    const auto otherMask = MaskOf(layers[1], 2);
    // The reset follows the last added mask or effect, because the cases below select these
    // objects by the ids of their rows.
    model->Reset();
    struct Case {
        const char* what;
        // Each pair is a row type and an id: 1600 for a mask, 1900 for a visual effect, 1905 for a
        // behaviour. The layer itself is selected by Build and is not listed.
        Rows rows;
        bool motionPaths;
        std::vector<int> types;
    };
    // The place of the path differs by case: for the layer alone, 1044 follows the origin 1023,
    // but with one behaviour selected it comes before it. Selected masks replace the quad 1005
    // altogether, while a single effect keeps it and drops the transform group 1021.
    const Case cases[] = {
        {"the layer alone: quad, transform group, origin", {}, false, {1005, 1021, 1023}},
        {"with motion paths shown, the path too", {}, true, {1005, 1021, 1023, 1044}},
        {"one mask of two points: its box", {{1600, twoPoints->ID()}}, true, {1035}},
        {"one mask of one point: nothing", {{1600, onePoint->ID()}}, false, {}},
        {"two masks: the mask outline", {{1600, twoPoints->ID()}, {1600, onePoint->ID()}}, false, {1034}},
        {"another layer's mask counts for nothing", {{1600, otherMask->ID()}}, false, {1005, 1021, 1023}},
        {"one effect: quad and its control", {{1900, visual->ID()}}, true, {1005, 1008}},
        {"one behaviour: quad, control, path, origin", {{1905, behaviour->ID()}}, true, {1005, 1008, 1044, 1023}},
        {"one behaviour without paths: quad and control", {{1905, behaviour->ID()}}, false, {1005, 1008}},
        {"two effects: nothing", {{1900, visual->ID()}, {1905, behaviour->ID()}}, true, {}},
    };
    for (const Case& c : cases) {
        MotionPaths(c.motionPaths);
        auto control = Build(1002, l, c.rows);
        EXPECT_EQ(control->ControlType(), 1002);
        // The priority belongs to the layer control itself and must hold in every case, even those
        // that give no children.
        EXPECT_EQ(control->Priority(), 601);
        EXPECT_EQ(ChildTypes(control), c.types) << c.what;
    }
    MotionPaths(false);
    EXPECT_EQ(ChildTypes(Build(1002, l, {}, false)), std::vector<int>{1005})
        << "unselected: the quad a click selects by";

    // Each condition is undone before the next is set, so that an empty child list can only be put
    // down to the one being tested.
    l->SetLocked(true);
    EXPECT_TRUE(Build(1002, l, {})->Children().empty()) << "locked";
    l->SetLocked(false);
    // This test never moves the playhead, so a later start leaves it ahead of the layer's first
    // frame.
    l->SetStartFrame(50);
    EXPECT_TRUE(Build(1002, l, {})->Children().empty()) << "outside its span";
    l->SetStartFrame(0);

    l->SetDimensions(ledra::LayerDimensions_3DUnrolled);
    EXPECT_EQ(ChildTypes(Build(1002, l, {})), std::vector<int>{1018}) << "unrolled: the point control";
    auto layerProxy = MakeLayerProxy(model, nullptr);
    // A control manager is tied to one proxy, so the layer viewer needs its own; the same layer
    // and code then give a different result from the main viewer's.
    auto layerManager = std::make_shared<ControlManager>(layerProxy);
    auto inLayerViewer = ControlFactory::Create(1002, ObjectOf(l), layerManager);
    ASSERT_TRUE(inLayerViewer);
    EXPECT_TRUE(inLayerViewer->Children().empty()) << "unrolled in the layer viewer: nothing";
}

TEST_F(LayerControlsTest, LayerRebuildsOnItsFieldsOnly)
{
    auto control = Build(1002, layers[0], {});
    ASSERT_FALSE(control->Children().empty());
    // A rebuild shows as a different child object, even when its type is the same. Holding the old
    // child here also keeps it alive, so a new one cannot turn up at the same address and look
    // unchanged.
    const auto quad = control->Children().front();
    FieldChange(control, 3004);
    EXPECT_EQ(control->Children().front(), quad) << "3004 rebuilds nothing";
    kesp::ui::common::PropertyChangeMsg property;
    // The message names this very layer and a property that moves it, so the missing rebuild is
    // not owed to a mismatched id.
    property.id = layers[0]->ID();
    property.type = 1500;
    property.property = "position";
    control->onPropertyChange(property);
    EXPECT_EQ(control->Children().front(), quad) << "a property edit rebuilds nothing";
    // A visibility change of the other layer rebuilds this one's children.
    kesp::ui::common::FieldChangeMsg visible;
    visible.field = 3001;
    visible.id = layers[1]->ID();
    control->onFieldChange(visible);
    // Checked again because the rebuild replaces the list, and front() on an empty one is
    // undefined.
    ASSERT_FALSE(control->Children().empty());
    EXPECT_NE(control->Children().front(), quad);
}

TEST_F(LayerControlsTest, PointLayerChildrenAndPlayheadRebuild)
{
    auto point = Add(ledra::PointLayer::Create(L"Point", 0, 100));
    const auto visual = EffectOf(point, ledra::EffectInstance::VisualEffect);
    const auto behaviour = EffectOf(point, ledra::EffectInstance::BehaviorEffect);
    // The second behaviour is there to show that a point layer gives one 1008 per selected
    // behaviour, where the layer control gives nothing for two effects.
    const auto behaviour2 = EffectOf(point, ledra::EffectInstance::BehaviorEffect);
    model->Reset();
    struct Case {
        const char* what;
        Rows rows;
        bool motionPaths;
        std::vector<int> types;
    };
    // A selected behaviour takes the place of the transform group 1021, while the origin 1023
    // stays last in every case. The path, when shown, comes first here, not last as on an ordinary
    // layer.
    const Case cases[] = {
        {"the layer alone", {}, false, {1021, 1023}},
        {"with paths", {}, true, {1044, 1021, 1023}},
        {"one behaviour", {{1905, behaviour->ID()}}, false, {1008, 1023}},
        {"two behaviours", {{1905, behaviour->ID()}, {1905, behaviour2->ID()}}, false, {1008, 1008, 1023}},
        // A point layer shows no visual effects: its tree has no row for one to select.
        {"a visual effect", {{1900, visual->ID()}}, false, {1021, 1023}},
        {"a behaviour and a visual effect", {{1905, behaviour->ID()}, {1900, visual->ID()}}, false, {1008, 1023}},
    };
    for (const Case& c : cases) {
        MotionPaths(c.motionPaths);
        auto control = Build(1018, point, c.rows);
        EXPECT_EQ(control->Priority(), 604);
        EXPECT_EQ(ChildTypes(control), c.types) << c.what;
    }
    MotionPaths(false);
    auto control = Build(1018, point, {});
    // With paths off and only the layer selected the children are 1021 and 1023, so the last one
    // is the origin. Keeping the pointer lets the checks below tell a rebuilt origin from the old
    // one.
    const auto origin = control->Children().back();
    FieldChange(control, 3004);
    EXPECT_EQ(control->Children().back(), origin);
    // The model's frame moves before the control hears of field 2609, so the rebuild sees the new
    // frame. Frame 10 is inside the layer's span of 0 to 100, so the children are replaced and not
    // removed.
    model->SetPlayheadFrame(10, false);
    FieldChange(control, 2609);
    EXPECT_NE(control->Children().back(), origin) << "a playhead move rebuilds the point's children";
    point->SetLocked(true);
    EXPECT_TRUE(Build(1018, point, {})->Children().empty());
}

TEST_F(LayerControlsTest, CameraChildrenByViewAndSelection)
{
    // The first camera is the shot's active one.
    auto active = Add(ledra::CameraLayer::Create(L"Active", 0, 100));
    auto other = Add(ledra::CameraLayer::Create(L"Other", 0, 100));
    const auto behaviour = EffectOf(other, ledra::EffectInstance::BehaviorEffect);
    const auto behaviour2 = EffectOf(other, ledra::EffectInstance::BehaviorEffect);
    const auto visual = EffectOf(other, ledra::EffectInstance::VisualEffect);
    model->Reset();
    ASSERT_TRUE(proxy->ActiveCameraLayer());
    const auto activeLayer = proxy->ActiveCameraLayer();
    // Picked by comparing ids, so the flat view case gets a camera that is not the active one
    // whichever of the two the proxy reports.
    const auto notActive = activeLayer->ID() == active->ID() ? other : active;
    struct Case {
        const char* what;
        std::shared_ptr<ledra::CameraLayer> camera;
        int view;
        bool selected;
        Rows rows;
        std::vector<int> types;
    };
    const auto activeCamera = std::static_pointer_cast<ledra::CameraLayer>(activeLayer);
    // The view numbers read as 0 for the flat view, 1 for the active camera's own, 2 for
    // perspective and 7 for top. The active camera has no children in the first two; losing the
    // selection costs it the arrows 1019 but not the origin.
    const Case cases[] = {
        {"the active camera in the flat view: nothing", activeCamera, 0, true, {}, {}},
        {"the active camera through itself: nothing", activeCamera, 1, true, {}, {}},
        {"the active camera in the perspective view", activeCamera, 2, true, {}, {1023, 1019}},
        {"unselected in the top view: the origin", activeCamera, 7, false, {}, {1023}},
        {"another camera in the flat view", notActive, 0, true, {}, {1023, 1019}},
    };
    for (const Case& c : cases) {
        View(c.view);
        auto control = Build(1038, c.camera, c.rows, c.selected);
        EXPECT_EQ(control->Priority(), 614);
        EXPECT_EQ(ChildTypes(control), c.types) << c.what;
    }
    // The loop ends in the flat view, so the perspective view is set again for the behaviour
    // cases. There each selected behaviour adds a 1008 ahead of the origin, and the arrows 1019
    // disappear.
    View(2);
    EXPECT_EQ(ChildTypes(Build(1038, other, {{1905, behaviour->ID()}, {1905, behaviour2->ID()}})),
              (std::vector<int>{1008, 1008, 1023}))
        << "two behaviours";
    // A camera shows no visual effects: its tree has no row for one to select.
    EXPECT_EQ(ChildTypes(Build(1038, other, {{1905, behaviour->ID()}, {1900, visual->ID()}})),
              (std::vector<int>{1008, 1023}))
        << "a behaviour and a visual effect";
    // The camera is selected along with the effect, so the result is the same as for the camera
    // alone.
    EXPECT_EQ(ChildTypes(Build(1038, other, {{1900, visual->ID()}})), (std::vector<int>{1023, 1019}))
        << "a visual effect";
    EXPECT_EQ(ChildTypes(Build(1038, other, {{1905, behaviour->ID()}})), (std::vector<int>{1008, 1023}))
        << "one behaviour";
    MotionPaths(true);
    EXPECT_EQ(ChildTypes(Build(1038, other, {})), (std::vector<int>{1044, 1023, 1019}));
    MotionPaths(false);
    other->SetLocked(true);
    EXPECT_TRUE(Build(1038, other, {})->Children().empty());
}

TEST_F(LayerControlsTest, LightChildrenByTypeAndView)
{
    auto light = Add(ledra::LightLayer::Create(L"Light", ledra::LightType_Point, 0, 100));
    const auto visual = EffectOf(light, ledra::EffectInstance::VisualEffect);
    model->Reset();
    View(2);
    struct Case {
        const char* what;
        ledra::LightType type;
        int view;
        bool selected;
        std::vector<int> types;
        // Left empty for cases without a group 1042, and the loop then skips the group checks.
        std::vector<int> groupTypes;
    };
    const Case cases[] = {
        {"point: the group", ledra::LightType_Point, 2, true, {1042}, {1023, 1043, 1019}},
        {"point unselected in a side view: the group with the origin",
         ledra::LightType_Point,
         5,
         false,
         {1042},
         {1023}},
        {"point unselected in the flat view: nothing", ledra::LightType_Point, 0, false, {}, {}},
        {"spot: the cone", ledra::LightType_Spot, 2, true, {1040}, {}},
        {"directional: origin and arrows", ledra::LightType_Directional, 2, true, {1023, 1019}, {}},
        {"ambient: nothing", ledra::LightType_Ambient, 2, true, {}, {}},
    };
    for (const Case& c : cases) {
        // One light serves all cases, so its type has to be switched before Build, which picks the
        // children by it.
        light->SetLightSourceType(c.type);
        View(c.view);
        auto control = Build(1039, light, {}, c.selected);
        EXPECT_EQ(control->Priority(), 615);
        EXPECT_EQ(ChildTypes(control), c.types) << c.what;
        // A missing group has already failed the check above; the guard only keeps front() from
        // being called on an empty list.
        if (!c.groupTypes.empty() && !control->Children().empty()) {
            const auto group = control->Children().front();
            EXPECT_EQ(group->Priority(), 617);
            // Views 0 and 1 are left out, which fits the flat view case above, where the
            // unselected light has no children at all.
            EXPECT_EQ(group->ExistViews(), (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
            EXPECT_EQ(ChildTypes(group), c.groupTypes) << c.what;
        }
    }
    // The loop leaves the light ambient, a type with no children. Without this change the locking
    // check below would pass on a list that was empty from the start.
    light->SetLightSourceType(ledra::LightType_Spot);
    View(2);
    // A light shows no visual effects: selecting one leaves the light's own control.
    EXPECT_EQ(ChildTypes(Build(1039, light, {{1900, visual->ID()}})), (std::vector<int>{1040}));
    // Unlike the other locking checks, this one builds the control first and locks afterwards, so
    // it tests that an existing control drops its children on field 3001, not that a new one
    // starts without them.
    auto control = Build(1039, light, {});
    light->SetLocked(true);
    FieldChange(control, 3001);
    EXPECT_TRUE(control->Children().empty()) << "locking removes the cone at the next refresh";
}

TEST_F(LayerControlsTest, TrackingControlsInTheLayerViewer)
{
    // Trackers are shown on layers of footage: the layer shows a clip with video of the plane's size.
    const auto& l = layers[0];
    auto footage = ledra::MediaAsset::Create(L"/footage/track.mov");
    footage->SetMediaInfo(true, false, 200, 100, 25.0, 100);
    project->Assets().All().PushBack(footage);
    l->SetAssetID(footage->ID());
    auto first = ledra::Tracker::Create(l->ID(), L"Track 1", 10, 20);
    auto second = ledra::Tracker::Create(l->ID(), L"Track 2", 10, 20);
    // The secondary points are made visible because a hidden one gets no outline, as a case
    // further down shows, and the expected lists count one for each tracker.
    first->SecondaryTrackingPoint()->SetVisible(true);
    second->SecondaryTrackingPoint()->SetVisible(true);
    // Only the first tracker is attached for now; the second waits until the single-tracker cases
    // are done, since the results depend on how many the layer has.
    l->Trackers().PushBack(first);
    model->Reset();
    auto layerProxy = MakeLayerProxy(model, nullptr);
    ASSERT_EQ(layerProxy->ProxyType(), 2);
    auto layerManager = std::make_shared<ControlManager>(layerProxy);
    // The tracks group is found by a key made of the layer's id followed by "tracks", and its row
    // id is what the cases select.
    const auto tracksGroup = model->Rows().FindByKey(l->ID().ToStdString() + "tracks");
    ASSERT_TRUE(tracksGroup);
    const auto p1 = first->PrimaryTrackingPoint(), s1 = first->SecondaryTrackingPoint();
    ASSERT_TRUE(model->TreeItemForID(p1->ID()));

    struct Case {
        const char* what;
        Rows rows;
        bool paths;
        std::vector<int> types;
    };
    // Does for the layer viewer what Build does for the main one: sets the path option, clears the
    // selection, selects the layer and the rows, then creates the control. It returns the control
    // so that a caller can look into its children.
    auto check = [&](const Case& c) -> std::shared_ptr<Control> {
        layerProxy->ActiveViewState().showMotionTrackingPaths = c.paths;
        kesp::ui::common::SelectionChangedMsg clear({}, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(clear);
        AddToSelection(layerProxy, 1500, l->ID(), false);
        for (const auto& row : c.rows)
            AddToSelection(layerProxy, row.first, row.second, true);
        auto control = ControlFactory::Create(1002, ObjectOf(l), layerManager);
        // A null control is reported with ADD_FAILURE and returned, since the fatal assertions of
        // the test library only work in functions that return void. A caller that uses the result
        // must check it.
        if (!control) {
            ADD_FAILURE() << c.what << ": no control";
            return control;
        }
        EXPECT_EQ(ChildTypes(control), c.types) << c.what;
        return control;
    };
    // One tracker (k = 1).
    const Case one[] = {
        {"the layer alone: none", {}, false, {}},
        {"the tracks group: both outlines", {{2402, tracksGroup->ID()}}, false, {1048, 1048}},
        {"the tracker: both outlines and paths", {{2400, first->ID()}}, true, {1048, 1054, 1048, 1054}},
        {"the primary point: its control, the secondary's outline", {{2401, p1->ID()}}, false, {1047, 1048}},
        {"the primary point with paths", {{2401, p1->ID()}}, true, {1047, 1054, 1048, 1054}},
        {"the secondary point: its control, the primary's outline", {{2401, s1->ID()}}, false, {1047, 1048}},
        {"both points: both outlines", {{2401, p1->ID()}, {2401, s1->ID()}}, false, {1048, 1048}},
    };
    for (const Case& c : one)
        check(c);
    // The outline control stands for the layer and is added and drawn unselected in view 0.
    layerProxy->ActiveViewState().viewType = 0;
    auto outlined = check({"", {{2401, p1->ID()}}, false, {1047, 1048}});
    ASSERT_TRUE(outlined);
    // The primary point's control is at index 0, so index 1 should be the outline of the
    // unselected secondary. The type list alone cannot tell which point an outline is for, so the
    // cast and the check on Point() settle it.
    const auto outline = std::dynamic_pointer_cast<Tracking2DOutlineControl>(outlined->Children().at(1));
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->Point(), s1);
    EXPECT_EQ(outline->ObjectId(), l->ID());
    EXPECT_EQ(outline->Priority(), 619);
    EXPECT_EQ(outline->ExistViews(), std::set<int>{0});
    EXPECT_EQ(outline->DrawViews(), std::set<int>{0});

    // Visibility is put back after this case, because the two-tracker cases below select this same
    // point and expect two outlines.
    s1->SetVisible(false);
    check({"the primary point, the secondary hidden: its control only", {{2401, p1->ID()}}, false, {1047}});
    s1->SetVisible(true);

    // Two trackers (k = 2).
    l->Trackers().PushBack(second);
    model->Reset();
    const auto p2 = second->PrimaryTrackingPoint();
    // With two trackers the group no longer gives outlines, and points from different trackers
    // cancel each other out, while a selection within one tracker still works as before.
    const Case two[] = {
        {"the tracks group: none", {{2402, tracksGroup->ID()}}, false, {}},
        {"one tracker: its outlines only", {{2400, second->ID()}}, false, {1048, 1048}},
        {"two points of one tracker: its outlines", {{2401, p1->ID()}, {2401, s1->ID()}}, false, {1048, 1048}},
        {"points of two trackers: none", {{2401, p1->ID()}, {2401, p2->ID()}}, false, {}},
        {"one point of the second", {{2401, p2->ID()}}, false, {1047, 1048}},
    };
    for (const Case& c : two) {
        // The group's id in the table was taken before the last reset, so this case looks the row
        // up again by its key and selects the current one. All other cases use ids of the tracking
        // objects themselves and go through unchanged.
        if (c.rows.size() == 1 && c.rows[0].first == 2402)
            check(
                {c.what, {{2402, model->Rows().FindByKey(l->ID().ToStdString() + "tracks")->ID()}}, c.paths, c.types});
        else
            check(c);
    }

    // A layer under 3 x 3 pixels gets no tracking controls.
    auto tiny = ledra::SolidAsset::Create(L"Tiny", ledra::KespColor(1.0f, 1.0f, 1.0f, 1.0f, false), 2, 2, 1.0);
    project->Assets().All().PushBack(tiny);
    // The trackers stay on the layer and only its asset changes; the point selected below is one
    // that gave controls earlier.
    l->SetAssetID(tiny->ID());
    model->Reset();
    check({"a 2 x 2 layer: none", {{2401, p1->ID()}}, false, {}});
}

} // namespace
