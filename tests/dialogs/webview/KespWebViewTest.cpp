/*
 * Runs the web views against small local servers and checks what the user would see, which pages
 * get the bridge to the program, and where links and downloads end up. Nearly everything in the
 * web engine happens asynchronously, so the tests attach a signal spy or recorder, trigger an
 * action, and then wait up to a fixed limit while events are processed. A server is started before
 * its origin is read, and that origin is then given to the service object that makes it count as
 * the maker's site. Environment variables and the browser hook are shared by the whole process, so
 * the tests that change them put them back or clear them.
 */
#include "dialogs/KespWebView.h"
#include "common/application/KespDocument.h"
#include "common/application/WebPages.h"
#include "common/settings/ConfigFile.h"
#include "dialogs/LibraryWebView.h"
#include "dialogs/ProjectSideBarWidget.h"
#include "platform/KnownFolders.h"
#include "shell/HomeScreen.h"
#include "shell/WindowSystemModel.h"
#include "support/BoxAnswerer.h"
#include "support/LocalWebServer.h"
#include "support/TempFolder.h"
#include "support/WebEngineTestEnvironment.h"
#include "support/WriteFile.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebChannel>
#include <QWebEngineDownloadItem>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace kesp::ui::common;

namespace {

// In milliseconds, and the limit for one wait, not for a whole test.
constexpr int kWait = 5000;

QByteArray Html(const QByteArray& body) { return "<!DOCTYPE html><html><body>" + body + "</body></html>"; }

/// Runs a script on the page and waits for its answer.
QVariant Script(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    // The answer comes through the event loop, which qWait keeps running; a plain sleep would hold
    // back the very callback this loop waits for.
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < kWait)
        QTest::qWait(10);
    // A missing answer fails the test but doesn't stop it: the caller gets an invalid QVariant,
    // which reads as an empty string or false.
    EXPECT_TRUE(done) << "The page did not answer: " << script.toStdString();
    return result;
}

/// A free port on the loopback address that nothing listens on now.
quint16 ClosedPort()
{
    // Port 0 lets the system pick a free one. The number has to be read before close, after which
    // the server no longer reports it.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

/// Records what would go to the system's browser while it lives.
class BrowserRecorder {
public:
    BrowserRecorder()
    {
        // The lambda keeps a pointer to this recorder, so the destructor has to replace it before
        // the object goes away.
        SetWebPageOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    ~BrowserRecorder() { SetWebPageOpener({}); }
    QList<QUrl> opened;
};

TEST(WebEngineEnvironment, TheSandboxGoesOnlyForTheSuperUserAndTheDebuggerListensOnLoopback)
{
    // A null array means the variable was unset, an empty one that it was set to nothing; the
    // restore below depends on the difference.
    const QByteArray savedDebugging = qgetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    const struct {
        const char* given;
        const char* kept;
    } rows[] = {{"9222", "9222"}, {"0.0.0.0:9223", "9223"}, {"[::]:9224", "9224"}, {"127.0.0.1:9225", "9225"}};
    for (const auto& row : rows) {
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", row.given);
        PrepareWebEngine();
        EXPECT_EQ(qgetenv("QTWEBENGINE_REMOTE_DEBUGGING"), QByteArray(row.kept)) << row.given;
    }
    if (savedDebugging.isNull())
        qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    else
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", savedDebugging);
    // Switched off for the super user only (whom the sandbox refuses); otherwise left as it was.
    const bool before = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    PrepareWebEngine();
    if (::geteuid() == 0)
        EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
    else
        EXPECT_EQ(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), before);
}

class WebView : public ::testing::Test {
protected:
    // Runs before each test body, and so before a test builds its first view.
    void SetUp() override { ZD_PREPARE_WEB_ENGINE(); }
};

TEST_F(WebView, AFailedLoadShowsTheOfflineFormAndAReloadThatSucceedsRevealsThePageHalfASecondLater)
{
    // The same port is used twice: closed now, so that the first load is refused, and served
    // further down, so that reloading the same address succeeds.
    const quint16 port = ClosedPort();
    KespWebView view(QStringLiteral("test-offline"), nullptr);
    view.resize(500, 700);
    view.show();
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/page.html").arg(port));
    view.LoadPage(url);
    auto* offline = view.findChild<QWidget*>(QStringLiteral("OfflineWidget"));
    ASSERT_NE(offline, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(offline->isVisible(), kWait);
    EXPECT_FALSE(view.View()->isVisible());
    EXPECT_EQ(offline->findChild<QLabel*>(QStringLiteral("heading"))->text(),
              QString::fromUtf8("You’re currently offline"));
    EXPECT_EQ(offline->findChild<QLabel*>(QStringLiteral("subheading"))->text(),
              QString("Go online to explore amazing tutorials and unlock your creative potential"));

    zdtest::LocalWebServer server;
    server.Serve("/page.html", "text/html", Html("<p id='p'>here</p>"));
    ASSERT_TRUE(server.Start(port));
    // Attached only once the offline form is up, so that the signal counted is the reload's and
    // not the failed load's.
    QSignalSpy finished(view.View(), &QWebEngineView::loadFinished);
    const std::unique_ptr<QMenu> menu = view.BuildContextMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QString("Reload"));
    menu->actions()[0]->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kWait);
    // The load has already succeeded here, yet the offline form must still cover the page. The
    // clock starts when the wait above notices the signal, slightly after it was sent, so the
    // check below asks for 400 ms and not the full 500.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(finished.last().at(0).toBool());
    EXPECT_FALSE(view.View()->isVisible());
    EXPECT_TRUE(offline->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(view.View()->isVisible(), kWait);
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_FALSE(offline->isVisible());
    EXPECT_EQ(Script(view.Page(), "document.getElementById('p').textContent").toString(), QString("here"));
}

TEST_F(WebView, AClickedLinkGoesToTheBrowserWhileScriptNavigationsStay)
{
    zdtest::LocalWebServer server;
    server.Serve("/a.html", "text/html", Html("<a id='link' href='/b.html'>b</a><p id='name'>a</p>"));
    server.Serve("/b.html", "text/html", Html("<p id='name'>b</p>"));
    server.Serve("/c.html", "text/html", Html("<p id='name'>c</p>"));
    ASSERT_TRUE(server.Start());
    BrowserRecorder browser;
    KespWebView view(QStringLiteral("test-links"), nullptr);
    view.resize(500, 400);
    view.show();
    view.LoadPage(QUrl(server.Origin() + "/a.html"));
    QTRY_VERIFY_WITH_TIMEOUT(view.View()->isVisible(), kWait);

    // A real click on the link.
    const QVariant box = Script(view.Page(),
                                "var r = document.getElementById('link').getBoundingClientRect();"
                                "[r.left + r.width / 2, r.top + r.height / 2]");
    // The script's array arrives as a list of two numbers, the middle of the link in page
    // coordinates, which are used directly as widget coordinates.
    const QPoint at(box.toList().value(0).toInt(), box.toList().value(1).toInt());
    // QWebEngineView takes its input through an inner widget, its focus proxy. A click sent to the
    // view itself would not reach the page, so the view is only the fallback.
    QWidget* surface = view.View()->focusProxy() ? view.View()->focusProxy() : view.View();
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 1, kWait);
    EXPECT_EQ(browser.opened[0], QUrl(server.Origin() + "/b.html"));
    // Gives a wrong navigation time to happen; without the pause the page could still read "a"
    // just because b.html had not loaded yet.
    QTest::qWait(200);
    EXPECT_EQ(Script(view.Page(), "document.getElementById('name').textContent").toString(), QString("a"));

    // A navigation by the page's own script stays in the view.
    QSignalSpy loads(view.View(), &QWebEngineView::loadFinished);
    // The closing "true" gives the script a plain value to answer with. The spy is attached
    // beforehand so that a quick load isn't missed.
    Script(view.Page(), "window.location.assign('/c.html'); true");
    QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), kWait);
    EXPECT_EQ(view.Page()->url(), QUrl(server.Origin() + "/c.html"));
    EXPECT_EQ(browser.opened.size(), 1);
}

TEST_F(WebView, TheDefaultColourColoursTheFirstPageAndRecoloursTheCurrentOne)
{
    KespWebView view(QStringLiteral("test-colour"), nullptr);
    EXPECT_EQ(view.property("defaultColor").value<QColor>(), QColor(Qt::black));
    // Set before the first LoadPage, so the colour has to be remembered by the view and applied
    // when the page is there.
    view.setProperty("defaultColor", QColor(10, 20, 30));
    view.LoadPage(QUrl(QStringLiteral("about:blank")));
    ASSERT_NE(view.Page(), nullptr);
    EXPECT_EQ(view.Page()->backgroundColor(), QColor(10, 20, 30));
    // This time the page exists and must change at once, with no new load. The load after it must
    // not bring back an older colour.
    view.setProperty("defaultColor", QColor(200, 100, 50));
    EXPECT_EQ(view.Page()->backgroundColor(), QColor(200, 100, 50));
    view.LoadPage(QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(view.Page()->backgroundColor(), QColor(200, 100, 50));
}

TEST_F(WebView, OnlyDeveloperModeOffersTheInspectorAndWarnsOncePerViewWithoutTheVariable)
{
    const QByteArray saved = qgetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    // Unset for the whole test, since the warning is about this variable being absent. At the end
    // it is set again only if it had a value before.
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    {
        // The inner blocks end the life of the views and helpers of one case before the next
        // begins, so the plain view is never built while the developer service exists.
        zdtest::BoxAnswerer answers(QMessageBox::Ok);
        KespWebView view(QStringLiteral("test-plain"), nullptr);
        const std::unique_ptr<QMenu> menu = view.BuildContextMenu();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), QString("Reload"));
        EXPECT_TRUE(answers.texts.isEmpty());
    }
    {
        zdtest::MakerService developer("https://127.0.0.1:1");
        zdtest::BoxAnswerer answers(QMessageBox::Ok);
        KespWebView first(QStringLiteral("test-developer-1"), nullptr);
        KespWebView second(QStringLiteral("test-developer-2"), nullptr);
        const QString text(
            "The web inspector is unable to access theQTWEBENGINE_REMOTE_DEBUGGING environment variable.");
        // Two views, so two messages: the warning comes once for each view, already on
        // construction. Building the menu and asking for the port afterwards must leave the count
        // at 2.
        EXPECT_EQ(answers.texts, QStringList({text, text}));
        const std::unique_ptr<QMenu> menu = first.BuildContextMenu();
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[1]->text(), QString("Show inspector"));
        EXPECT_EQ(first.InspectorPort(), 0);
        EXPECT_EQ(answers.texts.size(), 2);
    }
    if (!saved.isNull())
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", saved);
}

TEST_F(WebView, TheBridgeGoesOnlyToTheMakersHttpsPagesAndLeavesWithThem)
{
    // One server speaks HTTPS and stands for the maker; the other is plain and belongs to nobody
    // special. Both serve the same page body, so only the origin can explain a difference.
    zdtest::LocalWebServer maker(zdtest::LocalWebServer::Secure);
    zdtest::LocalWebServer other;
    const QByteArray probe = Html("<p>page</p>");
    maker.Serve("/home.html", "text/html", probe);
    other.Serve("/away.html", "text/html", probe);
    ASSERT_TRUE(maker.Start());
    ASSERT_TRUE(other.Start());
    zdtest::MakerService service(maker.Origin());
    zdtest::BoxAnswerer answers(QMessageBox::Ok); // developer mode: the inspector warning
    KespWebView view(QStringLiteral("test-bridge"), nullptr);
    view.resize(400, 300);
    view.show();
    // The typeof test comes first because naming an undeclared "qt" would throw in a page without
    // the bridge.
    const QString hasTransport = QStringLiteral("typeof qt !== 'undefined' && !!qt.webChannelTransport");

    view.LoadPage(QUrl(maker.Origin() + "/home.html"));
    QSignalSpy loads(view.View(), &QWebEngineView::loadFinished);
    QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), kWait);
    ASSERT_TRUE(loads.last().at(0).toBool());
    // Checked from both sides: the page holds the view's channel, and the script in it can see the
    // transport.
    EXPECT_EQ(view.Page()->webChannel(), view.Channel());
    EXPECT_TRUE(Script(view.Page(), hasTransport).toBool());

    // Cleared so that the next wait can't be satisfied by the load that has already finished.
    loads.clear();
    // A navigation by script stays in the view, so the same page object moves from the maker's
    // origin to the other one and has to lose its channel on the way.
    Script(view.Page(), QStringLiteral("window.location.assign('%1/away.html'); true").arg(QString(other.Origin())));
    QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), kWait);
    EXPECT_EQ(view.Page()->url(), QUrl(other.Origin() + "/away.html"));
    EXPECT_EQ(view.Page()->webChannel(), nullptr);
    EXPECT_FALSE(Script(view.Page(), hasTransport).toBool());

    loads.clear();
    // The program itself opens the foreign page here, which must make no difference: the address
    // decides, not who started the load.
    view.LoadPage(QUrl(other.Origin() + "/away.html"));
    QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), kWait);
    EXPECT_EQ(view.Page()->webChannel(), nullptr);
}

TEST_F(WebView, TheLibrarysDownloadLandsInTheDownloadsFolderWithoutReplacingAFile)
{
    // The process's private home holds the downloads folder (the web engine writes its profile
    // there too, so the home is not swapped for a folder the test would remove).
    const QString downloads = kesp::platform::KnownFolders::Path(kesp::platform::KnownFolder::Downloads);
    // Takes the name the download will ask for, so that it has to be saved under another one.
    zdtest::WriteFile(downloads + "/pack.zip", "an earlier download");

    zdtest::LocalWebServer maker(zdtest::LocalWebServer::Secure);
    // Four signature bytes and 18 zero bytes, 22 in all: the end record that alone makes up a zip
    // archive without entries.
    const QByteArray zip("PK\x05\x06" + QByteArray(18, '\0'));
    // The link suggests a name that climbs out of the folder with "../". The file must still land
    // in the downloads folder itself, under the bare name.
    maker.Serve("/redirects/corvel.html", "text/html",
                Html("<a id='get' href='/files/pack.zip' download='../pack.zip'>get</a>"));
    maker.Serve("/files/pack.zip", "application/zip", zip);
    maker.Serve("/files/tool.sh", "application/octet-stream", "#!/bin/sh\n");
    ASSERT_TRUE(maker.Start());
    zdtest::MakerService service(maker.Origin());
    zdtest::BoxAnswerer answers(QMessageBox::Ok);
    auto document = std::make_shared<KespDocument>();
    LibraryWebView view(document);
    EXPECT_FALSE(view.EngineStarted()); // nothing starts before the view is shown
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(view.EngineStarted());
    EXPECT_EQ(view.LoadingLabel()->text(), QString("Loading Library..."));
    EXPECT_TRUE(view.LoadingLabel()->isVisible());
    QSignalSpy loads(view.View(), &QWebEngineView::loadFinished);
    QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), kWait);
    ASSERT_TRUE(loads.last().at(0).toBool());
    EXPECT_EQ(maker.requests.value(0), QByteArray("/redirects/corvel.html"));
    EXPECT_EQ(view.Page()->webChannel(), view.Channel());
    EXPECT_TRUE(view.Channel()->registeredObjects().contains("qvApplicationApi"));

    // The engine owns the download items and may delete them; a QPointer turns null then, which
    // the assertions below catch before the item is used.
    QList<QPointer<QWebEngineDownloadItem>> requested;
    QObject::connect(&view, &KespWebView::DownloadRequested, &view,
                     [&](QWebEngineDownloadItem* item) { requested << item; });
    Script(view.Page(), "document.getElementById('get').click(); true");
    QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, kWait);
    QWebEngineDownloadItem* download = requested[0];
    ASSERT_NE(download, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(download->isFinished(), kWait);
    EXPECT_EQ(download->state(), QWebEngineDownloadItem::DownloadCompleted);
    // "pack.zip" is taken, so the new file gets " (1)" before its extension, and the earlier file
    // must keep its old content.
    QFile saved(downloads + "/pack (1).zip");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), zip);
    QFile earlier(downloads + "/pack.zip");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("an earlier download"));

    // Not a zip: cancelled.
    view.Page()->download(QUrl(maker.Origin() + "/files/tool.sh"));
    QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 2, kWait);
    QWebEngineDownloadItem* refused = requested[1];
    ASSERT_NE(refused, nullptr);
    // Read with no further wait: by the time the request has been recorded, it must already be
    // cancelled.
    EXPECT_EQ(refused->state(), QWebEngineDownloadItem::DownloadCancelled);
    EXPECT_FALSE(QFileInfo::exists(downloads + "/tool.sh"));
    // Otherwise a later run would find "pack (1).zip" taken as well and the download would get a
    // different name.
    QDir(downloads).removeRecursively();
}

} // namespace

namespace {

TEST_F(WebView, TheHomeScreenShowsTheHomePageWhichReachesTheProgramThroughTheBridge)
{
    zdtest::LocalWebServer maker(zdtest::LocalWebServer::Secure);
    // Qt carries its channel script as a built-in resource; the page asks for it by address, so
    // the server has to hand it out.
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    ASSERT_TRUE(channelScript.open(QIODevice::ReadOnly));
    maker.Serve("/qwebchannel.js", "application/javascript", channelScript.readAll());
    // The page connects to the channel, asks the program's object for the locale and writes the
    // answer into its title. The title can be read from C++, so "locale en" proves the whole way
    // there and back.
    maker.Serve("/redirects/corvel.html", "text/html",
                "<!DOCTYPE html><html><head><script src='/qwebchannel.js'></script><script>"
                "window.onload = function () { new QWebChannel(qt.webChannelTransport, function (channel) {"
                "  channel.objects.qvApplicationApi.locale(function (code) { document.title = 'locale ' + code; });"
                "}); };</script></head><body>home</body></html>");
    ASSERT_TRUE(maker.Start());
    zdtest::MakerService service(maker.Origin());
    zdtest::BoxAnswerer answers(QMessageBox::Ok); // developer mode: the inspector warning
    auto document = std::make_shared<KespDocument>();
    document->SetProductEdition(6000);
    auto model = kesp::ui::WindowSystemModel::Create(document);
    kesp::ui::HomeScreen screen(model, nullptr);
    ASSERT_TRUE(screen.WebView());
    EXPECT_FALSE(screen.WebView()->EngineStarted());
    screen.resize(900, 600);
    screen.show();
    ASSERT_TRUE(screen.WebView()->EngineStarted());
    // The page pointer is tested first, since the condition is polled from the moment the screen
    // is shown and the title is only read once there is a page.
    QTRY_VERIFY_WITH_TIMEOUT(
        screen.WebView()->Page() && screen.WebView()->Page()->title() == QLatin1String("locale en"), kWait);
    EXPECT_EQ(maker.requests.value(0), QByteArray("/redirects/corvel.html"));
    QTRY_VERIFY_WITH_TIMEOUT(screen.WebView()->View()->isVisible(), kWait);
    // Beside the side bar, 3 pixels apart.
    EXPECT_EQ(screen.WebView()->x(), screen.ProjectSideBar()->geometry().right() + 1 + 3);
}

} // namespace
