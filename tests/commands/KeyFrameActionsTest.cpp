// The key-frame actions on a real composition model and its selection.

#include "CommandFixture.h"

#include "commands/KeyFrameActions.h"
#include "common/PropertyReference.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameHelper.h"

using namespace kesp::ui::common;
using namespace kesp::ledra;
using zdtest::CommandFixture;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;

namespace {

// An action such as ToggleKeyFrames(model) is not told its targets. A test therefore adds key
// frames, places the playhead and announces a selection through the model before the call; that
// selection stays in force for later calls.
class KeyFrameActionsTest : public CommandFixture {
protected:
    qvtl::QvID RowId(const std::string& key) const { return Row(layer->ID(), key)->ID(); }
    void Select(const KeyFrameActions::Selection& selection)
    {
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }
    /// A key frame added through the model, so that the model's cache knows it.
    KeyFramePtr AddKeyFrame(const std::string& key, int time, const PropertyValue& value,
                            KeyFrame::KeyFrameTemporalType type = KeyFrame::TemporalLinear)
    {
        // The returned pointer is the inserted key frame itself, so a test can select it by ID and
        // read its handles afterwards. Inserting this way adds no undo step, which lets the tests
        // find their first action at index 0.
        const KeyFramePtr keyFrame = KeyFrame::Create(time, value, type);
        PropertyReference(project, TypeAssetLayer, LayerObject(), key).InsertKeyFrame(keyFrame, *model);
        return keyFrame;
    }
    /// The playhead at a frame of the 25 fps shot (40 ms a frame).
    void Playhead(int frame) { model->SetPlayheadFrame(frame, false); }
};

} // namespace

TEST_F(KeyFrameActionsTest, ToggleRemovesOnlyAKeyFrameAtExactlyTheCurrentTime)
{
    // One millisecond before the playhead is not at the playhead, so this key frame must survive
    // and rotationZ gains a second one at 400 ms.
    AddKeyFrame("rotationZ", 399, PropertyValue(10.0f));
    Playhead(10); // 400 ms
    Select({{TypePropertyRow, {RowId("rotationZ"), RowId("opacity")}}});

    const KeyFrameActions::Selection result = KeyFrameActions::ToggleKeyFrames(model);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Toggle Keyframe(s) On/Off"));
    EXPECT_EQ(Layer().KeyFrames("rotationZ").Count(), 2);
    ASSERT_EQ(Layer().KeyFrames("opacity").Count(), 1);
    EXPECT_EQ(boost::get<float>(Layer().KeyFrames("opacity").At(400)->Value()), 100.0f);
    EXPECT_EQ(result.value(TypePropertyRow), (QList<qvtl::QvID>{RowId("rotationZ"), RowId("opacity")}));
    EXPECT_EQ(result.value(TypeKeyFrame).size(), 2);

    // Toggling again at the same time removes what it inserted, as one more step.
    Select({{TypePropertyRow, {RowId("opacity")}}});
    const KeyFrameActions::Selection second = KeyFrameActions::ToggleKeyFrames(model);
    EXPECT_TRUE(Layer().KeyFrames("opacity").IsEmpty());
    EXPECT_FALSE(second.contains(TypeKeyFrame));
    // The first undo brings the opacity key frame back, the second takes out both insertions,
    // which leaves rotationZ with the one at 399 ms and opacity static again.
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(Layer().KeyFrames("rotationZ").Count(), 1);
    EXPECT_TRUE(Layer().IsStatic("opacity"));
}

TEST_F(KeyFrameActionsTest, AnimationOffKeepsTheValueAtThePlayhead)
{
    AddKeyFrame("rotationZ", 0, PropertyValue(0.0f));
    AddKeyFrame("rotationZ", 2000, PropertyValue(100.0f));
    Playhead(40); // 1600 ms
    // The expected value has to be read while the key frames still exist; once animation is off,
    // the property has a single static value.
    const float at1600 = boost::get<float>(Layer().ValueAtTime("rotationZ", 1600));
    Select({{TypePropertyRow, {RowId("rotationZ"), RowId("opacity")}}});

    KeyFrameActions::ToggleAnimation(model, false);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Toggle Property Animation"));
    EXPECT_TRUE(Layer().IsStatic("rotationZ"));
    EXPECT_FLOAT_EQ(boost::get<float>(Layer().StaticValue("rotationZ")), at1600);

    const KeyFrameActions::Selection on = KeyFrameActions::ToggleAnimation(model, true);
    EXPECT_EQ(Layer().KeyFrames("opacity").Count(), 1);
    EXPECT_EQ(Layer().KeyFrames("rotationZ").Count(), 1);
    EXPECT_EQ(on.value(TypeKeyFrame).size(), 2);
}

TEST_F(KeyFrameActionsTest, RemovingEveryKeyFrameLeavesTheValueAtThePlayheadAndFewerRemovesOneByOne)
{
    const KeyFramePtr a = AddKeyFrame("rotationZ", 0, PropertyValue(0.0f));
    const KeyFramePtr b = AddKeyFrame("rotationZ", 1000, PropertyValue(50.0f));
    const KeyFramePtr c = AddKeyFrame("rotationZ", 2000, PropertyValue(100.0f));
    Playhead(10);
    Select({{TypeKeyFrame, {a->ID(), b->ID()}}});
    KeyFrameActions::RemoveKeyFrames(model);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Remove Keyframe(s)"));
    EXPECT_EQ(Layer().KeyFrames("rotationZ").Count(), 1);

    // One undo must return both key frames under their old IDs, since the next selection looks for
    // them by these IDs.
    Stack().undo();
    Select({{TypeKeyFrame, {a->ID(), b->ID(), c->ID()}}});
    const float at400 = boost::get<float>(Layer().ValueAtTime("rotationZ", 400));
    KeyFrameActions::RemoveKeyFrames(model);
    EXPECT_TRUE(Layer().IsStatic("rotationZ"));
    EXPECT_FLOAT_EQ(boost::get<float>(Layer().StaticValue("rotationZ")), at400);

    // Nothing selected: no step.
    const int steps = Stack().count();
    Select({});
    KeyFrameActions::RemoveKeyFrames(model);
    EXPECT_EQ(Stack().count(), steps);
}

TEST_F(KeyFrameActionsTest, TemporalTypeResetsHandlesAndLocksMirror)
{
    AddKeyFrame("rotationZ", 0, PropertyValue(0.0f));
    const KeyFramePtr middle = AddKeyFrame("rotationZ", 1000, PropertyValue(50.0f), KeyFrame::TemporalManualBezier);
    AddKeyFrame("rotationZ", 2000, PropertyValue(0.0f));
    // These hand-set handles must differ from the defaults, or the reset below could not be told
    // from no change at all.
    middle->SetTemporalIncomingControlPoint(Vector2{-100.0f, 20.0f});
    middle->SetTemporalOutgoingControlPoint(Vector2{300.0f, -40.0f});
    Select({{TypeKeyFrame, {middle->ID()}}});

    KeyFrameActions::SetTemporalControlPointsLocked(model, true);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Keyframe Temporal Control Points Locked"));
    EXPECT_TRUE(middle->AreTemporalControlPointsLocked());

    // The same type again still resets the handles to their defaults.
    KeyFrameActions::SetTemporalType(model, KeyFrame::TemporalManualBezier);
    const auto defaults = KeyFrameHelper::CalculateDefaultTemporalControlPoints(1000, KeyFrame::TemporalManualBezier,
                                                                                Layer().KeyFrames("rotationZ"));
    EXPECT_EQ(Stack().count(), 2);
    EXPECT_EQ(middle->TemporalIncomingControlPoint(), defaults.first);
    // The type did not change in this step, so this undo has to restore the handles themselves.
    Stack().undo();
    EXPECT_EQ(middle->TemporalIncomingControlPoint(), (Vector2{-100.0f, 20.0f}));

    KeyFrameActions::SetTemporalType(model, KeyFrame::TemporalConstant);
    EXPECT_EQ(middle->TemporalType(), KeyFrame::TemporalConstant);
    Stack().undo();
    EXPECT_EQ(middle->TemporalType(), KeyFrame::TemporalManualBezier);
}

TEST_F(KeyFrameActionsTest, SpatialTypesOnPositionsAndOrientations)
{
    AddKeyFrame("position", 0, PropertyValue(Point3{0, 0, 0}));
    const KeyFramePtr middle = AddKeyFrame("position", 1000, PropertyValue(Point3{100, 0, 0}));
    AddKeyFrame("position", 2000, PropertyValue(Point3{100, 100, 0}));
    // An orientation key frame goes into the same selection to show that the spatial type passes
    // it by: it stays linear while the position key frame changes.
    const KeyFramePtr turn = AddKeyFrame("orientation", 0, PropertyValue(Orientation3D()));
    Select({{TypeKeyFrame, {middle->ID(), turn->ID()}}});

    KeyFrameActions::SetSpatialType(model, KeyFrame::SpatialManualBezier);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Keyframe Spatial Type"));
    EXPECT_EQ(middle->SpatialType(), KeyFrame::SpatialManualBezier);
    EXPECT_EQ(turn->SpatialType(), KeyFrame::SpatialLinear);
    EXPECT_NE(middle->SpatialIncomingControlPoint(), KeyFrame::SpatialControlPoint{});

    KeyFrameActions::SetSpatialControlPointsLocked(model, true);
    EXPECT_TRUE(middle->AreSpatialControlPointsLocked());
    // Going back to linear clears both handles and the lock together with the type, and the single
    // undo further down must return lock and type at once.
    KeyFrameActions::SetSpatialType(model, KeyFrame::SpatialLinear);
    EXPECT_EQ(middle->SpatialIncomingControlPoint(), KeyFrame::SpatialControlPoint{});
    EXPECT_EQ(middle->SpatialOutgoingControlPoint(), KeyFrame::SpatialControlPoint{});
    EXPECT_FALSE(middle->AreSpatialControlPointsLocked());
    Stack().undo();
    EXPECT_TRUE(middle->AreSpatialControlPointsLocked());
    EXPECT_EQ(middle->SpatialType(), KeyFrame::SpatialManualBezier);
}

TEST_F(KeyFrameActionsTest, NextKeyFrameSelectsEveryPropertyAtTheNearestFrameAndSkipsOffFrameTimes)
{
    AddKeyFrame("rotationZ", 1020, PropertyValue(1.0f)); // between frames 25 and 26
    AddKeyFrame("rotationZ", 1200, PropertyValue(2.0f));
    AddKeyFrame("opacity", 1200, PropertyValue(3.0f));
    AddKeyFrame("rotationX", 1600, PropertyValue(4.0f));
    Playhead(10);
    Select({{TypePropertyRow, {RowId("rotationZ"), RowId("opacity"), RowId("rotationX")}}});

    KeyFrameActions::Selection selection;
    // A frame lasts 40 ms, so the search starts at 400 ms, passes 1020 (frame 25.5) and stops at
    // 1200, frame 30. rotationZ and opacity both have a key frame there and both are selected;
    // rotationX, at 1600, is not, though its row stays in the result.
    ASSERT_TRUE(KeyFrameActions::GoToAdjacentKeyFrame(model, true, selection));
    EXPECT_EQ(model->PlayheadFrame(), 30);
    EXPECT_EQ(selection.value(TypeKeyFrame).size(), 2);
    EXPECT_EQ(selection.value(TypePropertyRow).size(), 3);

    // Earlier there is only the key frame between frames: nothing is found and nothing changes.
    KeyFrameActions::Selection back{{TypeMask, {mask->ID()}}};
    EXPECT_FALSE(KeyFrameActions::GoToAdjacentKeyFrame(model, false, back));
    EXPECT_EQ(model->PlayheadFrame(), 30);
    EXPECT_EQ(back, (KeyFrameActions::Selection{{TypeMask, {mask->ID()}}}));

    // Frame 45 is 1800 ms, so the nearest earlier key frame is the one of rotationX at 1600 ms,
    // frame 40. The rows to search come from the last announced selection, not from back, which
    // holds a mask.
    Playhead(45);
    ASSERT_TRUE(KeyFrameActions::GoToAdjacentKeyFrame(model, false, back));
    EXPECT_EQ(model->PlayheadFrame(), 40);
    EXPECT_EQ(KeyFrameActions::MovePlayheadToKeyFrame(model, Layer().KeyFrames("opacity").At(1200)), 30);
}

TEST(KeyFrameActionTimes, SnapToFrameTriesTheLowerFrameFirst)
{
    struct Row {
        int ms;
        int snapped;
    };
    // At 25 fps a frame is 40 ms, and the rows fit a tolerance of a tenth of a frame, 4 ms: 1003
    // is 3 ms past frame 25 and goes to 1000, 1039 is 1 ms short of frame 26 and goes to 1040,
    // while 1005 and 1020 are too far from either and keep their time.
    for (const Row& row :
         {Row{1001, 1000}, Row{1039, 1040}, Row{1020, 1020}, Row{1000, 1000}, Row{1003, 1000}, Row{1005, 1005}})
        EXPECT_EQ(KeyFrameActions::SnapToFrame(row.ms, 25.0, 0.1f), row.snapped) << row.ms;
}

TEST(KeyFrameActionTimes, OffsetMovesEveryKeyFrame)
{
    KeyFrameList list;
    list.Add(KeyFrame::Create(0, PropertyValue(0.0f), 1));
    list.Add(KeyFrame::Create(40, PropertyValue(1.0f), 1));
    KeyFrameActions::OffsetKeyFrames(list, 400);
    EXPECT_EQ(list.Locations(), (std::vector<int>{400, 440}));
}

TEST(KeyFrameActionTimes, DefaultSpatialHandles)
{
    using P = KeyFrame::SpatialControlPoint;
    // The arguments are the previous point, the point itself and the next one, and the results are
    // offsets from the point. With no distance to either neighbour there is no direction, so both
    // handles are zero.
    const auto same = KeyFrameActions::DefaultSpatialControlPoints2D(P{1, 1, 0}, P{1, 1, 0}, P{1, 1, 0});
    EXPECT_EQ(same.first, P{});
    EXPECT_EQ(same.second, P{});
    const auto start = KeyFrameActions::DefaultSpatialControlPoints2D(P{0, 0, 0}, P{0, 0, 0}, P{10, 0, 0});
    EXPECT_EQ(start.first, P{});
    EXPECT_EQ(start.second, (P{5, 0, 0}));
    // With neighbours 10 units away on both sides the handles mirror each other: -5 reaches back
    // to x = 5 and 5 reaches on to x = 15.
    const auto even = KeyFrameActions::DefaultSpatialControlPoints3D(P{0, 0, 0}, P{10, 0, 0}, P{20, 0, 0});
    EXPECT_EQ(even.first, (P{-5, 0, 0}));
    EXPECT_EQ(even.second, (P{5, 0, 0}));
}
