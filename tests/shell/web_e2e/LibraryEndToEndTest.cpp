/*
 * Drives the library feature from menu to project: a local server plays the maker's service, the
 * editor opens its library view, and the served page asks over the web channel for a zipped WAV to
 * be found and opened. The page puts the answer to its lookup in its title, which the test polls
 * before it waits for the project's asset count to grow. The zip, the library folder preference
 * and the server are set up before the editor, because the page makes its calls as soon as it
 * loads.
 */
#include "../MainAppWindowFixture.h"
#include "dialogs/LibraryWebView.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "platform/KnownFolders.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WindowMenu.h"
#include "support/BoxAnswerer.h"
#include "support/LocalWebServer.h"
#include "support/WebEngineTestEnvironment.h"
#include "support/WriteZip.h"

#include <QFile>
#include <QWebEnginePage>

using namespace kesp::ui;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value; a failed
    // open therefore goes on and yields an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The library page as the maker's service would serve it: once the channel is up it asks
// whether the item is there and, if so, opens it.
const char* const kLibraryPage = R"(<!DOCTYPE html><html><head>
<script src="/qwebchannel.js"></script>
<script>
var item = JSON.stringify({type: "media", fileName: "tone.wav", fileSizeBytes: "%1",
                           zipFileName: "sounds.zip", zipFileSizeBytes: "%2"});
window.onload = function () {
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var api = channel.objects.qvApplicationApi;
    api.isFileDownloaded(item, function (present) {
      document.title = present ? "present" : "missing";
      if (present)
        api.openDownloadedFile(item);
    });
  });
};
</script></head><body>library</body></html>)";

TEST(LibraryEndToEnd, TheLibraryPagesCallImportsTheDownloadedMediaIntoTheProject)
{
    ZD_PREPARE_WEB_ENGINE();
    const QByteArray tone = ReadAll(QStringLiteral(ZD_TEST_DATA_DIR "/../../media/data/tone.wav"));
    ASSERT_FALSE(tone.isEmpty());
    const QString downloads = kesp::platform::KnownFolders::Path(kesp::platform::KnownFolder::Downloads);
    QDir().mkpath(downloads);
    const QString zip = downloads + "/sounds.zip";
    zdtest::WriteZip(zip, {{"tone.wav", tone}});
    zdtest::TempFolder library;
    KespUserPref::SetValue("Options", "LibraryMediaPath", library.Path());

    zdtest::LocalWebServer maker(zdtest::LocalWebServer::Secure);
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    ASSERT_TRUE(channelScript.open(QIODevice::ReadOnly));
    maker.Serve("/qwebchannel.js", "application/javascript", channelScript.readAll());
    // The page names the item by the sizes of both files, so the zip has to be written by now: %1
    // takes the WAV's byte count and %2 the zip's.
    maker.Serve("/redirects/corvel.html", "text/html",
                QString::fromUtf8(kLibraryPage).arg(tone.size()).arg(QFileInfo(zip).size()).toUtf8());
    ASSERT_TRUE(maker.Start());
    zdtest::MakerService service(maker.Origin());
    zdtest::BoxAnswerer answers(QMessageBox::Ok); // developer mode: the inspector warning

    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    // The count doubles as the index of the asset to come: with 2 assets before, the test waits
    // for 3 and reads All()[2].
    const std::size_t before = editor.Project()->Assets().Count();
    common::LibraryWebView* view = common::LibraryWebView::Shared();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->EngineStarted());

    // Window > Library.
    ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuWindow, {QStringLiteral("Library")}))
        << "Window > Library";
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 5000);
    // The title is set before the page asks for the import, so a failed lookup stops here and a
    // failed import at the next wait.
    QTRY_VERIFY_WITH_TIMEOUT(view->Page() && view->Page()->title() == QLatin1String("present"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(editor.Project()->Assets().Count(), before + 1, 10000);
    const auto asset = editor.Project()->Assets().All()[before];
    // The static cast below checks nothing at run time, so a wrong type must end the test here.
    ASSERT_EQ(asset->Type(), kesp::ledra::AssetType_Media);
    EXPECT_EQ(QString::fromStdWString(std::static_pointer_cast<kesp::ledra::MediaAsset>(asset)->Filename()),
              library.Path("tone.wav"));
    EXPECT_EQ(ReadAll(library.Path("tone.wav")), tone);
    QFile::remove(zip);
}

} // namespace
