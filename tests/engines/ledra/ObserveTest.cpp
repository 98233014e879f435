#include "engines/ledra/observe/ListChangeObserver.h"
#include "qvtl/QvList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kesp::ledra;

namespace {

struct Item {
    explicit Item(int s = 0, int e = 0)
        : start(s)
        , end(e)
    {
    }
    qvtl::QvID ID() const { return id; }
    std::shared_ptr<ChangeObserver> Observer() const { return observer; }
    int StartFrame() const { return start; }
    int EndFrame() const { return end; }

    qvtl::QvID id;
    std::shared_ptr<ChangeObserver> observer = ChangeObserver::Create();
    int start;
    int end;
};
using ItemPtr = std::shared_ptr<Item>;

struct Recorder {
    explicit Recorder(const std::shared_ptr<ChangeObserver>& hub)
    {
        hub->AddObserver([this](const NotificationData& d) { received.push_back(d); });
    }
    std::vector<NotificationData> received;
};

} // namespace

TEST(QvList, IdentifierIndexFollowsInsertRemoveAndClear)
{
    qvtl::QvList<ItemPtr> list;
    auto a = std::make_shared<Item>();
    auto b = std::make_shared<Item>();
    list.PushBack(a);
    list.Insert(0, b);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list.GetByID(a->ID()), a);
    EXPECT_EQ(list.IndexOf(a->ID()), 1u);
    EXPECT_TRUE(list.Remove(b->ID()));
    EXPECT_FALSE(list.Exists(b->ID()));
    EXPECT_EQ(list.GetByID(b->ID()), nullptr);
    EXPECT_EQ(list.IndexOf(b), decltype(list)::npos);
    EXPECT_THROW(list.Insert(5, b), std::out_of_range);
    EXPECT_THROW(list.RemoveAt(1), std::out_of_range);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.Exists(a->ID()));
}

TEST(QvList, WeakItemsAreIndexedByTheirObjectsIdentifier)
{
    auto a = std::make_shared<Item>();
    qvtl::QvList<std::weak_ptr<Item>> list;
    list.PushBack(a);
    EXPECT_TRUE(list.Exists(a->ID()));
    EXPECT_EQ(list.GetByID(a->ID()).lock(), a);
    EXPECT_EQ(list.IndexOf(a->ID()), 0u);
    EXPECT_TRUE(list.Remove(a->ID()));
    EXPECT_TRUE(list.IsEmpty());

    // An item whose object is gone still leaves the index when it leaves the list.
    auto b = std::make_shared<Item>();
    const qvtl::QvID bId = b->ID();
    list.PushBack(b);
    b.reset();
    list.RemoveAt(0);
    EXPECT_FALSE(list.Exists(bId));
}

TEST(QvList, PlainValuesAndMove)
{
    qvtl::QvList<qvtl::QvID> ids;
    const qvtl::QvID first;
    const qvtl::QvID second;
    const qvtl::QvID third;
    ids.PushBack(first);
    ids.PushBack(second);
    ids.PushBack(third);
    ids.Move(0, 2);
    EXPECT_EQ(ids[0], second);
    EXPECT_EQ(ids[2], first);
    EXPECT_TRUE(ids.Remove(third));
    EXPECT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids.IndexOf([&](const qvtl::QvID& id) { return id == first; }), 1u);
}

TEST(ListChangeObserver, NotifiesAfterEveryInsertAndRemove)
{
    ListChangeObserver<ItemPtr> list;
    Recorder recorder(list.Observer());
    std::size_t countSeen = 99;
    list.Observer()->AddObserver([&](const NotificationData&) { countSeen = list.Count(); });

    auto a = std::make_shared<Item>(0, 10);
    list.PushBack(a);
    EXPECT_EQ(countSeen, 1u) << "observers run after the list changed";
    list.Insert(0, std::make_shared<Item>());
    list.Erase(1);
    EXPECT_EQ(countSeen, 1u);
    ASSERT_EQ(recorder.received.size(), 3u);
    for (const NotificationData& d : recorder.received) {
        EXPECT_TRUE(d.structureChanged && d.valueChanged && d.renderChanged);
        EXPECT_TRUE(d.dirtyFrames.IsEmpty());
    }
    EXPECT_FALSE(list.Exists(a->ID()));
}

TEST(ListChangeObserver, ConnectsItemHubsWhileTheyAreInTheList)
{
    ListChangeObserver<ItemPtr> list;
    Recorder recorder(list.Observer());
    auto a = std::make_shared<Item>();
    list.PushBack(a);
    EXPECT_TRUE(a->observer->IsConnectedTo(list.Observer()));
    a->observer->NotifyObservers(NotificationData::AllChanged());
    EXPECT_EQ(recorder.received.size(), 2u) << "an item's change reaches the list's observers";

    list.Remove(a);
    EXPECT_FALSE(a->observer->IsConnectedTo(list.Observer()));
    a->observer->NotifyObservers(NotificationData::AllChanged());
    EXPECT_EQ(recorder.received.size(), 3u) << "a removed item's change no longer reaches the list";
}

TEST(ListChangeObserver, RecordChangesMarksTheItemsFramesDirty)
{
    ListChangeObserver<ItemPtr, ResponseDelegate::RecordChanges> list;
    Recorder recorder(list.Observer());
    list.PushBack(std::make_shared<Item>(10, 20));
    list.PushBack(std::make_shared<Item>(30, 35));
    list.Clear();
    ASSERT_EQ(recorder.received.size(), 3u);
    EXPECT_EQ(recorder.received[0].dirtyFrames, (FrameBlockList{{10, 10}}));
    EXPECT_EQ(recorder.received[2].dirtyFrames, (FrameBlockList{{10, 10}, {30, 5}}));
    list.Clear();
    EXPECT_EQ(recorder.received.size(), 3u) << "clearing an empty list says nothing";
}

TEST(ChangeObserver, SwitchedOffCyclesAndRemovalDuringNotify)
{
    auto a = ChangeObserver::Create();
    auto b = ChangeObserver::Create();
    a->SetConnection(b, ChangeObserver::Connect);
    b->SetConnection(a, ChangeObserver::Connect);
    int heardA = 0;
    int heardB = 0;
    ChangeObserver::Token second = 0;
    a->AddObserver([&](const NotificationData&) {
        ++heardA;
        a->RemoveObserver(second);
    });
    second = a->AddObserver([&](const NotificationData&) { ++heardA; });
    b->AddObserver([&](const NotificationData&) { ++heardB; });

    a->NotifyObservers(NotificationData::AllChanged());
    EXPECT_EQ(heardA, 1) << "a callback removed by an earlier one does not run; the cycle stops";
    EXPECT_EQ(heardB, 1);

    b->SetNotificationOfObservers(false);
    a->NotifyObservers(NotificationData::AllChanged());
    EXPECT_EQ(heardB, 1);

    b.reset();
    a->NotifyObservers(NotificationData::AllChanged()); // a hub that is gone is skipped
    EXPECT_EQ(heardA, 3);
}
