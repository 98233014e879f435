/*
 * Checks what the home screen contains for two product editions, how it reads the option that
 * turns web content off, and which page addresses may use the script bridge. The first test builds
 * real screens on a document and a window-system model, while the other two feed tables of inputs
 * to functions that need no screen.
 */
#include "shell/HomeScreen.h"

#include "common/application/KespDocument.h"
#include "common/application/WebPages.h"
#include "dialogs/KespWebView.h"
#include "dialogs/ProjectSideBarWidget.h"
#include "shell/WindowSystemModel.h"

#include <QLayout>
#include <QWebChannel>
#include <gtest/gtest.h>

using kesp::ui::HomeScreen;

TEST(HomeScreen, EmptyInThisEditionAndTheProjectSideBarInTheOther)
{
    auto document = std::make_shared<kesp::ui::common::KespDocument>();
    auto model = kesp::ui::WindowSystemModel::Create(document);
    {
        HomeScreen screen(model, nullptr);
        EXPECT_EQ(screen.ScreenType(), 0);
        EXPECT_EQ(screen.layout(), nullptr);
        EXPECT_TRUE(screen.findChildren<QWidget*>().isEmpty());
        EXPECT_EQ(screen.ProjectSideBar(), nullptr);
    }
    // The first screen is destroyed at the end of its block, and the edition is changed before the
    // second is constructed, because the contents are examined straight after construction.
    document->SetProductEdition(6000);
    HomeScreen screen(model, nullptr);
    QLayout* layout = screen.layout();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 3, 0, 0));
    EXPECT_EQ(layout->spacing(), 3);
    // The order of the two items matters: the side bar is at index 0 and the web view at index 1.
    ASSERT_EQ(layout->count(), 2);
    ASSERT_TRUE(screen.ProjectSideBar());
    EXPECT_EQ(layout->itemAt(0)->widget(), screen.ProjectSideBar());
    EXPECT_TRUE(screen.ProjectSideBar()->findChild<QWidget*>("listViewRecentProjects"));
    // The home page beside it, with the bridge object published; nothing loads before the
    // screen is shown.
    ASSERT_TRUE(screen.WebView());
    EXPECT_EQ(layout->itemAt(1)->widget(), screen.WebView());
    EXPECT_TRUE(screen.WebView()->Channel()->registeredObjects().contains("qvApplicationApi"));
    EXPECT_FALSE(screen.WebView()->EngineStarted());
}

TEST(HomeScreen, TheNoWebContentOption)
{
    const struct {
        QStringList arguments;
        bool set;
    } rows[] = {
        {{"editor"}, false},
        {{"editor", "--nowebcontent"}, true},
        {{"editor", "--gtest_filter=Home*", "--nowebcontent"}, true},
        {{"editor", "project.zavpx", "--nowebcontent"}, true},
        {{"editor", "nowebcontent"}, false},
        {{"editor", "--nowebcontents"}, false},
    };
    // The whole argument has to match, wherever it stands after the program name: a missing "--"
    // or an extra final "s" leaves the option unset.
    for (const auto& row : rows)
        EXPECT_EQ(HomeScreen::NoWebContent(row.arguments), row.set) << row.arguments.join(' ').toStdString();
}

TEST(HomeScreen, TheBridgeIsOnlyForTheMakersHttpsPages)
{
    const QUrl maker = kesp::ui::common::WebServiceBaseUrl();
    // The rows are built from this host, and the allowed ones use https, so a base address with
    // another scheme would make the table meaningless; hence the test stops here.
    ASSERT_EQ(maker.scheme(), "https");
    const QString host = maker.host();
    const struct {
        QString url;
        bool allowed;
    } rows[] = {
        {"https://" + host + "/home?i=1", true},
        {"https://" + host.toUpper() + "/home", true},
        {"https://" + host + ":443/home", true},
        {"http://" + host + "/home", false},
        {"https://" + host + ":8443/home", false},
        {"https://" + host + ".attacker.example/home", false},
        {"https://attacker.example/" + host, false},
        {"https://user@" + host + "/home", false},
        {"file:///tmp/home.html", false},
        {"qrc:/home.html", false},
        {"", false},
    };
    // The parsed parts of the address decide, not the text. An upper-case host and an explicit
    // port 443 equal the plain form, while port 8443, a user name, or the host appearing as a
    // prefix of a longer name or inside the path are refused. An empty address has neither scheme
    // nor host and is refused as well.
    for (const auto& row : rows)
        EXPECT_EQ(kesp::ui::common::MayUseBridge(QUrl(row.url)), row.allowed) << row.url.toStdString();
}
