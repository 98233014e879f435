// A pre-render as the user makes it in the real main window: the shot chosen in the bin, "Make
// Pre-Render(s)" from its pre-render menu, the built render client rendering it into the task's
// folder, the record following the task to its end; then saved with the project, and dropped
// with its folder when the user removes it.

#include "../../media/MediaEndToEnd.h"
#include "../../renderclient/ClientShot.h"

#include "app/KespUserPref.h"
#include "common/AssetInfo.h"
#include "common/AsyncTaskQueue.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "exporter/ClientProcessManager.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaTreeWidget.h"
#include "prerender/PreRenderManager.h"
#include "prerender/PreRenderTask.h"
#include "widgets/AssetPreRenderMenu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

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

} // namespace

TEST(PreRenderEndToEnd, AShotIsPreRenderedFromTheBinInTheBuiltClient)
{
    Editor editor;
    zdtest::MediaServices media(editor);
    const QString root = editor.folder.Path("Pre-Renders");
    ASSERT_TRUE(QDir().mkpath(root));
    kesp::ui::common::KespUserPref::SetValue("Options", "PreRenderDirectoryPath", root);
    auto manager = std::make_shared<PreRenderManager>(editor.document, std::make_shared<BuiltClientPreRenders>());
    editor.document->SetPreRenderManager(manager);

    editor.window->NewProject();
    kesp::ui::media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    // A 160 x 90 shot holding a red 200 x 100 plane, made as the bin makes one around an asset.
    auto plane =
        kesp::ledra::SolidAsset::Create(L"Plane", kesp::ledra::KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 200, 100, 1.0);
    editor.Project()->Assets().All().PushBack(plane);
    kesp::ui::common::CompositionAssetInfo info;
    info.name = L"Shot";
    info.width = 160;
    info.height = 90;
    info.duration = 10;
    const auto shot = std::dynamic_pointer_cast<kesp::ledra::CompositionAsset>(editor.Project()->Assets().GetByID(
        kesp::ui::media::MediaCommon::MakeCompositeShot(content->Tree()->Model(), info, nullptr, plane)));
    ASSERT_TRUE(shot);
    QTRY_VERIFY_WITH_TIMEOUT(content->Tree()->AssetRowCount() >= 1, 10000);
    content->Tree()->SelectItems({shot->ID()});
    auto* menu = static_cast<kesp::ui::common::AssetPreRenderMenu*>(content->Actions()->PreRenderMenu());
    ASSERT_TRUE(menu);
    QAction* make = menu->MakeAction();
    ASSERT_TRUE(make && make->isEnabled());
    EXPECT_EQ(make->text(), QStringLiteral("Make Pre-Render(s)"));
    make->trigger();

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
    const QString folder = QFileInfo(QString::fromStdWString(record->VideoAssetPath())).absolutePath();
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

    // "Remove Pre-Render(s)" drops it with its folder.
    content->Tree()->SelectItems({});
    content->Tree()->SelectItems({shot->ID()});
    QAction* remove = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Remove Pre-Render(s)"))
            remove = action;
    ASSERT_TRUE(remove && remove->isEnabled());
    remove->trigger();
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot), nullptr);
    EXPECT_FALSE(QDir(folder).exists());
    manager->CancelAll();
}
