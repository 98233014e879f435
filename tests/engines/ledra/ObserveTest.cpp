/*
 * Exercises QvList and ListChangeObserver through their public calls, then the ChangeObserver hub
 * by itself. The list checks rest on pointer identity: items with equal identifiers stay distinct
 * objects, so a test can tell which one an identifier answers with. Two larger tests run the same
 * steps on a QvList and on a simple model, and compare order, lookups and positions as they go.
 * The observer tests attach a recorder to a list's hub and judge the list by the notifications it
 * receives.
 */
#include "engines/ledra/observe/ListChangeObserver.h"
#include "qvtl/QvList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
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

    // Filled by QvID's default constructor, which the tests count on to give a different value
    // each time. A test makes a twin by writing another item's identifier here; do that before the
    // item enters a list, since PlainList files its answers under the identifier read at entry.
    qvtl::QvID id;
    std::shared_ptr<ChangeObserver> observer = ChangeObserver::Create();
    int start;
    int end;
};
using ItemPtr = std::shared_ptr<Item>;

// The callback captures this and its token is not kept, so a recorder has to stay at one address
// and outlive the last notification sent through the hub. It hears only what happens after its
// construction; tests that want to ignore the filling of a list create it afterwards.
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
    // The identifier is copied out because b is the only owner: after the reset the object is gone
    // and can't be asked for it. The list faces the same problem in RemoveAt, so it can't rely on
    // the object to find the index entry.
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
    // The target position counts in the list without the moved item: first, second, third becomes
    // second, third once position 0 is taken out, and putting first back at 2 gives second, third,
    // first. Removing third then leaves first at 1.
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

namespace {

// Items by letter: a, b, c have their own identifiers; A and x share a's, B shares b's; _ is
// an empty item (no identifier).
struct Cast {
    Cast()
    {
        for (const char name : std::string("abcAxB"))
            items[name] = std::make_shared<Item>();
        items['A']->id = items['a']->id;
        items['x']->id = items['a']->id;
        items['B']->id = items['b']->id;
        items['_'] = nullptr;
    }
    std::map<char, ItemPtr> items;
};

// What the list should answer, kept in the plainest way: the items in order, and for each
// identifier the item it answers. An entering item answers for its identifier; when an item
// leaves and others carrying its identifier stay, the first of them answers.
struct PlainList {
    std::vector<ItemPtr> order;
    // Once Entered or Left has run, there is a key here exactly when some item in order carries
    // that identifier. A move changes order only, since nobody enters or leaves.
    std::unordered_map<qvtl::QvID, ItemPtr, qvtl::QvID::Hash> answers;

    // The newest item takes over the answer even when an older one stands before it. After "P a"
    // and "P A" the identifier answers A, while FirstWith still gives position 0, that of a.
    void Entered(const ItemPtr& item)
    {
        if (item)
            answers[item->ID()] = item;
    }
    // Call it after the item was taken out of order; otherwise the scan can find the leaving item
    // itself. The answer is chosen anew even if the leaving item was not the one answering: with
    // a, A, x in the list x answers, and removing A at 1 hands the answer to a.
    void Left(const ItemPtr& item)
    {
        if (!item)
            return;
        for (const ItemPtr& held : order) {
            if (held && held->ID() == item->ID()) {
                answers[item->ID()] = held;
                return;
            }
        }
        answers.erase(item->ID());
    }
    // Empty items carry no identifier but still take up a position, so with one empty item in
    // front of a the result for a is 1. Not found gives the list's own npos, which lets the value
    // be compared directly with IndexOf.
    std::size_t FirstWith(const qvtl::QvID& id) const
    {
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (order[i] && order[i]->ID() == id)
                return i;
        }
        return qvtl::QvList<ItemPtr>::npos;
    }
};

} // namespace

// Steps: "P a" push back, "I 1 a" insert at 1, "N a" push back if new, "R 1" remove at 1,
// "D a" remove by a's identifier, "M 0 2" move, "C" clear.
TEST(QvList, SharedIdentifiersAnswerLikeAPlainListThroughInsertsAndRemovals)
{
    // Indices have to fit the list at that step, because the model uses them unchecked, and D
    // needs a letter with an identifier. In the fifth case "M 2 0" turns a, b, A into A, a, b; "R
    // 2" and "R 1" leave A, so "N x" is refused; "D a" then removes A, and the second "N x" goes
    // in.
    const std::vector<std::vector<std::string>> cases = {
        {"P a", "P A", "P x", "R 1", "R 1", "R 0"},
        {"P a", "P b", "P A", "P B", "R 0", "R 0", "D a", "D b"},
        {"P a", "I 0 A", "I 1 x", "R 2", "R 0", "P a", "D a", "D a"},
        {"P a", "P A", "M 0 1", "R 0", "P x", "M 1 0", "R 1"},
        {"P a", "P b", "P A", "M 2 0", "R 2", "R 1", "N x", "D a", "N x"},
        {"P _", "P a", "P _", "P A", "R 0", "R 1", "N _", "R 0", "R 0", "R 0"},
        {"N a", "N A", "P A", "N b", "N B", "D a", "D a", "N x", "D b", "N B"},
        {"P a", "P A", "P b", "P c", "C", "P x", "P A", "R 1"},
        {"I 0 c", "I 0 b", "I 0 a", "I 3 A", "I 2 B", "M 4 0", "D b", "D a", "D a", "D b", "D c"},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        Cast cast;
        qvtl::QvList<ItemPtr> list;
        PlainList plain;
        std::string done;
        for (const std::string& step : cases[c]) {
            done += step + "; ";
            SCOPED_TRACE("case " + std::to_string(c) + ": " + done);
            std::istringstream in(step);
            char op = 0;
            in >> op;
            if (op == 'P' || op == 'N') {
                char name = 0;
                in >> name;
                const ItemPtr item = cast.items.at(name);
                const bool fresh = !item || !plain.answers.count(item->ID());
                if (op == 'N') {
                    EXPECT_EQ(list.PushBackIfNew(item), fresh);
                } else {
                    list.PushBack(item);
                }
                if (op == 'P' || fresh) {
                    plain.order.push_back(item);
                    plain.Entered(item);
                }
            } else if (op == 'I') {
                std::size_t at = 0;
                char name = 0;
                in >> at >> name;
                list.Insert(at, cast.items.at(name));
                plain.order.insert(plain.order.begin() + static_cast<std::ptrdiff_t>(at), cast.items.at(name));
                plain.Entered(cast.items.at(name));
            } else if (op == 'R' || op == 'D') {
                std::size_t at = 0;
                if (op == 'R') {
                    in >> at;
                    EXPECT_EQ(list.RemoveAt(at), plain.order[at]);
                } else {
                    char name = 0;
                    in >> name;
                    // Removal by identifier is expected to take the first carrier in order, which
                    // need not be the item GetByID gives. The assertion keeps npos from being used
                    // as an index.
                    at = plain.FirstWith(cast.items.at(name)->ID());
                    ASSERT_NE(at, list.npos);
                    EXPECT_TRUE(list.Remove(cast.items.at(name)->ID()));
                }
                const ItemPtr gone = plain.order[at];
                plain.order.erase(plain.order.begin() + static_cast<std::ptrdiff_t>(at));
                plain.Left(gone);
            } else if (op == 'M') {
                std::size_t from = 0;
                std::size_t to = 0;
                in >> from >> to;
                list.Move(from, to);
                // Taking the item out before inserting gives the target the same meaning as in the
                // list. After "P a", "P A", "M 0 1" the order is A, a; A still answers, and
                // position 0, the first with that identifier, now holds A instead of a.
                const ItemPtr moved = plain.order[from];
                plain.order.erase(plain.order.begin() + static_cast<std::ptrdiff_t>(from));
                plain.order.insert(plain.order.begin() + static_cast<std::ptrdiff_t>(to), moved);
            } else {
                ASSERT_EQ(op, 'C');
                list.Clear();
                plain.order.clear();
                plain.answers.clear();
            }

            ASSERT_EQ(list.Items(), plain.order);
            for (const char name : std::string("abc")) {
                const qvtl::QvID id = cast.items.at(name)->ID();
                const auto answer = plain.answers.find(id);
                EXPECT_EQ(list.Exists(id), answer != plain.answers.end()) << name;
                EXPECT_EQ(list.GetByID(id), answer == plain.answers.end() ? nullptr : answer->second) << name;
                EXPECT_EQ(list.IndexOf(id), plain.FirstWith(id)) << name;
            }
        }
    }
}

// Thousands of identifiers going in and out in random order, some shared, through copies and
// moves of the list: every identifier answers as the plain list says after every step, so no
// entry is lost or left behind when the index grows or closes the gap a removal leaves.
TEST(QvList, ManyIdentifiersComingAndGoingInAnyOrderAnswerLikeAPlainList)
{
    // Fixed seeds make a failing step repeatable. The numbers are taken with % straight from
    // mt19937, whose output the standard fixes, rather than through a distribution, whose results
    // may differ between libraries.
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::vector<ItemPtr> cast;
        for (int i = 0; i < 3000; ++i) {
            cast.push_back(std::make_shared<Item>());
            // Items 9, 19, 29 and so on take the identifier of the item five before them: 9 shares
            // with 4, 19 with 14. That gives 300 pairs among the 3000 items; a lender's number
            // ends in 4, so it is not a borrower itself.
            if (i % 10 == 9)
                cast.back()->id = cast[static_cast<std::size_t>(i) - 5]->id;
        }
        qvtl::QvList<ItemPtr> list;
        PlainList plain;
        // An ASSERT inside the lambda leaves only the lambda, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well. The item must not be empty; the cast
        // here has no empty ones.
        const auto check = [&](const ItemPtr& item) {
            const qvtl::QvID id = item->ID();
            const auto answer = plain.answers.find(id);
            ASSERT_EQ(list.Exists(id), answer != plain.answers.end());
            ASSERT_EQ(list.GetByID(id), answer == plain.answers.end() ? nullptr : answer->second);
            ASSERT_EQ(list.IndexOf(id), plain.FirstWith(id));
        };
        for (int step = 0; step < 12000; ++step) {
            const unsigned roll = random() % 100;
            // More coming in than going out for the first half, the other way after.
            const bool in = plain.order.empty() || roll < (step < 6000 ? 65u : 30u);
            ItemPtr touched;
            if (in) {
                touched = cast[random() % cast.size()];
                if (roll % 2 == 0) {
                    const bool fresh = !plain.answers.count(touched->ID());
                    ASSERT_EQ(list.PushBackIfNew(touched), fresh);
                    if (!fresh)
                        continue;
                    plain.order.push_back(touched);
                } else {
                    const std::size_t at = random() % (plain.order.size() + 1);
                    list.Insert(at, touched);
                    plain.order.insert(plain.order.begin() + static_cast<std::ptrdiff_t>(at), touched);
                }
                plain.Entered(touched);
            } else {
                std::size_t at = random() % plain.order.size();
                touched = plain.order[at];
                if (roll % 2 == 0) {
                    ASSERT_EQ(list.RemoveAt(at), touched);
                } else {
                    // The drawn item may not be the first carrier. With a, b, A in the list and
                    // position 2 drawn, Remove takes a at 0, so both at and touched are set to
                    // that item before the model is updated.
                    at = plain.FirstWith(touched->ID());
                    touched = plain.order[at];
                    ASSERT_TRUE(list.Remove(touched->ID()));
                }
                plain.order.erase(plain.order.begin() + static_cast<std::ptrdiff_t>(at));
                plain.Left(touched);
            }
            // Only the touched identifier is checked per step, since FirstWith scans the model
            // from the front; the whole cast is checked at the marks below.
            ASSERT_NO_FATAL_FAILURE(check(touched)) << "step " << step;
            if (step % 1500 == 1499) {
                // Carry on with a copy, then with a list moved out of another.
                qvtl::QvList<ItemPtr> copy(list);
                qvtl::QvList<ItemPtr> moved(std::move(copy));
                // Both arms of the conditional make a temporary, which list is then assigned from:
                // it is copied from moved when the step is 2999, 5999, 8999 or 11999, and moved
                // out of it when the step is 1499, 4499, 7499 or 10499. Items and index have to
                // survive either way.
                list = step % 3000 == 2999 ? moved : std::move(moved);
                ASSERT_EQ(list.Items(), plain.order);
                for (const ItemPtr& item : cast)
                    ASSERT_NO_FATAL_FAILURE(check(item)) << "step " << step;
            }
        }
    }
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

        // Using the source after the move is intended: the move is expected to leave it empty,
        // with its own hub, and ready for new items.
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
        // With the default response the frames stay empty, although a runs from 0 to 10; only the
        // flags tell that something changed. The RecordChanges test below shows the other
        // response.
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
    // A block is a start and a length: 10 to 20 becomes {10, 10} and 30 to 35 becomes {30, 5}.
    // Clear sends one notification that holds the blocks of both items, not one per item.
    EXPECT_EQ(recorder.received[2].dirtyFrames, (FrameBlockList{{10, 10}, {30, 5}}));
    list.Clear();
    EXPECT_EQ(recorder.received.size(), 3u) << "clearing an empty list says nothing";
}

TEST(ChangeObserver, SwitchedOffCyclesAndRemovalDuringNotify)
{
    auto a = ChangeObserver::Create();
    auto b = ChangeObserver::Create();
    // The two hubs forward to each other, so without a stop a notification would go round forever:
    // a tells b, and b tells a again.
    a->SetConnection(b, ChangeObserver::Connect);
    b->SetConnection(a, ChangeObserver::Connect);
    int heardA = 0;
    int heardB = 0;
    // Declared ahead of the first callback, which captures it by reference; the real token is
    // stored when the second callback is added, still before the first notification.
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
    // Three notifications, each counted once by the first callback; the second callback never ran,
    // because it was removed in the first round before its turn.
    EXPECT_EQ(heardA, 3);
}
