/*
 * Checks a timeline model mostly through its messages. The fixture builds a test subclass over a
 * real document; the tests set the model's fields, post messages with Notify or emit a document
 * signal, then compare the selection, row index, key frame times or undo stack with the expected
 * state. A recorder attached as an observer keeps the selection and field change messages that the
 * model passes on. The model has to be held by a shared pointer, and the recorder is attached
 * after the first Reset so that nothing from that Reset is in its lists.
 */
#include "TestTimelineModel.h"

#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/ExpandMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/KespSignals.h"
#include "common/ModelObserverAdaptor.h"
#include "common/MoveKeyFrameMsg.h"
#include "common/RemoveKeyFrameMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TovelPlaybackData.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <gtest/gtest.h>

#include <QUndoStack>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

using namespace kesp::ui::common;
using zdtest::TestTimelineModel;
namespace ledra = kesp::ledra;

namespace {

using Selection = QHash<int, QList<qvtl::QvID>>;

// Keeps copies, because the messages the tests post are locals and the lists are read after
// dispatch has ended.
class Recorder : public ModelObserverAdaptor<TestTimelineModel> {
public:
    void OnMessage(const Message& message) override
    {
        types.push_back(message.Type());
        // The type code decides the cast. static_cast checks nothing at run time, so each cast
        // must stay behind the test for its own message type.
        if (message.Type() == MsgSelectionChanged)
            selections.push_back(static_cast<const SelectionChangedMsg&>(message).selection);
        if (message.Type() == MsgFieldChange)
            fields.push_back(static_cast<const FieldChangeMsg&>(message));
    }
    std::vector<int> types;
    std::vector<Selection> selections;
    std::vector<FieldChangeMsg> fields;
};

class TimelineModelTest : public ::testing::Test {
protected:
    // The recorder joins last, so the messages a test counts come from its own steps and not from
    // the setup.
    void SetUp() override
    {
        // A length of 100 gives frames 0 to 99. The out point is exclusive and may reach 100.
        model = std::make_shared<TestTimelineModel>(document, 100);
        model->Reset();
        model->SetDispatchMode(CommonModel::DispatchBroadcast);
        recorder.SetModel(model);
    }

    /// A row under `parent` (the tree's root when null), indexed by identifier.
    std::shared_ptr<TreeItem> AddRow(const std::shared_ptr<TreeItem>& parent, int kind, bool visible = true)
    {
        auto row = std::make_shared<TreeItem>(qvtl::QvID(), kind, QStringLiteral("row"));
        // Visibility is the only state set here, so rows start collapsed and the expand test can
        // see the bits change.
        row->SetState(visible ? uint32_t(TreeItem::StateVisible) : 0u);
        (parent ? parent : model->PropertyTreeModel().RootItem())->AppendChild(row);
        // AppendChild gives the row its parent; Add is the step that lets look-ups by identifier
        // find it.
        model->Rows().Add(row);
        return row;
    }

    // Goes through Notify, so the model's own handler stores the selection. The recorder hears
    // this message too, so a test that counts selection messages clears its list afterwards.
    void Select(const Selection& selection)
    {
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }

    // Members are destroyed in reverse order: the recorder goes first, then the fixture's hold on
    // the model, then its hold on the document.
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<TestTimelineModel> model;
    Recorder recorder;
};

// The first three numbers are the state before the call, the expected ones the state after it.
// undoSteps is 0 when both points already have their values.
struct InOutCase {
    const char* name;
    int in, out, playhead;
    bool setIn;
    int expectedIn, expectedOut, undoSteps;
};

class InOutAtPlayheadTest : public TimelineModelTest, public ::testing::WithParamInterface<InOutCase> { };

TEST_P(InOutAtPlayheadTest, SetsPointsInOneUndoStep)
{
    const InOutCase& row = GetParam();
    // Written straight to the fields, these values leave no undo entry, so the count below is the
    // work of the one call under test.
    model->in = row.in;
    model->out = row.out;
    model->playhead = row.playhead;
    if (row.setIn)
        model->SetInPointAtPlayhead();
    else
        model->SetOutPointAtPlayhead();
    EXPECT_EQ(model->in, row.expectedIn);
    EXPECT_EQ(model->out, row.expectedOut);
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    // A fatal check, so text(0) and undo() are reached only when the entry exists.
    ASSERT_EQ(stack->count(), row.undoSteps);
    if (row.undoSteps == 1) {
        EXPECT_EQ(stack->text(0), QStringLiteral("Set In/Out Points"));
        // One undo has to bring back both points: InAfterOut goes from 0/20 to 30/31 and returns
        // to 0/20 in a single step.
        stack->undo();
        EXPECT_EQ(model->in, row.in);
        EXPECT_EQ(model->out, row.out);
    }
}

// The in point takes the playhead, held to at most 99; the out point takes the playhead plus one,
// held to at most 100. A point that passes the other moves it so that one frame remains: in at 30
// with out at 20 gives 30 and 31, and out at playhead 20 with in at 50 gives 20 and 21.
// OutUnchanged works out 99 + 1 = 100, which is already stored, so nothing is pushed.
INSTANTIATE_TEST_SUITE_P(Cases, InOutAtPlayheadTest,
                         ::testing::Values(InOutCase{"InAtLastFrame", 0, 100, 99, true, 99, 100, 1},
                                           InOutCase{"InBeyondEnd", 0, 100, 150, true, 99, 100, 1},
                                           InOutCase{"InAfterOut", 0, 20, 30, true, 30, 31, 1},
                                           InOutCase{"InKeepsLaterOut", 0, 80, 30, true, 30, 80, 1},
                                           InOutCase{"InUnchanged", 10, 100, 10, true, 10, 100, 0},
                                           InOutCase{"OutBeforeIn", 50, 100, 20, false, 20, 21, 1},
                                           InOutCase{"OutAtLastFrame", 0, 50, 99, false, 0, 100, 1},
                                           InOutCase{"OutBeyondEnd", 10, 50, 500, false, 10, 100, 1},
                                           InOutCase{"OutUnchanged", 0, 100, 99, false, 0, 100, 0}),
                         [](const ::testing::TestParamInfo<InOutCase>& info) { return std::string(info.param.name); });

TEST_F(TimelineModelTest, InOutOperationsNeedTheModelHeldBySharedPointer)
{
    // No shared_ptr owns an object on the stack, so the model cannot obtain a shared pointer to
    // itself and std::bad_weak_ptr comes out of the call.
    TestTimelineModel loose(document, 100);
    EXPECT_THROW(loose.SetInPointAtPlayhead(), std::bad_weak_ptr);
}

TEST_F(TimelineModelTest, RemovingAnObjectUpdatesTheSelection)
{
    // Default construction gives each identifier its own value; the null one comes from
    // QvID::Null(). The cases rely on a, b and c being different.
    const qvtl::QvID a, b, c;
    struct Case {
        Selection before;
        int kind;
        qvtl::QvID removed;
        int flags;
        bool expectMessage;
        Selection after;
    };
    // With flags 1 only the removed identifier leaves, and a kind whose list becomes empty loses
    // its entry. With flags 0 the whole selection goes: {a, b} ends as {}, not {b}. Removing a
    // TypeTimelineItem leaves the selection alone, and an empty selection causes no message.
    const std::vector<Case> cases = {
        {{}, TypeAssetLayer, a, 1, false, {}},
        {{{TypeAssetLayer, {a, b}}, {TypeMask, {c}}},
         TypeAssetLayer,
         a,
         1,
         true,
         {{TypeAssetLayer, {b}}, {TypeMask, {c}}}},
        {{{TypeAssetLayer, {a}}, {TypeMask, {c}}}, TypeAssetLayer, a, 1, true, {{TypeMask, {c}}}},
        {{{TypeAssetLayer, {a, b}}}, TypeAssetLayer, a, 0, true, {}},
        {{{TypeTimelineItem, {a}}}, TypeTimelineItem, a, 0, false, {{TypeTimelineItem, {a}}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Select(cases[i].before);
        // Select was recorded as well; without this the count would include it.
        recorder.selections.clear();
        RemoveMsg message(cases[i].kind, cases[i].removed, boost::any());
        message.flags = cases[i].flags;
        model->Notify(message);
        EXPECT_EQ(recorder.selections.size(), cases[i].expectMessage ? 1u : 0u);
        EXPECT_EQ(model->Selection(), cases[i].after);
    }
}

TEST_F(TimelineModelTest, KeyFrameMessagesKeepTheKeyFrameIndex)
{
    auto layer = AddRow(nullptr, TypeAssetLayer);
    auto property = AddRow(layer, TypePropertyRow);
    // This identifier belongs to neither row. The messages reach the property row only through the
    // key made from it and the property name.
    const qvtl::QvID objectId;
    const std::string key = TreeItem::MakePropertyKey(objectId, "opacity");
    property->SetKey(key);
    // AddRow indexed the row before it had this key, so it is added again to be found by the key.
    model->Rows().Add(property);

    // Both key frames stand at time 100, so the times must be a multiset: dropping one 100 has to
    // leave the other.
    auto first = ledra::KeyFrame::Create(100, ledra::PropertyValue(1.0f), 1);
    auto second = ledra::KeyFrame::Create(100, ledra::PropertyValue(2.0f), 1);
    for (const auto& keyFrame : {first, second}) {
        InsertKeyFrameMsg insert;
        insert.type = TypeAssetLayer;
        insert.id = objectId;
        insert.property = "opacity";
        insert.keyFrame = keyFrame;
        model->Notify(insert);
    }
    EXPECT_EQ(model->KeyFrameTimes(key), (std::multiset<int>{100, 100}));
    EXPECT_EQ(model->FindKeyFrameEntry(first), property);
    EXPECT_EQ(model->ObjectAs<ledra::KeyFrame>(first->ID(), TypeKeyFrame), first);

    // A move drops the recorded old time and records the new one.
    ledra::KeyFrameList list(ledra::PropertyValueType_Float);
    list.Add(first);
    // The key frame already carries 250 when the message is sent, and the message has no old time,
    // so the model must take 100 from its own record.
    list.Move(first->ID(), 250);
    MoveKeyFrameMsg move;
    move.id = objectId;
    move.property = "opacity";
    move.keyFrame = first;
    model->Notify(move);
    EXPECT_EQ(model->KeyFrameTimes(key), (std::multiset<int>{100, 250}));

    // Removing a key frame deselects every key frame and keeps the other kinds.
    const qvtl::QvID layerId;
    Select({{TypeKeyFrame, {first->ID()}}, {TypeAssetLayer, {layerId}}});
    RemoveKeyFrameMsg remove;
    remove.id = objectId;
    remove.property = "opacity";
    remove.keyFrame = first;
    model->Notify(remove);
    EXPECT_EQ(model->KeyFrameTimes(key), (std::multiset<int>{100}));
    EXPECT_EQ(model->FindKeyFrameEntry(first), nullptr);
    // The two look-ups differ for a missing key frame: FindKeyFrameEntry answers null, Object
    // throws.
    EXPECT_THROW(model->Object(first->ID(), TypeKeyFrame), std::out_of_range);
    EXPECT_EQ(model->Selection(), (Selection{{TypeAssetLayer, {layerId}}}));

    // A key frame on a property without a row is not recorded.
    InsertKeyFrameMsg unknown;
    unknown.id = objectId;
    unknown.property = "scale";
    unknown.keyFrame = ledra::KeyFrame::Create(5, ledra::PropertyValue(1.0f), 1);
    // The key made for "scale" matches no row, and the insert passes without an exception.
    model->Notify(unknown);
    EXPECT_EQ(model->FindKeyFrameEntry(unknown.keyFrame), nullptr);
}

TEST_F(TimelineModelTest, ObjectServesRowsAndRejectsOtherKinds)
{
    auto row = AddRow(nullptr, TypePropertyRow);
    EXPECT_EQ(model->ObjectAs<TreeItem>(row->ID(), TypePropertyRow), row);
    // For the row kind an unknown identifier gives null; a kind this model does not serve throws
    // instead.
    EXPECT_EQ(model->ObjectAs<TreeItem>(qvtl::QvID(), TypePropertyRow), nullptr);
    EXPECT_THROW(model->Object(row->ID(), TypeAssetLayer), std::runtime_error);
}

TEST_F(TimelineModelTest, OwnerRowIsTheSingleLayerUnderTheSelection)
{
    auto layerA = AddRow(nullptr, TypeAssetLayer);
    auto propertyA1 = AddRow(layerA, TypePropertyRow);
    auto propertyA2 = AddRow(layerA, TypePropertyRow);
    auto layerB = AddRow(nullptr, TypeAssetLayer);
    auto propertyB = AddRow(layerB, TypePropertyRow);

    Select({{TypePropertyRow, {propertyA1->ID(), propertyA2->ID()}}});
    EXPECT_EQ(model->OwnerRow(), layerA);
    Select({{TypePropertyRow, {propertyA1->ID(), propertyB->ID()}}});
    EXPECT_EQ(model->OwnerRow(), nullptr);
    // layerB itself keeps its visible state; only its one property row loses it.
    propertyB->SetState(0); // a layer without visible rows does not count
    Select({{TypePropertyRow, {propertyA1->ID(), propertyB->ID()}}});
    EXPECT_EQ(model->OwnerRow(), layerA);
}

TEST_F(TimelineModelTest, ExpandSetsAncestorStatesAndAnnouncesEachChangedRow)
{
    auto layer = AddRow(nullptr, TypeAssetLayer);
    auto group = AddRow(layer, TypePropertyGroup);
    auto property = AddRow(group, TypePropertyRow);
    ExpandMsg expand;
    expand.items.insert(TypePropertyRow, {property->ID()});
    // The key frame entry adds nothing: two messages are expected below, for the two ancestors of
    // the property row.
    expand.items.insert(TypeKeyFrame, {property->ID()});
    model->Notify(expand);

    const uint32_t expanded = TreeItem::StateExpanded | TreeItem::StateExpandedInTimeline;
    EXPECT_EQ(layer->State() & expanded, expanded);
    EXPECT_EQ(group->State() & expanded, expanded);
    // The listed row is only brought into view; it is not opened itself.
    EXPECT_EQ(property->State() & expanded, 0u);
    ASSERT_EQ(recorder.fields.size(), 2u);
    EXPECT_EQ(recorder.fields[0].id, layer->ID()); // topmost first
    EXPECT_EQ(recorder.fields[1].id, group->ID());
    EXPECT_EQ(recorder.fields[0].field, 5600);
    EXPECT_EQ(recorder.fields[0].type, TypeTreeItem);

    recorder.fields.clear();
    // The states are already set, so a repeated request announces nothing.
    model->Notify(expand);
    EXPECT_TRUE(recorder.fields.empty());
}

TEST_F(TimelineModelTest, RevealInstanceMovesThePlayheadWhileBusy)
{
    auto layer = AddRow(nullptr, TypeAssetLayer);
    model->times[layer->ID()] = {42, 80, 0};
    // The first argument names the model being addressed. Another identifier must leave the
    // playhead where it is.
    emit document->Signals()->RevealInstance(qvtl::QvID(), layer->ID());
    EXPECT_EQ(model->playhead, 0);
    emit document->Signals()->RevealInstance(model->ID(), layer->ID());
    EXPECT_EQ(model->playhead, 42);
    // busyWhenMoved holds the busy state at the moment of the move; the state is released again
    // before the signal returns.
    EXPECT_TRUE(model->busyWhenMoved);
    EXPECT_FALSE(model->IsBusy());
}

TEST_F(TimelineModelTest, ReentrancyGuardOnlyClearsWhatItSet)
{
    {
        TimelineModel::ReentrancyGuard outer(model);
        {
            // The inner guard finds the model already busy, so its end must not clear the state
            // while the outer one still needs it.
            TimelineModel::ReentrancyGuard inner(model);
        }
        EXPECT_TRUE(model->IsBusy());
    }
    EXPECT_FALSE(model->IsBusy());
}

TEST_F(TimelineModelTest, ResetClearsCachesAndMakesFreshPlaybackData)
{
    auto row = AddRow(nullptr, TypePropertyRow);
    model->StoreSelection({{TypePropertyRow, {row->ID()}}});
    // Holding the old data keeps its address in use, so a different pointer after Reset proves
    // that a new object was made.
    const auto oldData = model->PlaybackData();
    model->Reset();
    EXPECT_EQ(model->Rows().FindByID(row->ID()), nullptr);
    EXPECT_TRUE(model->StoredSelection().isEmpty());
    ASSERT_NE(model->PlaybackData(), nullptr);
    EXPECT_NE(model->PlaybackData(), oldData);
    EXPECT_EQ(model->PlaybackData()->mode, 2);
    EXPECT_EQ(model->PropertyTreeModel().RootItem()->Label(), QStringLiteral("<root>"));
    // The root exists after Reset but is not counted as a row.
    EXPECT_EQ(model->PropertyTreeModel().rowCount(), 0);
    EXPECT_EQ(model->TimelineTool(), 1000);
    EXPECT_EQ(model->CurrentTextFormat()->HorizontalScale(), 1.0f);
}

TEST_F(TimelineModelTest, MovePlayheadByStaysWithinTheTimeline)
{
    model->playhead = 10;
    model->MovePlayheadBy(-50);
    EXPECT_EQ(model->playhead, 0);
    model->MovePlayheadBy(500);
    // The playhead may stand at 100, one past the last frame, unlike an in point, which stops at
    // 99.
    EXPECT_EQ(model->playhead, 100);
}

TEST_F(TimelineModelTest, TimelineToolIsAnnouncedOnTheCompositeShot)
{
    model->SetTimelineTool(1003);
    EXPECT_EQ(model->TimelineTool(), 1003);
    ASSERT_EQ(recorder.fields.size(), 1u);
    EXPECT_EQ(recorder.fields[0].type, TypeCompositionAsset);
    EXPECT_EQ(recorder.fields[0].field, FieldCompositeShotTimelineTool);
    // The message names the composite shot's kind but carries the model's identifier.
    EXPECT_EQ(recorder.fields[0].id, model->ID());
}

} // namespace
