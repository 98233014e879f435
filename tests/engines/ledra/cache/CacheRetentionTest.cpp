/*
 * Fills a cache database and its frame folder in a temporary directory, then checks which files
 * and records survive a retention pass. Records go in through the manager's connection, and a
 * separate raw SQLite connection then backdates some of them, so the rows have to exist before
 * they are aged. One test asks for the pass directly with several day limits. The other lets the
 * manager's destruction run it and checks that a file beside the frame folder stays.
 */
#include "support/TempFolder.h"

#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/cache/TimelineDB.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

using kesp::ledra::CacheDBManager;
using kesp::ledra::TimelineDB;

namespace {

TimelineDB::FrameRenderFile Record(int frame, const std::wstring& fileName)
{
    // Generated once for the whole run, so the records of this test differ only in frame and file
    // name.
    static const qvtl::QvID timeline = qvtl::QvID::Generate();
    TimelineDB::FrameRenderFile record;
    record.project = L"/p/shot.zdp";
    record.projectSignature = L"sig";
    record.timelineId = timeline;
    record.frame = frame;
    record.quality = L"2111111";
    record.fileName = fileName;
    return record;
}

// Sets LastUsed in the table itself. An UPDATE that matches no row still returns SQLITE_OK, so a
// frame that was not recorded first goes unnoticed here.
void Age(const QString& database, int frame, int days)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &db), SQLITE_OK);
    // The extra 60 seconds put the row clearly past its day boundary: 40 days gives now - 3456000
    // - 60.
    const std::string sql = "UPDATE FrameRenderFiles SET LastUsed = "
        + std::to_string(QDateTime::currentSecsSinceEpoch() - std::int64_t(days) * 86400 - 60)
        + " WHERE Frame = " + std::to_string(frame);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// QFile creates no parent folders, so the folder must exist. The assertion leaves only this
// helper, and the file is closed when it goes out of scope.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("frame");
}

} // namespace

// Frames 1 and 2 were last used 40 days ago, frame 3 five days ago and frame 4 now; frames 2 and 4
// share one file. The files deleted for each number of days to keep:
TEST(CacheRetention, UnusedFramesGoWithTheirFilesOnceTheirDaysAreOver)
{
    // With 30 days frames 1 and 2 expire, yet shared.cvfr stays because frame 4 still names it.
    // With 0 days even the frame used just now goes.
    const struct {
        int days;
        std::vector<const char*> kept;
        size_t records;
    } rows[] = {
        {-1, {"1.cvfr", "3.cvfr", "shared.cvfr"}, 4},
        {365, {"1.cvfr", "3.cvfr", "shared.cvfr"}, 4},
        {30, {"3.cvfr", "shared.cvfr"}, 2},
        {1, {"shared.cvfr"}, 1},
        {0, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.days);
        zdtest::TempFolder folder;
        const QString database = folder.Path("timeline.db");
        const QString frames = folder.Path("frames");
        std::string error;
        // Comes before Touch, which needs the frames folder; the test does not make that folder
        // itself.
        auto manager = CacheDBManager::Create(1, database.toStdWString(), frames.toStdWString(), &error, 1);
        ASSERT_TRUE(manager) << error;
        for (const char* name : {"1.cvfr", "3.cvfr", "shared.cvfr"})
            Touch(frames + "/" + name);
        auto db = manager->OpenDatabaseConnection();
        db->AddFrameRenderFiles(
            {Record(1, L"1.cvfr"), Record(2, L"shared.cvfr"), Record(3, L"3.cvfr"), Record(4, L"shared.cvfr")});
        Age(database, 1, 40);
        Age(database, 2, 40);
        Age(database, 3, 5);

        EXPECT_EQ(manager->DaysToKeepCacheFiles(), -1);
        manager->SetDaysToKeepCacheFiles(row.days);
        manager->RemoveUnusedCacheFiles();
        for (const char* name : {"1.cvfr", "3.cvfr", "shared.cvfr"}) {
            const bool kept =
                std::find_if(row.kept.begin(), row.kept.end(), [name](const char* k) { return std::string(k) == name; })
                != row.kept.end();
            EXPECT_EQ(QFile::exists(frames + "/" + name), kept) << name;
        }
        // Records are counted apart from files: at 30 days frames 3 and 4 remain, while at -1 four
        // records name three files.
        EXPECT_EQ(db->AllFrameRenderFiles().size(), row.records);
    }
}

TEST(CacheRetention, TheManagerAppliesItsDaysWhenItGoesAndNeverLeavesItsFolder)
{
    zdtest::TempFolder folder;
    const QString frames = folder.Path("frames");
    const QString victim = folder.Path("victim.cvfr");
    Touch(victim);
    std::string error;
    {
        auto manager =
            CacheDBManager::Create(1, folder.Path("timeline.db").toStdWString(), frames.toStdWString(), &error, 1);
        ASSERT_TRUE(manager) << error;
        Touch(frames + "/1.cvfr");
        // A record naming a file outside the folder (a damaged or hostile database).
        manager->OpenDatabaseConnection()->AddFrameRenderFiles({Record(1, L"1.cvfr"), Record(2, L"../victim.cvfr")});
        // Setting the days deletes nothing yet; the file goes only when the manager is destroyed
        // at the end of this block.
        manager->SetDaysToKeepCacheFiles(0);
        EXPECT_TRUE(QFile::exists(frames + "/1.cvfr"));
    }
    EXPECT_FALSE(QFile::exists(frames + "/1.cvfr"));
    // Joined as it stands to the frames folder, the name of record 2 would lead to exactly this
    // file.
    EXPECT_TRUE(QFile::exists(victim));
}
