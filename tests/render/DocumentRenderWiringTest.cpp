// The document's wiring of its render manager, with a real render thread on Mesa under Xvfb:
// the thread starts once the plug-in manager is there, the project follows the document, the
// signal hub is connected and automatic caching is switched on from the preferences.

#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"
#include "support/TempFolder.h"

#include "RenderThreadDoubles.h"

#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "render/GlarnThread.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

class DocumentRenderWiringTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        context = zdtest::SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(0, 50);
        plugins = std::make_shared<zdtest::RecordingPluginManager>();
    }

    std::shared_ptr<RenderManager> MakeManager(bool cacheAvailable)
    {
        return std::make_shared<RenderManager>(context, nullptr, cacheAvailable, false);
    }

    /// A view request of the shot; true when the render thread rendered it.
    bool ShotRenders(RenderManager& manager)
    {
        auto proxy = MakeCompositionProxy(model, 0, nullptr);
        proxy->RecreateView(32, 24, 1);
        QSignalSpy completed(&manager, &RenderManager::RenderCompleted);
        manager.RenderCompositionView(shot->ID(), 0, {proxy});
        manager.Thread()->Wait();
        return completed.count() == 1 || completed.wait(10000);
    }

    std::shared_ptr<kesp::ui::common::KespRenderContext> context;
    std::shared_ptr<zdtest::RecordingPluginManager> plugins;
};

/// A manager that logs the document's calls, in order, before doing them.
class RecordingManager : public RenderManager {
public:
    using RenderManager::RenderManager;
    std::vector<std::string> log;
    void SetCacheDatabase(const std::shared_ptr<kesp::ledra::CacheDBManager>& database) override
    {
        log.push_back("cache database");
        RenderManager::SetCacheDatabase(database);
    }
    void SetSignals(const std::shared_ptr<kesp::ui::common::KespSignals>& hub) override
    {
        log.push_back("signals");
        RenderManager::SetSignals(hub);
    }
    void SetPluginManager(const std::shared_ptr<kesp::ledra::AbstractPluginManager>& manager) override
    {
        log.push_back(Thread()->IsRunning() ? "plug-in manager (running)" : "plug-in manager");
        RenderManager::SetPluginManager(manager);
    }
    void SetProject(const std::shared_ptr<kesp::ledra::Project>& project) override
    {
        log.push_back(Thread()->IsRunning() ? "project (running)" : "project");
        RenderManager::SetProject(project);
    }
};

} // namespace

// The document wires its manager in order: the plug-in manager (the render thread then starts,
// having had its offline image), the project, the signal hub; later arrivals follow.
TEST_F(DocumentRenderWiringTest, TheDocumentsWiringOrder)
{
    zdtest::TempFolder folder;
    std::string error;
    const auto cache = kesp::ledra::CacheDBManager::Create(1, folder.Path("timeline.db").toStdWString(),
                                                           folder.Path("frames").toStdWString(), &error, 1);
    ASSERT_TRUE(cache) << error;
    document->SetPluginManager(plugins);
    document->SetTimelineCache(cache);
    auto manager = std::make_shared<RecordingManager>(context, nullptr, false, false);
    document->SetRenderManager(manager);
    EXPECT_EQ(manager->log,
              (std::vector<std::string>{"plug-in manager", "cache database", "project (running)", "signals"}));
    EXPECT_TRUE(manager->Thread()->IsRunning());
    manager->log.clear();
    document->SetProject(kesp::ledra::Project::Create(shot->Settings()));
    document->SetPluginManager(std::make_shared<zdtest::RecordingPluginManager>());
    EXPECT_EQ(manager->log, (std::vector<std::string>{"project (running)"})) << "a second plug-in manager is ignored";
}

// A manager given before the plug-in manager waits for it; the render thread starts when the
// document gets one, and the manager follows the document's project.
// A timeline cache set after the manager reaches it; a second one is ignored.
TEST_F(DocumentRenderWiringTest, ALaterTimelineCacheReachesTheManager)
{
    auto manager = std::make_shared<RecordingManager>(context, nullptr, false, false);
    document->SetRenderManager(manager);
    manager->log.clear();
    zdtest::TempFolder folder;
    std::string error;
    const auto cache = kesp::ledra::CacheDBManager::Create(1, folder.Path("timeline.db").toStdWString(),
                                                           folder.Path("frames").toStdWString(), &error, 1);
    ASSERT_TRUE(cache) << error;
    document->SetTimelineCache(cache);
    document->SetTimelineCache(cache);
    EXPECT_EQ(manager->log, std::vector<std::string>{"cache database"});
}

TEST_F(DocumentRenderWiringTest, LaterArrivalsReachTheManager)
{
    auto manager = MakeManager(false);
    document->SetRenderManager(manager);
    EXPECT_EQ(document->RenderManager(), manager);
    EXPECT_FALSE(manager->Thread()->IsRunning()) << "no plug-in manager yet";

    document->SetPluginManager(plugins);
    EXPECT_TRUE(manager->Thread()->IsRunning());
    EXPECT_FALSE(plugins->renderer.expired()) << "the engine's renderer was handed over";
    EXPECT_TRUE(ShotRenders(*manager)) << "the document's project reached the render thread";

    // A second manager is ignored.
    document->SetRenderManager(MakeManager(false));
    EXPECT_EQ(document->RenderManager(), manager);

    // A new project of the document reaches the render thread; the old shot is not in it.
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    proxy->RecreateView(32, 24, 1);
    const auto oldShot = shot;
    document->SetProject(kesp::ledra::Project::Create(shot->Settings()));
    QSignalSpy completed(manager.get(), &RenderManager::RenderCompleted);
    manager->RenderCompositionView(oldShot->ID(), 0, {proxy});
    manager->Thread()->Wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(completed.count(), 0);
}

// With the plug-in manager and project there first, the wiring starts the thread at once, connects
// the hub (a dropped request is asked for again through it) and switches automatic caching on
// from the preference with its delay, so that the hub hears a caching request after a render.
TEST_F(DocumentRenderWiringTest, WiringWithEverythingPresent)
{
    document->SetPluginManager(plugins);
    kesp::ui::common::KespUserPref::SetAutoCacheRenderDelaySeconds(1);
    auto manager = MakeManager(true);
    document->SetRenderManager(manager);
    ASSERT_TRUE(manager->Thread()->IsRunning());

    QSignalSpy requests(document->Signals().get(), &kesp::ui::common::KespSignals::RequestRender);
    manager->SetRenderingEnabled(false);
    manager->RenderCompositionView(shot->ID(), 0, {});
    manager->SetRenderingEnabled(true);
    manager->RequestRenderIfPending();
    EXPECT_EQ(requests.count(), 1);

    QSignalSpy autoCache(document->Signals().get(), &kesp::ui::common::KespSignals::RequestTimelineAutoCache);
    ASSERT_TRUE(ShotRenders(*manager));
    EXPECT_TRUE(autoCache.count() > 0 || autoCache.wait(15000));
}

// Before a media asset's files are deleted, the render copy's asset lets go of its cached media
// files (and deletes them); the live asset is the media handler's business.
TEST_F(DocumentRenderWiringTest, DeletedMediaFilesLeaveTheRenderCopy)
{
    zdtest::TempFolder folder;
    const QString cacheFile = folder.Path("clip.vfr");
    {
        QFile file(cacheFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("frame times");
    }
    auto media = kesp::ledra::MediaAsset::Create(folder.Path("clip.mp4").toStdWString());
    media->SetVFRCacheFile(cacheFile.toStdWString(), std::make_shared<const std::vector<std::int64_t>>(2, 40));
    project->Assets().All().PushBack(media);
    document->SetPluginManager(plugins);
    auto manager = MakeManager(false);
    document->SetRenderManager(manager);
    ASSERT_TRUE(ShotRenders(*manager));
    const auto copy = manager->Thread()->RenderCopy();
    ASSERT_TRUE(copy);
    const auto copied = std::dynamic_pointer_cast<kesp::ledra::MediaAsset>(copy->Assets().GetByID(media->ID()));
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->VFRCacheFilename(), cacheFile.toStdWString());

    emit document->Signals()->WillDeleteMediaFiles(media);
    EXPECT_TRUE(copied->VFRCacheFilename().empty());
    EXPECT_FALSE(QFile::exists(cacheFile));
    EXPECT_EQ(media->VFRCacheFilename(), cacheFile.toStdWString());
    emit document->Signals()->WillDeleteMediaFiles(nullptr);
}
