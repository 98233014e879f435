// A pre-render as the user makes it in the real main window: the shot's row right-clicked in the
// bin, "Pre-Render" ▸ "Make Pre-Render(s)" picked from its context menu with the keyboard, the built render client
// rendering it into the task's folder, the record following the task to its end; the sequence viewer showing the shot's
// clip as the rendered video, and a shot whose record holds another picture drawn from it, not live; a new pre-render
// shown where frames of the old one were cached; then dropped with its folder when the user removes it.

#include "../../media/MediaEndToEnd.h"
#include "../../renderclient/ClientShot.h"
#include "ViewerE2EFixture.h"

#include "common/AssetInfo.h"
#include "common/AssetUtilities.h"
#include "common/AsyncTaskQueue.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "exporter/ClientProcessManager.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaTreeWidget.h"
#include "prerender/PreRenderManager.h"
#include "prerender/PreRenderTask.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "shell/SequenceTimelinePanel.h"
#include "shell/docking/Tab.h"
#include "widgets/AssetPreRenderMenu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using kesp::ledra::AssetProxy;
using kesp::ui::prerender::PreRenderManager;
using kesp::ui::prerender::PreRenderTask;

/// The pre-render link of the editor, with the built client program.
class BuiltClientPreRenders : public PreRenderManager::Delegate {
public:
    BuiltClientPreRenders()
        : m_client(kesp::ui::exporter::ClientProcessManager::Create(
            5000, QUuid::createUuid(), std::make_shared<zdtest::clientshot::BuiltClientDelegate>(QUuid::createUuid())))
    {
    }
    std::shared_ptr<kesp::ui::exporter::ClientProcessManager> ProcessManager() override { return m_client; }
    std::shared_ptr<kesp::ui::common::AsyncTaskQueue> TaskQueue() override { return m_queue; }
    PreRenderManager::TaskPtr MakeTask(const QUuid& id, const std::shared_ptr<kesp::ledra::CompositionAsset>& asset,
                                       const std::shared_ptr<kesp::ui::common::MediaHandler>& handler,
                                       const std::shared_ptr<kesp::ledra::Project>& project,
                                       const QString& folder) override
    {
        return std::make_shared<PreRenderTask>(id, m_client, asset, handler, project, folder);
    }

private:
    std::shared_ptr<kesp::ui::exporter::ClientProcessManager> m_client;
    std::shared_ptr<kesp::ui::common::AsyncTaskQueue> m_queue = std::make_shared<kesp::ui::common::AsyncTaskQueue>();
};

/// A clip of `shot` over `start`..`end` on the sequence's first video track.
void PlaceOnSequence(const std::shared_ptr<kesp::ledra::Project>& project,
                     const std::shared_ptr<kesp::ledra::CompositionAsset>& shot, int start, int end)
{
    auto clip = kesp::ledra::AssetVisualObject::Create(shot);
    clip->SetFrames(start, end);
    project->Sequence()->VideoTracks().at(0)->InsertObject(clip);
    kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
}

/// A 16 x 16 patch of the view at the centre of the clip's drawn picture (the pixels of colour,
/// neither the frame's black nor the grey around it), as RGB bytes; empty when none is drawn.
QByteArray ViewPatch(kesp::ui::viewer::OpenGLView* view)
{
    const QImage image = view->grabFramebuffer();
    QRect drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            if (spread > 100)
                drawn |= QRect(x, y, 1, 1);
        }
    QByteArray rgb;
    if (drawn.width() < 16 || drawn.height() < 16)
        return rgb;
    const QPoint at = drawn.center();
    for (int y = at.y() - 8; y < at.y() + 8; ++y)
        for (int x = at.x() - 8; x < at.x() + 8; ++x) {
            const QColor c = image.pixelColor(x, y);
            rgb.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
        }
    return rgb;
}

/// A 16 x 16 patch at the centre of a 160 x 90 RGB frame.
QByteArray FramePatch(const QByteArray& frame)
{
    QByteArray rgb;
    for (int y = 45 - 8; y < 45 + 8; ++y)
        rgb.append(frame.mid((y * 160 + 80 - 8) * 3, 16 * 3));
    return rgb;
}

/// The shots the pre-render cases start from, as saved in their project.
struct ShotIds {
    qvtl::QvID plane = qvtl::QvID::Null();
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID stoodIn = qvtl::QvID::Null();
};

/// Writes the project the cases open: a 160 x 90 shot of 10 frames holding a red 200 x 100 plane,
/// made as the bin makes one around an asset, as the sequence's clip over frames 0..10; with
/// `withStoodIn`, a second such shot of a blue plane, "Stood In", as the clip over 10..20. The
/// sequence is 160 x 90. The path written.
QString WriteShotProject(zdtest::TempFolder& folder, bool withStoodIn, ShotIds& ids)
{
    Editor writer;
    EXPECT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
    kesp::ui::media::MediaPanelWidget* content = zdtest::MediaContent(writer);
    EXPECT_TRUE(content);
    if (!content)
        return QString();
    const auto project = writer.Project();
    const auto makeShot = [&](const wchar_t* name, const wchar_t* planeName, const kesp::ledra::KespColor& colour) {
        auto solid = kesp::ledra::SolidAsset::Create(planeName, colour, 200, 100, 1.0);
        project->Assets().All().PushBack(solid);
        kesp::ui::common::CompositionAssetInfo info;
        info.name = name;
        info.width = 160;
        info.height = 90;
        info.duration = 10;
        const auto made = std::dynamic_pointer_cast<kesp::ledra::CompositionAsset>(project->Assets().GetByID(
            kesp::ui::media::MediaCommon::MakeCompositeShot(content->Tree()->Model(), info, nullptr, solid)));
        EXPECT_TRUE(made);
        return std::make_pair(solid, made);
    };
    const auto [plane, shot] = makeShot(L"Shot", L"Plane", kesp::ledra::KespColor(1.0f, 0.0f, 0.0f, 1.0f, false));
    auto& settings = project->Sequence()->Settings();
    settings.SetWidth(160);
    settings.SetHeight(90);
    PlaceOnSequence(project, shot, 0, 10);
    ids.plane = plane->ID();
    ids.shot = shot->ID();
    if (withStoodIn) {
        const auto stoodIn =
            makeShot(L"Stood In", L"Blue", kesp::ledra::KespColor(0.0f, 0.0f, 1.0f, 1.0f, false)).second;
        PlaceOnSequence(project, stoodIn, 10, 20);
        ids.stoodIn = stoodIn->ID();
    }
    const QString path = folder.Path("prerender.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

} // namespace

TEST(PreRenderEndToEnd, AShotIsPreRenderedFromTheBinInTheBuiltClient)
{
    zdtest::TempFolder saved;
    ShotIds ids;
    const QString path = WriteShotProject(saved, true, ids);
    // The edition whose layout has the editing panel, whose button caches the timeline; Mesa's
    // software renderer offers no core profile to the panel of this layout that asks.
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    Editor editor(false, kesp::ui::common::kCorvelEdition);
    zdtest::MediaServices media(editor);
    GiveRenderServices(editor);
    const QString root = editor.folder.Path("Pre-Renders");
    ASSERT_TRUE(QDir().mkpath(root));
    kesp::ui::common::KespUserPref::SetValue("Options", "PreRenderDirectoryPath", root);
    auto manager = std::make_shared<PreRenderManager>(editor.document, std::make_shared<BuiltClientPreRenders>());
    editor.document->SetPreRenderManager(manager);
    const TestTimelineCache timelineCache(editor);
    ASSERT_TRUE(timelineCache.Made());

    ASSERT_TRUE(editor.OpenProjectFromMenu(path)) << "File > Open... and its dialog";
    QApplication::setActiveWindow(editor.window.get());
    kesp::ui::media::MediaPanelWidget* content = nullptr;
    (void)QTest::qWaitFor([&] { return (content = zdtest::MediaContent(editor)) != nullptr; }, 10000);
    ASSERT_TRUE(content);
    const auto project = editor.Project();
    const auto plane = std::dynamic_pointer_cast<kesp::ledra::SolidAsset>(project->Assets().GetByID(ids.plane));
    const auto shot = std::dynamic_pointer_cast<kesp::ledra::CompositionAsset>(project->Assets().GetByID(ids.shot));
    const auto stoodIn =
        std::dynamic_pointer_cast<kesp::ledra::CompositionAsset>(project->Assets().GetByID(ids.stoodIn));
    ASSERT_TRUE(plane && shot && stoodIn);
    // The second shot, a blue plane live, holds a ready record of a green video, in a folder of its
    // own. A record lives only as long as the editor runs: it is given before the steps begin.
    const QString standInFolder = editor.folder.Path("Stand-In");
    ASSERT_TRUE(QDir().mkpath(standInFolder));
    const QString greenPath = standInFolder + "/green.mkv";
    zdtest::clientshot::RunTool("ffmpeg",
                                {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x00ff00:s=160x90:r=25:d=1",
                                 "-pix_fmt", "yuv444p", "-c:v", "ffv1", greenPath});
    auto green = kesp::ledra::MediaAsset::Create(greenPath.toStdWString());
    green->Open(kesp::ledra::AbstractMediaBackend::Default());
    ASSERT_TRUE(green->IsMediaLoaded() && green->HasVideo());
    auto standIn = AssetProxy::Create();
    standIn->SetVideoAsset(green, nullptr);
    standIn->SetState(AssetProxy::ProxyState_Ready);
    kesp::ledra::SetPreRender(*stoodIn, standIn);

    QTRY_VERIFY_WITH_TIMEOUT(content->Tree()->RowWidget(shot->ID()) && content->Tree()->RowWidget(stoodIn->ID()),
                             10000);
    // "Pre-Render" ▸ "Make Pre-Render(s)" from the shot's row's context menu; the bin's tab is
    // clicked first when the shot's panel or the editing panel stands in front of it.
    AbstractPanel* bin = editor.window->ExistingDazezovScreen()->PanelManager().Panel(common::PanelTypeMedia);
    ASSERT_TRUE(bin);
    const auto pick = [&](const QString& entry) {
        QWidget* row = content->Tree()->RowWidget(shot->ID());
        if (!row)
            return false;
        if (!row->isVisible() && !ShowPanelByItsTab(bin))
            return false;
        if (!QTest::qWaitFor([row] { return row->isVisible(); }, 5000))
            return false;
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->rect().center()); // selects the row alone
        return PickFromContextMenu(row, row->rect().center(), {QStringLiteral("Pre-Render"), entry});
    };
    ASSERT_TRUE(pick(QStringLiteral("Make Pre-Render(s)")));

    ASSERT_NE(kesp::ledra::PreRenderOf(*shot), nullptr) << "the record is made with the request";
    std::set<int> states;
    std::vector<int> percents;
    const bool ready = QTest::qWaitFor(
        [&] {
            const auto record = kesp::ledra::PreRenderOf(*shot);
            if (!record)
                return false;
            states.insert(record->State());
            if (record->State() == AssetProxy::ProxyState_InProgress
                && (percents.empty() || percents.back() != record->Progress()))
                percents.push_back(record->Progress());
            return record->State() == AssetProxy::ProxyState_Ready || record->State() == AssetProxy::ProxyState_Failed;
        },
        120000);
    ASSERT_TRUE(ready);
    const auto record = kesp::ledra::PreRenderOf(*shot);
    ASSERT_EQ(record->State(), AssetProxy::ProxyState_Ready);
    EXPECT_TRUE(states.count(AssetProxy::ProxyState_Starting) || states.count(AssetProxy::ProxyState_InProgress));
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << "the progress rises";
    QString folder = QFileInfo(QString::fromStdWString(record->VideoAssetPath())).absolutePath();
    EXPECT_EQ(QFileInfo(folder).dir().canonicalPath(), QDir(root).canonicalPath());
    EXPECT_TRUE(QFile::exists(folder + "/video.pvx"));
    EXPECT_TRUE(QFile::exists(folder + "/audio.mp4"));

    // The pre-rendered video is the shot: the red 200 x 100 plane over the whole 160 x 90 frame.
    const QByteArray decoded = zdtest::clientshot::RunTool(
        "ffmpeg", {"-v", "error", "-i", folder + "/video.pvx", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    QByteArray red(160 * 90 * 3, 0);
    for (int i = 0; i < red.size(); i += 3)
        red[i] = char(255);
    const int frames = decoded.size() / red.size();
    ASSERT_GE(frames, 1);
    ASSERT_EQ(decoded.size(), frames * red.size());
    for (const int frame : {0, frames / 2, frames - 1})
        EXPECT_GE(zdtest::clientshot::LumaPsnr(decoded.mid(frame * red.size(), red.size()), red), 45.0) << frame;

    // The shot as a clip of the sequence: the sequence viewer shows the rendered video. The shot
    // is one colour, so a patch at the centre of the clip's drawn picture is compared with the
    // patch at the centre of the decoded frame. The second shot's clip is drawn from its record's
    // green video where it stands.
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    QApplication::setActiveWindow(editor.window.get());
    const auto sequenceModel = std::dynamic_pointer_cast<kesp::ui::sequence::SequenceModel>(
        screen->PanelManager().Model(kesp::ui::common::PanelTypeEditor));
    ASSERT_TRUE(sequenceModel);
    // The editing panel's tab clicked: the sequence becomes the timeline the viewer shows.
    auto* editingPanel = dynamic_cast<SequenceTimelinePanel*>(screen->PanelManager().Panel(common::PanelTypeEditor));
    ASSERT_TRUE(editingPanel && editingPanel->Content());
    ASSERT_TRUE(ClickPanelsTab(editingPanel)) << "the editing panel's tab";
    auto* viewerPanel = dynamic_cast<ViewerPanel*>(screen->PanelManager().Panel(common::PanelTypeViewer));
    ASSERT_TRUE(viewerPanel);
    kesp::ui::viewer::OpenGLView* view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            kesp::ui::viewer::SequenceViewerPanelWidget* shown = viewerPanel->SequenceViewer();
            view = shown && shown->isVisible() && !shown->Views().empty() ? shown->Views().front() : nullptr;
            return view && view->isVisible() && view->width() > 100 && view->height() > 100;
        },
        10000))
        << "the viewer shows the sequence";
    QTest::qWait(500); // the docks settle the view's size
    // The playhead moved by clicks on the sequence viewer's transport buttons: back to the first
    // frame, then on a frame a click.
    const auto clickTransport = [&](const char* name) {
        QToolButton* button = nullptr;
        for (QToolButton* each : viewerPanel->SequenceViewer()->findChildren<QToolButton*>(QLatin1String(name)))
            if (each->isVisible() && each->isEnabled())
                button = each;
        ASSERT_TRUE(button) << name << " can be clicked";
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    };
    const auto stepTo = [&](int frame) {
        if (sequenceModel->PlayheadFrame() > frame) {
            ASSERT_NO_FATAL_FAILURE(clickTransport("toolButtonFirstFrame"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return sequenceModel->PlayheadFrame() == 0; }, 10000));
        }
        while (sequenceModel->PlayheadFrame() < frame) {
            const int at = sequenceModel->PlayheadFrame();
            ASSERT_NO_FATAL_FAILURE(clickTransport("toolButtonNextFrame"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return sequenceModel->PlayheadFrame() == at + 1; }, 10000))
                << "the next frame after " << at;
        }
    };
    const int lastShown = std::min(frames, 10) - 1;
    // From frame 1: a playhead set to where it already stands asks for no picture.
    for (const int frame : {1, lastShown / 2, lastShown}) {
        ASSERT_NO_FATAL_FAILURE(stepTo(frame));
        const QByteArray expected = FramePatch(decoded.mid(frame * red.size(), red.size()));
        double psnr = 0.0;
        (void)QTest::qWaitFor(
            [&] {
                const QByteArray shown = ViewPatch(view);
                return shown.size() == expected.size()
                    && (psnr = zdtest::clientshot::LumaPsnr(shown, expected)) >= 45.0;
            },
            30000);
        EXPECT_GE(psnr, 45.0) << "frame " << frame;
    }
    QByteArray greenPatch;
    for (int i = 0; i < 16 * 16; ++i)
        greenPatch.append(char(0)).append(char(255)).append(char(0));
    ASSERT_NO_FATAL_FAILURE(stepTo(15));
    double greenPsnr = 0.0;
    (void)QTest::qWaitFor(
        [&] {
            const QByteArray shown = ViewPatch(view);
            return shown.size() == greenPatch.size()
                && (greenPsnr = zdtest::clientshot::LumaPsnr(shown, greenPatch)) >= 45.0;
        },
        30000);
    EXPECT_GE(greenPsnr, 45.0) << "the second shot's clip is drawn from its record, not live (blue)";

    // Frames cached before the pre-render goes or comes are not shown after it. The clips' frames
    // are cached by a click on the editing panel's cache button (a modal progress box until every
    // frame is cached), and the playhead is moved to a cached frame, shown from the cache. The
    // plane is recoloured behind the commands' back, so that nothing is dropped with it and the
    // live shot differs from what was cached: every edit a user can make of what the shot shows
    // (its plane's settings, a row of the shot's tree, the shot's own settings) drops the
    // sequence's cached frames over the shot's clip and the shot's pre-render with it, after
    // which these checks would hold whatever the pre-render's coming or going did.
    kesp::ui::viewer::RenderManager* renderer = editor.document->RenderManager().get();
    ASSERT_TRUE(renderer && renderer->Cache().IsAvailable());
    QToolButton* cacheButton = editingPanel->Content()->Button(QStringLiteral("toolButtonTimelineRenderCache"));
    ASSERT_TRUE(cacheButton);
    const kesp::ledra::FrameBlockList clips{{0, 20}};
    constexpr int kCachedFrame = 2;
    const auto cacheAndShowCachedFrame = [&](int frame) {
        ASSERT_TRUE(ShowPanelByItsTab(editingPanel)) << "the editing panel's tab";
        ASSERT_TRUE(QTest::qWaitFor([&] { return cacheButton->isVisible() && cacheButton->isEnabled(); }, 10000))
            << "the editing panel's cache button can be clicked: shown " << cacheButton->isVisible() << ", enabled "
            << cacheButton->isEnabled();
        QTest::mouseClick(cacheButton, Qt::LeftButton, Qt::NoModifier, cacheButton->rect().center());
        EXPECT_EQ(renderer->CachedFrames(project->Sequence()->ID(), clips, renderer->Cache().Quality()), clips);
        ASSERT_NO_FATAL_FAILURE(stepTo(frame - 1));
        QSignalSpy completed(renderer, &kesp::ui::viewer::RenderManager::RenderCompleted);
        ASSERT_NO_FATAL_FAILURE(stepTo(frame));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !completed.isEmpty(); }, 60000));
        EXPECT_TRUE(!completed.isEmpty() && completed.last().at(1).toBool()) << "frame " << frame << " from the cache";
    };
    const auto solidPatch = [](int r, int g, int b) {
        QByteArray rgb;
        for (int i = 0; i < 16 * 16; ++i)
            rgb.append(char(r)).append(char(g)).append(char(b));
        return rgb;
    };
    const auto showsPatch = [&](const QByteArray& expected) {
        double psnr = 0.0;
        (void)QTest::qWaitFor(
            [&] {
                const QByteArray shown = ViewPatch(view);
                return shown.size() == expected.size()
                    && (psnr = zdtest::clientshot::LumaPsnr(shown, expected)) >= 45.0;
            },
            30000);
        return psnr;
    };
    // The pre-render goes: the live yellow plane at the frame cached from the red pre-render.
    cacheAndShowCachedFrame(kCachedFrame);
    EXPECT_GE(showsPatch(solidPatch(255, 0, 0)), 45.0) << "the cached pre-render";
    plane->SetColor(kesp::ledra::KespColor(1.0f, 1.0f, 0.0f, 1.0f, false));
    ASSERT_TRUE(pick(QStringLiteral("Remove Pre-Render(s)")));
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot), nullptr);
    EXPECT_FALSE(QDir(folder).exists()) << "removed with its folder";
    EXPECT_GE(showsPatch(solidPatch(255, 255, 0)), 45.0) << "the live shot, not the cached red pre-render";

    // A pre-render comes: made again with the plane green, it is shown at the frame cached from
    // the live yellow shot, and stays ready.
    cacheAndShowCachedFrame(kCachedFrame + 1);
    EXPECT_GE(showsPatch(solidPatch(255, 255, 0)), 45.0) << "the cached live shot";
    plane->SetColor(kesp::ledra::KespColor(0.0f, 1.0f, 0.0f, 1.0f, false));
    ASSERT_TRUE(pick(QStringLiteral("Make Pre-Render(s)")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto again = kesp::ledra::PreRenderOf(*shot);
            return again
                && (again->State() == AssetProxy::ProxyState_Ready || again->State() == AssetProxy::ProxyState_Failed);
        },
        120000));
    const auto renewed = kesp::ledra::PreRenderOf(*shot);
    ASSERT_EQ(renewed->State(), AssetProxy::ProxyState_Ready);
    EXPECT_GE(showsPatch(solidPatch(0, 255, 0)), 45.0) << "the new pre-render, not the cached yellow";
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot), renewed) << "the pre-render stays";
    EXPECT_EQ(renewed->State(), AssetProxy::ProxyState_Ready);
    folder = QFileInfo(QString::fromStdWString(renewed->VideoAssetPath())).absolutePath();

    // "Remove Pre-Render(s)" drops it with its folder.
    ASSERT_TRUE(pick(QStringLiteral("Remove Pre-Render(s)")));
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot), nullptr);
    EXPECT_FALSE(QDir(folder).exists());
    manager->CancelAll();
}

// The same road from a clip of the shot on the editing panel's timeline: the clip right-clicked,
// "Pre-Render" ▸ "Make Pre-Render(s)" picked with the keyboard, the built client rendering the
// shot, and "Remove Pre-Render(s)" from the clip's menu dropping it with its folder.
TEST(PreRenderEndToEnd, AClipOfTheShotIsPreRenderedFromItsMenuOnTheTimeline)
{
    zdtest::TempFolder saved;
    ShotIds ids;
    const QString path = WriteShotProject(saved, false, ids);
    // The edition whose layout has the editing panel; Mesa's software renderer offers no core
    // profile to the panel of this layout that asks.
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    Editor editor(false, 6000);
    zdtest::MediaServices media(editor);
    GiveRenderServices(editor);
    const QString root = editor.folder.Path("Pre-Renders");
    ASSERT_TRUE(QDir().mkpath(root));
    kesp::ui::common::KespUserPref::SetValue("Options", "PreRenderDirectoryPath", root);
    auto manager = std::make_shared<PreRenderManager>(editor.document, std::make_shared<BuiltClientPreRenders>());
    editor.document->SetPreRenderManager(manager);

    DazezovScreen* screen = OpenProjectsScreen(editor, path);
    ASSERT_TRUE(screen) << "File > Open... and its dialog";
    const auto shot =
        std::dynamic_pointer_cast<kesp::ledra::CompositionAsset>(editor.Project()->Assets().GetByID(ids.shot));
    ASSERT_TRUE(shot);
    QApplication::setActiveWindow(editor.window.get());
    auto* panel = dynamic_cast<SequenceTimelinePanel*>(screen->PanelManager().Panel(common::PanelTypeEditor));
    ASSERT_TRUE(panel && panel->Content());
    const auto track = editor.Project()->Sequence()->VideoTracks().at(0);
    for (Tab* tab : editor.window->findChildren<Tab*>())
        if (tab->Panel() == panel)
            QTest::mouseClick(tab, Qt::LeftButton);
    sequence::VideoTimelineGpxView* timeline = panel->Content()->VideoTimeline();
    ASSERT_TRUE(timeline);
    QTRY_VERIFY_WITH_TIMEOUT(timeline->isVisible() && timeline->viewport()->width() > 200, 10000);
    sequence::SequenceTrackGpxItem* row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = timeline->TrackRowItem(track->ID())) != nullptr, 10000);
    const auto pointAt = [&](int frame) {
        const int y = timeline->mapFromScene(row->sceneBoundingRect().center()).y();
        return QPoint(int(std::lround(timeline->ViewXOfFrame(frame + 0.5))), y);
    };
    const auto pick = [&](const QString& entry) {
        QTest::mouseClick(timeline->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(5)); // selects the clip
        return PickFromContextMenu(timeline->viewport(), pointAt(5), {QStringLiteral("Pre-Render"), entry});
    };

    ASSERT_TRUE(pick(QStringLiteral("Make Pre-Render(s)")));
    ASSERT_NE(kesp::ledra::PreRenderOf(*shot), nullptr) << "the record is made with the request";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto record = kesp::ledra::PreRenderOf(*shot);
            return record
                && (record->State() == AssetProxy::ProxyState_Ready
                    || record->State() == AssetProxy::ProxyState_Failed);
        },
        120000));
    const auto record = kesp::ledra::PreRenderOf(*shot);
    ASSERT_EQ(record->State(), AssetProxy::ProxyState_Ready);
    const QString folder = QFileInfo(QString::fromStdWString(record->VideoAssetPath())).absolutePath();
    EXPECT_EQ(QFileInfo(folder).dir().canonicalPath(), QDir(root).canonicalPath());
    EXPECT_TRUE(QFile::exists(folder + "/video.pvx"));
    EXPECT_TRUE(QFile::exists(folder + "/audio.mp4"));

    ASSERT_TRUE(pick(QStringLiteral("Remove Pre-Render(s)")));
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot), nullptr);
    EXPECT_FALSE(QDir(folder).exists());
    manager->CancelAll();
}
