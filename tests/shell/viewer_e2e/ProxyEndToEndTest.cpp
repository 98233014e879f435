// A proxy as the user makes it in the real main window: a video's row right-clicked in the bin,
// "Proxy" ▸ "Performance" picked from its context menu with the keyboard, the transcoder child making the half-size
// proxy while the media pane's ring follows, then "Use Proxy" on the clicked layer of a shot around the video drawing
// the proxy in the viewer at the video's size, and turning it off the full video again. "None" removes the proxy with
// its folder, and a frame cached while the proxy was drawn then shows the full video; made again, the proxy replaces a
// cached frame of the full video.

#include "../../media/MediaEndToEnd.h"
#include "ViewerE2EFixture.h"

#include "common/AssetInfo.h"
#include "common/settings/KespUserPref.h"
#include "composition/actions/CompositionActions.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaTreeWidget.h"
#include "prerender/ProgressLabels.h"
#include "prerender/ProxyMediaManager.h"
#include "prerender/ProxyMediaMenu.h"
#include "prerender/ProxyMediaTask.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace {

using kesp::ledra::AssetProxy;

constexpr int kWidth = 128;
constexpr int kHeight = 96;

/// The source's value in column `x` (every row alike, grey): one-pixel columns of black and white.
int SourceColumn(int x) { return 255 * (x % 2); }

/// The proxy's value at column `x` of the source's size, computed here: the source halved by
/// averaging each pair of columns, then drawn again at the source's size (any sampling of a row
/// whose values are all the same gives that value).
double ProxyColumn(int x)
{
    const int pair = x / 2;
    return 0.5 * (SourceColumn(2 * pair) + SourceColumn(2 * pair + 1));
}

QString MakeStripes(const zdtest::TempFolder& folder)
{
    const QString path = folder.Path("stripes.mkv");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("color=c=black:s=%1x%2:r=25:d=1").arg(kWidth).arg(kHeight), "-vf",
                  "format=gbrp,geq=r='255*mod(X\\,2)':g='255*mod(X\\,2)':b='255*mod(X\\,2)'", "-c:v", "ffv1", path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

/// The grey levels of a 24 x 24 patch below and left of the view's centre, inside the shot's
/// frame and away from the selected layer's controls drawn at its centre.
std::vector<int> Patch(kesp::ui::viewer::OpenGLView* view)
{
    const QImage image = view->grabFramebuffer();
    std::vector<int> levels;
    const QPoint centre(image.width() / 2 - image.width() / 10, image.height() / 2 + image.height() / 6);
    for (int y = centre.y() - 12; y < centre.y() + 12; ++y)
        for (int x = centre.x() - 12; x < centre.x() + 12; ++x)
            levels.push_back(image.pixelColor(x, y).green());
    return levels;
}

/// The patch is the proxy: every level within `tolerance` of the computed one (the proxy is a
/// lossy H.264 picture, and the view's canvas has 8 bits).
bool ShowsProxy(const std::vector<int>& levels, double tolerance = 10.0)
{
    const double expected = ProxyColumn(0);
    for (int x = 1; x < kWidth; ++x)
        if (ProxyColumn(x) != expected)
            return false; // the reference is flat; the check below relies on it
    return !levels.empty()
        && std::all_of(levels.begin(), levels.end(), [&](int v) { return std::abs(v - expected) <= tolerance; });
}

/// The patch is the full video: its columns still swing between black and white.
bool ShowsSource(const std::vector<int>& levels)
{
    if (levels.empty())
        return false;
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    return *low <= 40 && *high >= 215;
}

std::string Describe(const std::vector<int>& levels)
{
    if (levels.empty())
        return "no pixels";
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    return "levels " + std::to_string(*low) + ".." + std::to_string(*high);
}

} // namespace

TEST(ProxyEndToEnd, AProxyMadeFromTheBinIsDrawnWhereTheLayerAsksForIt)
{
    ASSERT_TRUE(QFileInfo(kesp::ui::proxy::TranscoderProcessDelegate::ProgramPath()).isFile())
        << "the transcoder stands beside the program, as beside the editor";
    Editor editor;
    zdtest::MediaServices media(editor);
    GiveRenderServices(editor);
    const QString root = editor.folder.Path("Proxies");
    ASSERT_TRUE(QDir().mkpath(root));
    kesp::ui::common::KespUserPref::SetValue("Options", "ProxyDirectoryPath", root);
    auto manager = std::make_shared<kesp::ui::proxy::ProxyMediaManager>(
        editor.document, kesp::ui::proxy::ProxyMediaManager::MediaSwitches{});
    editor.document->SetProxyMediaManager(manager);
    const TestTimelineCache timelineCache(editor);
    ASSERT_TRUE(timelineCache.Made());

    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    kesp::ui::media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    // Imported into the bin as File > Import does it, opened in the background.
    const auto imported = kesp::ui::media::MediaCommon::ImportFile(content->Tree()->Model(), nullptr,
                                                                   MakeStripes(editor.folder), {}, content);
    ASSERT_EQ(imported.size(), 1u);
    const auto video =
        std::dynamic_pointer_cast<kesp::ledra::MediaAsset>(editor.Project()->Assets().GetByID(imported.front()));
    ASSERT_TRUE(video);
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->IsMediaLoaded() && !video->IsOffline(); }, 60000));
    kesp::ui::common::CompositionAssetInfo info;
    info.name = L"Shot";
    info.width = kWidth;
    info.height = kHeight;
    info.duration = 10;
    const auto shot = std::dynamic_pointer_cast<kesp::ledra::CompositionAsset>(editor.Project()->Assets().GetByID(
        kesp::ui::media::MediaCommon::MakeCompositeShot(content->Tree()->Model(), info, nullptr, video)));
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->Layers().size(), 1u);
    const auto layer = std::dynamic_pointer_cast<kesp::ledra::AssetLayer>(shot->Layers().At(0));
    ASSERT_TRUE(layer);
    QTRY_VERIFY_WITH_TIMEOUT(content->Tree()->RowWidget(video->ID()), 10000);
    auto* ring =
        content->Tree()->RowWidget(video->ID())->findChild<kesp::ui::proxy::ProxyProgressLabel*>("labelProxyProgress");
    ASSERT_TRUE(ring);
    EXPECT_FALSE(ring->isVisibleTo(content)) << "no proxy, no ring";

    // "Proxy" ▸ "Performance" from the video's row's context menu.
    const auto pickOnVideo = [&](const QString& entry) {
        QWidget* row = content->Tree()->RowWidget(video->ID());
        if (!row)
            return false;
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->rect().center()); // selects the row alone
        return PickFromContextMenu(row, row->rect().center(), {QStringLiteral("Proxy"), entry});
    };
    ASSERT_TRUE(pickOnVideo(QStringLiteral("Performance")));
    ASSERT_TRUE(video->Proxy()) << "the record is made with the request";
    EXPECT_TRUE(ring->isVisibleTo(content)) << "the ring stands while the video has a proxy record";
    std::vector<int> percents;
    const bool ended = QTest::qWaitFor(
        [&] {
            const auto& record = video->Proxy();
            if (!record)
                return false;
            if (percents.empty() || percents.back() != ring->Percentage())
                percents.push_back(ring->Percentage());
            return record->State() == AssetProxy::ProxyState_Ready || record->State() == AssetProxy::ProxyState_Failed;
        },
        60000);
    ASSERT_TRUE(ended);
    const auto record = video->Proxy();
    ASSERT_EQ(record->State(), AssetProxy::ProxyState_Ready);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << "the ring's percentage only rises";
    EXPECT_TRUE(ring->isVisibleTo(content));
    ASSERT_TRUE(record->VideoAsset() && record->HasVideo());
    EXPECT_EQ(record->VideoAsset()->Width(), kWidth / 2);
    EXPECT_EQ(record->VideoAsset()->Height(), kHeight / 2);
    const QString folder = QFileInfo(QString::fromStdWString(record->VideoAssetPath())).absolutePath();
    EXPECT_EQ(QFileInfo(folder).dir().canonicalPath(), QDir(root).canonicalPath());

    // The shot in the viewer, its layer clicked: the full video first.
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    QApplication::setActiveWindow(editor.window.get());
    const ShownShot shown = ShowShotInViewer(editor, screen, shot->ID());
    ASSERT_TRUE(shown.view && shown.model);
    kesp::ui::viewer::OpenGLView* view = shown.view;
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    QTRY_VERIFY2_WITH_TIMEOUT(ShowsSource(Patch(view)), Describe(Patch(view)).c_str(), 30000);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() / 2, view->height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(shown.model->Selection().value(kesp::ui::common::TypeAssetLayer).contains(layer->ID()),
                             10000);

    // "Use Proxy" on from the layer row's context menu in the shot's panel: the proxy, at the
    // video's size.
    QAction* useProxy = shown.model->Actions()->UseProxyAction();
    ASSERT_TRUE(useProxy);
    QTRY_VERIFY_WITH_TIMEOUT(useProxy->isEnabled(), 10000);
    EXPECT_FALSE(useProxy->isChecked());
    QWidget* shotPanel = screen->PanelManager().PanelByID(shot->ID());
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<kesp::ui::common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);
    QRect row;
    QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(tree, shown.model, layer->ID())).isValid(), 10000);
    // The layer is selected already (clicked in the view); a left click here right after the
    // last pick would make a double click.
    const auto pickUseProxy = [&] {
        return PickFromContextMenu(tree->viewport(), QPoint(row.left() + 40, row.center().y()),
                                   {QStringLiteral("Use Proxy")});
    };
    ASSERT_TRUE(pickUseProxy());
    EXPECT_TRUE(layer->UseProxyMedia());
    QTRY_VERIFY2_WITH_TIMEOUT(ShowsProxy(Patch(view)), Describe(Patch(view)).c_str(), 30000);
    EXPECT_TRUE(useProxy->isChecked());

    // Off again: the full video; on again: the proxy.
    ASSERT_TRUE(pickUseProxy());
    EXPECT_FALSE(layer->UseProxyMedia());
    QTRY_VERIFY2_WITH_TIMEOUT(ShowsSource(Patch(view)), Describe(Patch(view)).c_str(), 30000);
    ASSERT_TRUE(pickUseProxy());
    EXPECT_TRUE(layer->UseProxyMedia());
    QTRY_VERIFY2_WITH_TIMEOUT(ShowsProxy(Patch(view)), Describe(Patch(view)).c_str(), 30000);

    // The frames cached before the proxy goes or comes are not shown after it: every frame of
    // the shot is cached from its panel, the playhead moved to a cached frame (shown from the
    // cache), then the proxy changes.
    kesp::ui::viewer::RenderManager* renderer = editor.document->RenderManager().get();
    ASSERT_TRUE(renderer && renderer->Cache().IsAvailable());
    const kesp::ledra::FrameBlockList whole{{0, 10}};
    auto* cacheFrames = shotPanel->findChild<QToolButton*>(QStringLiteral("toolButtonTimelineRenderCache"));
    ASSERT_TRUE(cacheFrames && cacheFrames->isVisible()) << "the shot panel's cache button";
    const auto cacheAt = [&](int frame) {
        // A modal progress box until every frame is cached.
        QTest::mouseClick(cacheFrames, Qt::LeftButton);
        EXPECT_EQ(renderer->CachedFrames(shot->ID(), whole, renderer->Cache().Quality()), whole);
        QSignalSpy completed(renderer, &kesp::ui::viewer::RenderManager::RenderCompleted);
        EXPECT_TRUE(MovePlayheadTo(editor, view, *shown.model, frame));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !completed.isEmpty(); }, 60000));
        EXPECT_TRUE(!completed.isEmpty() && completed.last().at(1).toBool()) << "frame " << frame << " from the cache";
    };
    cacheAt(3);
    EXPECT_TRUE(ShowsProxy(Patch(view))) << Describe(Patch(view));

    // "None" drops the proxy with its folder: the full video at the cached frame.
    ASSERT_TRUE(pickOnVideo(QStringLiteral("None")));
    EXPECT_FALSE(video->Proxy());
    EXPECT_FALSE(QDir(folder).exists());
    QTRY_VERIFY_WITH_TIMEOUT(!ring->isVisibleTo(content), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(ShowsSource(Patch(view)), Describe(Patch(view)).c_str(), 30000);

    // Made again once the full video is cached: the proxy at the cached frame.
    cacheAt(5);
    EXPECT_TRUE(ShowsSource(Patch(view))) << Describe(Patch(view));
    ASSERT_TRUE(pickOnVideo(QStringLiteral("Performance")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return video->Proxy() && video->Proxy()->State() == AssetProxy::ProxyState_Ready; }, 60000));
    QTRY_VERIFY2_WITH_TIMEOUT(ShowsProxy(Patch(view)), Describe(Patch(view)).c_str(), 30000);
    manager->CancelAll();
}
