/*
 * Tests the frame records against a real SQLite file, then the creation of the manager and the
 * paths it builds for cache files. Open sets up a manager on a temporary folder and hands out only
 * its connection, through which the tests add, find, move, count and remove records. A trigger
 * planted through a raw connection makes one insert fail, to show that a batch is added whole or
 * not at all.
 */
#include "support/TempFolder.h"

#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/cache/TimelineDB.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

using kesp::ledra::CacheDBManager;
using kesp::ledra::TimelineDB;

namespace {

std::wstring W(const QString& text) { return text.toStdWString(); }

TimelineDB::FrameRenderFile Record(const std::wstring& project, const std::wstring& signature, int frame,
                                   const std::wstring& fileName)
{
    // Shared by all records, so one built again from the same arguments carries the same timeline
    // id as the first.
    static const qvtl::QvID timeline = qvtl::QvID::Generate();
    TimelineDB::FrameRenderFile record;
    record.project = project;
    record.projectSignature = signature;
    record.timelineId = timeline;
    record.frame = frame;
    record.quality = L"2111111";
    record.fileName = fileName;
    return record;
}

// The manager goes out of scope on return, so the connection has to work without it. Calling this
// twice for one folder gives two connections to the same database. Returns null when creation
// failed, which the callers assert on, since a fatal assertion cannot be used in a function that
// returns a value.
std::shared_ptr<TimelineDB> Open(const zdtest::TempFolder& folder)
{
    std::string error;
    // The test makes neither the db nor the frames folder, so Create has to work without them.
    auto manager = CacheDBManager::Create(1, W(folder.Path("db/timeline.db")), W(folder.Path("frames")), &error, 1);
    EXPECT_TRUE(manager) << error;
    return manager ? manager->OpenDatabaseConnection() : nullptr;
}

} // namespace

TEST(TimelineDB, RecordsAreFoundByProjectAndSignature)
{
    zdtest::TempFolder folder;
    auto db = Open(folder);
    ASSERT_TRUE(db);
    // Hostile texts are stored as they are: every value is bound.
    const std::wstring project = L"/p/It's \"one\"; DROP TABLE FrameRenderFiles;--\\x.zdp";
    const auto a = Record(project, L"sig1", 1, L"a.cvfr");
    const auto b = Record(project, L"sig1", 2, L"b.cvfr");
    // Same project, timeline, frame and quality as a; only the signature and the file differ.
    const auto c = Record(project, L"sig2", 1, L"c.cvfr");
    db->AddFrameRenderFiles({a, b, c});
    auto found = db->FindFrameRenderFiles(project, L"sig1");
    // Sorted by frame first, so the comparison does not depend on the order in which the database
    // returns rows.
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.frame < y.frame; });
    EXPECT_EQ(found, (std::vector<TimelineDB::FrameRenderFile>{a, b}));
    // The same path in other letter case must find nothing: projects are compared exactly.
    EXPECT_TRUE(db->FindFrameRenderFiles(L"/p/it's \"one\"; drop table framerenderfiles;--\\x.zdp", L"sig1").empty());

    // A second connection sees the same records.
    std::string error;
    EXPECT_EQ(Open(folder)->AllFrameRenderFiles().size(), 3u);

    // Moves a from sig1 to sig2, where c already holds frame 1 of the same project, so a takes its
    // place and one record is left. b stays under sig1.
    db->UpdateFrameRenderFiles(L"sig2", {a});
    EXPECT_EQ(db->FindFrameRenderFiles(project, L"sig2").size(), 1u) << "the moved record replaces c";
    EXPECT_EQ(db->FindFrameRenderFiles(project, L"sig2")[0].fileName, L"a.cvfr");

    db->TouchFrameRenderFiles({b});
    // A record that was never stored may be in the list and does no harm. With a moved away and b
    // removed, sig1 has nothing left.
    db->RemoveFrameRenderFiles({b, Record(project, L"sig1", 9, L"never.cvfr")});
    EXPECT_TRUE(db->FindFrameRenderFiles(project, L"sig1").empty());
}

TEST(TimelineDB, UseCountsCountEveryRecordOfAFile)
{
    zdtest::TempFolder folder;
    auto db = Open(folder);
    ASSERT_TRUE(db);
    // Projects a and b both name shared.cvfr, so its count must reach across projects.
    db->AddFrameRenderFiles({Record(L"a", L"s", 1, L"shared.cvfr"), Record(L"b", L"s", 1, L"shared.cvfr"),
                             Record(L"a", L"s", 2, L"own.cvfr")});
    const auto counts = db->FrameRenderFileUseCounts(
        {Record(L"a", L"s", 1, L"shared.cvfr"), Record(L"a", L"s", 2, L"own.cvfr"), Record(L"x", L"s", 3, L"none")});
    EXPECT_EQ(counts.at(L"shared.cvfr"), 2);
    EXPECT_EQ(counts.at(L"own.cvfr"), 1);
    // A file no record names still gets an entry, with 0; without one, at() would throw.
    EXPECT_EQ(counts.at(L"none"), 0);
}

TEST(TimelineDB, AFailedAddAddsNothingAndThrows)
{
    zdtest::TempFolder folder;
    auto db = Open(folder);
    ASSERT_TRUE(db);
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(folder.Path("db/timeline.db").toUtf8().constData(), &raw), SQLITE_OK);
        // The trigger is stored in the database file, so it also acts on the connection opened
        // earlier. It refuses frame 2 only.
        ASSERT_EQ(sqlite3_exec(raw,
                               "CREATE TRIGGER refuse BEFORE INSERT ON FrameRenderFiles WHEN NEW.Frame = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    try {
        // The refused record comes second, so frame 1 has already been inserted when the failure
        // strikes.
        db->AddFrameRenderFiles({Record(L"a", L"s", 1, L"a.cvfr"), Record(L"a", L"s", 2, L"b.cvfr")});
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        // The exception has to carry the text SQLite reported, not just the fact that something
        // failed.
        EXPECT_NE(std::string(error.what()).find("refused"), std::string::npos) << error.what();
    }
    // Empty although frame 1 passed the trigger: the whole batch was undone.
    EXPECT_TRUE(db->AllFrameRenderFiles().empty());
    db->AddFrameRenderFiles({Record(L"a", L"s", 1, L"a.cvfr")});
    EXPECT_EQ(db->AllFrameRenderFiles().size(), 1u) << "the connection goes on after the error";
}

TEST(CacheDBManager, CreateRefusesWhatItCannotSetUp)
{
    zdtest::TempFolder folder;
    std::string error;
    // The first argument alone causes this refusal: the same paths are accepted with 1 at the end
    // of the test.
    EXPECT_FALSE(CacheDBManager::Create(2, W(folder.Path("t.db")), W(folder.Path("f")), &error, 1));
    EXPECT_FALSE(error.empty());
    // An ordinary file standing where a folder is needed: nothing can be created beneath it, so
    // first the frames path and then the database path under it must be refused.
    QFile blocker(folder.Path("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Cleared before each attempt, so the check that follows sees a new message and not the
    // previous one.
    error.clear();
    EXPECT_FALSE(CacheDBManager::Create(1, W(folder.Path("t.db")), W(folder.Path("file/frames")), &error, 1));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(CacheDBManager::Create(1, W(folder.Path("file/t.db")), W(folder.Path("f")), &error, 1));
    EXPECT_FALSE(error.empty());
    auto manager = CacheDBManager::Create(1, W(folder.Path("t.db")), W(folder.Path("f")), &error, 1);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->CacheFolderPath(), W(folder.Path("f")));
    EXPECT_EQ(manager->DatabaseFilePath(), W(folder.Path("t.db")));
}

TEST(CacheDBManager, CacheFilePathsStayInTheFolder)
{
    // Only what follows the last slash is used, so "../x.cvfr" becomes "/c/x.cvfr". A backslash is
    // an ordinary character and stays in the name. Names that leave no file name, such as ".." or
    // "sub/", give an empty path instead of a folder.
    const struct {
        const wchar_t* name;
        const wchar_t* path;
    } rows[] = {
        {L"0f.cvfr", L"/c/0f.cvfr"},
        {L"../x.cvfr", L"/c/x.cvfr"},
        {L"/etc/passwd", L"/c/passwd"},
        {L"a\\b.cvfr", L"/c/a\\b.cvfr"},
        {L"..", L""},
        {L"", L""},
        {L"sub/", L""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CacheDBManager::CreateCacheFilePath(L"/c", row.name), row.path)
            << QString::fromWCharArray(row.name).toStdString();
}
