/*
 * Runs the disk cache of rendered frames against a real SQLite database and frame folder in a
 * temporary folder. Insert and the removals change the cache's index at once, while a worker
 * brings the database up to date from a queue, so tests call WaitForWorker before they count
 * records or leftover files. Switching or saving a project decides which frames stay and under
 * which path and signature they are recorded. The scenario table feeds one parameterised test that
 * checks files, records and a restart; the tests after it cover database errors, bad files,
 * removals, project keys and signatures.
 */
#include "support/EncodedFrames.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/cache/TimelineDB.h"
#include "render/EncodedFrameCacheItem.h"
#include "render/FrameFileCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

using namespace kesp::ui::viewer;
using kesp::ledra::CacheDBManager;
using kesp::ledra::FrameBlockList;
using kesp::ledra::TimelineDB;

namespace {

// The bytes depend on the seed, so a test can tell which insert a file came from: seed 1 gives 7
// to 70, seed 99 starts at 693 mod 256 = 181.
std::shared_ptr<EncodedFrameCacheItem> Item(int seed)
{
    std::vector<std::uint8_t> bytes(64);
    for (int i = 0; i < 64; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seed * 7 + i);
    return zdtest::EncodedFrameItem(64, std::move(bytes));
}

std::wstring W(const QString& text) { return text.toStdWString(); }

// Returns void because ASSERT_TRUE needs it; a failed open ends this function but not its caller.
// The file is closed on return, so its size and time are settled for the next signature.
void WriteProject(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Setting the time needs an open file, and ReadWrite, unlike WriteOnly, opens it without
// truncating, so the size in the signature stays as it was.
bool SetModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

const qvtl::QvID kTimeline = qvtl::QvID::Generate();
const FrameQuality kQuality{};

// A second quality that differs from kQuality, for checking that frames are kept apart by quality.
FrameQuality Draft()
{
    FrameQuality q;
    q.downsample = 4;
    q.switches[2] = false;
    return q;
}

// A timeline cache database and folder in a temporary folder, and a disk cache on it. A new
// cache on the same database stands for the next run of the editor.
class DiskCache {
public:
    // A constructor cannot use ASSERT_TRUE, so a failed Create is reported with its error text and
    // the constructor carries on.
    DiskCache()
    {
        std::string error;
        manager = CacheDBManager::Create(1, W(folder.Path("timeline.db")), W(folder.Path("frames")), &error, 1);
        EXPECT_TRUE(manager) << error;
        Restart();
    }

    // Keeps the manager and the folder, so whatever the old cache left in the database and on disk
    // is there for the new one. The new cache has no project yet: call SwitchProject before
    // looking for frames.
    void Restart()
    {
        // Null on the first call, which comes from the constructor.
        if (cache)
            cache->Shutdown();
        cache = std::make_unique<FrameFileCache>();
        // Has to match the *.cvfr pattern in FrameFiles, or the file counts would be 0.
        cache->SetFileSuffix(L".cvfr");
        cache->SetDatabase(manager);
    }

    QString Project(const QString& name) const { return folder.Path(name); }
    QStringList FrameFiles() const
    {
        return QDir(folder.Path("frames")).entryList({QStringLiteral("*.cvfr")}, QDir::Files);
    }
    // Reads through a connection of its own and sees only what the worker has already written, so
    // wait for the worker first.
    std::vector<TimelineDB::FrameRenderFile> Records() const
    {
        return manager->OpenDatabaseConnection()->AllFrameRenderFiles();
    }
    // True only if the stored bytes are those of Item(frame). A frame 1 inserted as Item(99)
    // therefore counts as not found, which is how tests tell an older file from a newer one.
    bool Found(int frame, const FrameQuality& quality = kQuality)
    {
        auto item = cache->Find(kTimeline, frame, quality);
        return item && item->EncodedFrame().data == Item(frame).get()->EncodedFrame().data;
    }
    // The file of a cached frame (the index's name), empty when not indexed.
    QString FileOf(int frame, const FrameQuality& quality = kQuality) const
    {
        // The index goes from timeline to quality to frames and files. Both outer levels are
        // checked first, since at() throws for a missing key.
        const auto timeline = cache->Index().find(kTimeline);
        if (timeline == cache->Index().end() || !timeline->second.count(quality))
            return QString();
        const auto& files = timeline->second.at(quality).files;
        const auto file = files.find(frame);
        return file == files.end() ? QString()
                                   : QDir(folder.Path("frames")).filePath(QString::fromStdWString(file->second.first));
    }

    // Declared first so that it is destroyed last, after the cache and the manager that use its
    // files.
    zdtest::TempFolder folder;
    std::shared_ptr<CacheDBManager> manager;
    std::unique_ptr<FrameFileCache> cache;
};

// What a scenario leaves behind once the worker has run everything.
struct Outcome {
    // Both counts are taken after the worker has finished and before the restart.
    int frameFiles;
    int records;
    // Whether frame 1 or frame 2 can be read by a new cache switched to the same project.
    bool foundAfterRestart;
};

struct Scenario {
    // Becomes part of the GoogleTest name, so it must be unique and hold only letters and digits.
    const char* name;
    // Returns void so that steps can use ASSERT macros; a fatal failure leaves only the lambda,
    // and the test body checks for it.
    std::function<void(DiskCache&)> steps;
    Outcome expected;
};

const Scenario kScenarios[] = {
    {"AnUnsavedProjectsFrameGoesWithItsFileAtTheNextSwitch",
     [](DiskCache& d) {
         d.cache->SwitchProject(L"");
         ASSERT_EQ(d.cache->Insert(false, kTimeline, 1, kQuality, Item(1)), 0);
         EXPECT_TRUE(d.Found(1));
         EXPECT_FALSE(d.cache->Index().at(kTimeline).at(kQuality).files.at(1).second) << "persisted";
         d.cache->WaitForWorker();
         EXPECT_EQ(d.Records().size(), 1u);
         WriteProject(d.Project("other.zdp"), "other");
         // The switch drops the frame from the index and queues the removal of its file and
         // record, hence 0 and 0.
         d.cache->SwitchProject(W(d.Project("other.zdp")));
         EXPECT_FALSE(d.Found(1));
     },
     {0, 0, false}},
    {"AModifiedProjectsFrameGoesAtTheNextSwitch",
     [](DiskCache& d) {
         WriteProject(d.Project("a.zdp"), "a");
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         // The first argument says that the project has unsaved changes. Such a frame does not
         // match the project file on disk, so even a switch to the same path drops it.
         ASSERT_EQ(d.cache->Insert(true, kTimeline, 1, kQuality, Item(1)), 0);
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         EXPECT_FALSE(d.Found(1));
     },
     {0, 0, false}},
    {"AFirstSaveReRegistersWithoutDeleting",
     [](DiskCache& d) {
         d.cache->SwitchProject(L"");
         ASSERT_EQ(d.cache->Insert(true, kTimeline, 1, kQuality, Item(1)), 0);
         // A second quality, so the save has to carry over frames of more than one quality.
         ASSERT_EQ(d.cache->Insert(true, kTimeline, 2, Draft(), Item(2)), 0);
         WriteProject(d.Project("a.zdp"), "first save");
         d.cache->ProjectSaved(W(d.Project("a.zdp")));
         EXPECT_EQ(d.cache->ProjectKey(), W(d.Project("a.zdp")));
         d.cache->WaitForWorker();
         // The loop would also pass with no records at all; the expected count of 2 rules that
         // out.
         for (const auto& record : d.Records())
             EXPECT_EQ(record.project, W(d.Project("a.zdp")));
         EXPECT_TRUE(d.Found(1));
         EXPECT_TRUE(d.Found(2, Draft()));
         // A new cache knows only the database, so finding the frame now proves that its record
         // carries the new path.
         d.Restart();
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         EXPECT_TRUE(d.Found(2, Draft()));
     },
     {2, 2, true}},
    {"ASaveUnderTheSameNameMovesRecordsToTheNewSignature",
     [](DiskCache& d) {
         WriteProject(d.Project("a.zdp"), "a");
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         const std::wstring before = d.cache->CurrentProjectSignature();
         ASSERT_EQ(d.cache->Insert(false, kTimeline, 1, kQuality, Item(1)), 0);
         ASSERT_EQ(d.cache->Insert(true, kTimeline, 2, kQuality, Item(2)), 0);
         // Grows the file from 1 to 14 bytes, so the signature changes even if both writes get the
         // same modification time.
         WriteProject(d.Project("a.zdp"), "a, saved again");
         d.cache->ProjectSaved(W(d.Project("a.zdp")));
         EXPECT_NE(d.cache->CurrentProjectSignature(), before);
         d.cache->WaitForWorker();
         // Covers both frames, the one inserted with unsaved changes and the one without.
         for (const auto& record : d.Records())
             EXPECT_EQ(record.projectSignature, FrameFileCache::ProjectSignature(W(d.Project("a.zdp"))));
     },
     {2, 2, true}},
    {"ASaveUnderANewNameKeepsTheOldNamesSavedFrames",
     [](DiskCache& d) {
         WriteProject(d.Project("a.zdp"), "a");
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         ASSERT_EQ(d.cache->Insert(false, kTimeline, 1, kQuality, Item(1)), 0);
         ASSERT_EQ(d.cache->Insert(true, kTimeline, 2, kQuality, Item(2)), 0);
         WriteProject(d.Project("b.zdp"), "b");
         d.cache->ProjectSaved(W(d.Project("b.zdp")));
         d.cache->WaitForWorker();
         // Frame 1 is recorded for a.zdp and b.zdp, one file; frame 2 only for b.zdp.
         int ofA = 0;
         for (const auto& record : d.Records())
             ofA += record.project == W(d.Project("a.zdp")) ? 1 : 0;
         EXPECT_EQ(ofA, 1);
         // A switch would drop a frame that still counted as unsaved; frame 2 stays because the
         // save recorded it for b.zdp.
         d.cache->SwitchProject(W(d.Project("b.zdp")));
         EXPECT_TRUE(d.Found(2));
     },
     {2, 3, true}},
    {"AProjectFileTouchedOutsideIsNotFound",
     [](DiskCache& d) {
         WriteProject(d.Project("a.zdp"), "a");
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         ASSERT_EQ(d.cache->Insert(false, kTimeline, 1, kQuality, Item(1)), 0);
         d.cache->WaitForWorker();
         // The path is the same but the signature is not. The old file and record stay, 1 and 1,
         // yet the next run does not take them up.
         WriteProject(d.Project("a.zdp"), "a, changed by another program");
     },
     {1, 1, false}},
    {"AFrameFileMissingAtLoadIsPostedForRemoval",
     [](DiskCache& d) {
         WriteProject(d.Project("a.zdp"), "a");
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         ASSERT_EQ(d.cache->Insert(false, kTimeline, 1, kQuality, Item(1)), 0);
         ASSERT_EQ(d.cache->Insert(false, kTimeline, 2, kQuality, Item(2)), 0);
         d.cache->WaitForWorker();
         // Deleted behind the cache's back once its record is written, so only the load at the
         // next switch can notice.
         ASSERT_TRUE(QFile::remove(d.FileOf(1)));
         d.Restart();
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         // The load leaves frame 1 out at once; its record goes when the worker runs, which leaves
         // one file and one record.
         EXPECT_FALSE(d.cache->Index().at(kTimeline).at(kQuality).frames.Contains(1));
         EXPECT_TRUE(d.Found(2));
     },
     {1, 1, true}},
    {"AQueuedRemoveAfterAnAddLeavesTheFrameOut",
     [](DiskCache& d) {
         WriteProject(d.Project("a.zdp"), "a");
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         // With the worker held, the adds and the removal stay queued, and the switch below has to
         // count them in order on top of what the database holds.
         d.cache->PauseWorkerForTesting(true);
         ASSERT_EQ(d.cache->Insert(false, kTimeline, 2, kQuality, Item(2)), 0);
         ASSERT_EQ(d.cache->Insert(false, kTimeline, 1, kQuality, Item(1)), 0);
         // The removal reports frame 1 although its add has not been run yet.
         EXPECT_EQ(d.cache->RemoveFrames(kTimeline, {{1, 1}}, kQuality), (FrameBlockList{{1, 1}}));
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         EXPECT_FALSE(d.Found(1));
         EXPECT_TRUE(d.Found(2)) << "the queued add counts before the worker ran it";
         // Lets the queue run, so that the counts after WaitForWorker include it.
         d.cache->PauseWorkerForTesting(false);
     },
     {1, 1, true}},
    {"AQueuedAddAfterARemovePutsTheFrameIn",
     [](DiskCache& d) {
         WriteProject(d.Project("a.zdp"), "a");
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         // Seed 99 under frame 1 marks the older content, which Found(1) does not accept.
         ASSERT_EQ(d.cache->Insert(false, kTimeline, 1, kQuality, Item(99)), 0);
         d.cache->WaitForWorker();
         // Taken now because the index will name the newer file after the second insert.
         const QString older = d.FileOf(1);
         d.cache->PauseWorkerForTesting(true);
         d.cache->RemoveFrames(kTimeline, {{1, 1}}, kQuality);
         ASSERT_EQ(d.cache->Insert(false, kTimeline, 1, kQuality, Item(1)), 0);
         // The worker is held, so the database still has only the older record, and the queued
         // removal and add must outweigh it.
         d.cache->SwitchProject(W(d.Project("a.zdp")));
         EXPECT_TRUE(d.Found(1)) << "the newer file, not the database's older record";
         d.cache->PauseWorkerForTesting(false);
         d.cache->WaitForWorker();
         EXPECT_FALSE(QFileInfo::exists(older));
     },
     {1, 1, true}},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class DiskCacheCases : public ::testing::TestWithParam<Scenario> { };

} // namespace

// Runs one scenario, lets the queue drain, compares files and records, then reopens the same
// project in a new cache.
TEST_P(DiskCacheCases, LeaveTheirFilesRecordsAndFrames)
{
    DiskCache d;
    GetParam().steps(d);
    // A failed ASSERT inside the steps only returned from the lambda, so the test has to be
    // stopped here.
    ASSERT_FALSE(HasFatalFailure());
    d.cache->WaitForWorker();
    EXPECT_EQ(d.FrameFiles().size(), GetParam().expected.frameFiles) << d.FrameFiles().join(' ').toStdString();
    EXPECT_EQ(static_cast<int>(d.Records().size()), GetParam().expected.records);
    // Read before Restart, which replaces the cache that knows the key.
    const std::wstring project = d.cache->ProjectKey();
    d.Restart();
    d.cache->SwitchProject(project);
    EXPECT_EQ(d.Found(1) || d.Found(2), GetParam().expected.foundAfterRestart);
}

INSTANTIATE_TEST_SUITE_P(FrameFileCache, DiskCacheCases, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers a cache that was given no manager and one whose manager cannot open a connection. In
// both, Insert returns 1 where a stored frame gives 0.
TEST(FrameFileCache, WithoutADatabaseNothingIsFoundOrWritten)
{
    zdtest::TempFolder folder;
    std::string error;
    auto manager = CacheDBManager::Create(1, W(folder.Path("timeline.db")), W(folder.Path("frames")), &error, 1);
    ASSERT_TRUE(manager);

    FrameFileCache noManager;
    noManager.SwitchProject(L"");
    EXPECT_FALSE(noManager.IsDatabaseAvailable());
    EXPECT_EQ(noManager.Insert(false, kTimeline, 1, kQuality, Item(1)), 1);
    EXPECT_FALSE(noManager.Find(kTimeline, 1, kQuality));
    EXPECT_TRUE(noManager.RemoveFrames(kTimeline, {{0, 100}}, kQuality).IsEmpty());

    // The database file became unreadable after start-up: no connection at the switch.
    FrameFileCache noConnection;
    noConnection.SetDatabase(manager);
    ASSERT_TRUE(QFile::remove(folder.Path("timeline.db")));
    // A folder in place of the file cannot be opened as a database, even by a user whom file
    // permissions do not stop.
    ASSERT_TRUE(QDir().mkpath(folder.Path("timeline.db")));
    noConnection.SwitchProject(L"");
    EXPECT_FALSE(noConnection.IsDatabaseAvailable());
    EXPECT_EQ(noConnection.Insert(false, kTimeline, 1, kQuality, Item(1)), 1);
    // The refused insert must not leave a frame file that no record names.
    EXPECT_TRUE(QDir(folder.Path("frames")).isEmpty());
}

TEST(FrameFileCache, ADatabaseErrorWhileAddingDeletesThoseFilesAndTheWorkerGoesOn)
{
    DiskCache d;
    WriteProject(d.Project("a.zdp"), "a");
    d.cache->SwitchProject(W(d.Project("a.zdp")));
    {
        // Another connection makes the database refuse records of frame 13.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(d.folder.Path("timeline.db").toUtf8().constData(), &db), SQLITE_OK);
        // A trigger is stored in the database itself, so it also acts on the worker's connection.
        // ABORT makes the insert fail with the given text, which the test then looks for in the
        // log.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON FrameRenderFiles WHEN NEW.Frame = 13 "
                               "BEGIN SELECT RAISE(ABORT, 'frame refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Has to exist before the inserts, since the worker may log the error at any time after them.
    zdtest::ExpectQtMessage refused(QStringLiteral("frame refused"));
    ASSERT_EQ(d.cache->Insert(false, kTimeline, 12, kQuality, Item(12)), 0);
    ASSERT_EQ(d.cache->Insert(false, kTimeline, 13, kQuality, Item(13)), 0);
    ASSERT_EQ(d.cache->Insert(false, kTimeline, 14, kQuality, Item(14)), 0);
    // Taken while the index still names the file; the Find below removes the entry.
    const QString file13 = d.FileOf(13);
    d.cache->WaitForWorker();
    EXPECT_EQ(refused.Count(), 1);
    EXPECT_FALSE(QFileInfo::exists(file13));
    // Frames 12 and 14, the neighbours of the refused one, keep their files and records.
    EXPECT_EQ(d.FrameFiles().size(), 2);
    EXPECT_EQ(d.Records().size(), 2u);
    // The index still names frame 13; its missing file takes it out and it is rendered again.
    EXPECT_FALSE(d.cache->Find(kTimeline, 13, kQuality));
    EXPECT_FALSE(d.cache->Index().at(kTimeline).at(kQuality).frames.Contains(13));
    EXPECT_TRUE(d.cache->Find(kTimeline, 14, kQuality));
}

// A file that is there but cannot be read as a frame is dropped by Find from the index, and then
// by the worker from disk and database.
TEST(FrameFileCache, AnUnreadableFrameFileLeavesTheIndex)
{
    DiskCache d;
    WriteProject(d.Project("a.zdp"), "a");
    d.cache->SwitchProject(W(d.Project("a.zdp")));
    ASSERT_EQ(d.cache->Insert(false, kTimeline, 5, kQuality, Item(5)), 0);
    d.cache->WaitForWorker();
    // Overwritten after the wait, so the frame's add is finished before Find queues its removal.
    WriteProject(d.FileOf(5), "not a frame");
    EXPECT_FALSE(d.cache->Find(kTimeline, 5, kQuality));
    // The last frame takes its quality and timeline entries with it; no empty levels stay behind.
    EXPECT_TRUE(d.cache->Index().empty());
    d.cache->WaitForWorker();
    EXPECT_TRUE(d.FrameFiles().isEmpty());
    EXPECT_TRUE(d.Records().empty());
}

// RemoveFrames answers with the frames that were really cached, not with the range that was asked
// for.
TEST(FrameFileCache, RemovalsReportTheFramesThatWereCached)
{
    DiskCache d;
    d.cache->SwitchProject(L"");
    for (int frame : {1, 2, 3, 7})
        ASSERT_EQ(d.cache->Insert(true, kTimeline, frame, kQuality, Item(frame)), 0);
    ASSERT_EQ(d.cache->Insert(true, kTimeline, 2, Draft(), Item(2)), 0);
    // Asks for frames 2 to 5; of 1, 2, 3 and 7 only 2 and 3 are there, so the answer is {2, 2}.
    EXPECT_EQ(d.cache->RemoveFrames(kTimeline, {{2, 4}}, kQuality), (FrameBlockList{{2, 2}}));
    EXPECT_TRUE(d.cache->RemoveFrames(qvtl::QvID::Generate(), {{0, 9}}, kQuality).IsEmpty());
    const auto all = d.cache->RemoveFramesAllQualities(kTimeline, {{0, 3}});
    ASSERT_EQ(all.size(), 2u);
    // Frames 0 to 2 hold only frame 1 in kQuality, as 2 is gone already, and frame 2 in the draft
    // quality.
    for (const auto& removed : all)
        EXPECT_EQ(removed.second, removed.first == kQuality ? (FrameBlockList{{1, 1}}) : (FrameBlockList{{2, 1}}));
    // The draft quality lost its only frame, so its entry is gone too.
    EXPECT_EQ(d.cache->Index().at(kTimeline).size(), 1u);
    EXPECT_EQ(d.cache->Index().at(kTimeline).at(kQuality).frames, (FrameBlockList{{7, 1}}));
    d.cache->WaitForWorker();
    EXPECT_EQ(d.FrameFiles().size(), 1);
    EXPECT_EQ(d.Records().size(), 1u);
}

// Both inserts may still be queued together; in the end only the second file and its record
// remain.
TEST(FrameFileCache, ReplacingACachedFrameRemovesItsOlderFile)
{
    DiskCache d;
    WriteProject(d.Project("a.zdp"), "a");
    d.cache->SwitchProject(W(d.Project("a.zdp")));
    ASSERT_EQ(d.cache->Insert(false, kTimeline, 1, kQuality, Item(99)), 0);
    ASSERT_EQ(d.cache->Insert(false, kTimeline, 1, kQuality, Item(1)), 0);
    d.cache->WaitForWorker();
    EXPECT_EQ(d.FrameFiles().size(), 1);
    EXPECT_EQ(d.Records().size(), 1u);
    EXPECT_TRUE(d.Found(1));
}

TEST(FrameFileCache, TheProjectKeyKeepsCaseAndBackslashesAndReachesTheDatabaseAsAValue)
{
    DiskCache d;
    // The quote would end a string literal if the path were pasted into SQL text, so a table that
    // can still be read afterwards shows that the path went in as a value.
    const QString upper = d.Project("Take'); DROP TABLE FrameRenderFiles; --\\A.zdp");
    const QString lower = d.Project("take'); drop table framerenderfiles; --\\a.zdp");
    WriteProject(upper, "same bytes");
    WriteProject(lower, "same bytes");
    // Equal size and time give equal signatures, so only the spelling of the path can keep the two
    // projects apart.
    ASSERT_TRUE(SetModified(lower, QFileInfo(upper).lastModified()));
    ASSERT_EQ(FrameFileCache::ProjectSignature(W(upper)), FrameFileCache::ProjectSignature(W(lower)));

    d.cache->SwitchProject(W(upper));
    EXPECT_EQ(d.cache->ProjectKey(), W(upper));
    ASSERT_EQ(d.cache->Insert(false, kTimeline, 1, kQuality, Item(1)), 0);
    d.cache->SwitchProject(W(lower));
    EXPECT_FALSE(d.Found(1)) << "two projects that differ in case share no frames";
    d.cache->SwitchProject(W(upper));
    EXPECT_TRUE(d.Found(1));
    d.cache->WaitForWorker();
    ASSERT_EQ(d.Records().size(), 1u);
    EXPECT_EQ(d.Records()[0].project, W(upper));
}

TEST(FrameFileCache, ARecordNamingAFileOutsideTheCacheFolderNeverTouchesIt)
{
    DiskCache d;
    WriteProject(d.Project("a.zdp"), "a");
    WriteProject(d.Project("victim.cvfr"), "keep me");
    TimelineDB::FrameRenderFile record;
    record.project = W(d.Project("a.zdp"));
    // Path and signature both fit the project, so the record is taken up at the switch and only
    // its file name can rule it out.
    record.projectSignature = FrameFileCache::ProjectSignature(record.project);
    record.timelineId = kTimeline;
    record.frame = 1;
    record.quality = kQuality.KeyText();
    // Seen from the frames folder, this names victim.cvfr one level up, a file that does exist.
    record.fileName = L"../victim.cvfr";
    d.manager->OpenDatabaseConnection()->AddFrameRenderFiles({record});

    d.cache->SwitchProject(record.project);
    EXPECT_FALSE(d.Found(1));
    d.cache->WaitForWorker();
    EXPECT_TRUE(QFileInfo::exists(d.Project("victim.cvfr")));
    EXPECT_TRUE(d.Records().empty()) << "the record of a file that is not there is removed";
}

TEST(FrameFileCache, ProjectSignatureFollowsSizeAndTime)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("p.zdp");
    WriteProject(path, "abc");
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000123);
    ASSERT_TRUE(SetModified(path, time));
    // The hashed text is the size followed by the time in milliseconds: 3 and 1700000000123 give
    // 31700000000123.
    const QByteArray digest = QCryptographicHash::hash("31700000000123", QCryptographicHash::Md5).toBase64();
    EXPECT_EQ(FrameFileCache::ProjectSignature(W(path)), W(QString::fromLatin1(digest)));
    EXPECT_EQ(FrameFileCache::ProjectSignature(L""), L"");
    // A single millisecond has to be enough to change the signature.
    ASSERT_TRUE(SetModified(path, time.addMSecs(1)));
    EXPECT_NE(FrameFileCache::ProjectSignature(W(path)), W(QString::fromLatin1(digest)));
}

TEST(FrameQuality, KeyTextReadsBack)
{
    // Written as 4110111: factor 4, then six switch digits with the 0 for switches[2].
    FrameQuality quality = Draft();
    FrameQuality read;
    ASSERT_TRUE(FrameQuality::FromKeyText(quality.KeyText(), read));
    EXPECT_EQ(read, quality);
    // Two digits make the text 16110111, so the factor is whatever stands before the last six
    // characters.
    quality.downsample = 16;
    ASSERT_TRUE(FrameQuality::FromKeyText(quality.KeyText(), read));
    EXPECT_EQ(read, quality);
    // Among these are a text with no factor before its six switches, a switch digit of 2, a letter
    // as factor, a leading zero and a trailing space.
    for (const wchar_t* bad : {L"", L"111111", L"2111121", L"x111111", L"02111111", L"21111111 "})
        EXPECT_FALSE(FrameQuality::FromKeyText(bad, read)) << QString::fromWCharArray(bad).toStdString();
}
