// Key-frame frames on the timeline grid, selection reading and merged key-frame moves.

#include "app/KespDocument.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "support/ShotModelFixture.h"
#include "timeline/KeyFrameTimeToFrame.h"
#include "timeline/MergeKeyFrameMovesCmd.h"
#include "timeline/TimelineSelection.h"

#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kesp::ledra;
using namespace kesp::ui;
using kesp::ui::timeline::KeyFrameTimeToFrame;

TEST(KeyFrameTimeToFrameTest, RoundsToTheNearestFrameWithHalvesUp)
{
    struct Row {
        int time;
        int start;
        double rate;
        int frame;
    };
    for (const Row& row : {Row{0, 0, 25.0, 0}, Row{40, 0, 25.0, 1}, Row{19, 0, 25.0, 0}, Row{20, 0, 25.0, 1},
                           Row{400, 10, 25.0, 20}, Row{1001, 0, 29.97, 30}, Row{-40, 5, 25.0, 4}})
        EXPECT_EQ(KeyFrameTimeToFrame(row.time, row.start, row.rate), row.frame) << row.time << " " << row.start;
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
    common::SelectionChangedMsg select({{2111, {a, b}}, {2300, {qvtl::QvID::Generate()}}}, 1000, qvtl::QvID::Null(), 0,
                                       0);
    model->Notify(select);
    EXPECT_EQ(timeline::TimelineSelection::ItemsOfType(model->Selection(), 2111), (QList<qvtl::QvID>{a, b}));
    EXPECT_TRUE(timeline::TimelineSelection::ItemsOfType(model->Selection(), 1500).isEmpty());
    EXPECT_TRUE(timeline::TimelineSelection::KeyFrames(*model).empty());
}

TEST_F(TimelineHelpers, KeyFrameMovesOfOneDragMergeAndUndoAsOne)
{
    KeyFrameList& list = layer->Properties()->KeyFrames("rotationZ");
    const KeyFramePtr keyFrame = KeyFrame::Create(400, PropertyValue(5.0f), 1);
    list.Add(keyFrame);
    const boost::any object = std::shared_ptr<AbstractLayer>(layer);
    QWidget widget;
    for (int time : {440, 480, 520})
        common::CommonModel::Push(model,
                                  new timeline::MergeKeyFrameMovesCmd(model, common::TypeAssetLayer, object,
                                                                      "rotationZ", keyFrame, time,
                                                                      PropertyValue(6.0f)));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Keyframe(s)"));
    EXPECT_EQ(keyFrame->Time(), 520);
    QTest::mouseRelease(&widget, Qt::LeftButton);
    common::CommonModel::Push(model,
                              new timeline::MergeKeyFrameMovesCmd(model, common::TypeAssetLayer, object, "rotationZ",
                                                                  keyFrame, 600, PropertyValue(6.0f)));
    EXPECT_EQ(Stack().count(), 2);
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(keyFrame->Time(), 400);
    EXPECT_EQ(boost::get<float>(keyFrame->Value()), 5.0f);
    EXPECT_THROW(timeline::MergeKeyFrameMovesCmd(model, common::TypeAssetLayer, object, "rotationZ",
                                                 KeyFrame::Create(0, PropertyValue(1.0f), 1), 40, PropertyValue(1.0f)),
                 std::logic_error);
}
