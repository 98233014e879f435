// The panel's action states follow the changes its shot reports: each kind of message and each
// field number refreshes the states it can alter and leaves the others alone; a change posted by
// another panel of the same shot shows here too; and the selection decides the transform, export,
// camera and key-frame navigation entries.

#include "../tools/ToolsShotFixture.h"
#include "ActionsShotFixture.h"
#include "StoreOfShots.h"

#include "common/DataField.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/MoveKeyFrameMsg.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"
#include "composition/actions/KeyFrameTypeActionGroup.h"
#include "composition/actions/TimelineActionSet.h"
#include "composition/actions/ToolActionSet.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "prerender/ProxyMediaManager.h"
#include "prerender/ProxyMediaMenu.h"
#include "widgets/ExportCompositionActionGroup.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

using namespace kesp::ui;
using namespace kesp::ui::common;
using namespace kesp::ledra;
using kesp::ui::composition::CompositionActions;

namespace {

// Keeps a live action collection over a prepared shot and checks that its Qt states follow
// messages and selections. Messages go either straight into the collection's `OnMessage` or
// through the shared `model`, and the tests then read visibility, enabling and check marks back
// from the actions. The set-up gives the document a render store and a proxy manager, and the
// layer three opacity keys, before it creates the collection. The first test spoils every state
// and sees which ones a message repairs. The others compare states with a second panel or with a
// table of selections and playhead positions.
class ActionStateMessagesTest : public zdtest::ActionsShotFixture {
protected:
    void SetUp() override
    {
        // Calls the tools' fixture directly and passes over `ActionsShotFixture::SetUp`, which
        // would create the collection at once. Here it is created at the end, when managers, keys
        // and rows are in place.
        zdtest::ToolsShotFixture::SetUp();
        store = std::make_shared<zdtest::StoreOfShots>();
        // With the shot among the held ones the clear-cache action is enabled, so its right state
        // is known and spoiling it means disabling it.
        store->held = {shot->ID()};
        document->SetRenderManager(store);
        document->SetProxyMediaManager(
            std::make_shared<proxy::ProxyMediaManager>(document, proxy::ProxyMediaManager::MediaSwitches{}));
        KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
        // Each value equals the key's frame number at 25 frames a second: 1000 ms gives 1000 / 40
        // = 25. The middle key, `keys[1]`, is the one the tests select.
        for (const int ms : {0, 1000, 2000}) {
            keys.push_back(KeyFrame::Create(ms, PropertyValue(float(ms) / 40), KeyFrame::TemporalLinear));
            list.Add(keys.back());
        }
        // The keys were added straight to the layer, so the model is rebuilt before the row is
        // looked up.
        model->Reset();
        opacityRow = model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
        ASSERT_TRUE(opacityRow);
        MakeActions();
    }
    void TearDown() override
    {
        // The base releases the actions first, while the document still has the managers they were
        // built with. Only then are the managers taken away.
        zdtest::ActionsShotFixture::TearDown();
        document->SetProxyMediaManager(nullptr);
        document->SetRenderManager(nullptr);
    }
    void Select(const Selection& items)
    {
        // Goes through the model, unlike the field messages, which the tests hand to the actions
        // themselves.
        SelectionChangedMsg select(items, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(select);
    }
    QAction* AddToExport() const
    {
        // The entry is found by its shown text, so a renamed entry gives null. Both tests that use
        // it assert it first.
        for (QAction* action : actions->TimelineActions().exportGroup->actions()) {
            if (action->text() == QStringLiteral("Add to Export"))
                return action;
        }
        return nullptr;
    }

    std::shared_ptr<zdtest::StoreOfShots> store;
    std::vector<KeyFramePtr> keys;
    std::shared_ptr<TreeItem> opacityRow;
};

/// One state an update sets: how to read it and how to spoil it so that a run shows.
struct Probe {
    std::function<bool()> read;
    std::function<void(bool)> write;
};

FieldChangeMsg Field(int field, const qvtl::QvID& id)
{
    // Only the sender's id and the field number are filled in. No new value travels with the
    // message, so a state that comes right afterwards was read from the shot or the model.
    FieldChangeMsg change;
    change.id = id;
    change.field = field;
    return change;
}

// A refresh can't be seen when the state is already right, so each probe is flipped first and one
// that returns to its right value was refreshed. For field 2619 "snapping" starts checked, is
// spoiled to unchecked and must read checked again, while "blend" must still be spoiled.
TEST_F(ActionStateMessagesTest, EachMessageRefreshesTheStatesItCanAlterAndNoOthers)
{
    CompositionActions& a = *actions;
    const auto visible = [](QAction* action) {
        return Probe{[action] { return action->isVisible(); }, [action](bool on) { action->setVisible(on); }};
    };
    const auto enabled = [](QObject* object) {
        // A group and a single action have no common base with `setEnabled`, so the object is
        // tried as a group first and otherwise taken as an action.
        if (auto* group = qobject_cast<QActionGroup*>(object))
            return Probe{[group] { return group->isEnabled(); }, [group](bool on) { group->setEnabled(on); }};
        auto* action = qobject_cast<QAction*>(object);
        return Probe{[action] { return action->isEnabled(); }, [action](bool on) { action->setEnabled(on); }};
    };
    const auto checked = [](QAction* action) {
        return Probe{[action] { return action->isChecked(); }, [action](bool on) { action->setChecked(on); }};
    };
    // The keys are the names used in the `refreshed` sets below. A misspelt name there makes the
    // test fail, because the real probe is then expected to stay spoiled.
    const std::map<std::string, Probe> probes = {
        {"cache", enabled(a.Action(CompositionActions::ClearTimelineCache))},
        {"proxy menu", visible(a.ProxyMenu()->menuAction())},
        {"use proxy", visible(a.UseProxyAction())},
        {"navigation", enabled(a.Action(CompositionActions::ToggleKeyframes))},
        {"snapping", checked(a.Action(CompositionActions::Snapping))},
        {"options", visible(a.LayerMenu(CompositionActions::OptionsMenu)->menuAction())},
        {"dimension", visible(a.LayerMenu(CompositionActions::DimensionMenu)->menuAction())},
        {"blend", visible(a.LayerMenu(CompositionActions::BlendMenu)->menuAction())},
        {"type", visible(a.LayerMenu(CompositionActions::TypeMenu)->menuAction())},
        {"temporal", enabled(a.KeyFrameTypeGroup())},
        {"spatial", visible(a.SpatialInterpolationMenu()->menuAction())},
        {"export", enabled(AddToExport())},
        {"select all", visible(Edit().selectAll)},
        // The tool's own action: spoiling it checks another tool of the exclusive group.
        {"tool",
         Probe{[&a] { return a.Action(CompositionActions::SelectionTool)->isChecked(); },
               [&a](bool on) {
                   a.Action(on ? CompositionActions::SelectionTool : CompositionActions::DragTool)->setChecked(true);
               }}},
    };
    // The probes only store the pointer while the map is built, so a missing entry is caught here,
    // before the first read or write.
    ASSERT_TRUE(AddToExport());
    const qvtl::QvID shotId = shot->ID();
    const qvtl::QvID layerId = layer->ID();
    struct Case {
        std::string what;
        std::function<void()> post;
        std::set<std::string> refreshed;
    };
    // The number and the id are captured by value because the posted function runs later, in the
    // loop, when the arguments of this call are gone.
    const auto field = [&](int number, const qvtl::QvID& id) {
        return [&a, number, id] { a.OnMessage(Field(number, id)); };
    };
    const std::set<std::string> cache{"cache"};
    const std::set<std::string> keyFrames{"navigation", "temporal", "spatial"};
    // An empty set is a real expectation: every probe must still be spoiled after that message.
    // Field 4010 lies one past the key-frame range, which ends at 4009.
    std::vector<Case> cases = {
        {"1704", field(1704, shotId), cache},
        {"1710", field(1710, shotId), cache},
        {"2506 width", field(FieldAssetWidth, shotId), cache},
        {"2507 height", field(FieldAssetHeight, shotId), cache},
        {"2601 duration", field(FieldCompositeShotDuration, shotId), cache},
        {"2607 in point", field(FieldCompositeShotInPoint, shotId), cache},
        {"2608 out point", field(FieldCompositeShotOutPoint, shotId), cache},
        {"3005 layer start", field(FieldLayerStart, layerId), cache},
        {"3006 layer end", field(FieldLayerEnd, layerId), cache},
        {"2501", field(2501, layerId), {"proxy menu", "use proxy", "cache"}},
        {"2609 playhead", field(FieldCompositeShotCTI, shotId), {"navigation"}},
        {"2619 snap mode", field(FieldCompositeShotTimelineSnapMode, shotId), {"snapping"}},
        {"2625 pre-render", field(2625, shotId), {}},
        {"2814 media proxy", field(2814, qvtl::QvID::Generate()), {"proxy menu", "use proxy"}},
        {"3001 visibility", field(FieldLayerVisibility, layerId), {"options", "cache"}},
        {"3002 muting", field(FieldLayerMuting, layerId), {"options"}},
        {"3008 motion blur", field(FieldLayerMotionBlur, layerId), {"options"}},
        {"3105 waveform", field(FieldAssetLayerShowWaveform, layerId), {"options"}},
        {"3007 dimension", field(FieldLayerDimensions, layerId), {"dimension"}},
        {"3009 blend mode", field(FieldLayerBlendMode, layerId), {"blend"}},
        {"3050 use proxy", field(FieldLayerUseProxyMedia, layerId), {"proxy menu"}},
        {"3301 light type", field(FieldLightLayerType, layerId), {"type"}},
        {"5013 tool", field(FieldCompositeShotTimelineTool, shotId), {"tool"}},
        {"3000 another field", field(3000, layerId), {}},
        {"3999 another field", field(3999, layerId), {}},
        {"4010 past the key-frame fields", field(4010, layerId), {}},
        {"layer inserted",
         [&] { a.OnMessage(InsertMsg(TypeAssetLayer, boost::any(std::shared_ptr<AbstractLayer>(layer)), shotId, 0)); },
         {"export", "select all", "cache"}},
        {"layer removed",
         [&] {
             // The layer is wrapped as a pointer to its base class, since `boost::any` gives a
             // value back only as the exact type that was put in.
             a.OnMessage(RemoveMsg(TypeAssetLayer, boost::any(std::shared_ptr<AbstractLayer>(layer)), shotId, 0, 0));
         },
         {"export", "select all", "cache"}},
        {"mask inserted", [&] { a.OnMessage(InsertMsg(1600, boost::any(masks[0]), layerId, 0)); }, {}},
        {"mask removed", [&] { a.OnMessage(RemoveMsg(1600, boost::any(masks[0]), layerId, 0, 0)); }, {}},
        {"key frame moved", [&] { a.OnMessage(MoveKeyFrameMsg()); }, {"navigation"}},
        {"key frame field", [&] { a.OnMessage(KeyFrameFieldChangeMsg()); }, {"temporal"}},
        {"selection changed",
         [&] {
             // The same items as at the top of the loop, so the recorded right states still hold.
             // Another selection could give other states, and a refresh would then look like none.
             Select(
                 {{TypeAssetLayer, {layerId}}, {TypePropertyRow, {opacityRow->ID()}}, {TypeKeyFrame, {keys[1]->ID()}}});
         },
         {}},
    };
    // A selection change runs every selection-dependent update, the cache actions aside.
    for (const auto& [name, probe] : probes) {
        // `cases.back()` is the selection case only at this point, so this has to run before the
        // loop below appends more cases.
        if (name != "cache" && name != "snapping" && name != "tool")
            cases.back().refreshed.insert(name);
    }
    // Ten cases, 4000 to 4009, each refreshing the three key-frame states.
    for (int number = 4000; number <= 4009; ++number)
        cases.push_back({std::to_string(number), field(number, layerId), keyFrames});

    // Frame 12 lies between the first two keys, at frames 0 and 25.
    model->SetPlayheadFrame(12, false);
    // The mode has to be on or off here: with another mode the update leaves the entry alone, and
    // the spoiled check mark would stay although the message was handled.
    shot->SetTimelineSnapMode(SnapMode_On);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every probe at the state its update gives for this selection, then spoiled.
        Select({{TypeAssetLayer, {layerId}}, {TypePropertyRow, {opacityRow->ID()}}, {TypeKeyFrame, {keys[1]->ID()}}});
        // A selection change doesn't run the cache, snapping and tool updates, so these three are
        // brought to their right states one by one. Without that, the spoiled values of the
        // previous case would be recorded as right.
        a.UpdateTimelineCacheActions();
        a.OnMessage(Field(FieldCompositeShotTimelineSnapMode, shotId));
        a.OnMessage(Field(FieldCompositeShotTimelineTool, shotId));
        std::map<std::string, bool> right;
        for (const auto& [name, probe] : probes) {
            right[name] = probe.read();
            probe.write(!right[name]);
            // A write without effect would leave the right value standing and count as a refresh
            // for every message, so the case stops here.
            ASSERT_NE(probe.read(), right[name]) << name;
        }
        c.post();
        for (const auto& [name, probe] : probes) {
            // Reading the right value again proves the update ran, because the loop above left the
            // opposite value in place.
            const bool ran = probe.read() == right[name];
            EXPECT_EQ(ran, c.refreshed.count(name) == 1) << name;
        }
    }
}

TEST_F(ActionStateMessagesTest, ASnapModeSetInAnotherPanelOfTheShotChecksSnappingHere)
{
    QWidget otherPanel;
    // Declared after its widget, so this hold on the collection is released before the widget is
    // destroyed.
    const auto other = CompositionActions::Create(model, &otherPanel, shot->ID());
    QAction* here = actions->Action(CompositionActions::Snapping);
    QAction* there = other->Action(CompositionActions::Snapping);
    // Both start checked, so the first trigger has to turn snapping off and the second on again.
    ASSERT_TRUE(here->isChecked());
    ASSERT_TRUE(there->isChecked());
    // The test posts no message itself: the other entry can only follow through what the shot
    // reports of the change.
    there->trigger();
    EXPECT_EQ(shot->TimelineSnapMode(), SnapMode_Off);
    EXPECT_FALSE(here->isChecked());
    there->trigger();
    EXPECT_EQ(shot->TimelineSnapMode(), SnapMode_On);
    EXPECT_TRUE(here->isChecked()) << "the user never touched this panel's entry";

    // Another mode than on or off leaves the entry as it is.
    shot->SetTimelineSnapMode(static_cast<SnapMode>(1005));
    actions->OnMessage(Field(FieldCompositeShotTimelineSnapMode, shot->ID()));
    EXPECT_TRUE(here->isChecked());
}

TEST_F(ActionStateMessagesTest, TheSelectionDecidesTheTransformExportCameraAndNavigationEntries)
{
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 40));
    QAction* transform = actions->TransformMenu()->menuAction();
    QAction* import = actions->ImportMenu()->menuAction();
    QAction* exportCamera = actions->ExportCameraToFbxAction();
    QAction* toggle = actions->Action(CompositionActions::ToggleKeyframes);
    QAction* previous = actions->Action(CompositionActions::PreviousKeyframe);
    QAction* next = actions->Action(CompositionActions::NextKeyframe);
    ASSERT_TRUE(exportCamera && AddToExport());
    struct Case {
        const char* what;
        Selection selection;
        int playhead;
        bool transform, import, exportCamera, addToExport, toggle, previous, next;
    };
    // The opacity keys lie at frames 0, 25 and 50 of the 25 frames a second shot.
    const double rate = model->Settings().FrameRate();
    // Milliseconds to frame, rounded to the nearest: 1000 ms at 25 gives 25.5, cut to 25.
    const int middle = int(1000 * rate / 1000.0 + 0.5);
    // The flags stand in the order of the struct's fields, from `transform` to `next`. A mask
    // selected along with a camera switches both camera entries off. The row cases use frame 28,
    // between the keys at 25 and 50, then 0, with no key before it, and 55, past the last key.
    const Case cases[] = {
        {"nothing", {}, middle, false, false, false, false, false, false, false},
        {"the media layer", {{TypeAssetLayer, {layer->ID()}}}, middle, true, false, false, true, false, false, false},
        {"one camera", {{TypeAssetLayer + 2, {camera->ID()}}}, middle, false, true, true, false, false, false, false},
        {"a camera and a mask",
         {{TypeAssetLayer + 2, {camera->ID()}}, {1600, {masks[0]->ID()}}},
         middle,
         false,
         false,
         false,
         false,
         false,
         false,
         false},
        {"the text layer", {{TypeAssetLayer + 6, {text->ID()}}}, middle, true, false, false, true, false, false, false},
        {"the animated row between its keys",
         {{TypePropertyRow, {opacityRow->ID()}}},
         middle + 3,
         false,
         false,
         false,
         false,
         true,
         true,
         true},
        {"the animated row before its first key",
         {{TypePropertyRow, {opacityRow->ID()}}},
         0,
         false,
         false,
         false,
         false,
         true,
         false,
         true},
        {"the animated row after its last key",
         {{TypePropertyRow, {opacityRow->ID()}}},
         int(2 * rate) + 5,
         false,
         false,
         false,
         false,
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The playhead moves before the selection changes, so the navigation states are worked out
        // for this case's frame.
        model->SetPlayheadFrame(c.playhead, false);
        Select(c.selection);
        // The transform entry stays visible for every selection and only its enabling changes,
        // while the import entry is hidden.
        EXPECT_TRUE(transform->isVisible());
        EXPECT_EQ(transform->isEnabled(), c.transform);
        EXPECT_EQ(import->isVisible(), c.import);
        EXPECT_EQ(exportCamera->isEnabled(), c.exportCamera);
        EXPECT_EQ(AddToExport()->isEnabled(), c.addToExport);
        EXPECT_EQ(toggle->isEnabled(), c.toggle);
        EXPECT_EQ(previous->isEnabled(), c.previous);
        EXPECT_EQ(next->isEnabled(), c.next);
    }
    // The playhead moving over the last key: the navigation follows without a selection change.
    Select({{TypePropertyRow, {opacityRow->ID()}}});
    model->SetPlayheadFrame(middle + 3, false);
    // Both must be enabled first, otherwise the disabled states below would prove no change.
    ASSERT_TRUE(next->isEnabled() && previous->isEnabled());
    model->SetPlayheadFrame(int(2 * rate) + 5, false);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    // On the first key itself nothing lies earlier, so only the way forward is left.
    model->SetPlayheadFrame(0, false);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
}

} // namespace
