// The transform panel on a real composite-shot model: its settings rows, what refreshes it, and
// its buttons and number boxes editing the selected layers.

#include "editors/layout/LayoutShotFixture.h"

#include "common/DataField.h"
#include "common/ExpandMsg.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/MoveKeyFrameMsg.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveKeyFrameMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "editors/layout/TransformWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "inspector/editors/DirectionWidget.h"

#include <QLineEdit>
#include <QToolButton>

#include <set>
#include <string>

using namespace kesp::ledra;
using namespace kesp::ui::common;

namespace {

// Drives a real TransformWidget over the fixture's shot and reads the result from its settings
// rows, its number boxes, the layers' properties and the undo stack. Two 100 x 100 pictures at x 0
// and x 300 give a box 400 wide and 100 high, the starting point of the tests' numbers. Selections
// and most changes reach the panel as messages sent through the model, while one test calls
// OnMessage directly. Tests of refreshing move a picture without telling the panel, send one
// message and look at the width row: 500 means the panel measured again, 400 that it did not.
class TransformWidgetTest : public zdtest::LayoutShotFixture {
protected:
    void SetUp() override
    {
        LayoutShotFixture::SetUp();
        left = AddPicture(100, 100, {0, 0, 0});
        right = AddPicture(100, 100, {300, 0, 0});
        panel.SetModel(Timeline());
        // Shown so that the tests can click its buttons and give a number box the focus.
        panel.show();
    }

    // Sends a selection through the model as the panel would receive it in use. IDs are grouped by
    // layer data type, so the given order survives only among layers of one type; an empty list
    // sends an empty selection.
    void Select(const std::vector<LayerPtr>& layers)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const auto& each : layers)
            selection[DataUtilities::LayerDataType(each->Type())].append(each->ID());
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }

    QAbstractItemModel& Settings() { return *panel.SettingsModel(); }
    // Rows 0 to 6 hold the direction, X, Y, width, height, the width and height link, and the
    // enabled state.
    double Row(int row) { return Settings().data(Settings().index(row, 0)).toDouble(); }
    bool Set(int row, const QVariant& value, int role = Qt::EditRole)
    {
        return Settings().setData(Settings().index(row, 0), value, role);
    }
    template <class T>
    T* Child(const char* name)
    {
        // findChild returns null when no child has both this name and type T, so these tests
        // depend on the panel's object names.
        return panel.findChild<T*>(QString::fromLatin1(name));
    }

    LayerPtr left;
    LayerPtr right;
    // Declared last and so destroyed first, while the layers and the base fixture's model still
    // exist.
    TransformWidget panel{nullptr};
};

} // namespace

TEST_F(TransformWidgetTest, ASelectionIsMeasuredAndShown)
{
    // Nothing has been selected yet, so the panel starts out disabled.
    EXPECT_FALSE(panel.isEnabled());
    Select({left, right});
    EXPECT_TRUE(panel.isEnabled());
    // The panel starts with the centre as its reference point: world (200, 50) reads as (1160,
    // 490).
    EXPECT_DOUBLE_EQ(Row(1), 960 + 200);
    EXPECT_DOUBLE_EQ(Row(2), 540 - 50);
    EXPECT_DOUBLE_EQ(Row(3), 400);
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>("spinBoxWidth")->value(), 400);
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>("spinBoxX")->value(), 1160);

    // The direction moves the reference point, not the size.
    Child<DirectionWidget>("widgetDirection")->SetDirection(DirectionWidget::Direction(0));
    // Direction 0 is the top left corner, world (0, 100).
    EXPECT_DOUBLE_EQ(Row(1), 960);
    EXPECT_DOUBLE_EQ(Row(2), 540 - 100);
    EXPECT_DOUBLE_EQ(Row(3), 400);

    // A camera alone disables the panel and keeps the numbers.
    auto camera = CameraLayer::Create(L"Camera", 0, 100);
    AddLayer(camera);
    Select({camera});
    EXPECT_FALSE(panel.isEnabled());
    EXPECT_DOUBLE_EQ(Row(3), 400);
}

TEST_F(TransformWidgetTest, SettingsRowsStoreWhatChangesAndRefuseTheRest)
{
    Select({left, right});
    // Row 7 is used below as the first row past the end, so the table holds only for exactly seven
    // rows.
    ASSERT_EQ(Settings().rowCount(), 7);
    // Width 400 x Height 100, linked.
    struct Case {
        const char* name;
        int row;
        QVariant value;
        int role;
        bool accepted;
        double width, height;
    };
    // The cases run in order, each starting from the size the one before it left. With the link
    // on, the other side follows by the same factor: 600 / 400 = 1.5 takes 100 to 150, then 300 /
    // 150 = 2 takes 600 to 1200. Text that is no number counts as 0 and pulls the height to 0 too.
    // From a zero width there is no factor to apply, so 200 leaves the height at 0, and a height
    // of 0 is then no change and is refused.
    const std::vector<Case> cases = {
        {"the same width", 3, 400.0, Qt::EditRole, false, 400, 100},
        {"within the tolerance", 3, 400.0 * (1 + 1e-13), Qt::EditRole, false, 400, 100},
        {"other role", 3, 500.0, Qt::DisplayRole, false, 400, 100},
        {"enabled row", 6, false, Qt::EditRole, false, 400, 100},
        {"row past the end", 7, 1.0, Qt::EditRole, false, 400, 100},
        {"linked width", 3, 600.0, Qt::EditRole, true, 600, 150},
        {"linked height", 4, 300.0, Qt::EditRole, true, 1200, 300},
        {"unconvertible width", 3, QStringLiteral("wide"), Qt::EditRole, true, 0, 0},
        {"width from zero", 3, 200.0, Qt::EditRole, true, 200, 0},
        {"two zeros", 4, 0.0, Qt::EditRole, false, 200, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(Set(each.row, each.value, each.role), each.accepted);
        EXPECT_DOUBLE_EQ(Row(3), each.width);
        EXPECT_DOUBLE_EQ(Row(4), each.height);
    }
    // The link was on, as the linked cases show, so text that is no truth value counts as a change
    // and turns it off.
    EXPECT_TRUE(Set(5, QStringLiteral("not a truth")));
    EXPECT_FALSE(Settings().data(Settings().index(5, 0)).toBool());
    // Text that is no number is stored as direction 0, the top left corner.
    EXPECT_TRUE(Set(0, QStringLiteral("up")));
    EXPECT_EQ(Settings().data(Settings().index(0, 0)).toInt(), 0);
}

TEST_F(TransformWidgetTest, OnlyTransformChangesAndPlayheadMovesRefresh)
{
    Select({left, right});
    struct Case {
        const char* name;
        std::function<void()> send;
        bool refreshes;
    };
    // Returns a sender that runs later, so each message goes out only after the picture has been
    // moved. `key` is captured as a pointer, which is fine for string literals.
    auto property = [this](const char* key) {
        return [this, key] {
            PropertyChangeMsg message;
            message.type = DataUtilities::LayerDataType(left->Type());
            message.object = left;
            message.id = left->ID();
            message.property = key;
            model->Notify(message);
        };
    };
    auto field = [this](int32_t number) {
        return [this, number] {
            FieldChangeMsg message;
            message.type = DataUtilities::LayerDataType(left->Type());
            message.object = left;
            message.id = left->ID();
            message.field = number;
            model->Notify(message);
        };
    };
    const std::vector<Case> cases = {
        {"position", property("position"), true},
        {"scale", property("scale"), true},
        {"anchor point", property("anchorPoint"), true},
        {"rotation", property("rotationZ"), true},
        {"opacity", property("opacity"), false},
        {"mask feather", property("feather"), false},
        {"shot playhead", field(FieldCompositeShotCTI), true},
        {"sequence playhead", field(FieldSequenceCTI), true},
        {"current frame", field(5550), true},
        {"current frame of a shot", field(5551), true},
        {"parent layer", field(FieldLayerParent), true},
        {"text box", field(FieldTextBoxMinX), true},
        {"layer name", field(3001), false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Moved behind the panel's back: only a refresh shows it.
        left->Properties()->SetStaticValue("position", zdtest::Point3{-100, 0, 0});
        each.send();
        // With the left picture at -100 the box runs from -100 to 400, hence 500.
        EXPECT_DOUBLE_EQ(Row(3), each.refreshes ? 500 : 400);
        left->Properties()->SetStaticValue("position", zdtest::Point3{0, 0, 0});
        // A position message is known to refresh, so it brings the panel back to 400 for the next
        // case. If that fails, the rows after it would mean nothing, so the assert ends the test.
        property("position")();
        ASSERT_DOUBLE_EQ(Row(3), 400);
    }
    // A layer that becomes 3D leaves the selection at once.
    left->SetDimension(LayerDimensions_3DPlane);
    field(FieldLayerDimensions)();
    // Only the right picture is still measured, 100 wide.
    EXPECT_DOUBLE_EQ(Row(3), 100);
    left->SetDimension(LayerDimensions_2D);
    field(FieldLayerDimensions)();
    // The panel still remembers the left picture as selected: going back to 2D brings it into the
    // box again without a new selection message.
    EXPECT_DOUBLE_EQ(Row(3), 400);
}

TEST_F(TransformWidgetTest, EveryMessageKindFieldAndKeyReactsAsItsRowSays)
{
    // Keys on a transform property and on another one, known to the model's key-frame rows.
    const auto positionKey = KeyFrame::Create(0, PropertyValue(zdtest::Point3{0, 0, 0}), KeyFrame::TemporalLinear);
    const auto opacityKey = KeyFrame::Create(0, PropertyValue(50.0f), KeyFrame::TemporalLinear);
    left->Properties()->KeyFrames("position").Add(positionKey);
    left->Properties()->KeyFrames("opacity").Add(opacityKey);
    // The keys were added straight to the property lists, so the model has to rebuild its rows
    // before it can find them. The key-frame field cases depend on that lookup, which the two
    // asserts confirm first.
    model->Reset();
    ASSERT_TRUE(model->FindKeyFrameEntry(positionKey));
    ASSERT_TRUE(model->FindKeyFrameEntry(opacityKey));
    Select({left, right});
    ASSERT_DOUBLE_EQ(Row(3), 400);

    // The object is a parameter because a field change may concern a layer or a key frame, and the
    // panel's reaction depends on which.
    auto field = [this](int32_t number, boost::any object) {
        auto message = std::make_shared<FieldChangeMsg>();
        message->type = DataUtilities::LayerDataType(left->Type());
        message->object = std::move(object);
        message->id = left->ID();
        message->field = number;
        return std::shared_ptr<Message>(message);
    };
    auto onLayer = [&](int32_t number) { return field(number, boost::any(left)); };
    // Works for the insert, remove and move key messages alike, since each has a property name and
    // a key frame.
    auto keyed = [](auto message, const char* key, const KeyFramePtr& keyFrame) {
        message->property = key;
        message->keyFrame = keyFrame;
        return std::shared_ptr<Message>(message);
    };
    auto property = [this](const char* key) {
        auto message = std::make_shared<PropertyChangeMsg>();
        message->type = DataUtilities::LayerDataType(left->Type());
        message->object = left;
        message->id = left->ID();
        message->property = key;
        return std::shared_ptr<Message>(message);
    };
    struct Case {
        std::string name;
        std::shared_ptr<Message> message;
        bool refreshes;
    };
    std::vector<Case> cases;
    // The fields that reread the selection, and their neighbours that do not.
    for (const int32_t number :
         {1203, 1204, 2251, 2604, 2605, 2609, 2704, 2802, 2901, 3004, 3005, 3401, 3402, 3403, 3404, 5550, 5551})
        cases.push_back({"field " + std::to_string(number), onLayer(number), true});
    // Many of these sit right beside a number in the list above, such as 1202 and 1205 around 1203
    // and 1204, so a range that is one too wide fails here.
    for (const int32_t number : {1202, 1205, 2250, 2603, 2606, 2610, 3001, 3003, 3006, 3400, 3405, 4000, 5549, 5552})
        cases.push_back({"field " + std::to_string(number), onLayer(number), false});
    // Key-frame fields count only for a key of a transform property.
    for (const int32_t number : {4001, 4002, 4003, 4008, 4009}) {
        // The same field number goes out with three different keys, so only the property that a
        // key belongs to can decide the outcome.
        cases.push_back({"position key field " + std::to_string(number), field(number, positionKey), true});
        cases.push_back({"opacity key field " + std::to_string(number), field(number, opacityKey), false});
        // This key is in no property's list, so the model has no entry that leads from it to a
        // property.
        cases.push_back({"unknown key field " + std::to_string(number),
                         field(number, KeyFrame::Create(0, PropertyValue(1.0f), KeyFrame::TemporalLinear)), false});
    }
    // These numbers lie between the refreshing ones, so the key-frame fields cannot be treated as
    // one range from 4001 to 4009.
    for (const int32_t number : {4004, 4005, 4006, 4007})
        cases.push_back({"position key field " + std::to_string(number), field(number, positionKey), false});
    for (const char* key : {"position", "scale", "anchorPoint", "rotationZ"}) {
        cases.push_back({std::string("property ") + key, property(key), true});
        // The position key serves for the four transform names and the opacity key for the other
        // five, so a message's name and key always agree on whether a transform is meant.
        cases.push_back(
            {std::string("moved key of ") + key, keyed(std::make_shared<MoveKeyFrameMsg>(), key, positionKey), true});
    }
    for (const char* key : {"opacity", "feather", "rotationX", "orientation", "maskPath"}) {
        cases.push_back({std::string("property ") + key, property(key), false});
        cases.push_back(
            {std::string("moved key of ") + key, keyed(std::make_shared<MoveKeyFrameMsg>(), key, opacityKey), false});
    }
    // The other kinds never reread, whatever they carry.
    cases.push_back({"base", std::make_shared<Message>(), false});
    cases.push_back(
        {"insert", std::make_shared<InsertMsg>(TypeAssetLayer, boost::any(left), qvtl::QvID::Null(), 0), false});
    cases.push_back({"remove", std::make_shared<RemoveMsg>(TypeAssetLayer, left->ID(), boost::any(left)), false});
    cases.push_back({"move", std::make_shared<MoveMsg>(), false});
    // Carries the same name and key as the moved position key above, which does refresh; only the
    // kind of message differs.
    cases.push_back({"inserted key", keyed(std::make_shared<InsertKeyFrameMsg>(), "position", positionKey), false});
    cases.push_back({"removed key", keyed(std::make_shared<RemoveKeyFrameMsg>(), "position", positionKey), false});
    cases.push_back({"key field change", std::make_shared<KeyFrameFieldChangeMsg>(), false});
    cases.push_back({"expand", std::make_shared<ExpandMsg>(), false});

    std::set<int> kinds;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Collects the kinds really sent, so the comparison after the loop fails if a kind loses
        // its last row.
        kinds.insert(each.message->Type());
        // The right picture moved behind the panel's back: only a reread shows it.
        right->Properties()->SetStaticValue("position", zdtest::Point3{400, 0, 0});
        // Handed straight to the panel and not through the model, so what is seen is the panel's
        // own reaction. The right picture is the one moved because it has no keys, so its static
        // position is what gets measured.
        panel.OnMessage(*each.message);
        EXPECT_DOUBLE_EQ(Row(3), each.refreshes ? 500 : 400);
        right->Properties()->SetStaticValue("position", zdtest::Point3{300, 0, 0});
        panel.OnMessage(*property("position"));
        ASSERT_DOUBLE_EQ(Row(3), 400);
    }
    // Every kind but the selection change (tested above) is in the table.
    EXPECT_EQ(
        kinds,
        (std::set<int>{MsgBase, MsgInsert, MsgRemove, MsgMove, MsgFieldChange, MsgPropertyChange, MsgInsertKeyFrame,
                       MsgRemoveKeyFrame, MsgMoveKeyFrame, MsgKeyFrameFieldChange, MsgExpand}));

    // With nothing selected no message rereads: the numbers shown stay.
    Select({});
    // A reread of both pictures would now show 500, so 400 at the end proves that the old numbers
    // were left alone.
    right->Properties()->SetStaticValue("position", zdtest::Point3{400, 0, 0});
    for (const int32_t number : {2609, 5550, 3004})
        panel.OnMessage(*onLayer(number));
    panel.OnMessage(*property("position"));
    EXPECT_DOUBLE_EQ(Row(3), 400);
}

TEST_F(TransformWidgetTest, ButtonsAndTypedValuesEditTheGroupOneEntryEach)
{
    Select({left, right});
    const int before = Stack().index();
    // The click includes its own mouse release, and the entry is on the stack straight after it
    // without a call to EndGesture.
    QTest::mouseClick(Child<QToolButton>("toolButtonMirrorVertical"), Qt::LeftButton);
    EXPECT_EQ(Stack().index(), before + 1);
    // Mirrored about x 200, the left picture covers 300..400. With its x scale negative, its
    // anchored corner is the right edge, 400.
    zdtest::ExpectPoint(PositionOf(*left), 400, 0);
    EXPECT_DOUBLE_EQ(ScaleOf(*left).x, -100);
    // The undone entry is dropped when the next edit is pushed, so the index and the text at
    // `before` below belong to the typed width.
    Stack().undo();
    zdtest::ExpectPoint(PositionOf(*left), 0, 0);

    // Typing Width x 2 with the link down doubles the group: one entry named after its first edit.
    auto* width = Child<QDoubleSpinBox>("spinBoxWidth");
    width->setFocus();
    // Selecting the old text makes the typed digits replace it instead of joining it.
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("800"));
    QTest::keyClick(width, Qt::Key_Return);
    // Typing involves no mouse release, so one is sent here to end the gesture before the stack is
    // checked.
    EndGesture();
    EXPECT_EQ(Stack().index(), before + 1);
    EXPECT_TRUE(Stack().text(before).endsWith(QStringLiteral("Position")));
    EXPECT_DOUBLE_EQ(ScaleOf(*left).x, 200);
    EXPECT_DOUBLE_EQ(ScaleOf(*left).y, 200);
    // The box 0..400 x 0..100 doubles about (200, 50). The left centre (50, 50) goes to (-100,
    // 50), and its corner now lies 100 left and 100 below that. The right centre goes to (500,
    // 50), which puts its corner at (400, -50).
    zdtest::ExpectPoint(PositionOf(*left), -200, -50);
    zdtest::ExpectPoint(PositionOf(*right), 400, -50);
}
