#include "engines/tovel/Tovel.h"

#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

using kesp::tovel::Tovel;

// The database status follows the last initialisation: 0 before any, 1 once the database opened,
// 0 again when a later one cannot open its database.
TEST(MediaCacheStatus, FollowsTheLastInitialisation)
{
    zdtest::TempFolder folder;
    QFile blocker(folder.Path(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto tovel = Tovel::Create();
    EXPECT_EQ(tovel->MediaCacheDatabaseStatus(), 0);
    ASSERT_EQ(tovel->Initialize(folder.Path(QStringLiteral("cache"))), Tovel::InitResult_Ok);
    EXPECT_EQ(tovel->MediaCacheDatabaseStatus(), 1);
    // A database below a plain file cannot be made, whoever runs the test.
    EXPECT_EQ(tovel->Initialize(folder.Path(QStringLiteral("cache")), blocker.fileName() + QStringLiteral("/cache.db")),
              Tovel::InitResult_DatabaseUnusable);
    EXPECT_EQ(tovel->MediaCacheDatabaseStatus(), 0);
    // A folder that cannot be made leaves the last state as it was.
    EXPECT_EQ(tovel->Initialize(blocker.fileName() + QStringLiteral("/cache")), Tovel::InitResult_CacheFolderUnusable);
    EXPECT_EQ(tovel->MediaCacheDatabaseStatus(), 0);

    std::string text;
    auto made = Tovel::Create(folder.Path(QStringLiteral("other.db")).toStdWString(),
                              folder.Path(QStringLiteral("files")).toStdWString(), &text, 1);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->MediaCacheDatabaseStatus(), 1);
}
