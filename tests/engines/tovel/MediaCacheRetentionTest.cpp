#include "engines/ledra/media/MediaCacheDatabase.h"
#include "engines/tovel/Tovel.h"

#include "tests/support/TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using kesp::tovel::Tovel;

namespace {

/// A recorded cache file last written and read `days` ago.
void MakeCacheFile(Tovel& tovel, const QString& path, int days)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("peaks");
    ASSERT_TRUE(file.flush()); // before the times are set, so that closing changes none
    const QDateTime when = QDateTime::currentDateTimeUtc().addDays(-days).addSecs(-60);
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileAccessTime));
    file.close();
    ASSERT_TRUE(tovel.OpenMediaDatabaseConnection()->Record("peaks", path + ".src", 1, 1, 0, path));
}

} // namespace

// Cache files read or written 40 days, 5 days and a minute ago, and one of 40 days that lies
// outside the cache folder: what each number of days to keep deletes.
TEST(MediaCacheRetention, RecordedFilesOfTheFolderGoOnceUnusedForTheirDays)
{
    const struct {
        int days;
        bool old, recent, fresh;
    } rows[] = {{-1, true, true, true}, {30, false, true, true}, {1, false, false, true}, {0, false, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.days);
        zdtest::TempFolder folder;
        const QString cache = folder.Path("cache");
        auto tovel = Tovel::Create();
        ASSERT_EQ(tovel->Initialize(cache), Tovel::InitResult_Ok);
        MakeCacheFile(*tovel, cache + "/old.peaks", 40);
        MakeCacheFile(*tovel, cache + "/recent.peaks", 5);
        MakeCacheFile(*tovel, cache + "/fresh.peaks", 0);
        MakeCacheFile(*tovel, folder.Path("outside.peaks"), 40);

        EXPECT_EQ(tovel->DaysToKeepMediaCacheFiles(), -1);
        tovel->SetDaysToKeepMediaCacheFiles(row.days);
        tovel->RemoveUnusedMediaCacheFiles();
        EXPECT_EQ(QFile::exists(cache + "/old.peaks"), row.old);
        EXPECT_EQ(QFile::exists(cache + "/recent.peaks"), row.recent);
        EXPECT_EQ(QFile::exists(cache + "/fresh.peaks"), row.fresh);
        EXPECT_TRUE(QFile::exists(folder.Path("outside.peaks")));
        // A deleted file is forgotten; the database itself stays.
        const auto recorded = tovel->OpenMediaDatabaseConnection()->AllFiles();
        EXPECT_EQ(recorded.size(), 1u + row.old + row.recent + row.fresh);
        EXPECT_TRUE(QFile::exists(tovel->MediaDatabasePath()));
    }
}

TEST(MediaCacheRetention, TheLibraryAppliesItsDaysWhenItGoes)
{
    zdtest::TempFolder folder;
    const QString cache = folder.Path("cache");
    {
        auto tovel = Tovel::Create();
        ASSERT_EQ(tovel->Initialize(cache), Tovel::InitResult_Ok);
        MakeCacheFile(*tovel, cache + "/a.peaks", 0);
        tovel->SetDaysToKeepMediaCacheFiles(-5);
        EXPECT_EQ(tovel->DaysToKeepMediaCacheFiles(), -1);
        tovel->SetDaysToKeepMediaCacheFiles(0);
        EXPECT_TRUE(QFile::exists(cache + "/a.peaks"));
    }
    EXPECT_FALSE(QFile::exists(cache + "/a.peaks"));
}
