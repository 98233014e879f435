// Key-frame frames on the timeline grid, selection reading and merged key-frame moves.

#include "commands/MergeKeyFrameMovesCmd.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineTime.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelineSelection.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "support/ShotModelFixture.h"

#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kesp::ledra;
using namespace kesp::ui;
using kesp::ui::timeline::FrameNearestTime;
using kesp::ui::timeline::TimelineTime;

// Times are milliseconds relative to the start frame. At 25 fps, 20 ms is half a frame and goes up
// to 1, 19 ms stays at 0, and 400 ms from start 10 is 10 + 10 = 20. Times before the start are
// allowed: -40 ms from start 5 gives 4.
TEST(TimelineTimeTest, AKeyFramesNearestFrameRoundsHalvesUp)
{
    struct Row {
        int time;
        int start;
        double rate;
        int frame;
    };
    for (const Row& row : {Row{0, 0, 25.0, 0}, Row{40, 0, 25.0, 1}, Row{19, 0, 25.0, 0}, Row{20, 0, 25.0, 1},
                           Row{400, 10, 25.0, 20}, Row{1001, 0, 29.97, 30}, Row{-40, 5, 25.0, 4}})
        EXPECT_EQ(FrameNearestTime(row.time, row.start, row.rate), row.frame) << row.time << " " << row.start;
}

// The whole frame drops the fraction, while the rounded scene position goes to the nearest frame,
// halves up. So sub-frame 2.5 is frame 2 but lies at 3 * 40 = 120 when rounded, and at 100 when
// not.
TEST(TimelineTimeTest, ConversionsBetweenTheFiveUnits)
{
    using U = TimelineTime;
    // At 25 fps a frame is 40 ms and 40 scene units.
    struct Row {
        int unit;
        double value;
        int start;
        int ms;
        int frame;
        double subFrame;
        double sceneRounded;
        double scene;
    };
    // The start frame matters only when going between local milliseconds and the other units.
    // Local 60 ms from start 10 is 10 + 1.5 = 11.5 frames; absolute 500.7 ms from start 2 is 500.7
    // - 80 = 420.7, cut to 420.
    for (const Row& row : {
             Row{U::SubFrame, 2.5, 0, 100, 2, 2.5, 120, 100},
             Row{U::SceneX, 100, 0, 100, 2, 2.5, 100, 100},
             Row{U::LocalMilliseconds, 0, 10, 0, 10, 10, 400, 400},
             Row{U::LocalMilliseconds, 60, 10, 60, 11, 11.5, 480, 460},
             Row{U::Frame, 12, 10, 80, 12, 12, 480, 480},
             Row{U::AbsoluteMilliseconds, 500.7, 2, 420, 12, 500.7 / 40, 520, 500.7},
         }) {
        const TimelineTime time(25.0, row.unit, row.value);
        SCOPED_TRACE(testing::Message() << "unit " << row.unit << " value " << row.value << " start " << row.start);
        EXPECT_EQ(time.ToMilliseconds(row.start), row.ms);
        EXPECT_EQ(time.ToAbsoluteFrame(row.start), row.frame);
        EXPECT_DOUBLE_EQ(time.ToAbsoluteSubFrame(row.start), row.subFrame);
        EXPECT_DOUBLE_EQ(time.ToSceneX(row.start, true), row.sceneRounded);
        EXPECT_DOUBLE_EQ(time.ToSceneX(row.start, false), row.scene);
    }
    EXPECT_EQ(TimelineTime(25.0, 9, 5).ToAbsoluteFrame(0), 0) << "an unknown unit converts to 0";
    EXPECT_DOUBLE_EQ(TimelineTime(25.0, U::Frame, 3).ToAbsoluteSubMilliseconds(0), 120);
    // Start 2 adds 2 * 40 = 80 ms to the local 5.
    EXPECT_DOUBLE_EQ(TimelineTime(25.0, U::LocalMilliseconds, 5).ToAbsoluteSubMilliseconds(2), 85);
    // Without a usable rate only the plain frame and scene conversions answer.
    EXPECT_EQ(TimelineTime(0.0, U::LocalMilliseconds, 80).ToAbsoluteFrame(0), 0);
    // Scene units are 40 to a frame whatever the rate, so 80 / 40 = 2 needs no valid rate.
    EXPECT_DOUBLE_EQ(TimelineTime(-1.0, U::SceneX, 80).ToAbsoluteSubFrame(0), 2);
}

// The nearest frame is found first, halves going up, and then turned back into whole milliseconds.
TEST(TimelineTimeTest, SnappingMillisecondsToWholeFrames)
{
    using kesp::ui::timeline::SnapMsToFrame;
    struct Row {
        int ms;
        double rate;
        int snapped;
    };
    // At 29.97 fps frame 1 begins at 33.37 ms and becomes 34, not 33: 33 ms would still lie within
    // frame 0. At 25 fps, -20 ms is exactly half a frame and goes up to 0, while -21 goes down to
    // -40.
    for (const Row& row : {Row{0, 25.0, 0}, Row{19, 25.0, 0}, Row{20, 25.0, 40}, Row{61, 25.0, 80}, Row{-20, 25.0, 0},
                           Row{-21, 25.0, -40}, Row{50, 29.97, 34}, Row{60, 29.97, 67}})
        EXPECT_EQ(SnapMsToFrame(row.ms, row.rate), row.snapped) << row.ms << " @ " << row.rate;
    EXPECT_EQ(SnapMsToFrame(40, 25.0), 40) << "a keyframe on a whole frame stays";
}

// Halves go towards positive infinity, so -2.5 gives -2 and -0.5 gives 0. std::round would give -3
// and -1, as it rounds halves away from zero.
TEST(TimelineTimeTest, RoundingHalfUpHoldsForNegativeValues)
{
    using kesp::ui::timeline::RoundHalfUp;
    for (const auto& [v, r] : std::vector<std::pair<double, int>>{
             {2.5, 3}, {2.4, 2}, {-2.5, -2}, {-2.6, -3}, {-0.5, 0}, {-0.51, -1}, {0, 0}})
        EXPECT_EQ(RoundHalfUp(v), r) << v;
}

namespace {

class TimelineHelpers : public zdtest::ShotModelFixture {
protected:
    void SetUp() override { BuildShot(0, 100); }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
};

} // namespace

TEST_F(TimelineHelpers, SelectionReadsOneKindAndSkipsUncachedKeyFrames)
{
    const qvtl::QvID a = qvtl::QvID::Generate(), b = qvtl::QvID::Generate();
    // The selection groups ids by type number and reaches the model as a message; the checks then
    // read it back through the model.
    common::SelectionChangedMsg select({{2111, {a, b}}, {2300, {qvtl::QvID::Generate()}}}, 1000, qvtl::QvID::Null(), 0,
                                       0);
    model->Notify(select);
    // Only the ids listed under 2111 come back, in the order they were given; a type that is not
    // in the selection gives an empty list.
    EXPECT_EQ(common::TimelineSelection::ItemsOfType(model->Selection(), 2111), (QList<qvtl::QvID>{a, b}));
    EXPECT_TRUE(common::TimelineSelection::ItemsOfType(model->Selection(), 1500).isEmpty());
    // The ids were generated here and belong to no key frame, so they are left out of the result.
    EXPECT_TRUE(common::TimelineSelection::KeyFrames(*model).empty());
}

// Covers a whole drag: moves pushed one after another share an undo entry until the mouse button
// is released.
TEST_F(TimelineHelpers, KeyFrameMovesOfOneDragMergeAndUndoAsOne)
{
    KeyFrameList& list = layer->Properties()->KeyFrames("rotationZ");
    const KeyFramePtr keyFrame = KeyFrame::Create(400, PropertyValue(5.0f), 1);
    list.Add(keyFrame);
    // boost::any gives a value back only as the exact type stored, so the layer is converted to a
    // pointer to its base class before it goes in.
    const boost::any object = std::shared_ptr<AbstractLayer>(layer);
    // Serves only as a target for the mouse release below; it has no link to the model or the
    // command.
    QWidget widget;
    for (int time : {440, 480, 520})
        common::CommonModel::Push(model,
                                  new common::MergeKeyFrameMovesCmd(model, common::TypeAssetLayer, object, "rotationZ",
                                                                    keyFrame, time, PropertyValue(6.0f), {}));
    // The three moves to 440, 480 and 520 leave one entry, and the key frame stands at the last
    // time.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Keyframe(s)"));
    EXPECT_EQ(keyFrame->Time(), 520);
    // The release ends the run of merging, although it goes to an unrelated widget: the next push
    // becomes a second entry. Without it the move to 600 would join the first one.
    QTest::mouseRelease(&widget, Qt::LeftButton);
    common::CommonModel::Push(model,
                              new common::MergeKeyFrameMovesCmd(model, common::TypeAssetLayer, object, "rotationZ",
                                                                keyFrame, 600, PropertyValue(6.0f), {}));
    EXPECT_EQ(Stack().count(), 2);
    // The first undo takes back the move to 600, the second the merged one, straight to 400 and
    // value 5. The merged entry must therefore keep the state from before its first move.
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(keyFrame->Time(), 400);
    EXPECT_EQ(boost::get<float>(keyFrame->Value()), 5.0f);
    // The key frame passed here was never added to the layer's list, and the constructor itself
    // refuses it, before anything is pushed.
    EXPECT_THROW(common::MergeKeyFrameMovesCmd(model, common::TypeAssetLayer, object, "rotationZ",
                                               KeyFrame::Create(0, PropertyValue(1.0f), 1), 40, PropertyValue(1.0f),
                                               {}),
                 std::logic_error);
}
