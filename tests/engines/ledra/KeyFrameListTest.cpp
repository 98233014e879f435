/*
 * Checks the container that keeps keyframes in time order and finds them by time, index or
 * identifier, along with the copying of single keyframes. Most list tests start from the same five
 * keyframes, added out of order, whose values equal their times. Adding, setting, moving and
 * removing are followed by checks on the count and the ordered times, because the order must hold
 * after each change. The last test works on keyframes without a list and checks that a copy shares
 * no state with its source.
 */
#include "engines/ledra/properties/KeyFrameList.h"

#include <gtest/gtest.h>

using namespace kesp::ledra;

namespace {

KeyFramePtr Key(int time, float value) { return KeyFrame::Create(time, value, KeyFrame::TemporalLinear); }

class KeyFrameListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Added out of order on purpose.
        for (int time : {300, -100, 0, 1000, 200})
            list.Add(Key(time, static_cast<float>(time)));
    }
    KeyFrameList list{PropertyValueType_Float};
};

} // namespace

TEST_F(KeyFrameListFixture, KeepsTimeOrderAndIndexes)
{
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Locations(), (std::vector<int>{-100, 0, 200, 300, 1000}));
    const std::vector<qvtl::QvID> ids = list.Identifiers();
    // The identifiers follow time order, so position i in them must agree with access by index, by
    // identifier and with IndexOf.
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.AtIndex(i)->ID(), ids[static_cast<std::size_t>(i)]);
        EXPECT_EQ(list.GetByID(ids[static_cast<std::size_t>(i)]), list.AtIndex(i));
        EXPECT_EQ(list.IndexOf(ids[static_cast<std::size_t>(i)]), i);
    }
    EXPECT_EQ(list.FirstByTime()->Time(), -100);
    EXPECT_EQ(list.LastByTime()->Time(), 1000);
    int time = 0;
    EXPECT_TRUE(list.Exists(ids[2], &time));
    EXPECT_EQ(time, 200);
    // A default-constructed identifier belongs to no keyframe: Exists gives false and GetByID
    // gives null.
    EXPECT_FALSE(list.Exists(qvtl::QvID(), &time));
    EXPECT_EQ(list.GetByID(qvtl::QvID()), nullptr);
    EXPECT_TRUE(list.Exists(300));
    EXPECT_FALSE(list.Exists(301));
    EXPECT_EQ(list.At(300)->Time(), 300);
    EXPECT_EQ(list.At(301), nullptr);

    std::vector<int> visited;
    list.ForEach([&](const KeyFramePtr& k) { visited.push_back(k->Time()); });
    EXPECT_EQ(visited, list.Locations());
    visited.clear();
    // A callback that returns bool is asked after each visit whether to go on. The keyframe at 200
    // is therefore visited before its false result ends the walk, and 300 is not reached.
    list.ForEach([&](const KeyFramePtr& k) {
        visited.push_back(k->Time());
        return k->Time() < 200;
    });
    EXPECT_EQ(visited, (std::vector<int>{-100, 0, 200})) << "a false result stops the walk";
}

TEST_F(KeyFrameListFixture, AdjacentAndNearest)
{
    // Neighbours are strictly before and after: asking at 0 gives -100 and 200, never the keyframe
    // at 0 itself. A tie for nearest goes to the earlier one, so -50 gives -100 and 250 gives 200,
    // while -49 gives 0. The mark -1 is free to mean none because no keyframe sits at that time.
    struct Row {
        int time;
        int before; // -1: none
        int after;
        int nearest;
    };
    const Row rows[] = {
        {-500, -1, -100, -100}, {-100, -1, 0, -100},   {-50, -100, 0, -100},
        {-49, -100, 0, 0},      {0, -100, 200, 0},     {250, 200, 300, 200},
        {999, 300, 1000, 1000}, {1000, 300, -1, 1000}, {5000, 1000, -1, 1000},
    };
    for (const Row& row : rows) {
        KeyFramePtr before;
        KeyFramePtr after;
        list.AdjacentKeyFrames(row.time, before, after);
        EXPECT_EQ(before ? before->Time() : -1, row.before) << row.time;
        EXPECT_EQ(after ? after->Time() : -1, row.after) << row.time;
        EXPECT_EQ(list.NearestToTime(row.time)->Time(), row.nearest) << row.time;
    }
    KeyFrameList empty(PropertyValueType_Float);
    // Both start out non-null to prove that the call resets them and does not just leave them
    // alone when there is no neighbour.
    KeyFramePtr before = Key(1, 1);
    KeyFramePtr after = Key(2, 2);
    empty.AdjacentKeyFrames(0, before, after);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(after, nullptr);
    EXPECT_EQ(empty.NearestToTime(0), nullptr);
    EXPECT_EQ(empty.FirstByTime(), nullptr);
    EXPECT_EQ(empty.LastByTime(), nullptr);
}

TEST_F(KeyFrameListFixture, AddRemoveSetAndMove)
{
    // Keeps the old keyframe alive after it is replaced, so that its identifier can still be
    // looked up below.
    const KeyFramePtr at200 = list.At(200);
    // Add at an occupied time replaces; Add of the same keyframe again does not duplicate.
    list.Add(Key(200, 7.0f));
    EXPECT_EQ(list.Count(), 5);
    EXPECT_NE(list.At(200), at200);
    EXPECT_FALSE(list.Exists(at200->ID()));
    // Here the keyframe being added is also the one occupying its time; replacing must not end up
    // dropping it.
    list.Add(list.At(200));
    EXPECT_EQ(list.Count(), 5);

    const KeyFramePtr set = list.Set(300, 1.0f);
    EXPECT_EQ(set, list.At(300));
    EXPECT_EQ(boost::get<float>(set->Value()), 1.0f);
    list.SetDefaultTemporalType(KeyFrame::TemporalConstant);
    // The time 400 is free, so Set makes a new keyframe, which takes the list's default type.
    EXPECT_EQ(list.Set(400, 2.0f)->TemporalType(), KeyFrame::TemporalConstant);

    const KeyFramePtr first = list.FirstByTime();
    // Moving changes the time of the same object and sorts it again: the first keyframe goes from
    // -100 to between 300 and 400.
    EXPECT_TRUE(list.Move(first->ID(), 350));
    EXPECT_EQ(first->Time(), 350);
    EXPECT_EQ(list.Locations(), (std::vector<int>{0, 200, 300, 350, 400, 1000}));
    EXPECT_FALSE(list.Move(qvtl::QvID(), 5));

    EXPECT_TRUE(list.Remove(first->ID()));
    EXPECT_FALSE(list.Remove(first->ID()));
    // Five keyframes, plus the one set at 400, less the one just removed.
    EXPECT_EQ(list.Count(), 5);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.Exists(0));
}

TEST(KeyFrameList, ShiftingAWholeListOneByOneLosesNothing)
{
    KeyFrameList list(PropertyValueType_Float);
    for (int i = 0; i < 10; ++i)
        list.Add(Key(i * 40, static_cast<float>(i)));
    // Shift by one step, first to last: every move lands on a time still taken.
    for (const qvtl::QvID& id : list.Identifiers())
        ASSERT_TRUE(list.Move(id, list.GetByID(id)->Time() + 40));
    // The keyframe at 0 moves to 40 while the next one is still there, then that one moves on to
    // 80, and so on up to 400. Unlike Add, Move must let two keyframes share a time for a while;
    // if it replaced the one already there, keyframes would be lost.
    ASSERT_EQ(list.Count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(list.AtIndex(i)->Time(), (i + 1) * 40);
        EXPECT_EQ(boost::get<float>(list.AtIndex(i)->Value()), static_cast<float>(i));
    }
}

TEST(KeyFrame, CopiesAreIndependent)
{
    KeyFramePtr original = KeyFrame::Create(120, 3.0f, 6);
    original->SetTemporalOutgoingControlPoint({10.0f, 2.0f});
    original->SetSpatialType(KeyFrame::SpatialManualBezier);
    original->SetSpatialIncomingControlPoint({1.0f, 2.0f, 3.0f});
    original->SetTemporalControlPointsLocked(true);

    KeyFramePtr copy = KeyFrame::Copy(original, 0);
    EXPECT_NE(copy, original);
    EXPECT_NE(copy->ID(), original->ID());
    // The identifiers differ, yet this is true, so the comparison leaves the identifier out.
    EXPECT_TRUE(copy->HasSameData(*original));
    copy->SetValue(5.0f);
    // Only the outgoing temporal handle was ever set, so clearing it on the copy is enough to make
    // the copy straight, while the original must keep its curve.
    copy->ClearTemporalOutgoingControlPoint();
    EXPECT_EQ(boost::get<float>(original->Value()), 3.0f);
    EXPECT_FALSE(original->IsStraight());
    EXPECT_TRUE(copy->IsStraight()) << "both handles cleared";
    EXPECT_EQ(copy->TemporalOutgoingControlPoint(), (KeyFrame::TemporalControlPoint{0.0f, 0.0f}));

    // This form places the copy at a given time in place of the source's 120.
    KeyFramePtr moved = KeyFrame::Copy(40, original, 0);
    EXPECT_EQ(moved->Time(), 40);
    EXPECT_EQ(KeyFrame::Copy(original, KeyFrame::CopyKeepIdentifier)->ID(), original->ID());
    EXPECT_THROW(KeyFrame::Copy(nullptr, 0), std::invalid_argument);
}
