/*
 * Checks the static look-ups of KespApplication and its web page helpers: install folders, version
 * texts, page addresses and the optional config file. The fixture points the machine registry and
 * the common data folder into a temporary folder, so a test sees only the values it has written.
 * Each test writes values first and then asks for the result, often again after a change, to show
 * which source wins.
 */
#include "common/application/KespApplication.h"
#include "ScopedApplicationNames.h"
#include "common/application/WebPages.h"
#include "common/settings/ConfigFile.h"
#include "platform/FileVersion.h"
#include "platform/KnownFolders.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <memory>

#include <stdexcept>

using kesp::ui::common::KespApplication;
using namespace kesp::platform;

namespace {

const QString kPathsKey = "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths";

class InstallFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_names = std::make_unique<ScopedApplicationNames>();
        RegistryHives::SetMachineFolder(m_folder.Path("machine"));
        RegistryHives::SetElevatedOverride(1);
        KnownFolders::SetCommonAppDataFolder(m_folder.Path("common"));
    }
    // The overrides are set through static functions and would outlast the fixture object, so each
    // one is set back here for the tests that follow.
    void TearDown() override
    {
        RegistryHives::SetMachineFolder(QString());
        RegistryHives::SetElevatedOverride(-1);
        KnownFolders::SetCommonAppDataFolder(QString());
    }

    void WritePath(const QString& name, const QString& value, RegistryView view = RegistryView::Default)
    {
        RegistryKey key;
        // A failed ASSERT in a helper leaves only the helper; the calling test is marked as failed
        // but carries on.
        ASSERT_EQ(key.Create(RegistryHive::LocalMachine, kPathsKey, view), RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString(name, value), RegistryStatus::Ok);
    }

    void WriteConfig(const QByteArray& text)
    {
        QDir().mkpath(m_folder.Path("common/Tessaro/Zavora Dazezov"));
        // Opening with WriteOnly truncates, so a second call replaces the whole earlier text. The
        // file is closed when the helper returns, before the test reads it.
        QFile file(m_folder.Path("common/Tessaro/Zavora Dazezov/config.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    std::unique_ptr<ScopedApplicationNames> m_names;
    zdtest::TempFolder m_folder;
};

} // namespace

TEST_F(InstallFolders, RegistryPathFallsBackToThe32BitView)
{
    WritePath("Plugins", "/opt/zd/plugins32", RegistryView::Registry32);
    EXPECT_EQ(KespApplication::RegistryPath(L"Plugins"), "/opt/zd/plugins32");
    // The value in the 32-bit view is still there, so this shows that the default view wins when
    // both have one.
    WritePath("Plugins", "/opt/zd/plugins");
    EXPECT_EQ(KespApplication::RegistryPath(L"Plugins"), "/opt/zd/plugins");
}

TEST_F(InstallFolders, DataFoldersByType)
{
    const QString templates = m_folder.Path("templates");
    WritePath("Templates", templates);
    WritePath("Textures", m_folder.Path("textures"));
    // Types 1 and 8 add their own subfolder to the one "Templates" value, while type 7 uses the
    // "Textures" value as it stands.
    EXPECT_EQ(KespApplication::DataFolder(1, false), templates + "/AV");
    EXPECT_EQ(KespApplication::DataFolder(8, false), templates + "/Workspaces");
    // With true as the second argument the folder must exist: the same call gives an empty text
    // here and the path once mkpath has made it.
    EXPECT_EQ(KespApplication::DataFolder(1, true), "");
    QDir().mkpath(templates + "/AV");
    EXPECT_EQ(KespApplication::DataFolder(1, true), templates + "/AV");
    EXPECT_EQ(KespApplication::DataFolder(7, false), m_folder.Path("textures"));
    EXPECT_EQ(KespApplication::DataFolder(7, true), "");
    // Numbers outside the known types, on either side, give an empty path and no error.
    EXPECT_TRUE(KespApplication::DataFolder(11, false).isEmpty());
    EXPECT_TRUE(KespApplication::DataFolder(-1, false).isEmpty());
}

TEST_F(InstallFolders, NothingInstalledUsesTheProgramsOwnData)
{
    // No "Templates" value and no such folder of the program: a null path, not the bare suffix.
    EXPECT_TRUE(KespApplication::DataFolder(1, false).isNull());
    EXPECT_EQ(KespApplication::RegistryPath(L"Translations"), ":/Translations");
    // The ":/" path lies in Qt's resource system and passes even with the existence check switched
    // on.
    EXPECT_EQ(KespApplication::DataFolder(0, true), ":/Translations");
    const QString style = KespApplication::RegistryPath(L"Style");
    EXPECT_TRUE(style.endsWith("/resources/Style")) << style.toStdString();
    EXPECT_TRUE(QFile::exists(style + "/StyleSheet.css"));
}

TEST_F(InstallFolders, VersionComesFromTheCompiledRecord)
{
    // Compared with the program's own version record, so this line follows a new version by
    // itself. The literals below do not and have to be edited along with the values they mirror.
    EXPECT_EQ(KespApplication::VersionString(5000), FileVersion::OfProgram().ToText());
    EXPECT_EQ(KespApplication::VersionString(6000), "5.0.2.0");
    EXPECT_EQ(KespApplication::VersionString(nullptr, 5000), "5.0.2.00000");
    EXPECT_EQ(KespApplication::VersionString(nullptr, 6000), "21.1.2.00000");
    // An unknown edition gives an empty text here, whereas WebPageUrl throws for one.
    EXPECT_EQ(KespApplication::VersionString(nullptr, 1234), "");
}

TEST_F(InstallFolders, WebPageAddressesByEdition)
{
    const QUrl support = KespApplication::WebPageUrl(5000, "support");
    EXPECT_EQ(support.scheme(), "https");
    EXPECT_EQ(support.path(), "/redirects/zavora-effects.html");
    // The page name travels in the query item "i"; the edition decides the path.
    EXPECT_EQ(QUrlQuery(support).queryItemValue("i"), "support");
    EXPECT_EQ(QUrlQuery(support).queryItemValue("locale"), "en");
    EXPECT_EQ(KespApplication::WebPageUrl(6000, "manual").path(), "/redirects/corvel.html");
    try {
        KespApplication::WebPageUrl(7000, "home");
        // Reached only if nothing was thrown. The try block is written out because the message is
        // checked as well as the type.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid product edition");
    }
}

TEST_F(InstallFolders, EmbeddedPagesFollowTheConfigFile)
{
    using namespace kesp::ui::common;
    EXPECT_FALSE(ConfigFileExists());
    EXPECT_EQ(ConfigValue("login/url"), "");
    EXPECT_EQ(LoginPageUrl().path(), "/redirects/corvel.html");

    // One section for each outcome: a usable https address, an empty value and a plain http
    // address. Only the first is taken over.
    WriteConfig("[login]\nurl=https://login.test.example/page\n[library]\nurl=\n"
                "[webservice]\nurl=http://plain.example\n");
    EXPECT_TRUE(ConfigFileExists());
    EXPECT_EQ(LoginPageUrl(), QUrl("https://login.test.example/page"));
    // An empty value falls back to the built address, as does a missing one.
    EXPECT_EQ(QUrlQuery(LibraryPageUrl()).queryItemValue("i"), "library");
    EXPECT_EQ(LibraryPageUrl().path(), "/redirects/corvel.html");
    EXPECT_EQ(QUrlQuery(HomePageUrl()).queryItemValue("i"), "home");
    // The service address is only taken over https.
    EXPECT_EQ(WebServiceBaseUrl().scheme(), "https");

    WriteConfig("[webservice]\nurl=https://staging.example\n");
    // The library page has no address of its own now, so it is built on the service address and
    // takes its host. This also shows that a rewritten file is noticed within the same run.
    EXPECT_EQ(LibraryPageUrl().host(), "staging.example");
}

TEST(WebPages, OnlyWebAddressesAreOpened)
{
    using kesp::ui::common::IsBrowsableUrl;
    EXPECT_TRUE(IsBrowsableUrl(QUrl("https://example.com/a")));
    // QUrl turns the scheme into lower case when parsing, so capitals make no difference.
    EXPECT_TRUE(IsBrowsableUrl(QUrl("HTTP://example.com")));
    EXPECT_FALSE(IsBrowsableUrl(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(IsBrowsableUrl(QUrl("javascript:alert(1)")));
    EXPECT_FALSE(IsBrowsableUrl(QUrl("ftp://example.com")));
    // The scheme is right but there is no host, and that is enough to refuse it.
    EXPECT_FALSE(IsBrowsableUrl(QUrl("https://")));
    // Only a refused address is tried, so the test does not start a browser.
    EXPECT_FALSE(kesp::ui::common::OpenWebPage(QUrl("file:///tmp")));
}
