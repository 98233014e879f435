// The two key frame type choices of the composition menus: their order and data, the hidden
// "<None>" stand-in, the signal on a user's pick and the check that follows a key frame set.

#include "composition/actions/KeyFrameTypeActionGroup.h"
#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using kesp::ledra::KeyFrame;
using kesp::ui::composition::KeyFrameSpatialTypeActionGroup;
using kesp::ui::composition::KeyFrameTypeActionGroup;

std::vector<std::pair<QString, int>> Entries(const QActionGroup& group)
{
    std::vector<std::pair<QString, int>> entries;
    for (const QAction* action : group.actions())
        entries.emplace_back(action->text(), action->data().toInt());
    return entries;
}

std::shared_ptr<KeyFrame> Spatial(int type)
{
    auto keyFrame = KeyFrame::Create(0, kesp::ledra::PropertyValue(1.0f), KeyFrame::TemporalLinear);
    keyFrame->SetSpatialType(type);
    return keyFrame;
}

TEST(KeyFrameTypeActionGroupTest, OrderDataAndHiddenNone)
{
    KeyFrameTypeActionGroup temporal;
    const std::vector<std::pair<QString, int>> expectedTemporal{
        {"<None>", -1},    {"Linear", 1},        {"Smooth", 3},  {"Smooth In", 4},
        {"Smooth Out", 5}, {"Manual Bezier", 6}, {"Constant", 2}};
    EXPECT_EQ(Entries(temporal), expectedTemporal);
    EXPECT_TRUE(temporal.isExclusive());
    EXPECT_FALSE(temporal.NoneAction()->isVisible());
    EXPECT_FALSE(temporal.NoneAction()->isEnabled());

    KeyFrameSpatialTypeActionGroup spatial;
    const std::vector<std::pair<QString, int>> expectedSpatial{
        {"<None>", -1}, {"Linear", 1}, {"Auto Bezier", 2}, {"Manual Bezier", 3}};
    EXPECT_EQ(Entries(spatial), expectedSpatial);
    EXPECT_FALSE(spatial.NoneAction()->isVisible());
    EXPECT_FALSE(spatial.NoneAction()->isEnabled());
}

TEST(KeyFrameTypeActionGroupTest, PickEmitsTheTypeAndCheckDoesNot)
{
    KeyFrameTypeActionGroup temporal;
    QSignalSpy picked(&temporal, &KeyFrameTypeActionGroup::TypeChanged);
    temporal.CheckType(KeyFrame::TemporalSmoothIn);
    EXPECT_EQ(temporal.checkedAction()->text(), "Smooth In");
    EXPECT_EQ(picked.count(), 0);
    temporal.actions().at(6)->trigger();
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<KeyFrame::KeyFrameTemporalType>(), KeyFrame::TemporalConstant);
    temporal.CheckType(99);
    EXPECT_EQ(temporal.checkedAction(), temporal.NoneAction());

    KeyFrameSpatialTypeActionGroup spatial;
    QSignalSpy spatialPicked(&spatial, &KeyFrameSpatialTypeActionGroup::TypeChanged);
    spatial.actions().at(2)->trigger();
    ASSERT_EQ(spatialPicked.count(), 1);
    EXPECT_EQ(spatialPicked.at(0).at(0).value<KeyFrame::KeyFrameSpatialType>(), KeyFrame::SpatialAutoBezier);
}

TEST(KeyFrameTypeActionGroupTest, SyncToKeyFramesChecksTheSharedSpatialType)
{
    struct Case {
        std::vector<int> types;
        QString checked;
        bool enabled;
    };
    const Case cases[] = {
        {{}, "<None>", false},    {{3}, "Manual Bezier", true}, {{2, 2, 2}, "Auto Bezier", true},
        {{1, 3}, "<None>", true}, {{1}, "Linear", true},
    };
    KeyFrameSpatialTypeActionGroup spatial;
    for (const Case& c : cases) {
        std::set<std::shared_ptr<KeyFrame>> keyFrames;
        for (int type : c.types)
            keyFrames.insert(Spatial(type));
        spatial.SyncToKeyFrames(keyFrames);
        SCOPED_TRACE(c.types.size());
        ASSERT_NE(spatial.checkedAction(), nullptr);
        EXPECT_EQ(spatial.checkedAction()->text(), c.checked);
        EXPECT_EQ(spatial.actions().at(1)->isEnabled(), c.enabled);
        EXPECT_FALSE(spatial.NoneAction()->isEnabled());
    }
}

} // namespace
