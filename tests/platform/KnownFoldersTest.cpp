/*
 * Checks where KnownFolders places each folder and which source wins when several name one. The
 * tests change the environment or the application's names and ask again at once, so they depend on
 * each call looking afresh. Those settings belong to the whole process, and a test that changes
 * them therefore cleans up at its end for the tests that follow.
 */
#include "platform/KnownFolders.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using kesp::platform::KnownFolder;
using kesp::platform::KnownFolders;

TEST(KnownFolders, CommonAppDataFollowsOverrideThenEnvironmentThenXdg)
{
    const QByteArray savedData = qgetenv("XDG_DATA_DIRS");
    qunsetenv("ZD_COMMON_APPDATA_DIR");
    // The relative entry is skipped and the first absolute one wins, without its trailing slash:
    // "/srv/share/" gives "/srv/share", and "/usr/share" is not reached.
    qputenv("XDG_DATA_DIRS", "relative/ignored:/srv/share/:/usr/share");
    EXPECT_EQ(KnownFolders::Path(KnownFolder::CommonAppData), QStringLiteral("/srv/share"));
    // An empty list counts as unset, and the default list of the XDG standard begins with
    // /usr/local/share.
    qputenv("XDG_DATA_DIRS", "");
    EXPECT_EQ(KnownFolders::Path(KnownFolder::CommonAppData), QStringLiteral("/usr/local/share"));

    // Each source set from here on outranks the earlier ones: the variable wins over the XDG list,
    // and the folder set in code wins over the variable.
    qputenv("ZD_COMMON_APPDATA_DIR", "/var/lib/zd/");
    EXPECT_EQ(KnownFolders::Path(KnownFolder::CommonAppData), QStringLiteral("/var/lib/zd"));
    KnownFolders::SetCommonAppDataFolder(QStringLiteral("/tmp/zd-common"));
    EXPECT_EQ(KnownFolders::Path(KnownFolder::CommonAppData), QStringLiteral("/tmp/zd-common"));

    // The folder set in code would outlive this test, so it is withdrawn along with the variables.
    KnownFolders::SetCommonAppDataFolder(QString());
    qunsetenv("ZD_COMMON_APPDATA_DIR");
    qputenv("XDG_DATA_DIRS", savedData);
}

TEST(KnownFolders, RuntimeFolderIsPrivate)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    zdtest::TempFolder temp;
    // A runtime folder that is missing falls back to a private folder of the user's own.
    qputenv("XDG_RUNTIME_DIR", temp.Path("missing").toUtf8());
    const QString runtime = KnownFolders::Path(KnownFolder::Runtime);
    ASSERT_FALSE(runtime.isEmpty());
    // The missing folder is neither returned nor created under its own name.
    EXPECT_NE(runtime, temp.Path("missing"));
    const QFileInfo info(runtime);
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    qputenv("XDG_RUNTIME_DIR", temp.Path().toUtf8());
    EXPECT_EQ(KnownFolders::Path(KnownFolder::Runtime), QDir::cleanPath(temp.Path()));

    // The user's own folder is taken only while no one else may write in it.
    const struct {
        // Added to the owner's full rights. Read and execute for everyone, mode 0755 in all, is
        // still accepted, while a single write bit for the group or for others is enough to have
        // the folder refused.
        QFile::Permissions others;
        bool taken;
    } modes[] = {
        {QFile::Permissions(), true},
        {QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther, true},
        {QFile::WriteGroup, false},
        {QFile::WriteOther, false},
        {QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
             | QFile::ExeOther,
         false},
    };
    const QString folder = temp.Path("runtime");
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
    // The same folder gets new permissions in each round, so having been accepted once must not
    // count the next time. A refusal still yields a path, that of the fallback.
    for (const auto& mode : modes) {
        ASSERT_TRUE(QFile::setPermissions(folder,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                              | QFile::WriteUser | QFile::ExeUser | mode.others));
        const QString runtime = KnownFolders::Path(KnownFolder::Runtime);
        EXPECT_EQ(runtime == QDir::cleanPath(folder), mode.taken) << static_cast<int>(mode.others);
        EXPECT_FALSE(runtime.isEmpty());
    }
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(KnownFolders, UserFoldersAreAbsolute)
{
    for (KnownFolder folder : {KnownFolder::LocalAppData, KnownFolder::UserConfig, KnownFolder::Documents,
                               KnownFolder::Temp, KnownFolder::Desktop, KnownFolder::Downloads,
                               KnownFolder::AppLocalData, KnownFolder::AppConfig, KnownFolder::AppCache}) {
        const QString path = KnownFolders::Path(folder);
        EXPECT_TRUE(QDir::isAbsolutePath(path)) << path.toStdString();
        // Callers can append "/name" to any of these paths without doubling the slash, as the next
        // test does.
        EXPECT_FALSE(path.endsWith(QLatin1Char('/')));
    }
}

TEST(KnownFolders, ProgramFoldersAreNamedAfterOrganisationAndApplication)
{
    // Saved first, because the names set below would otherwise remain in force for later tests.
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationName(QStringLiteral("Zavora Dazezov"));
    const QString own = QStringLiteral("/Tessaro/Zavora Dazezov");
    EXPECT_EQ(KnownFolders::Path(KnownFolder::AppLocalData), KnownFolders::Path(KnownFolder::LocalAppData) + own);
    EXPECT_EQ(KnownFolders::Path(KnownFolder::AppConfig), KnownFolders::Path(KnownFolder::UserConfig) + own);
    EXPECT_TRUE(KnownFolders::Path(KnownFolder::AppCache).endsWith(own));
    // Both paths end in the same two names, so this shows that their base folders differ and that
    // emptying the cache folder leaves the data alone.
    EXPECT_NE(KnownFolders::Path(KnownFolder::AppCache), KnownFolders::Path(KnownFolder::AppLocalData));
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
}
