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

TEST(QvList, PushBackIfNewKeepsTheFirstItemOfAnIdentifier)
{
    qvtl::QvList<ItemPtr> list;
    list.Reserve(4);
    auto a = std::make_shared<Item>();
    auto twin = std::make_shared<Item>();
    twin->id = a->id;
    auto b = std::make_shared<Item>();
    EXPECT_TRUE(list.PushBackIfNew(a));
    EXPECT_FALSE(list.PushBackIfNew(twin));
    EXPECT_TRUE(list.PushBackIfNew(b));
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], b);
    EXPECT_EQ(list.GetByID(a->ID()), a);
    EXPECT_EQ(list.IndexOf(b->ID()), 1u);
    // Items without an identifier are not indexed, so they always go in.
    EXPECT_TRUE(list.PushBackIfNew(nullptr));
    EXPECT_TRUE(list.PushBackIfNew(nullptr));
    EXPECT_EQ(list.Count(), 4u);
    // Past the room made, the index still follows.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(list.PushBackIfNew(std::make_shared<Item>()));
    EXPECT_EQ(list.Count(), 104u);
    EXPECT_EQ(list.GetByID(a->ID()), a);
    EXPECT_TRUE(list.Remove(a->ID()));
    EXPECT_FALSE(list.Exists(a->ID()));
    EXPECT_TRUE(list.PushBackIfNew(twin));
    EXPECT_EQ(list.GetByID(a->ID()), twin);
}

TEST(ListChangeObserver, PushBackIfNewNotifiesOnlyWhatWentIn)
{
    ListChangeObserver<ItemPtr> list;
    Recorder recorder(list.Observer());
    auto a = std::make_shared<Item>();
    auto twin = std::make_shared<Item>();
    twin->id = a->id;
    EXPECT_TRUE(list.PushBackIfNew(a));
    EXPECT_FALSE(list.PushBackIfNew(twin));
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(recorder.received.size(), 1u);
    EXPECT_TRUE(a->observer->IsConnectedTo(list.Observer()));
    EXPECT_FALSE(twin->observer->IsConnectedTo(list.Observer())) << "a refused item is not connected";
}

TEST(ListChangeObserver, MovingHandsTheItemsOverToTheTargetsHub)
{
    auto a = std::make_shared<Item>();
    auto b = std::make_shared<Item>();
    auto old = std::make_shared<Item>();
    for (const bool assign : {false, true}) {
        SCOPED_TRACE(assign ? "move assignment" : "move construction");
        ListChangeObserver<ItemPtr> source;
        source.PushBack(a);
        source.PushBack(b);
        Recorder fromSource(source.Observer());
        const std::shared_ptr<ChangeObserver> sourceHub = source.Observer();

        ListChangeObserver<ItemPtr> assigned;
        assigned.PushBack(old);
        Recorder fromAssigned(assigned.Observer());
        const std::shared_ptr<ChangeObserver> assignedHub = assigned.Observer();
        ListChangeObserver<ItemPtr>* target = &assigned;
        std::unique_ptr<ListChangeObserver<ItemPtr>> constructed;
        if (assign) {
            assigned = std::move(source);
        } else {
            constructed = std::make_unique<ListChangeObserver<ItemPtr>>(std::move(source));
            target = constructed.get();
        }

        EXPECT_TRUE(source.IsEmpty());
        EXPECT_FALSE(source.Exists(a->ID()));
        ASSERT_EQ(target->Count(), 2u);
        EXPECT_EQ(target->At(0), a);
        EXPECT_EQ(target->GetByID(b->ID()), b);
        EXPECT_EQ(source.Observer(), sourceHub) << "the source keeps its own hub";
        EXPECT_TRUE(fromSource.received.empty()) << "a move notifies nobody";
        EXPECT_TRUE(fromAssigned.received.empty());
        if (assign) {
            EXPECT_EQ(target->Observer(), assignedHub) << "the target's observers stay connected";
            EXPECT_FALSE(target->Exists(old->ID()));
            EXPECT_FALSE(old->observer->IsConnectedTo(assignedHub)) << "a replaced item is disconnected";
        }
        EXPECT_FALSE(a->observer->IsConnectedTo(sourceHub));
        EXPECT_TRUE(a->observer->IsConnectedTo(target->Observer()));
        EXPECT_TRUE(b->observer->IsConnectedTo(target->Observer()));

        // An item's change now reaches the target's observers and no longer the source's.
        Recorder fromTarget(target->Observer());
        b->observer->NotifyObservers(NotificationData::AllChanged());
        EXPECT_EQ(fromTarget.received.size(), 1u);
        EXPECT_TRUE(fromSource.received.empty());

        // The emptied source still works as a list of its own.
        source.PushBack(old);
        EXPECT_EQ(fromSource.received.size(), 1u);
        EXPECT_TRUE(old->observer->IsConnectedTo(sourceHub));
        source.Clear();
    }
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
