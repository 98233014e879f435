// How the composition model follows field, property, move and selection changes of its shot,
// and what it does with the messages other models broadcast.

#include "common/AbstractCommand.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/ModelObserverAdaptor.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PluginHost.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/CompositionModelPrivate.h"
#include "composition/actions/CompositionActions.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "support/ShotModelFixture.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using kesp::ui::composition::CompositionActions;
using kesp::ui::composition::CompositionModel;

namespace {

using Selection = QHash<int, QList<qvtl::QvID>>;

/// Records, per message, a text the test chooses.
class Log : public ModelObserverAdaptor<CommonModel> {
public:
    // By default an entry is the number of the message type, so a field change is logged as "4".
    // Tests that need more replace this before attaching the log to a model.
    std::function<std::string(const Message&)> describe = [](const Message& message) {
        return std::to_string(message.Type());
    };
    // The text is made while the message is being delivered, so a describe function that reads
    // rows or labels records the model's state at that moment, not the state after Notify has
    // returned.
    void OnMessage(const Message& message) override { entries.push_back(describe(message)); }
    std::vector<std::string> entries;
};

/// Runs a change on its first run, its undo and its redo.
class ChangeCmd : public AbstractCommand {
public:
    // The same function serves both directions, so a test can tell first run, undo and redo apart
    // only by what the processor does around it.
    ChangeCmd(CommandProcessor* processor, std::function<void()> change)
        : AbstractCommand(processor, nullptr)
        , m_change(std::move(change))
    {
    }
    void OnRedo() override { m_change(); }
    void OnUndo() override { m_change(); }

private:
    std::function<void()> m_change;
};

// Shared ground for the tests below: one shot with a layer that owns a mask, a tracker and an
// effect, plus a second, plain layer to move things to or to compare with. Tests change the data
// objects directly and then post the message that tells the model about it, since the setters are
// not relied on to notify anyone.
class CompositionChangesTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The callback attaches the mask, tracker and effect to the first layer as part of
        // building the shot. No insert messages are posted for them here, yet the tests find their
        // rows by ID.
        BuildShot(0, 100, [this] {
            mask = Mask::Create(layer->ID(), L"Mask 1");
            layer->Masks().PushBack(mask);
            tracker = Tracker::Create(layer->ID(), L"Tracker", 10.f, 20.f);
            layer->Trackers().PushBack(tracker);
            effect = EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID, EffectInstance::VisualEffect, 1,
                                            L"Curves");
            effect->SetParent(layer->ID(), shot->ID(), 0);
            layer->Dazezov().PushBack(effect);
        });
        // This layer arrives through an InsertMsg, so it also relies on the model being able to
        // add rows to a shot it already shows.
        second = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Second", 0, 100, true, true));
    }

    // The order matters: the layer gets its parent, then joins the shot's list, and is announced
    // last, so the model finds the finished state when it handles the message.
    std::shared_ptr<AbstractLayer> AddLayer(const std::shared_ptr<AbstractLayer>& added)
    {
        added->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(added);
        // The size is read after the push, so the index is that of the new last element. With two
        // layers already there, the size is now 3 and the message says index 2.
        InsertMsg insert(DataUtilitiesKind(added), added, shot->ID(), shot->Layers().size() - 1);
        model->Notify(insert);
        return added;
    }

    // Maps a layer to the type number its messages carry. Whatever is neither a camera nor a light
    // is announced as an asset layer.
    static int DataUtilitiesKind(const std::shared_ptr<AbstractLayer>& added)
    {
        return added->Type() == LayerType_Camera ? TypeCameraLayer
            : added->Type() == LayerType_Light   ? TypeLightLayer
                                                 : TypeAssetLayer;
    }

    // The message holds its object type-erased, and any_cast asks for the exact stored type. T
    // therefore decides what the model can read back, which is why callers cast a layer to a
    // pointer to AbstractLayer first: a pointer to a derived class would count as a different
    // type.
    template <typename T>
    void PostField(int kind, const std::shared_ptr<T>& object, int field)
    {
        FieldChangeMsg change;
        change.type = kind;
        change.id = object->ID();
        change.object = object;
        change.field = field;
        model->Notify(change);
    }

    // Gives a null pointer when the model has no row for the ID, which the tests use to check that
    // something is absent.
    std::shared_ptr<TreeItem> Row(const qvtl::QvID& id) const { return model->Rows().FindByID(id); }

    std::shared_ptr<Mask> mask;
    std::shared_ptr<Tracker> tracker;
    EffectInstancePtr effect;
    std::shared_ptr<AbstractLayer> second;
};

} // namespace

// The log reads the row's label while the message is delivered. Finding the new name there proves
// that the row was updated before the observers were called.
TEST_F(CompositionChangesTest, RenamesRelabelTheRowBeforeAnyObserverAndPostNothingOfTheirOwn)
{
    Log log;
    log.describe = [this](const Message& message) {
        if (message.Type() != MsgFieldChange)
            return std::string("other");
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        // A message about a row gets its own text, so if the model announced the relabelling
        // separately, the list would hold a second entry and the comparison would fail.
        if (change.type == TypeTreeItem)
            return std::string("row message");
        const auto row = Row(change.id);
        return row ? row->Label().toStdString() : std::string("no row");
    };
    log.SetModel(model);
    struct Case {
        std::function<void()> rename;
        std::string label;
    };
    // Every case sets the name first and then posts the field. The message carries just the field
    // number and the object, so the new name has to be in the object by then.
    const std::vector<Case> cases = {
        {[&] {
             layer->SetName(L"Hero");
             PostField(TypeAssetLayer, std::static_pointer_cast<AbstractLayer>(layer), 3000);
         },
         "Hero"},
        {[&] {
             mask->SetName(L"Matte");
             PostField(TypeMask, mask, 3500);
         },
         "Matte"},
        {[&] {
             effect->SetName(L"Tone");
             PostField(TypeVisualEffect, effect, 3800);
         },
         "Tone"},
        {[&] {
             tracker->SetName(L"Track A");
             PostField(TypeTracker, tracker, 7000);
         },
         "Track A"},
    };
    for (const Case& each : cases) {
        log.entries.clear();
        each.rename();
        // Comparing with a list of one checks two things at once: the label was already new, and
        // exactly one message went out.
        EXPECT_EQ(log.entries, std::vector<std::string>{each.label});
    }
}

TEST_F(CompositionChangesTest, ALockDisablesTheLayersRowsAndAnUnlockEnablesThem)
{
    const auto layerRow = Row(layer->ID());
    ASSERT_TRUE(layerRow);
    std::vector<std::shared_ptr<TreeItem>> below;
    // Collects the given row itself and then everything below it, depth first. The function refers
    // to itself by reference, so it has to stay in scope while it runs.
    std::function<void(const std::shared_ptr<TreeItem>&)> collect = [&](const std::shared_ptr<TreeItem>& row) {
        below.push_back(row);
        for (const auto& child : row->Children())
            collect(child);
    };
    collect(layerRow);
    // Keeps the loop below from passing on a nearly empty list: the layer must have at least three
    // rows beneath its own.
    ASSERT_GT(below.size(), 3u);
    // Locking comes first, so the second pass has disabled rows to enable again.
    for (const bool locked : {true, false}) {
        layer->SetLocked(locked);
        PostField(TypeAssetLayer, std::static_pointer_cast<AbstractLayer>(layer), 3003);
        for (const auto& row : below)
            EXPECT_EQ(row->IsEnabled(), !locked) << row->Label().toStdString();
        // Checked in both passes, since a model that disabled the whole tree would still satisfy
        // the loop above on the first one.
        EXPECT_TRUE(Row(second->ID())->IsEnabled()) << "other layers keep their state";
    }
}

TEST_F(CompositionChangesTest, ChangesThatMayChangeTheActiveCameraMarkItStale)
{
    struct Case {
        int field;
        bool stale;
    };
    // The last two fields are the counterexamples. They follow cases that do set the mark, so they
    // also show that it was really cleared in between.
    for (const Case& each : {Case{3001, true}, Case{3004, true}, Case{3005, true}, Case{3006, true},
                             Case{CompositionModel::FieldPlayhead, true}, Case{3000, false}, Case{3014, false}}) {
        // Asking for the active camera settles it and clears the mark. Without this call the mark
        // left by one case would carry over, and the fields expected to leave it alone would seem
        // to set it.
        model->ActiveCameraLayer();
        ASSERT_FALSE(model->Internal().activeCameraDirty);
        // The layer itself is not altered, so the mark follows from the field number in the
        // message and not from a comparison of old and new values.
        PostField(TypeAssetLayer, std::static_pointer_cast<AbstractLayer>(layer), each.field);
        EXPECT_EQ(model->Internal().activeCameraDirty, each.stale) << each.field;
    }
}

TEST_F(CompositionChangesTest, TrackerTypeShowsOrHidesTheSecondPointAndItsRows)
{
    const auto point = tracker->SecondaryTrackingPoint();
    ASSERT_TRUE(point);
    // The row is looked up once and kept for both passes, so it has to be hidden and shown in
    // place. A model that replaced the row would leave this pointer at the old one.
    const auto pointRow = Row(point->ID());
    ASSERT_TRUE(pointRow);
    Log log;
    log.describe = [](const Message& message) {
        // Other kinds of message still add an entry, an empty one, so they would be noticed if
        // they came between the two that are checked below.
        if (message.Type() != MsgFieldChange)
            return std::string();
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        return std::to_string(change.type) + ":" + std::to_string(change.field);
    };
    log.SetModel(model);
    for (const auto type : {Tracker::DoublePoints, Tracker::SinglePoint}) {
        const bool shown = type == Tracker::DoublePoints;
        log.entries.clear();
        tracker->SetType(type);
        PostField(TypeTracker, tracker, 7001);
        EXPECT_EQ(point->IsVisible(), shown);
        EXPECT_EQ(pointRow->IsVisible(), shown);
        for (const auto& child : pointRow->Children())
            EXPECT_EQ(child->IsVisible(), shown);
        // A lower bound only: further messages may follow, but the first two are fixed. It also
        // guards the two index accesses.
        ASSERT_GE(log.entries.size(), 2u);
        // The first entry is the tracker message posted above, the second one the model adds
        // because of it. Observers thus hear of the cause before the consequence.
        EXPECT_EQ(log.entries[0], "2400:7001");
        EXPECT_EQ(log.entries[1], "2401:8000");
    }
}

TEST_F(CompositionChangesTest, AnEffectHearsOfPropertyChangesOnlyDuringUndoAndRedo)
{
    std::vector<int> reasons;
    // The handler runs inside Notify. It stores the reason number so that the order of calls can
    // be compared at the end.
    effect->SetPropertyChangedHandler([&](const EffectInstance&, const std::string& key, int reason) {
        EXPECT_EQ(key, "amount");
        reasons.push_back(reason);
    });
    // Used both on its own and as the body of the command, so the same message is sent outside a
    // command, on the first run, on undo and on redo.
    const auto post = [this] {
        PropertyChangeMsg change;
        change.type = TypeVisualEffect;
        change.id = effect->ID();
        change.object = effect;
        change.property = "amount";
        model->Notify(change);
    };
    post();
    CommandProcessor& processor = document->CommandProcessor();
    // Pushing runs the command once. Together with the plain call before it, that makes two
    // notifications which must not reach the effect.
    processor.Push(new ChangeCmd(&processor, post));
    EXPECT_TRUE(reasons.empty()) << "the first run tells nothing";
    processor.UndoStack()->undo();
    processor.UndoStack()->redo();
    // Undo arrives with reason 1 and redo with reason 2, one call for each.
    EXPECT_EQ(reasons, (std::vector<int>{1, 2}));
}

TEST_F(CompositionChangesTest, AMovedMaskLandsInTheOtherLayersMasksGroupAndSelectsThatLayer)
{
    // Gives the target layer a mask of its own, so that landing at index 0 means something: the
    // moved mask has to come before this one and not just be the sole child.
    const auto targetMask = Mask::Create(second->ID(), L"Existing");
    second->Masks().PushBack(targetMask);
    InsertMsg insert(TypeMask, targetMask, second->ID(), 0);
    model->Notify(insert);

    // The first pass moves the mask from the first layer to the second with no actions set. The
    // second pass sets actions and moves it back, and there the target layer is expected to become
    // selected.
    for (const bool withPanel : {false, true}) {
        SCOPED_TRACE(withPanel);
        const auto from = withPanel ? second : std::static_pointer_cast<AbstractLayer>(layer);
        const auto to = withPanel ? std::static_pointer_cast<AbstractLayer>(layer) : second;
        if (withPanel)
            model->SetActions(CompositionActions::Create(model, nullptr, shot->ID()));
        // Empties the selection before the move, so whatever is selected afterwards comes from the
        // move itself.
        SelectionChangedMsg clear(Selection(), TypeNone, qvtl::QvID::Null(), 0, 2);
        model->Notify(clear);
        // The data is moved completely, both lists and the parent ID, before the message is
        // posted. The message then names the old and new parent, and the model only has to bring
        // its rows in line.
        from->Masks().Remove(mask);
        to->Masks().Insert(0, mask);
        mask->SetParentID(to->ID());
        MoveMsg move;
        move.type = TypeMask;
        move.id = mask->ID();
        move.object = mask;
        move.field = 3502;
        move.oldParentID = from->ID();
        move.newParentID = to->ID();
        move.newIndex = 0;
        model->Notify(move);
        const auto masksGroup = TreeItem::FindByDataType(Row(to->ID()), TypeMasksGroup);
        ASSERT_TRUE(masksGroup);
        ASSERT_FALSE(masksGroup->Children().empty());
        EXPECT_EQ(masksGroup->Children().front(), Row(mask->ID()));
        // Climbing from the mask's row must end at the new layer, which shows that the row is
        // linked upwards as well as listed in the group.
        EXPECT_EQ(TreeItem::TopLevelItem(Row(mask->ID())), Row(to->ID()));
        const Selection expected = withPanel ? Selection{{TypeAssetLayer, {to->ID()}}} : Selection();
        EXPECT_EQ(model->Selection(), expected);
    }
    model->SetActions(nullptr);
}

TEST_F(CompositionChangesTest, SelectionsCombineWithThePreviousOne)
{
    const qvtl::QvID a = layer->ID();
    const qvtl::QvID b = second->ID();
    const qvtl::QvID m = mask->ID();
    const qvtl::QvID c = qvtl::QvID::Generate();
    // Local names for the bits in the message's flags. They combine, so Select with Toggle is 0x2
    // + 0x8 = 0xa.
    constexpr int Clear = 0x1, Select = 0x2, Deselect = 0x4, Toggle = 0x8, Current = 0x10;
    constexpr int Ctrl = Qt::ControlModifier;
    struct Case {
        const char* name;
        Selection next;
        int modifiers;
        int flags;
        Selection expected;
    };
    // Two kinds are selected, two layers and one mask, so each case also shows what happens to the
    // kind its message does not mention.
    const Selection previous{{TypeAssetLayer, {a, b}}, {TypeMask, {m}}};
    // The order of IDs counts, since lists are compared. Newly chosen IDs come first and the kept
    // ones follow: choosing b over {a, b} with Ctrl and Toggle gives {b, a}, and choosing c with
    // Ctrl gives {c, a, b}. A kind whose last ID is removed disappears from the hash and does not
    // stay as an empty list.
    const std::vector<Case> cases = {
        {"ctrl with toggle extends",
         {{TypeAssetLayer, {b}}},
         Ctrl,
         Select | Toggle,
         {{TypeAssetLayer, {b, a}}, {TypeMask, {m}}}},
        {"ctrl without toggle removes",
         {{TypeAssetLayer, {b}}},
         Ctrl,
         Select,
         {{TypeAssetLayer, {a}}, {TypeMask, {m}}}},
        {"ctrl adds what was not there",
         {{TypeAssetLayer, {c}}},
         Ctrl,
         Select,
         {{TypeAssetLayer, {c, a, b}}, {TypeMask, {m}}}},
        {"ctrl on the only mask drops its kind", {{TypeMask, {m}}}, Ctrl, Select, {{TypeAssetLayer, {a, b}}}},
        {"current inside the previous keeps it",
         {{TypeAssetLayer, {b}}},
         0,
         Select | Current,
         {{TypeAssetLayer, {b, a}}, {TypeMask, {m}}}},
        {"current outside replaces", {{TypeAssetLayer, {c}}}, 0, Select | Current, {{TypeAssetLayer, {c}}}},
        {"press on a selected row keeps all", {{TypeAssetLayer, {a}}}, 0, Clear | Select, previous},
        {"press on a selected mask selects it alone", {{TypeMask, {m}}}, 0, Clear | Select, {{TypeMask, {m}}}},
        {"deselect is not combined", {{TypeAssetLayer, {a}}}, 0, Clear | Select | Deselect, {{TypeAssetLayer, {a}}}},
        {"press on an unselected row replaces", {{TypeAssetLayer, {c}}}, 0, Clear | Select, {{TypeAssetLayer, {c}}}},
    };
    for (const Case& each : cases) {
        // Without Select the message's selection is stored as the previous one.
        SelectionChangedMsg base(previous, TypeNone, qvtl::QvID::Null(), 0, Clear);
        model->Notify(base);
        // Stops here if the starting point is wrong, as the expected results all build on this
        // stored selection.
        ASSERT_EQ(model->StoredSelection(), previous);
        // Attached after the base message, so it hears the combined selection and nothing from the
        // setup.
        Log log;
        log.describe = [](const Message& message) {
            if (message.Type() != MsgSelectionChanged)
                return std::string("other");
            // Counts the kinds, not the IDs. In the case that adds c the message is sent with one
            // kind, and observers must see two, so they are given the combined selection.
            return std::to_string(static_cast<const SelectionChangedMsg&>(message).selection.size());
        };
        log.SetModel(model);
        SelectionChangedMsg message(each.next, TypeNone, qvtl::QvID::Null(), each.modifiers, each.flags);
        model->Notify(message);
        EXPECT_EQ(model->Selection(), each.expected) << each.name;
        // Notify changes the caller's message in place, so code that reads it afterwards sees the
        // result and not what it sent.
        EXPECT_EQ(message.selection, each.expected) << each.name << ": the message is rewritten";
        EXPECT_EQ(log.entries, std::vector<std::string>{std::to_string(each.expected.size())}) << each.name;
    }

    // A single press without Select, on one row of the current selection, keeps the selection
    // and stores it as the previous one.
    SelectionChangedMsg base(previous, TypeNone, qvtl::QvID::Null(), 0, Clear);
    model->Notify(base);
    SelectionChangedMsg press(Selection{{TypeAssetLayer, {b}}}, TypeNone, qvtl::QvID::Null(), 0, Clear);
    model->Notify(press);
    // The pressed row b moves to the front and the mask stays, although the message named b alone.
    EXPECT_EQ(model->StoredSelection(), (Selection{{TypeAssetLayer, {b, a}}, {TypeMask, {m}}}));
}

TEST_F(CompositionChangesTest, AWrongPayloadThrowsBadAnyCast)
{
    const auto label = Row(layer->ID())->Label();
    FieldChangeMsg change;
    change.type = TypeAssetLayer;
    change.id = layer->ID();
    // The type says asset layer but the object is a mask, so the model's cast fails when it reads
    // the object.
    change.object = mask;
    change.field = 3000;
    EXPECT_THROW(model->Notify(change), boost::bad_any_cast);
    // The label was copied before the call. Finding it the same shows that the failed message left
    // the row alone.
    EXPECT_EQ(Row(layer->ID())->Label(), label);
}

// ---- broadcasts ------------------------------------------------------------------------------

namespace {

// Adds a second model on the same document that broadcasts its messages. Tests post to the sender
// and watch whether the shot's model takes the change in, asks for a render or ignores it.
class CompositionBroadcastTest : public CompositionChangesTest {
protected:
    void SetUp() override
    {
        // Has to run first, because the document, the project and the shot used below come from
        // it.
        CompositionChangesTest::SetUp();
        sender = std::make_shared<CommonModel>(CommonModel::ModelMediaBin, document);
        sender->SetDispatchMode(CommonModel::DispatchBroadcast);
        QObject::connect(document->Signals().get(), &KespSignals::RequestRender, [this] { ++renders; });
        otherShot = CompositionAsset::Create(L"Other", shot->Settings());
        project->Assets().All().PushBack(otherShot);
    }

    // Writes straight to the project's metadata and posts nothing, so a model has to look the
    // values up when a message arrives for the switch to count.
    void MakeViewerTimeline(const qvtl::QvID& id)
    {
        project->Metadata().SetIntegerValue(project->ID(), 11000, TypeCompositionAsset);
        project->Metadata().SetQvIDValue(project->ID(), 11001, id);
    }

    // Sets the parent but does not add the layer to the owner's list. The caller does that, so a
    // test can choose the moment and the index.
    std::shared_ptr<AbstractLayer> LayerOf(const std::shared_ptr<AbstractLayer>& made,
                                           const std::shared_ptr<CompositionAsset>& owner)
    {
        made->SetParentComposition(owner->ID(), std::static_pointer_cast<LayerContainer>(owner));
        return made;
    }

    std::shared_ptr<CommonModel> sender;
    std::shared_ptr<CompositionAsset> otherShot;
    // Adds up over the whole test, so a test that checks several cases sets it back to 0 before
    // each of them.
    int renders = 0;
};

} // namespace

TEST_F(CompositionBroadcastTest, EveryKindOfLayerOfThisShotIsTakenInAndLeavesAgain)
{
    MakeViewerTimeline(shot->ID());
    struct Case {
        const char* name;
        std::shared_ptr<AbstractLayer> layer;
        int kind;
        bool here;
        int renders;
    };
    // The last column is the number of renders expected per message. A layer of this shot needs
    // none because it is taken in, while in the other shot an asset layer asks for one and a
    // camera does not.
    const std::vector<Case> cases = {
        {"asset layer here", LayerOf(AssetLayer::Create(qvtl::QvID::Null(), L"A", 0, 10, true, true), shot),
         TypeAssetLayer, true, 0},
        {"camera here", LayerOf(CameraLayer::Create(L"Cam", 0, 10), shot), TypeCameraLayer, true, 0},
        {"light here", LayerOf(LightLayer::Create(L"Light", LightType_Point, 0, 10), shot), TypeLightLayer, true, 0},
        {"asset layer elsewhere", LayerOf(AssetLayer::Create(qvtl::QvID::Null(), L"B", 0, 10, true, true), otherShot),
         TypeAssetLayer, false, 1},
        {"camera elsewhere", LayerOf(CameraLayer::Create(L"Cam 2", 0, 10), otherShot), TypeCameraLayer, false, 0},
    };
    for (const Case& each : cases) {
        renders = 0;
        const auto owner = each.here ? shot : otherShot;
        owner->Layers().Insert(0, each.layer);
        InsertMsg insert(each.kind, each.layer, owner->ID(), 0);
        sender->Notify(insert);
        EXPECT_EQ(bool(Row(each.layer->ID())), each.here) << each.name;
        owner->Layers().Remove(each.layer);
        RemoveMsg remove(each.kind, each.layer, owner->ID(), 0, 0);
        // This also covers layers that never had a row here: their removal has to pass without an
        // exception.
        EXPECT_NO_THROW(sender->Notify(remove)) << each.name;
        EXPECT_FALSE(Row(each.layer->ID())) << each.name;
        // Insert and remove each count, so the asset layer elsewhere ends at 1 * 2 = 2 and the
        // others at 0.
        EXPECT_EQ(renders, each.renders * 2) << each.name;
    }
}

TEST_F(CompositionBroadcastTest, ATakenInChangeReachesThisModelsObserversAfterTheSenders)
{
    // Both logs write into this one list, which is what makes the order between the two models
    // visible.
    std::vector<std::string> order;
    Log senderLog, modelLog;
    senderLog.describe = [&](const Message&) {
        order.push_back("sender");
        return std::string();
    };
    modelLog.describe = [&](const Message& message) {
        // Includes the label as it is during delivery, so the entry proves that the model updated
        // its row before passing the message on.
        order.push_back("model:" + Row(layer->ID())->Label().toStdString());
        EXPECT_EQ(message.origin, sender.get()) << "the message keeps its origin";
        return std::string();
    };
    senderLog.SetModel(sender);
    modelLog.SetModel(model);
    layer->SetName(L"Renamed");
    FieldChangeMsg change;
    change.type = TypeAssetLayer;
    change.id = layer->ID();
    change.object = std::static_pointer_cast<AbstractLayer>(layer);
    change.field = 3000;
    sender->Notify(change);
    EXPECT_EQ(order, (std::vector<std::string>{"sender", "model:Renamed"}));
}

TEST_F(CompositionBroadcastTest, RenderRequestsOnlyWhileThisShotIsTheViewersTimeline)
{
    const auto elsewhere = LayerOf(AssetLayer::Create(qvtl::QvID::Null(), L"B", 0, 10, true, true), otherShot);
    otherShot->Layers().Insert(0, elsewhere);
    const auto post = [&] {
        InsertMsg insert(TypeAssetLayer, elsewhere, otherShot->ID(), 0);
        sender->Notify(insert);
    };
    // The same insert is posted under both settings, so the viewer's timeline is the one thing
    // that differs between 0 renders and 1.
    MakeViewerTimeline(otherShot->ID());
    post();
    EXPECT_EQ(renders, 0);
    MakeViewerTimeline(shot->ID());
    post();
    EXPECT_EQ(renders, 1);
}

TEST_F(CompositionBroadcastTest, OwnAssetAndShownKeyFramesAreHandledAsWritten)
{
    MakeViewerTimeline(shot->ID());
    Log modelLog;
    modelLog.SetModel(model);

    FieldChangeMsg own;
    own.type = TypeCompositionAsset;
    own.id = shot->ID();
    own.object = std::static_pointer_cast<AbstractAsset>(shot);
    own.field = 1;
    sender->Notify(own);
    EXPECT_EQ(modelLog.entries, std::vector<std::string>{"4"}) << "the shot's own asset is taken in";

    modelLog.entries.clear();
    InsertKeyFrameMsg key;
    key.type = TypeAssetLayer;
    key.id = layer->ID();
    key.object = std::static_pointer_cast<AbstractLayer>(layer);
    key.property = "opacity";
    // Makes sure the opacity row exists. Otherwise the silence checked next would not be about a
    // shown property.
    ASSERT_TRUE(model->Rows().FindByKey(TreeItem::MakePropertyKey(layer->ID(), "opacity")));
    sender->Notify(key);
    EXPECT_TRUE(modelLog.entries.empty());
    EXPECT_EQ(renders, 0) << "a key frame of a shown property asks for nothing";

    // A fresh ID has no row in this model, so the same key frame message now concerns a property
    // that is not shown.
    key.id = qvtl::QvID::Generate();
    // The message is reused after being sent once, so its origin is cleared before it goes out
    // again.
    key.origin = nullptr;
    sender->Notify(key);
    EXPECT_EQ(renders, 1) << "one of a property not shown here asks for a frame";
}

TEST_F(CompositionChangesTest, SettingsThatSwitchRowsAreFollowedAfterTheObservers)
{
    const auto light = std::static_pointer_cast<AbstractLayer>(LightLayer::Create(L"Light", LightType_Point, 0, 100));
    AddLayer(light);
    const auto reach = model->Rows().FindByKey(TreeItem::MakePropertyKey(light->ID(), "reach"));
    ASSERT_TRUE(reach);
    struct Case {
        int falloff;
        bool shown;
    };
    // The values run shown, hidden, shown, so the row has to change in both directions. The last
    // one leaves it visible for the check after the loop.
    for (const Case& each : {Case{2, true}, Case{1, false}, Case{3, true}}) {
        // The message names only the key, so the value has to be stored first for the model to
        // read it.
        light->Properties()->SetStaticValue("falloff", each.falloff);
        PropertyChangeMsg change;
        change.type = TypeLightLayer;
        change.id = light->ID();
        change.object = light;
        change.property = "falloff";
        model->Notify(change);
        EXPECT_EQ(reach->IsVisible(), each.shown) << each.falloff;
    }
    // Another key of the same layer switches nothing.
    light->Properties()->SetStaticValue("falloff", 1);
    PropertyChangeMsg other;
    other.type = TypeLightLayer;
    other.id = light->ID();
    other.object = light;
    // The falloff is already 1, which would hide the row if it were looked at. The row stays
    // visible because the model goes by the key in the message.
    other.property = "intensity";
    model->Notify(other);
    EXPECT_TRUE(reach->IsVisible());
}

TEST_F(CompositionChangesTest, TheViewerTimelineHandsTheScopeEffectsThisShotsPluginServices)
{
    const auto scope = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Scope");
    const auto services = std::make_shared<PluginHost::UIServices>();
    scope->SetUIServices(services);
    project->ScopeDazezov().push_back(scope);
    const auto otherShot = CompositionAsset::Create(L"Other", shot->Settings());
    struct Case {
        qvtl::QvID named;
        bool linked;
    };
    for (const Case& each : {Case{otherShot->ID(), false}, Case{shot->ID(), true}}) {
        // Removes the link before each case, so one found afterwards was made by this message. It
        // also means that the first case holds only if the model's own services are not null.
        services->SetCurrentObject(nullptr);
        project->Metadata().SetIntegerValue(project->ID(), 11000, TypeCompositionAsset);
        project->Metadata().SetQvIDValue(project->ID(), 11001, each.named);
        FieldChangeMsg change;
        change.type = TypeProject;
        change.id = project->ID();
        change.object = project;
        change.field = 11000;
        model->Notify(change);
        EXPECT_EQ(services->CurrentObject() == model->Internal().pluginServices, each.linked);
    }
}

TEST_F(CompositionBroadcastTest, AssetChangesAreTakenInOnceOrAnsweredWithARender)
{
    MakeViewerTimeline(shot->ID());
    const auto solid = SolidAsset::Create(L"Solid", KespColor(), 64, 64, 1.0);
    project->Assets().All().PushBack(solid);
    const auto nestedSolid = SolidAsset::Create(L"Nested", KespColor(), 64, 64, 1.0);
    project->Assets().All().PushBack(nestedSolid);
    // Two layers use the same solid, so a model that handled the change once per use would pass it
    // on twice.
    for (int i = 0; i < 2; ++i) {
        const auto user = std::static_pointer_cast<AssetLayer>(
            AddLayer(AssetLayer::Create(solid->ID(), L"Solid user", 0, 10, true, true)));
        // Records the use with the asset itself, in addition to the layer pointing at the asset by
        // ID.
        solid->Instances().Append(user->AssetInstance());
    }
    // The other shot uses the second solid and is shown by a layer of this shot.
    const auto inner = std::static_pointer_cast<AssetLayer>(
        LayerOf(AssetLayer::Create(nestedSolid->ID(), L"Inner", 0, 10, true, true), otherShot));
    otherShot->Layers().PushBack(inner);
    nestedSolid->Instances().Append(inner->AssetInstance());
    AddLayer(AssetLayer::Create(otherShot->ID(), L"Nest", 0, 10, true, true));

    Log modelLog;
    modelLog.SetModel(model);
    struct Case {
        const char* name;
        int kind;
        std::shared_ptr<AbstractAsset> asset;
        std::shared_ptr<AbstractLayer> layer;
        int field;
        std::size_t takenIn;
        int renders;
    };
    // Each case has either an asset or a layer and leaves the other null. A change is taken in,
    // answered with a render, or neither: 1 and 0, 0 and 1, or 0 and 0, but not both together.
    const std::vector<Case> cases = {
        {"asset used here, twice", TypeSolidAsset, solid, nullptr, 1405, 1, 0},
        {"asset used in the nested shot", TypeSolidAsset, nestedSolid, nullptr, 1405, 0, 1},
        {"the same, a field that needs no render", TypeSolidAsset, nestedSolid, nullptr, 1400, 0, 0},
        {"layer of the nested shot", TypeAssetLayer, nullptr, inner, 3001, 0, 1},
        {"the same, renamed", TypeAssetLayer, nullptr, inner, 3000, 0, 0},
    };
    for (const Case& each : cases) {
        modelLog.entries.clear();
        renders = 0;
        FieldChangeMsg change;
        change.type = each.kind;
        // The struct's fields are pointers to the base classes, so the message holds the object
        // under the type the model casts to.
        if (each.asset) {
            change.id = each.asset->ID();
            change.object = each.asset;
        } else {
            change.id = each.layer->ID();
            change.object = each.layer;
        }
        change.field = each.field;
        sender->Notify(change);
        EXPECT_EQ(modelLog.entries.size(), each.takenIn) << each.name;
        EXPECT_EQ(renders, each.renders) << each.name;
    }

    // A wrong payload is refused before anything is done.
    FieldChangeMsg wrong;
    wrong.type = TypeAssetLayer;
    // An asset where a layer is expected. Field 3001 led to a render for a layer of the nested
    // shot above, so a count of 0 here shows that the cast failed before a render was requested.
    wrong.object = solid;
    wrong.field = 3001;
    renders = 0;
    EXPECT_THROW(sender->Notify(wrong), boost::bad_any_cast);
    EXPECT_EQ(renders, 0);
}
