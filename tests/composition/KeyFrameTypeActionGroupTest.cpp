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

// Lists hidden entries too, in the order they were added. Data that is not a number reads as 0,
// which no expected entry uses, so a missing type shows up as a mismatch.
std::vector<std::pair<QString, int>> Entries(const QActionGroup& group)
{
    std::vector<std::pair<QString, int>> entries;
    for (const QAction* action : group.actions())
        entries.emplace_back(action->text(), action->data().toInt());
    return entries;
}

// The temporal type is fixed to linear, so only the spatial type varies between cases.
std::shared_ptr<KeyFrame> Spatial(int type)
{
    auto keyFrame = KeyFrame::Create(0, kesp::ledra::PropertyValue(1.0f), KeyFrame::TemporalLinear);
    keyFrame->SetSpatialType(type);
    return keyFrame;
}

// The cast lets the case table pass plain numbers, including 0, which matches no entry of the
// group.
std::shared_ptr<KeyFrame> Temporal(int type)
{
    return KeyFrame::Create(0, kesp::ledra::PropertyValue(1.0f), static_cast<KeyFrame::KeyFrameTemporalType>(type));
}

// Skips hidden entries, so the temporal group's seven actions give six tips; a visible "<None>"
// would lengthen the list and fail the comparison.
std::vector<QString> ToolTips(const QActionGroup& group)
{
    std::vector<QString> tips;
    for (const QAction* action : group.actions()) {
        if (action->isVisible())
            tips.push_back(action->toolTip());
    }
    return tips;
}

TEST(KeyFrameTypeActionGroupTest, OrderDataAndHiddenNone)
{
    KeyFrameTypeActionGroup temporal;
    // Position and type number are separate: "Constant" has type 2 but stands last, at position 6.
    const std::vector<std::pair<QString, int>> expectedTemporal{
        {"<None>", -1},    {"Linear", 1},        {"Smooth", 3},  {"Smooth In", 4},
        {"Smooth Out", 5}, {"Manual Bezier", 6}, {"Constant", 2}};
    EXPECT_EQ(Entries(temporal), expectedTemporal);
    EXPECT_TRUE(temporal.isExclusive());
    EXPECT_FALSE(temporal.NoneAction()->isVisible());
    EXPECT_FALSE(temporal.NoneAction()->isEnabled());
    // "<None>" is checked from the start although it is hidden and disabled, so the exclusive
    // group shows no visible choice as checked.
    EXPECT_EQ(temporal.checkedAction(), temporal.NoneAction());
    const std::vector<QString> temporalTips{
        "Convert selected keyframe(s) to Linear",        "Convert selected keyframe(s) to Smooth",
        "Convert selected keyframe(s) to Smooth In",     "Convert selected keyframe(s) to Smooth Out",
        "Convert selected keyframe(s) to Manual Bezier", "Convert selected keyframe(s) to Constant"};
    EXPECT_EQ(ToolTips(temporal), temporalTips);

    KeyFrameSpatialTypeActionGroup spatial;
    const std::vector<std::pair<QString, int>> expectedSpatial{
        {"<None>", -1}, {"Linear", 1}, {"Auto Bezier", 2}, {"Manual Bezier", 3}};
    EXPECT_EQ(Entries(spatial), expectedSpatial);
    EXPECT_FALSE(spatial.NoneAction()->isVisible());
    EXPECT_FALSE(spatial.NoneAction()->isEnabled());
    EXPECT_EQ(spatial.checkedAction(), spatial.NoneAction());
    const std::vector<QString> spatialTips{"Convert selected keyframe(s) to Linear spatial interpolation",
                                           "Convert selected keyframe(s) to Auto Bezier spatial interpolation",
                                           "Convert selected keyframe(s) to Manual Bezier spatial interpolation"};
    EXPECT_EQ(ToolTips(spatial), spatialTips);
}

// Separates the two ways an entry becomes checked: CheckType from code stays silent, while a
// triggered action reports its type.
TEST(KeyFrameTypeActionGroupTest, PickEmitsTheTypeAndCheckDoesNot)
{
    KeyFrameTypeActionGroup temporal;
    QSignalSpy picked(&temporal, &KeyFrameTypeActionGroup::TypeChanged);
    temporal.CheckType(KeyFrame::TemporalSmoothIn);
    EXPECT_EQ(temporal.checkedAction()->text(), "Smooth In");
    EXPECT_EQ(picked.count(), 0);
    // trigger() acts like a user's click. Position 6 is "Constant" because the hidden "<None>"
    // takes position 0.
    temporal.actions().at(6)->trigger();
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<KeyFrame::KeyFrameTemporalType>(), KeyFrame::TemporalConstant);
    // A number that no entry carries falls back to "<None>" instead of leaving "Constant" checked.
    temporal.CheckType(99);
    EXPECT_EQ(temporal.checkedAction(), temporal.NoneAction());

    KeyFrameSpatialTypeActionGroup spatial;
    QSignalSpy spatialPicked(&spatial, &KeyFrameSpatialTypeActionGroup::TypeChanged);
    spatial.actions().at(2)->trigger();
    ASSERT_EQ(spatialPicked.count(), 1);
    EXPECT_EQ(spatialPicked.at(0).at(0).value<KeyFrame::KeyFrameSpatialType>(), KeyFrame::SpatialAutoBezier);
}

// Covers key frame sets that agree, differ, are empty or hold a type without an entry.
TEST(KeyFrameTypeActionGroupTest, SyncToKeyFramesChecksTheSharedType)
{
    // answer is expected twice: as the return value of the sync and as the enabled state of the
    // group afterwards.
    struct Case {
        bool spatial;
        std::vector<int> types;
        QString checked;
        bool answer;
    };
    // Types {3, 3, 3} agree, so "Smooth" is checked. {1, 2} differ, so "<None>" is checked, yet
    // the group stays enabled because there are key frames to convert. Only an empty set gives
    // false. The same number means different entries in the two groups: 3 is "Smooth" in one and
    // "Manual Bezier" in the other.
    const Case cases[] = {
        {false, {3, 3, 3}, "Smooth", true}, {false, {1, 2}, "<None>", true},    {false, {}, "<None>", false},
        {false, {2}, "Constant", true},     {false, {0}, "<None>", true},       {false, {6, 6}, "Manual Bezier", true},
        {true, {}, "<None>", false},        {true, {3}, "Manual Bezier", true}, {true, {2, 2, 2}, "Auto Bezier", true},
        {true, {1, 3}, "<None>", true},     {true, {1}, "Linear", true},
    };
    // Both groups live through all cases, so state carries over: the temporal {2} case follows the
    // empty one and shows that a disabled group is enabled again.
    KeyFrameTypeActionGroup temporal;
    KeyFrameSpatialTypeActionGroup spatial;
    QSignalSpy temporalPicked(&temporal, &KeyFrameTypeActionGroup::TypeChanged);
    QSignalSpy spatialPicked(&spatial, &KeyFrameSpatialTypeActionGroup::TypeChanged);
    for (const Case& c : cases) {
        std::vector<std::shared_ptr<KeyFrame>> keyFrames;
        for (int type : c.types)
            keyFrames.push_back(c.spatial ? Spatial(type) : Temporal(type));
        // The cast gives both branches the common base type, which the conditional needs to yield
        // a reference to the real group.
        QActionGroup& group = c.spatial ? static_cast<QActionGroup&>(spatial) : temporal;
        QAction* none = c.spatial ? spatial.NoneAction() : temporal.NoneAction();
        // A visible entry checked before: the sync starts from "<None>".
        group.actions().at(1)->setChecked(true);
        SCOPED_TRACE(testing::Message() << (c.spatial ? "spatial " : "temporal ") << c.types.size());
        EXPECT_EQ(c.spatial ? spatial.SyncToKeyFrames(keyFrames) : temporal.SyncToKeyFrames(keyFrames), c.answer);
        // Checked before the pointer is used: a set without a shared type must leave "<None>"
        // checked, not nothing.
        ASSERT_NE(group.checkedAction(), nullptr);
        EXPECT_EQ(group.checkedAction()->text(), c.checked);
        EXPECT_EQ(group.isEnabled(), c.answer);
        EXPECT_EQ(group.actions().at(1)->isEnabled(), c.answer);
        // Enabling the group must not carry over to "<None>", which stays disabled in every case.
        EXPECT_FALSE(none->isEnabled());
    }
    // Counted over the whole loop, so neither the setChecked calls nor the syncs may look like a
    // user's pick.
    EXPECT_EQ(temporalPicked.count(), 0);
    EXPECT_EQ(spatialPicked.count(), 0);
}

} // namespace
