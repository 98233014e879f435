// The proxy and pre-render entries of a composite-shot panel's layer context menu reach the
// document's own managers: "Proxy" > "Performance" on a video layer makes the video's proxy
// with the transcoder, "None" drops it; "Pre-Render" > "Make Pre-Render(s)" on a nested shot's
// layer queues its pre-render in the render client, "Remove Pre-Render(s)" takes it back.

#include "prerender/ServiceMenus.h"

#include "common/DataType.h"
#include "common/settings/KespUserPref.h"
#include "composition/actions/CompositionActions.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "prerender/PreRenderManager.h"
#include "prerender/PreRenderTask.h"
#include "prerender/ProxyMediaManager.h"
#include "prerender/ProxyMediaMenu.h"
#include "projectio/MediaHandler.h"
#include "tests/support/GTestQtTry.h"
#include "tests/support/QtTestEnvironment.h"
#include "tests/support/ShotModelFixture.h"
#include "tests/support/TempFolder.h"
#include "widgets/AssetPreRenderMenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using kesp::ledra::AssetProxy;
using kesp::ledra::MediaAsset;
using kesp::ui::common::KespUserPref;
using Actions = kesp::ui::composition::CompositionActions;

bool RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    return QTest::qWaitFor(condition, milliseconds * zdtest::kWaitScale);
}

class ServiceMenusInPanel : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder.Path("proxies")));
        ASSERT_TRUE(QDir().mkpath(folder.Path("prerenders")));
        KespUserPref::SetValue("Options", "ProxyDirectoryPath", folder.Path("proxies"));
        KespUserPref::SetValue("Options", "PreRenderDirectoryPath", folder.Path("prerenders"));
        backend = tso::media::QvMediaBackend::InstallAsDefault();
        // 1 s of 320 x 180 at 25 frames a second.
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=1", "-c:v", "libx264",
                               "-pix_fmt", "yuv420p", folder.Path("clip.mp4")}));
        document->SetMediaHandler(kesp::ui::common::MediaHandler::Create());
        BuildShot(0, 100);

        video = MediaAsset::Create(folder.Path("clip.mp4").toStdWString());
        video->SetName(L"clip");
        project->MediaManager()->Adopt(video);
        project->Assets().All().PushBack(video);
        video->Open(backend);
        videoLayer = kesp::ledra::AssetLayer::Create(video->ID(), L"Clip", 0, 25, true, true);
        AddLayer(videoLayer);

        inner = kesp::ledra::CompositionAsset::Create(L"Inner", shot->Settings());
        project->Assets().All().PushBack(inner);
        innerLayer = kesp::ledra::AssetLayer::Create(inner->ID(), L"Inner", 0, 100, true, true);
        AddLayer(innerLayer);

        proxies = std::make_shared<kesp::ui::proxy::ProxyMediaManager>(
            document, kesp::ui::proxy::ProxyMediaManager::MediaSwitches{});
        document->SetProxyMediaManager(proxies);
        preRenders = std::make_shared<kesp::ui::prerender::PreRenderManager>(document, nullptr);
        document->SetPreRenderManager(preRenders);
        panel.resize(600, 400);
        panel.show();
        actions = Actions::Create(model, &panel, shot->ID());
    }
    void TearDown() override
    {
        actions.reset();
        if (proxies)
            proxies->CancelAll();
        if (preRenders)
            preRenders->CancelAll();
        document->SetProxyMediaManager(nullptr);
        document->SetPreRenderManager(nullptr);
        if (document->MediaHandler())
            document->MediaHandler()->CancelAll();
        kesp::ledra::AbstractMediaBackend::SetDefault(nullptr);
    }

    /// Right-clicks the selected layers' row kind: while the context menu is up, `submenu` must be
    /// one of its visible entries; `entry` of it is then chosen. Whether it was offered, enabled.
    bool ChooseFromLayerMenu(QMenu* submenu, QAction* entry)
    {
        // A menu closes at once when the application loses the focus. With no window manager the
        // focus comes back to the panel some time after the last menu closed: the panel has it
        // again before the next menu opens.
        panel.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
        bool offered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll.stop();
            offered = menu->actions().contains(submenu->menuAction()) && submenu->menuAction()->isVisible()
                && entry->isEnabled();
            if (offered)
                entry->trigger();
            menu->close();
        });
        poll.start(20);
        actions->BuildContextMenu(kesp::ui::common::TypeAssetLayer, nullptr, panel.mapToGlobal(QPoint(50, 50)));
        return offered;
    }

    zdtest::TempFolder folder;
    std::shared_ptr<tso::media::QvMediaBackend> backend;
    std::shared_ptr<MediaAsset> video;
    std::shared_ptr<kesp::ledra::AssetLayer> videoLayer, innerLayer;
    std::shared_ptr<kesp::ledra::CompositionAsset> inner;
    std::shared_ptr<kesp::ui::proxy::ProxyMediaManager> proxies;
    std::shared_ptr<kesp::ui::prerender::PreRenderManager> preRenders;
    QWidget panel;
    std::shared_ptr<Actions> actions;
};

TEST_F(ServiceMenusInPanel, TheProxyEntriesMakeAndDropTheVideosProxy)
{
    SelectLayers({videoLayer});
    kesp::ui::proxy::ProxyMediaMenu* menu = actions->ProxyMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ChooseFromLayerMenu(menu, menu->QualityAction(kesp::ledra::ProxyQuality_Performance)));
    const auto record = video->Proxy();
    ASSERT_NE(record, nullptr) << "the request reached the proxy manager";
    EXPECT_EQ(record->Quality(), kesp::ledra::ProxyQuality_Performance);
    ASSERT_TRUE(WaitFor([&] { return record->State() == AssetProxy::ProxyState_Ready; }, 60000))
        << "state " << record->State();
    ASSERT_TRUE(record->VideoAsset());
    EXPECT_EQ(record->VideoAsset()->Width(), 160) << "half the size for performance";

    // "None" drops the proxy and its folder.
    ASSERT_TRUE(ChooseFromLayerMenu(menu, menu->QualityAction(kesp::ledra::ProxyQuality_None)));
    ASSERT_TRUE(WaitFor([&] { return video->Proxy() == nullptr; }));
    EXPECT_TRUE(QDir(folder.Path("proxies")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ServiceMenusInPanel, ThePreRenderEntriesQueueAndRemoveTheNestedShotsPreRender)
{
    SelectLayers({innerLayer});
    kesp::ui::common::AssetPreRenderMenu* menu = actions->PreRenderMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(ChooseFromLayerMenu(menu, menu->RemoveAction())) << "nothing to remove yet";
    ASSERT_TRUE(ChooseFromLayerMenu(menu, menu->MakeAction()));
    ASSERT_NE(kesp::ledra::PreRenderOf(*inner), nullptr) << "the request reached the pre-render manager";
    ASSERT_EQ(preRenders->Tasks().size(), 1u);
    EXPECT_EQ(preRenders->Tasks().front()->Asset(), inner);
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot), nullptr);

    // With a record the menu offers its removal; the record goes with the task.
    ASSERT_TRUE(ChooseFromLayerMenu(menu, menu->RemoveAction()));
    ASSERT_TRUE(WaitFor([&] { return kesp::ledra::PreRenderOf(*inner) == nullptr; }));
}

} // namespace
