/*
 * Reads folder, cache and retention preferences from an isolated store and checks both the value
 * returned and what is left in the store and on disk. The getters are not plain reads: depending
 * on the key they create folders, replace unusable values with a default and may write that
 * default back. Tables of function pointers run the same steps over keys that share a rule, and
 * single tests cover the keys that differ. Store and Stored reach the raw value, so a test can
 * plant a bad entry and see whether it was repaired.
 */
#include "common/settings/KespUserPref.h"
#include "tests/app/UserPrefTestFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <functional>

using kesp::ui::common::KespUserPref;

namespace {

// cleanPath drops a trailing slash, so an empty tail gives the application's documents folder
// itself.
QString Documents(const QString& tail)
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                           + QStringLiteral("/Tessaro/Zavora Dazezov/") + tail);
}

QString Cache(const QString& tail)
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/') + tail);
}

// Not cleaned, unlike the two helpers above; the snapshot test cleans the result itself because
// that getter returns a clean path.
QString AppData(const QString& tail)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/') + tail;
}

// False for a path that does not exist and also for a plain file.
bool IsFolder(const QString& path) { return QFileInfo(path).isDir(); }

// Keys whose stored folder must exist and be writable.
struct FolderRow {
    const char* key;
    // The getters are static members, so an ordinary function pointer is enough.
    QString (*read)();
    QString defaultTail; // below Documents/Tessaro/Zavora Dazezov
    QString createdTail; // the folder that computing the default creates
    // Whether the getter writes the default into the store when it falls back to it. When false,
    // the caller gets the default but the store keeps its old content.
    bool storesRepair;
};

// Found by GoogleTest through argument-dependent lookup, so a failure shows the key and not the
// raw bytes of the row.
void PrintTo(const FolderRow& row, std::ostream* os) { *os << row.key; }

class CheckedFolders : public zdtest::UserPrefTest, public ::testing::WithParamInterface<FolderRow> { };

TEST_P(CheckedFolders, DefaultValidFolderAndRepair)
{
    const FolderRow& row = GetParam();
    const QString key = QString::fromLatin1(row.key);
    const QString fallback = Documents(row.defaultTail);

    // Fresh store: the default, its folder created.
    EXPECT_EQ(row.read(), fallback);
    // This can be a parent of the returned path: for LibraryMediaPath the default is
    // Library/Media, but only Library has to exist.
    EXPECT_TRUE(IsFolder(Documents(row.createdTail)));
    // A read alone is enough to fill the store for keys that store their repair.
    EXPECT_EQ(IsStored(key), row.storesRepair);
    if (row.storesRepair) {
        EXPECT_EQ(Stored(key).toString(), fallback);
    }

    // A writable folder of the user's is returned as stored.
    zdtest::TempFolder mine;
    // Written straight to the store, so the getter's own check is tested without help from a
    // setter.
    Store(key, mine.Path());
    EXPECT_EQ(row.read(), mine.Path());
    EXPECT_EQ(Stored(key).toString(), mine.Path());

    // A folder that has gone, or a file, is replaced by the default.
    const QString gone = mine.Path(QStringLiteral("gone"));
    QFile file(mine.Path(QStringLiteral("file.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Three ways to be unusable: a folder that does not exist, a path that is a file, and an empty
    // path.
    for (const QString& bad : {gone, file.fileName(), QString()}) {
        Store(key, bad);
        EXPECT_EQ(row.read(), fallback) << bad.toStdString();
        // For VoiceoverPath the bad value stays in the store, so the fallback is worked out again
        // at the next read.
        EXPECT_EQ(Stored(key).toString(), row.storesRepair ? fallback : bad) << bad.toStdString();
    }
}

// VoiceoverPath is the one row that does not store its repair, and the two library rows are the
// ones whose created folder is shallower than the default.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckedFolders,
    ::testing::Values(FolderRow{"AutoSavePath", &KespUserPref::AutoSavePath, "AutoSave", "AutoSave", true},
                      FolderRow{"VoiceoverPath", &KespUserPref::VoiceoverPath, "Voiceover", "Voiceover", false},
                      FolderRow{"PresetsPath", &KespUserPref::PresetsPath, "Presets", "Presets", true},
                      FolderRow{"TutorialsPath", &KespUserPref::TutorialsPath, "Tutorials", "Tutorials", true},
                      FolderRow{"LibraryMediaPath", &KespUserPref::LibraryMediaPath, "Library/Media", "Library", true},
                      FolderRow{"LibraryTemplatePath", &KespUserPref::LibraryTemplatePath, "Library/Templates",
                                "Library", true}));

using FolderPrefs = zdtest::UserPrefTest;

TEST_F(FolderPrefs, DefaultsLiveBelowTheIsolatedHome)
{
    // The other tests here delete whole folders below the default locations, so these have to lie
    // inside the temporary home.
    EXPECT_TRUE(KespUserPref::DefaultAutoSavePath().startsWith(Home())) << "the test must not touch the real home";
    EXPECT_TRUE(KespUserPref::DefaultMediaCacheDB().startsWith(Home()));
}

TEST_F(FolderPrefs, DeletedAutoSaveFolderIsRecreatedAndStored)
{
    zdtest::TempFolder mine;
    const QString folder = mine.Path(QStringLiteral("saves"));
    ASSERT_TRUE(QDir().mkpath(folder));
    KespUserPref::SetAutoSavePath(folder);
    EXPECT_EQ(KespUserPref::AutoSavePath(), folder);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The default tree goes too, so the folder found at the end must have been made by the next
    // read. A tree that was not there to begin with is also accepted.
    ASSERT_TRUE(QDir(Documents(QString())).removeRecursively() || !IsFolder(Documents(QString())));
    EXPECT_EQ(KespUserPref::AutoSavePath(), Documents(QStringLiteral("AutoSave")));
    EXPECT_TRUE(IsFolder(Documents(QStringLiteral("AutoSave"))));
    EXPECT_EQ(Stored(QStringLiteral("AutoSavePath")).toString(), Documents(QStringLiteral("AutoSave")));
}

TEST_F(FolderPrefs, LibraryMediaIsRewrittenUntilTheFolderExists)
{
    const QString media = Documents(QStringLiteral("Library/Media"));
    EXPECT_EQ(KespUserPref::LibraryMediaPath(), media);
    // The default was returned and stored although nothing exists at that path yet. It therefore
    // fails the check again at the next read and is rewritten.
    EXPECT_FALSE(IsFolder(media));
    Store(QStringLiteral("LibraryMediaPath"), QStringLiteral("elsewhere"));
    EXPECT_EQ(KespUserPref::LibraryMediaPath(), media);
    EXPECT_EQ(Stored(QStringLiteral("LibraryMediaPath")).toString(), media);
    // Once the folder exists, the stored value passes and is returned as it is.
    ASSERT_TRUE(QDir().mkpath(media));
    Store(QStringLiteral("LibraryMediaPath"), media);
    EXPECT_EQ(KespUserPref::LibraryMediaPath(), media);
}

// Cache keys: the folder that holds the stored path must exist.
struct CacheRow {
    // The accessors differ from FolderRow in having a setter, because these paths are planted
    // through it and checked on read.
    const char* key;
    QString (*read)();
    void (*write)(const QString&);
    QString defaultTail; // below the cache location
};

void PrintTo(const CacheRow& row, std::ostream* os) { *os << row.key; }

class CachePaths : public zdtest::UserPrefTest, public ::testing::WithParamInterface<CacheRow> { };

TEST_P(CachePaths, DefaultStoredAndRepair)
{
    const CacheRow& row = GetParam();
    const QString key = QString::fromLatin1(row.key);
    const QString fallback = Cache(row.defaultTail);

    EXPECT_EQ(row.read(), fallback);
    EXPECT_EQ(Stored(key).toString(), fallback) << "a fresh store gets the default";
    // Only the parent is checked: for Media/cache.db and Media/Files alike that is the Media
    // folder.
    EXPECT_TRUE(IsFolder(QFileInfo(fallback).path()));

    // A path in an existing folder stays, even when the file or folder itself is missing.
    zdtest::TempFolder mine;
    // Nothing is created here. The path is valid because its parent, the temporary folder, exists.
    const QString inExisting = mine.Path(QStringLiteral("not-yet"));
    row.write(inExisting);
    EXPECT_EQ(row.read(), inExisting);
    EXPECT_EQ(Stored(key).toString(), inExisting);

    // A path whose folder has gone, or no path at all, is replaced by the default.
    for (const QString& bad : {mine.Path(QStringLiteral("gone/cache.db")), QString()}) {
        // The setter accepts a bad path, and the repair happens in the read that follows. For
        // gone/cache.db the folder gone is what does not exist.
        row.write(bad);
        EXPECT_EQ(row.read(), fallback) << bad.toStdString();
        EXPECT_EQ(Stored(key).toString(), fallback) << bad.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CachePaths,
                         ::testing::Values(CacheRow{"MediaCacheDB", &KespUserPref::MediaCacheDB,
                                                    &KespUserPref::SetMediaCacheDB, "Media/cache.db"},
                                           CacheRow{"MediaCacheFiles", &KespUserPref::MediaCacheFiles,
                                                    &KespUserPref::SetMediaCacheFiles, "Media/Files"},
                                           CacheRow{"TimelineCacheDB", &KespUserPref::TimelineCacheDB,
                                                    &KespUserPref::SetTimelineCacheDB, "Timeline/cache.db"},
                                           CacheRow{"TimelineCacheFiles", &KespUserPref::TimelineCacheFiles,
                                                    &KespUserPref::SetTimelineCacheFiles, "Timeline/Files"}));

TEST_F(FolderPrefs, CacheFilesFolderIsCreatedByItsDefault)
{
    // The results are dropped on purpose; the calls are made for the folders they create.
    KespUserPref::MediaCacheFiles();
    KespUserPref::TimelineCacheFiles();
    EXPECT_TRUE(IsFolder(Cache(QStringLiteral("Media/Files"))));
    EXPECT_TRUE(IsFolder(Cache(QStringLiteral("Timeline/Files"))));
}

struct RetentionRow {
    int (*read)();
    void (*write)(int);
    const char* key;
};

void PrintTo(const RetentionRow& row, std::ostream* os) { *os << row.key; }

class RetentionDays : public zdtest::UserPrefTest, public ::testing::WithParamInterface<RetentionRow> { };

TEST_P(RetentionDays, RangeAndRepair)
{
    const RetentionRow& row = GetParam();
    const QString key = QString::fromLatin1(row.key);
    // 30 is the default for both keys.
    EXPECT_EQ(row.read(), 30);
    EXPECT_FALSE(IsStored(key)) << "an absent key is not written";
    // 0 and 365 are the two ends of the range and both belong to it; 12 lies between them.
    for (int kept : {365, 0, 12}) {
        Store(key, kept);
        EXPECT_EQ(row.read(), kept);
    }
    // One past each end. Unlike an absent key, a bad stored number is overwritten with the
    // default.
    for (int bad : {366, -1}) {
        Store(key, bad);
        EXPECT_EQ(row.read(), 30) << bad;
        EXPECT_EQ(Stored(key).toInt(), 30) << bad;
    }
    // 200 is accepted, and then 366 and -1 must leave it alone. The setter ignores bad values; it
    // neither clamps them nor falls back to 30.
    row.write(200);
    row.write(366);
    row.write(-1);
    EXPECT_EQ(Stored(key).toInt(), 200) << "the setter refuses out-of-range days";
}

INSTANTIATE_TEST_SUITE_P(
    Table, RetentionDays,
    ::testing::Values(RetentionRow{&KespUserPref::DaysToKeepMediaCacheFiles,
                                   &KespUserPref::SetDaysToKeepMediaCacheFiles, "DaysToKeepMediaCacheFiles"},
                      RetentionRow{&KespUserPref::DaysToKeepTimelineCacheFiles,
                                   &KespUserPref::SetDaysToKeepTimelineCacheFiles, "DaysToKeepTimelineCacheFiles"}));

TEST_F(FolderPrefs, UncheckedFoldersReturnWhatIsStored)
{
    EXPECT_EQ(KespUserPref::PreRenderDirectoryPath(), AppData(QStringLiteral("Pre-Renders")));
    EXPECT_EQ(KespUserPref::ProxyDirectoryPath(), AppData(QStringLiteral("Proxies")));
    // These getters check nothing, so a path that does not exist comes back unchanged.
    Store(QStringLiteral("PreRenderDirectoryPath"), QStringLiteral("/no/such/folder"));
    Store(QStringLiteral("ProxyDirectoryPath"), QStringLiteral("/no/such/proxies"));
    EXPECT_EQ(KespUserPref::PreRenderDirectoryPath(), QStringLiteral("/no/such/folder"));
    EXPECT_EQ(KespUserPref::ProxyDirectoryPath(), QStringLiteral("/no/such/proxies"));
    EXPECT_FALSE(IsStored(QStringLiteral("AutoSavePath"))) << "no other key is touched";
}

TEST_F(FolderPrefs, ExportDirectoryIsNotCreated)
{
    const QString fallback =
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/Zavora Dazezov");
    EXPECT_EQ(KespUserPref::DefaultExportDirectory(), fallback);
    EXPECT_EQ(KespUserPref::ExportDirectory(), fallback);
    // Asking for the export directory must not put a folder on the user's desktop.
    EXPECT_FALSE(IsFolder(fallback));
    // The double slash shows that the value is neither cleaned nor checked on its way in or out.
    KespUserPref::SetExportDirectory(QStringLiteral("/somewhere//else"));
    EXPECT_EQ(KespUserPref::ExportDirectory(), QStringLiteral("/somewhere//else"));
}

TEST_F(FolderPrefs, SnapshotDefaultIsCreatedOnEveryRead)
{
    const QString snapshots = QDir::cleanPath(AppData(QStringLiteral("ExportSnapshots")));
    EXPECT_EQ(KespUserPref::SnapshotDirectory(), snapshots);
    Store(QStringLiteral("SnapshotDirectory"), QStringLiteral("/tmp/mine"));
    // Removing the default folder first proves that the next read makes it again, even though that
    // read returns another, stored path.
    ASSERT_TRUE(QDir(snapshots).removeRecursively());
    EXPECT_EQ(KespUserPref::SnapshotDirectory(), QStringLiteral("/tmp/mine"));
    EXPECT_TRUE(IsFolder(snapshots));
}

TEST_F(FolderPrefs, UncreatableDefaultIsStillReturned)
{
    // Documents blocked by a file: the default cannot be created; the path comes back all the same.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder has to go before a file can take its name. With a file in that place, no folder
    // can be created below it.
    QDir(documents).removeRecursively();
    QFile blocker(documents);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(KespUserPref::AutoSavePath(), Documents(QStringLiteral("AutoSave")));
    EXPECT_FALSE(IsFolder(Documents(QStringLiteral("AutoSave"))));
    // Takes the blocking file away so that it does not outlast the test.
    QFile::remove(documents);
}

} // namespace
