/*
 * Checks which changes the favourites manager announces, what it stores in the settings and what
 * it makes of stored lists that are damaged or in an earlier form. The tests share one settings
 * store, so they begin by emptying it, through Fresh or through ForgetLists followed by writing
 * the lists to be read. Stored lists have to be in place before the manager is constructed.
 * Signals are recorded by a QSignalSpy and compared as plain vectors, so their order counts too.
 * Encoded builds the stored bytes without the manager's help, which lets a test check the format
 * itself.
 */
#include "common/settings/DazezovFavoritesManager.h"

#include "common/KespSignals.h"
#include "common/settings/KespUserPref.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using kesp::ui::common::KespSignals;
using kesp::ui::common::KespUserPref;
using kesp::ui::effects::DazezovFavoritesManager;
using kesp::ui::effects::FavoriteChangeType;
using kesp::ui::effects::RecentChangeType;
using qvtl::QvID;

namespace {

// Removes both groups: "Plugins", where the manager keeps its lists, and "Dazezov", from which it
// takes over earlier ones. If the second were left, a manager meant to start empty could fill
// itself from it.
void ForgetLists()
{
    // Settings without an organisation can be neither read nor written.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName("ZavoraTest");
    // A default QSettings takes its location from the application's names, so it is made after the
    // organisation is set.
    QSettings settings;
    settings.remove("Plugins");
    settings.remove("Dazezov");
    // Writes the removal out now, before a manager or KespUserPref looks at the same settings.
    settings.sync();
}

std::unique_ptr<DazezovFavoritesManager> Fresh()
{
    ForgetLists();
    return std::make_unique<DazezovFavoritesManager>(std::make_shared<KespSignals>());
}

std::vector<QvID> Ids(const qvtl::QvList<QvID>& list) { return std::vector<QvID>(list.begin(), list.end()); }

QByteArray Stored(const char* key) { return KespUserPref::Value("Plugins", key).toByteArray(); }

// The layout is a 32-bit zero, a 32-bit count and then the texts as QDataStream writes a QString;
// an empty list is thus eight bytes. The count is passed separately from the texts so that a test
// can make the two disagree.
QByteArray Encoded(qint32 count, const QStringList& texts)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(0) << count;
    for (const QString& text : texts)
        out << text;
    return bytes;
}

QString Text(const QvID& id) { return QString::fromStdString(id.ToStdString()); }

using RecentChange = std::pair<QvID, int>;

// Turns the recorded signals into pairs of ID and kind of change. As the expectations below show,
// 0 is an added recent, 1 a removed one and 2 one moved to the newest place.
std::vector<RecentChange> Changes(const QSignalSpy& spy)
{
    std::vector<RecentChange> changes;
    for (const QList<QVariant>& args : spy)
        changes.emplace_back(args[0].value<QvID>(), static_cast<int>(args[1].value<RecentChangeType>()));
    return changes;
}

TEST(DazezovFavoritesManager, RecentsKeepFiveAndAnnounceEachChangeInOrder)
{
    auto manager = Fresh();
    // The comparisons need six different IDs: a default-constructed QvID gets a value of its own,
    // and the vector constructs its elements one by one.
    std::vector<QvID> ids(6);
    QSignalSpy spy(manager.get(), &DazezovFavoritesManager::RecentChanged);
    for (int i = 0; i < 5; ++i)
        manager->AddRecent(ids[i]);
    spy.clear();

    manager->AddRecent(ids[5]);
    // The sixth recent pushes out the oldest, and the removal is announced before the addition, so
    // a listener never counts more than five.
    EXPECT_EQ(Changes(spy), (std::vector<RecentChange>{{ids[0], 1}, {ids[5], 0}}));
    EXPECT_EQ(Ids(manager->Recents()), (std::vector<QvID>{ids[1], ids[2], ids[3], ids[4], ids[5]}));

    spy.clear();
    manager->AddRecent(ids[5]);
    EXPECT_TRUE(spy.isEmpty()) << "the newest again changes nothing";
    manager->AddRecent(ids[2]);
    // A recent used again is announced as one move, not as a removal and an addition, and goes to
    // the end of the list, where the newest is.
    EXPECT_EQ(Changes(spy), (std::vector<RecentChange>{{ids[2], 2}}));
    EXPECT_EQ(Ids(manager->Recents()), (std::vector<QvID>{ids[1], ids[3], ids[4], ids[5], ids[2]}));

    // Clearing announces every recent, oldest first, while the list still holds them.
    spy.clear();
    std::vector<int> sizesSeen;
    // Connected only now, so the sizes recorded are those seen while clearing.
    QObject::connect(manager.get(), &DazezovFavoritesManager::RecentChanged,
                     [&] { sizesSeen.push_back(static_cast<int>(manager->Recents().size())); });
    manager->ClearRecents();
    EXPECT_EQ(Changes(spy),
              (std::vector<RecentChange>{{ids[1], 1}, {ids[3], 1}, {ids[4], 1}, {ids[5], 1}, {ids[2], 1}}));
    EXPECT_EQ(sizesSeen, (std::vector<int>{5, 5, 5, 5, 5}));
    EXPECT_TRUE(manager->Recents().IsEmpty());
    spy.clear();
    manager->ClearRecents();
    EXPECT_TRUE(spy.isEmpty());
}

TEST(DazezovFavoritesManager, FavouriteChangesAreAnnouncedOnceEvenWhenNothingChanged)
{
    auto manager = Fresh();
    const QvID a, b, c;
    QSignalSpy spy(manager.get(), &DazezovFavoritesManager::FavoritesChanged);
    // `given` is passed to the manager, `announced` is the part that really changed, and `after`
    // is the whole list once the step is done.
    struct Step {
        bool add;
        std::vector<QvID> given;
        std::vector<QvID> announced;
        std::vector<QvID> after;
    };
    // The steps build on one another. With {a, b} stored, adding {b, c} announces just c; adding a
    // again announces an empty list. Removals are announced in the order given, so {c, a} comes
    // back as {c, a} although the list held {a, c}.
    const std::vector<Step> steps = {
        {true, {a, b}, {a, b}, {a, b}},    {true, {b, c}, {c}, {a, b, c}}, {true, {a}, {}, {a, b, c}},
        {false, {QvID(), b}, {b}, {a, c}}, {false, {b}, {}, {a, c}},       {false, {c, a}, {c, a}, {}},
    };
    for (const Step& step : steps) {
        spy.clear();
        qvtl::QvList<QvID> given;
        for (const QvID& id : step.given)
            given.PushBack(id);
        if (step.add)
            manager->AddFavorites(given);
        else
            manager->RemoveFavorites(given);
        // One signal per call, even when its list is empty.
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(Ids(spy[0][0].value<qvtl::QvList<QvID>>()), step.announced);
        EXPECT_EQ(spy[0][1].value<FavoriteChangeType>(),
                  step.add ? FavoriteChangeType::Added : FavoriteChangeType::Removed);
        EXPECT_EQ(Ids(manager->Favorites()), step.after);
    }
}

TEST(DazezovFavoritesManager, ListsAreStoredAtEveryChangeAndReadBackIdentically)
{
    auto manager = Fresh();
    EXPECT_TRUE(manager->Save());
    // Saving empty lists writes a count of 0 rather than leaving the key out.
    EXPECT_EQ(Stored("Favorites"), Encoded(0, {}));
    EXPECT_EQ(Stored("Recents"), Encoded(0, {}));

    const QvID a, b, c;
    // Given as b before a, so a list that was sorted when stored or read would be noticed.
    manager->AddFavorites({b, a});
    manager->AddRecent(c);
    manager->AddRecent(a);
    // Written at once, not only when the manager goes.
    EXPECT_EQ(Stored("Favorites"), Encoded(2, {Text(b), Text(a)}));
    const QByteArray favorites = Stored("Favorites");
    const QByteArray recents = Stored("Recents");
    // The first manager is gone before the second one reads, so the two never work on the settings
    // at the same time.
    manager.reset();

    DazezovFavoritesManager reread(std::make_shared<KespSignals>());
    EXPECT_EQ(Ids(reread.Favorites()), (std::vector<QvID>{b, a}));
    EXPECT_EQ(Ids(reread.Recents()), (std::vector<QvID>{c, a}));
    ASSERT_TRUE(reread.Save());
    // Reading and saving again must give the same bytes, not merely the same IDs.
    EXPECT_EQ(Stored("Favorites"), favorites);
    EXPECT_EQ(Stored("Recents"), recents);
}

TEST(DazezovFavoritesManager, DamagedStoredListsGiveWhatTheyHoldAndNeverFail)
{
    const QvID good, other;
    struct Case {
        const char* what;
        QVariant stored;
        std::vector<QvID> expected;
    };
    QByteArray truncated = Encoded(2, {Text(good), Text(other)});
    // A QString is written as a length and two bytes per character, so ten bytes take the last
    // five characters of the second text. The first entry stays whole and must still be read.
    truncated.chop(10);
    // The count is a claim and not a size to rely on: with 1000000 announced and one text present,
    // reading ends where the bytes end and keeps that one. A negative count gives an empty list.
    const std::vector<Case> cases = {
        {"a bad entry is skipped", Encoded(3, {Text(good), "not an id", Text(other)}), {good, other}},
        {"a count beyond the bytes", Encoded(1000000, {Text(good)}), {good}},
        {"a negative count", Encoded(-5, {Text(good)}), {}},
        {"a cut entry", truncated, {good}},
        {"four stray bytes", QByteArray("\x01\x02\x03\x04", 4), {}},
        {"not a byte array", QVariant(QStringList{Text(good)}), {}},
    };
    for (const Case& c : cases) {
        ForgetLists();
        KespUserPref::SetValue("Plugins", "Favorites", c.stored);
        DazezovFavoritesManager manager(std::make_shared<KespSignals>());
        EXPECT_EQ(Ids(manager.Favorites()), c.expected) << c.what;
        // Just the favourites were written, so damage there must not put anything into the
        // recents.
        EXPECT_TRUE(manager.Recents().IsEmpty()) << c.what;
    }
}

TEST(DazezovFavoritesManager, EarlierListsAreTakenOverOnce)
{
    ForgetLists();
    const QvID a, b;
    // The earlier form is a plain list of texts in the "Dazezov" group. The entry that is no ID is
    // dropped, and the others keep their order.
    KespUserPref::SetValue("Dazezov", "Favorites", QStringList{Text(a), "junk", Text(b)});
    KespUserPref::SetValue("Dazezov", "Recents", QStringList{Text(b)});
    {
        DazezovFavoritesManager manager(std::make_shared<KespSignals>());
        EXPECT_EQ(Ids(manager.Favorites()), (std::vector<QvID>{a, b}));
        EXPECT_EQ(Ids(manager.Recents()), (std::vector<QvID>{b}));
        EXPECT_EQ(Stored("Favorites"), Encoded(2, {Text(a), Text(b)})) << "taken over at once";
        // Makes the new list differ from the earlier one, which still names a. Reading the earlier
        // list a second time would bring a back and fail the last check.
        manager.RemoveFavorites({a});
    }
    // "Plugins" now holds the lists: the earlier ones are not read again.
    DazezovFavoritesManager again(std::make_shared<KespSignals>());
    EXPECT_EQ(Ids(again.Favorites()), (std::vector<QvID>{b}));
}

} // namespace
