// The host callbacks on a real composite-shot model: each operation's command, undo text and
// messages, the relayed operations from another thread, and the plug-in popup menu.

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/ModelManager.h"
#include "common/ModelObserverAdaptor.h"
#include "common/PropertyChangeMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PluginHost.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "dazezov/UICallbacks.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "support/NewModelManager.h"
#include "support/ShotModelFixture.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kesp::ui::common;
using namespace kesp::ui::common::PluginHost;
using namespace kesp::ledra;

namespace {

/// Property and field messages of the model, as "<type>:<property or field>".
class Messages : public ModelObserverAdaptor<CommonModel> {
public:
    // Keeps the numeric message type in front of the name, so a test compares whole strings such
    // as "1900:amount" and needs no message objects.
    void OnMessage(const Message& message) override
    {
        // Type() is checked before the static_cast, because that cast does no check of its own at
        // run time.
        if (message.Type() == MsgPropertyChange) {
            const auto& change = static_cast<const PropertyChangeMsg&>(message);
            lines.push_back(std::to_string(change.type) + ":" + change.property);
        } else if (message.Type() == MsgFieldChange) {
            const auto& change = static_cast<const FieldChangeMsg&>(message);
            // Field changes of other types are dropped, so a test that compares the whole list has
            // to account only for fields of type 2800.
            if (change.type == 2800)
                lines.push_back("2800:" + std::to_string(change.field));
        }
    }
    // In order of arrival and not cleared by this class, so a comparison covers everything
    // recorded since the observer was attached.
    std::vector<std::string> lines;
};

/// A plug-in with two groups: "General" holding "amount" (animatable), "mode" (static) and
/// "quick" (static, applied without undo, asks for a render), and "More" holding "extra".
std::shared_ptr<testkit::TestControlsPlugin> HostPlugin()
{
    // Each node is given its parent in the constructor and is also appended to that parent;
    // AppendChildNode returns the node, which then serves as the parent of the next level. The
    // lower-case names must match the properties created below, since the tests use one name for
    // both the row and the value.
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    const auto general = root->AppendChildNode(std::make_shared<PluginUIGroup>(root, L"General", L"", 0));
    general->AppendChildNode(
        std::make_shared<PluginUISliderFloat>(general, L"Amount", L"", L"amount", 0, 0.0f, 100.0f, 0.0f, 100.0f, 1));
    general->AppendChildNode(
        std::make_shared<PluginUIComboBox>(general, L"Mode", L"mode", 0, L"A|B|C", std::vector<int>{0, 1, 2}));
    general->AppendChildNode(
        std::make_shared<PluginUISliderFloat>(general, L"Quick", L"", L"quick", 0, 0.0f, 100.0f, 0.0f, 100.0f, 1));
    const auto more = root->AppendChildNode(std::make_shared<PluginUIGroup>(root, L"More", L"", 0));
    more->AppendChildNode(
        std::make_shared<PluginUISliderFloat>(more, L"Extra", L"", L"extra", 0, 0.0f, 1.0f, 0.0f, 1.0f, 1));
    return std::make_shared<testkit::TestControlsPlugin>(
        qvtl::QvID::Generate(), L"Host Test", root, [](PropertyManager& properties) {
            // Without a flags argument the property takes the defaults, and the tests can give it
            // key frames. "mode" passes 0 instead, which makes it static.
            properties.CreateProperty("amount", 1.0f);
            properties.CreateProperty("mode", 0, 0);
            // These flags replace the defaults rather than add to them, so "quick" asks for a
            // render but takes no key frames.
            properties.CreateProperty("quick", 0.0f,
                                      PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender);
            properties.CreateProperty("extra", 0.0f);
        });
}

// Sets up a shot whose layer carries one effect of the host plug-in, with the callbacks attached
// to it. Shot, layer, document and model come from the base fixture, and each test starts with its
// own set.
class UICallbacksModelTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // Must come before BuildShot, whose callback creates the effect from this plug-in.
        plugin = HostPlugin();
        BuildShot(0, 100, [this] {
            effect = EffectInstance::Create(nullptr, plugin);
            effect->SetParent(layer->ID(), shot->ID(), 0);
            // Gives the effect the host services through which the callbacks find the model and
            // its rows. The "stranger" effect in the layer test shows what happens without this
            // step.
            callbacks.AttachServices(*effect);
            layer->Dazezov().PushBack(effect);
        });
        // The observer is attached after the shot is built and the stack is cleared last, so a
        // test sees only the messages and undo steps it causes itself.
        messages.SetModel(model);
        stack()->clear();
    }

    QUndoStack* stack() const { return document->CommandProcessor().UndoStack(); }
    // The key joins the effect's id with the property name, so rows of other objects are not
    // matched.
    std::shared_ptr<TreeItem> Row(const std::string& key) const
    {
        return model->Rows().FindByKey(TreeItem::MakePropertyKey(effect->ID(), key));
    }
    // Oldest step first. QUndoStack counts undone commands too, so the list does not shrink after
    // undo().
    std::vector<std::string> UndoTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < stack()->count(); ++i)
            texts.push_back(stack()->text(i).toStdString());
        return texts;
    }

    UICallbacks callbacks;
    std::shared_ptr<testkit::TestControlsPlugin> plugin;
    EffectInstancePtr effect;
    Messages messages;
};

} // namespace

TEST_F(UICallbacksModelTest, TheEffectsRowsAreFoundThroughTheModelsServices)
{
    ASSERT_TRUE(effect->HostServices());
    EXPECT_TRUE(effect->HostServices()->IsAvailable());
    ASSERT_TRUE(Row("amount"));
    EXPECT_TRUE(callbacks.PropertyFlag(*effect, "amount"));
    // An unknown name gives an exception of the any cast, not a default answer of false.
    EXPECT_THROW(callbacks.PropertyFlag(*effect, "nothing"), boost::bad_any_cast);
}

// The five ways a committed value takes.
TEST_F(UICallbacksModelTest, CommitPropertyValueTakesThePathOfThePropertysState)
{
    const auto properties = effect->Properties();
    // Undo is switched off by a flag on the row, not on the property. The other flags of the row
    // are kept by the OR.
    Row("quick")->SetItemFlags(Row("quick")->ItemFlags() | TreeItem::ItemNoUndo);
    const std::string setAmount = "Set Visual Effect Amount";
    QSignalSpy renders(document->Signals().get(), &KespSignals::RequestRender);

    // One commit and what it must leave behind: texts is the complete undo stack, renders the
    // number of render requests, and holds is evaluated after the call. prepare runs before both
    // records are cleared, so its own steps do not count.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* name;
        int time;
        PropertyValue value;
        bool force, merge;
        std::vector<std::string> texts;
        int renders;
        std::function<bool()> holds;
    };
    // The cases share one effect and run in order, so values and key frames carry over. "forced
    // key" leaves a key at 400, which "existing key" then meets; the count of one key after the
    // loop depends on this.
    const std::vector<Case> cases = {
        {"merge",
         [] {},
         "amount",
         0,
         PropertyValue(5.0f),
         false,
         true,
         {setAmount},
         0,
         [&] { return properties->StaticValue("amount") == PropertyValue(5.0f); }},
        {"static without undo",
         [] {},
         "quick",
         0,
         PropertyValue(7.0f),
         false,
         false,
         {},
         1,
         [&] { return properties->StaticValue("quick") == PropertyValue(7.0f); }},
        {"static",
         [] {},
         "mode",
         0,
         PropertyValue(2),
         false,
         false,
         {"Set Visual Effect Mode"},
         0,
         [&] { return properties->StaticValue("mode") == PropertyValue(2); }},
        {"forced key",
         [] {},
         "amount",
         400,
         PropertyValue(3.0f),
         true,
         false,
         {"Insert Keyframe"},
         0,
         [&] { return properties->KeyFrames("amount").Exists(400); }},
        {"existing key",
         [&] {
             // Forces a key with value 3 at 400. The commit of 9 then passes force as false, yet
             // it changes that key because one exists at this very time, and the step is named
             // "Set Keyframe Value" instead of "Insert Keyframe".
             callbacks.CommitPropertyValue(*effect, effect->ID(), "amount", 400, PropertyValue(3.0f), true, false);
             stack()->clear();
         },
         "amount",
         400,
         PropertyValue(9.0f),
         false,
         false,
         {"Set Keyframe Value"},
         0,
         [&] { return properties->KeyFrames("amount").At(400)->Value() == PropertyValue(9.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        stack()->clear();
        // The spy is a list of the signals received so far; emptying it makes the count belong to
        // this case alone.
        renders.clear();
        callbacks.CommitPropertyValue(*effect, effect->ID(), c.name, c.time, c.value, c.force, c.merge);
        EXPECT_EQ(UndoTexts(), c.texts);
        EXPECT_EQ(renders.count(), c.renders);
        EXPECT_TRUE(c.holds());
    }
    // The existing key kept its place: still one key frame.
    EXPECT_EQ(properties->KeyFrames("amount").Identifiers().size(), 1u);
}

TEST_F(UICallbacksModelTest, NestedTransactionsMakeOneStepNamedByTheFirstText)
{
    callbacks.BeginTransaction(*effect, "Outer");
    callbacks.BeginTransaction(*effect, "Inner");
    callbacks.CommitPropertyValue(*effect, effect->ID(), "mode", 0, PropertyValue(1), false, false);
    callbacks.EndTransaction(*effect);
    // Ending the inner transaction pushes nothing, because the outer one is still open. The step
    // appears only when begin and end calls balance.
    EXPECT_EQ(stack()->count(), 0);
    callbacks.CommitPropertyValue(*effect, effect->ID(), "amount", 200, PropertyValue(4.0f), true, false);
    callbacks.EndTransaction(*effect);
    EXPECT_EQ(UndoTexts(), std::vector<std::string>{"Outer"});
    // One undo takes back both commits: mode returns from 1 to 0, and the key at 200, made after
    // the inner end, disappears as well.
    stack()->undo();
    EXPECT_TRUE(effect->Properties()->StaticValue("mode") == PropertyValue(0));
    EXPECT_FALSE(effect->Properties()->KeyFrames("amount").Exists(200));
}

TEST_F(UICallbacksModelTest, KeyFrameOperationsPushTheirStepsAndNothingWithoutRows)
{
    const auto properties = effect->Properties();
    // Two forced commits give "amount" keys at 0 and 800, the starting point for all the steps
    // below.
    callbacks.CommitPropertyValue(*effect, effect->ID(), "amount", 0, PropertyValue(1.0f), true, false);
    callbacks.CommitPropertyValue(*effect, effect->ID(), "amount", 800, PropertyValue(2.0f), true, false);
    stack()->clear();

    callbacks.CopyKeyFrames(*effect, "amount", 800, "amount", 1600);
    EXPECT_EQ(UndoTexts(), std::vector<std::string>{"Copy Keyframe(s)"});
    EXPECT_TRUE(properties->KeyFrames("amount").At(1600)->Value() == PropertyValue(2.0f));
    // Copying needs a source key and throws without one, be it because the property is static or
    // because there is no key at that time (50 lies between the keys at 0 and 800).
    EXPECT_THROW(callbacks.CopyKeyFrames(*effect, "mode", 0, "amount", 0), std::runtime_error);
    EXPECT_THROW(callbacks.CopyKeyFrames(*effect, "amount", 50, "amount", 0), std::runtime_error);

    stack()->clear();
    // Removal is more lenient than copying: the two calls after this one find no key and return
    // quietly, so the stack still holds one step.
    callbacks.RemoveKeyFrame(*effect, "amount", 800);
    EXPECT_EQ(UndoTexts(), std::vector<std::string>{"Remove Keyframe"});
    callbacks.RemoveKeyFrame(*effect, "amount", 801); // no key frame there
    callbacks.RemoveKeyFrame(*effect, "mode", 0); // static
    EXPECT_EQ(stack()->count(), 1);

    stack()->clear();
    callbacks.RemoveKeyFrames(*effect, "amount");
    EXPECT_EQ(UndoTexts(), std::vector<std::string>{"Remove Keyframe(s)"});
    EXPECT_TRUE(properties->KeyFrames("amount").Identifiers().empty());
    // The keys were 0, 800 and the copy at 1600, less the removed 800. The single undo step
    // therefore brings back two.
    stack()->undo();
    EXPECT_EQ(properties->KeyFrames("amount").Identifiers().size(), 2u);

    // A property without a row: nothing to name the object by, so nothing is pushed.
    stack()->clear();
    // Created on the effect after its rows were built and without a node in the plug-in's tree.
    properties->CreateProperty("hidden", 0.0f);
    callbacks.RemoveKeyFrames(*effect, "hidden");
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(UICallbacksModelTest, HidingAGroupsLastShownRowHidesTheGroupThenTheObjectRow)
{
    const auto objectRow = model->Rows().FindByID(effect->ID());
    const auto general = Row("amount")->Parent();
    const auto more = Row("extra")->Parent();
    ASSERT_TRUE(objectRow && general && more);
    // "General" may disappear only with the last of its three rows. The object row stays, since
    // "More" still shows "extra".
    for (const char* name : {"amount", "mode", "quick"})
        callbacks.SetPropertyIsVisible(*effect, name, false);
    EXPECT_FALSE(general->IsVisible());
    EXPECT_TRUE(more->IsVisible());
    EXPECT_TRUE(objectRow->IsVisible());
    callbacks.SetPropertyIsVisible(*effect, "extra", false);
    EXPECT_FALSE(more->IsVisible());
    EXPECT_FALSE(objectRow->IsVisible());
    // Showing one row is enough to bring back its group and the object row, although "More"
    // remains hidden.
    callbacks.SetPropertyIsVisible(*effect, "mode", true);
    EXPECT_TRUE(general->IsVisible());
    EXPECT_TRUE(objectRow->IsVisible());
    // The reappearing group does not take its other rows along: "amount" was hidden on its own and
    // its flag stays false.
    EXPECT_FALSE(callbacks.PropertyFlag(*effect, "amount"));
}

TEST_F(UICallbacksModelTest, UIStatesAndPropertyChangesArePosted)
{
    callbacks.SetPropertyUIState(*effect, "amount", 4);
    callbacks.NotifyPropertyChanged(*effect, "amount");
    EXPECT_EQ(messages.lines, (std::vector<std::string>{"2800:6000", "1900:amount"}));
    const auto services = GetPluginServices(*effect);
    // The state was set through "amount" but is read through "other" and still gives 4, so it is
    // kept for the object and not for the single property.
    EXPECT_EQ(services->UIState(effect->ID(), "other")->state, 4);

    callbacks.SetDefaultPropertyValue(*effect, effect->ID(), "amount", PropertyValue(42.0f));
    EXPECT_TRUE(effect->Properties()->DefaultValue("amount") == PropertyValue(42.0f));
    // A new default value is applied directly and leaves no undo step.
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(UICallbacksModelTest, LayerOperationsPushTheirCommandsAndSkipUnchangedValues)
{
    const auto second = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Second", 0, 100, true, true));
    const auto third = AddLayer(CameraLayer::Create(L"Third", 0, 100));
    // The layer commands reach the shot's model through the document's models.
    const auto models = zdtest::NewModelManager(document);
    document->SetModelManager(models);
    // From here on the test holds the very model that the manager finds by the shot's id. A model
    // held apart from the manager would not see the commands. The static cast does not check the
    // type.
    model = std::static_pointer_cast<kesp::ui::composition::CompositionModel>(models->At(shot->ID()));
    model->SetDispatchMode(CommonModel::DispatchBroadcast);
    model->Reset();
    stack()->clear();
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> texts;
        std::function<bool()> holds;
    };
    // The cases build on each other and their order matters. With three layers, -1 moves the layer
    // to the back and 99 is ignored. Removing "third" leaves two, removing it again finds nothing,
    // and inserting it puts it at the front. "same name" relies on the name set just before.
    const std::vector<Case> cases = {
        {"start",
         [&] { callbacks.SetLayerStartFrame(*effect, layer, 10); },
         {"Set Layer Start"},
         [&] { return layer->StartFrame() == 10; }},
        {"same start",
         [&] {
             // The "start" case left the frame at 10, so this first call does push a step. Once
             // that is cleared, the second call finds 0 already set and must push nothing.
             callbacks.SetLayerStartFrame(*effect, layer, 0);
             stack()->clear();
             callbacks.SetLayerStartFrame(*effect, layer, 0);
         },
         {},
         [&] { return layer->StartFrame() == 0; }},
        {"end",
         [&] { callbacks.SetLayerEndFrame(*effect, layer, 50); },
         {"Set Layer End"},
         [&] { return layer->EndFrame() == 50; }},
        {"visible",
         [&] { callbacks.SetLayerVisible(*effect, layer, false); },
         {"Set Layer Visibility"},
         [&] { return !layer->IsVisible(); }},
        {"name",
         [&] { callbacks.SetLayerName(*effect, layer, L"Renamed"); },
         {"Set Layer Name"},
         [&] { return layer->Name() == L"Renamed"; }},
        {"same name", [&] { callbacks.SetLayerName(*effect, layer, L"Renamed"); }, {}, [] { return true; }},
        {"move last",
         [&] { callbacks.MoveLayer(*effect, shot, layer, -1); },
         {"Move Layer"},
         [&] { return shot->Layers().Back() == layer; }},
        {"move out of range", [&] { callbacks.MoveLayer(*effect, shot, layer, 99); }, {}, [] { return true; }},
        {"remove",
         [&] { callbacks.RemoveLayer(*effect, shot, third); },
         {"Remove Layer"},
         [&] { return shot->Layers().size() == 2; }},
        {"remove again", [&] { callbacks.RemoveLayer(*effect, shot, third); }, {}, [] { return true; }},
        {"insert",
         [&] { callbacks.InsertLayer(*effect, shot, third); },
         {"Insert Layer"},
         [&] { return shot->Layers().Front() == third; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stack()->clear();
        c.call();
        EXPECT_EQ(UndoTexts(), c.texts);
        EXPECT_TRUE(c.holds());
    }
    (void)second;

    // An unchanged start frame needs no services at all.
    const auto stranger = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"X");
    EXPECT_NO_THROW(callbacks.SetLayerStartFrame(*stranger, layer, layer->StartFrame()));
    // Here the value would change from 0 to 5, which does need services. The call must still
    // return without an exception, and the layer keeps its start at 0.
    EXPECT_NO_THROW(callbacks.SetLayerStartFrame(*stranger, layer, 5));
    EXPECT_EQ(layer->StartFrame(), 0);
}

TEST_F(UICallbacksModelTest, SetPlayheadKeepsTheScrubAudioPreference)
{
    // Both values are tried, because a callback that always left the preference at one fixed value
    // would pass with only that value. The two frames differ so that the second pass also has to
    // move the playhead.
    for (const bool on : {true, false}) {
        KespUserPref::SetPlayAudioDuringScrub(on);
        callbacks.SetPlayhead(*effect, on ? 12 : 30);
        EXPECT_EQ(KespUserPref::PlayAudioDuringScrub(), on);
        EXPECT_EQ(model->PlayheadFrame(), on ? 12 : 30);
    }
}

TEST_F(UICallbacksModelTest, ServicesOfAClosedModelFailEveryModelBoundCall)
{
    // Drops the fixture's pointer so that the model ends while the effect and its services live
    // on. This works only as long as nothing else shares ownership of the model, the services
    // included.
    model.reset();
    // Returns the text of a std::runtime_error, or an empty string when the call returns normally.
    // An exception of another type is not caught here and fails the test.
    const auto text = [&](const std::function<void()>& call) {
        try {
            call();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    const std::string gone = "Plugin services are not available.";
    EXPECT_EQ(text([&] {
                  callbacks.CommitPropertyValue(*effect, effect->ID(), "amount", 0, PropertyValue(1.0f), false, false);
              }),
              gone);
    EXPECT_EQ(text([&] { callbacks.BeginTransaction(*effect, "x"); }), gone);
    EXPECT_EQ(text([&] { callbacks.SetPropertyIsVisible(*effect, "amount", false); }), gone);
    EXPECT_EQ(text([&] { callbacks.SetPlayhead(*effect, 3); }), std::string()); // caught
}

// The relayed operations reach the GUI thread from a plug-in's own thread.
TEST_F(UICallbacksModelTest, RelayedOperationsFromAnotherThreadRunOnTheGuiThread)
{
    std::atomic<bool> done{false};
    // The worker uses the effect and the callbacks by reference, so it has to be joined before
    // they go out of scope.
    std::thread worker([&] {
        callbacks.SetPropertyIsVisible(*effect, "extra", false);
        callbacks.NotifyPropertyChanged(*effect, "amount");
        callbacks.CommitPropertyValue(*effect, effect->ID(), "mode", 0, PropertyValue(2), false, false);
        callbacks.SetDefaultPropertyValue(*effect, effect->ID(), "amount", PropertyValue(8.0f));
        callbacks.UpdateDazezovDisplays(true);
        done = true;
    });
    // The GUI thread is blocked here and handles no events. The join can therefore return only if
    // none of the relayed calls waits for its result; a call that did would hang the test.
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(stack()->count(), 0); // nothing ran on the worker
    // Runs the event loop, and with it the queued operations, until the commit has pushed its step
    // or ten seconds have passed.
    QTRY_COMPARE_WITH_TIMEOUT(stack()->count(), 1, 10000);
    EXPECT_TRUE(effect->Properties()->StaticValue("mode") == PropertyValue(2));
    EXPECT_FALSE(Row("extra")->IsVisible());
    EXPECT_TRUE(effect->Properties()->DefaultValue("amount") == PropertyValue(8.0f));
    // The notification was sent before the commit and arrives before it, so the relay keeps the
    // order. Hiding the row and setting the default add no lines.
    EXPECT_EQ(messages.lines, (std::vector<std::string>{"1900:amount", "1900:mode"}));
}

namespace {

// Records how Initialize is called, with no UI tree and no properties of its own. The fields are
// atomic because the GUI thread writes them while the loader thread reads the count.
class InitCountingPlugin : public testkit::TestControlsPlugin {
public:
    InitCountingPlugin()
        : TestControlsPlugin(qvtl::QvID::Generate(), L"Init", nullptr, {})
    {
    }
    void Initialize(bool interactive) override
    {
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        lastInteractive = interactive;
        // Counted last, so a thread that sees the new count also sees the two values stored before
        // it.
        ++calls;
    }
    std::atomic<int> calls{0};
    // This and the next field start with the opposite of what the test expects, so a call that
    // never happened cannot pass for a correct one.
    std::atomic<bool> onGuiThread{false};
    std::atomic<bool> lastInteractive{true};
};

} // namespace

TEST(UICallbacksThreads, InitializePluginFromAWorkerWaitsForTheGuiThreadAndIsIgnoredThere)
{
    UICallbacks callbacks;
    const auto plugin = std::make_shared<InitCountingPlugin>();
    // Called on the GUI thread, where the request is dropped: the count stays 0.
    callbacks.InitializePlugin(plugin);
    EXPECT_EQ(plugin->calls, 0);

    // -1 means that the loader has not returned yet; 0 would mean that it returned before the
    // plug-in was initialized.
    std::atomic<int> seenAfterReturn{-1};
    std::thread loader([&] {
        callbacks.InitializePlugin(plugin);
        seenAfterReturn = plugin->calls.load();
    });
    // The loader waits inside InitializePlugin until the GUI thread has done the work, so the
    // event loop must run before the join. Joining first would leave the two threads waiting for
    // each other.
    QTRY_COMPARE_WITH_TIMEOUT(seenAfterReturn.load(), 1, 10000);
    loader.join();
    EXPECT_TRUE(plugin->onGuiThread);
    EXPECT_FALSE(plugin->lastInteractive);
}

namespace {

// A menu as plain text: in top a separator is "-" and a sub-menu ends in "/". subMenus holds the
// item texts in the order in which the sub-menus appear in top.
struct MenuShape {
    std::vector<std::string> top;
    std::vector<std::vector<std::string>> subMenus;
};

// Goes one level deep; a menu inside a sub-menu would appear by its text only.
MenuShape ShapeOf(QMenu* menu)
{
    MenuShape shape;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            shape.top.push_back("-");
        } else if (action->menu()) {
            shape.top.push_back(action->text().toStdString() + "/");
            std::vector<std::string> items;
            for (QAction* item : action->menu()->actions())
                items.push_back(item->text().toStdString());
            shape.subMenus.push_back(items);
        } else {
            shape.top.push_back(action->text().toStdString());
        }
    }
    return shape;
}

} // namespace

TEST(UICallbacksPopup, BuildsSharedSubMenusAndAnswersTheChosenIndex)
{
    UICallbacks callbacks;
    // The result is an index into the whole entry string: in "A/x|A/y|-|z" x is 0, y is 1, the
    // separator is 2 and z is 3. A skipped entry takes no index, so "a" in "/|a" is 0. Only
    // neighbouring entries share a sub-menu, which is why "A/x|B/y|A/z" gives two menus named "A".
    // Dismissing gives -1.
    const struct {
        const char* entries;
        std::vector<std::string> top;
        std::vector<std::vector<std::string>> subMenus;
        const char* choose; // top-level text to click, or null to dismiss
        int result;
    } cases[] = {
        {"A/x|A/y|-|z", {"A/", "-", "z"}, {{"x", "y"}}, "z", 3},
        {"A/x|A/y|-|z", {"A/", "-", "z"}, {{"x", "y"}}, nullptr, -1},
        {"A/x|B/y|A/z", {"A/", "B/", "A/"}, {{"x"}, {"y"}, {"z"}}, nullptr, -1},
        {"/|a", {"a"}, {}, "a", 0}, // an entry of separators alone is skipped
        {"", {}, {}, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        MenuShape seen;
        bool shown = false;
        // ShowPopupMenu returns only when the menu is done, so the test has to act from a timer
        // that fires while the menu is open.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Null until the popup is on screen, in which case the next tick tries again. The
            // shown flag keeps later ticks from acting twice.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || shown)
                return;
            shown = true;
            // Read before the click or the close, while the menu and its actions surely exist.
            seen = ShapeOf(menu);
            QAction* target = nullptr;
            for (QAction* action : menu->actions()) {
                // The null check comes first, because the dismissing cases have no text to
                // compare. Only top-level actions are searched.
                if (c.choose && action->text() == QLatin1String(c.choose))
                    target = action;
            }
            // The click goes to the middle of the entry, in the menu's own coordinates. If the
            // text is not found, the menu is closed, so the case ends with -1 instead of hanging.
            if (target)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
            else
                menu->close();
        });
        poll.start();
        // An empty menu may never be shown; a timer ends the wait then.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* popup = QApplication::activePopupWidget())
                popup->close();
        });
        // Far longer than the 20 ms poll, so it takes effect only when the poll found no menu to
        // act on.
        guard.start(3000);
        EXPECT_EQ(callbacks.ShowPopupMenu(c.entries), c.result);
        poll.stop();
        guard.stop();
        // For the empty string only the result is checked, since it is left open whether a menu
        // appears.
        if (!c.top.empty()) {
            EXPECT_TRUE(shown);
            EXPECT_EQ(seen.top, c.top);
            EXPECT_EQ(seen.subMenus, c.subMenus);
        }
    }
}
