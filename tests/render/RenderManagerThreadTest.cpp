#include "support/EncodedFrames.h"
#include "support/TempFolder.h"

#include "RenderThreadDoubles.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/media/MediaPath.h"
#include "engines/ledra/project/Project.h"
#include "render/EncodedFrameCacheItem.h"
#include "render/GlarnThread.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "render/TimelineFrameCache.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

using namespace kesp::ui::viewer;
using kesp::ledra::FrameBlockList;

namespace {

// The centre texel of a blocking snapshot of the shot, through the manager and its render thread.
std::array<int, 4> Centre(RenderManager& manager, const std::shared_ptr<kesp::ledra::CompositionAsset>& shot)
{
    kesp::glarn::FrameRequest request;
    request.width = 32;
    request.height = 24;
    std::array<int, 4> centre{-1, -1, -1, -1};
    request.deliver = [&](const void* pixels, int, int, int rowBytes) {
        const auto* p = static_cast<const std::uint8_t*>(pixels) + 12 * rowBytes + 16 * 4;
        centre = {p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(manager.RenderCompositionSnapshot(shot, 0, request), 0);
    return centre;
}

} // namespace

// The manager's blocking renders and engine commands run on the render thread, in order: a
// rewritten picture shows after the manager asked the engine to drop its pixels. (The engine
// also drops its pixels whenever its render project changes, which every job's project scope
// does, so the old pixels cannot be seen surviving between two snapshots.)
TEST(RenderManagerThread, ARewrittenPictureShowsAfterRemovePixelData)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("changing.png");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(image.save(path));

    kesp::ledra::AudioVideoSettings settings;
    settings.SetWidth(32);
    settings.SetHeight(24);
    auto project = kesp::ledra::Project::Create(settings);
    auto shot = kesp::ledra::CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    auto picture = kesp::ledra::ImageAsset::Create(path.toStdWString());
    project->Assets().All().PushBack(picture);
    auto layer = kesp::ledra::AssetLayer::Create(picture->ID(), L"Picture", 0, 100, true, false);
    layer->SetParentCompositionID(shot->ID());
    shot->Layers().Insert(0, layer);

    zdtest::StartedThread started;
    ASSERT_TRUE(started.thread->IsRunning());
    RenderManager manager(started.thread);
    manager.SetProject(project);
    EXPECT_EQ(Centre(manager, shot), (std::array<int, 4>{255, 0, 0, 255}));

    image.fill(qRgb(0, 255, 0));
    ASSERT_TRUE(image.save(path));
    manager.RemovePixelData(kesp::ledra::MediaPath::CreateFilePath(path.toStdWString()));
    EXPECT_EQ(Centre(manager, shot), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_FALSE(manager.IsRenderThread()) << "asked from the GUI thread";
}

TEST(RenderManagerThread, AManagerMakesItsOwnRenderThreadFromTheThreadsArguments)
{
    RenderManager manager(zdtest::SharedGLContext(), nullptr, true, false);
    ASSERT_TRUE(manager.Thread());
    EXPECT_FALSE(manager.Thread()->IsRunning()) << "not before both readiness steps";
    EXPECT_TRUE(manager.Cache().IsAvailable());
    manager.Thread()->SetOfflineMediaImage(QImage());
    manager.SetPluginManager(std::make_shared<zdtest::RecordingPluginManager>());
    EXPECT_TRUE(manager.Thread()->IsRunning());
}

// The frame files back the render thread's frame cache: the database given to the manager
// reaches them, the project switch loads the project's frames, and a change the project reports
// drops the nesting shot's frames from the files and tells the timeline views.
TEST(RenderManagerThread, ChangedFramesLeaveTheFrameFiles)
{
    zdtest::TempFolder folder;
    std::string error;
    auto database = kesp::ledra::CacheDBManager::Create(1, folder.Path("timeline.db").toStdWString(),
                                                        folder.Path("frames").toStdWString(), &error, 1);
    ASSERT_TRUE(database) << error;
    kesp::ledra::AudioVideoSettings settings;
    auto project = kesp::ledra::Project::Create(settings);
    auto inner = kesp::ledra::CompositionAsset::Create(L"Inner", settings);
    auto outer = kesp::ledra::CompositionAsset::Create(L"Outer", settings);
    project->Assets().All().PushBack(inner);
    project->Assets().All().PushBack(outer);
    outer->Layers().PushBack(kesp::ledra::AssetLayer::Create(inner->ID(), L"Nested", 10, 20, true, false));

    auto thread = std::make_shared<GlarnThread>(zdtest::SharedGLContext(), nullptr, false);
    RenderManager manager(thread, true);
    manager.SetCacheDatabase(database);
    manager.SetProject(project);
    const FrameQuality quality = manager.Cache().Quality();
    auto item = zdtest::EncodedFrameItem(16, std::vector<std::uint8_t>(16, 7));
    thread->WithFrameCache([&](TimelineFrameCache& cache) {
        ASSERT_TRUE(cache.Files().IsDatabaseAvailable());
        for (int f : {5, 12, 25})
            EXPECT_EQ(cache.Files().Insert(true, outer->ID(), f, quality, item), 0);
    });
    EXPECT_EQ(manager.CachedFrames(outer->ID(), {{0, 30}}, quality), (FrameBlockList{{5, 1}, {12, 1}, {25, 1}}));

    QSignalSpy removed(&manager.Cache(), &RenderCache::CacheFramesRemoved);
    project->DirtyCompositionFrames(inner->ID(), {{0, 3}});
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].value<qvtl::QvID>(), outer->ID());
    EXPECT_EQ(removed[0][1].value<FrameBlockList>(), (FrameBlockList{{12, 1}}));
    EXPECT_EQ(manager.CachedFrames(outer->ID(), {{0, 30}}, quality), (FrameBlockList{{5, 1}, {25, 1}}));
}

// The 3D model dialog's preview is a blocking render of the dialog's own project: the effect
// runtime hears its begin, the dialog's project for its length, and its end. (The engine draws
// no 3D model previews yet, so the view's pixels are not looked at.)
TEST(RenderManagerThread, ModelViewerRendersFromTheDialogsProject)
{
    kesp::ledra::AudioVideoSettings settings;
    settings.SetWidth(32);
    settings.SetHeight(24);
    auto dialogProject = kesp::ledra::Project::Create(settings);
    auto shot = kesp::ledra::CompositionAsset::Create(L"Shot", settings);
    dialogProject->Assets().All().PushBack(shot);
    auto solid = kesp::ledra::SolidAsset::Create(L"Red", kesp::ledra::KespColor(1, 0, 0, 1, false), 32, 24, 1.0);
    dialogProject->Assets().All().PushBack(solid);
    auto layer = kesp::ledra::AssetLayer::Create(solid->ID(), L"Model", 0, 100, true, false);
    layer->SetParentCompositionID(shot->ID());
    shot->Layers().Insert(0, layer);

    auto plugins = std::make_shared<zdtest::RecordingPluginManager>();
    zdtest::StartedThread started(plugins);
    RenderManager manager(started.thread);
    manager.SetPluginManager(plugins);
    auto view = kesp::glarn::GlarnView::Create(32, 24, 1, 1000);
    ASSERT_TRUE(view);
    {
        std::lock_guard<std::mutex> lock(plugins->mutex);
        plugins->calls.clear();
    }
    manager.RenderModelViewer(dialogProject, shot, layer, view);
    std::lock_guard<std::mutex> lock(plugins->mutex);
    EXPECT_EQ(plugins->calls, (std::vector<std::string>{"begin", "project false", "none false", "end"}));
    EXPECT_FALSE(started.thread->Engine()->IsRenderInModel3DDialog()) << "the dialog mode ends with the render";
}

// The save flow's hand-over: a frame cached while the project had unsaved changes survives the
// next project switch only when the manager told the frame files that the project was saved
// under its file name (and only when the timeline cache is available).
TEST(RenderManagerThread, ASavedProjectKeepsItsCachedFrames)
{
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available ? "cache available" : "cache not available");
        zdtest::TempFolder folder;
        std::string error;
        auto database = kesp::ledra::CacheDBManager::Create(1, folder.Path("timeline.db").toStdWString(),
                                                            folder.Path("frames").toStdWString(), &error, 1);
        ASSERT_TRUE(database) << error;
        kesp::ledra::AudioVideoSettings settings;
        auto project = kesp::ledra::Project::Create(settings);
        auto shot = kesp::ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);

        auto thread = std::make_shared<GlarnThread>(zdtest::SharedGLContext(), nullptr, false);
        RenderManager manager(thread, available);
        manager.SetCacheDatabase(database);
        manager.SetProject(project);
        const FrameQuality quality = manager.Cache().Quality();
        auto item = zdtest::EncodedFrameItem(16, std::vector<std::uint8_t>(16, 7));
        thread->WithFrameCache(
            [&](TimelineFrameCache& cache) { EXPECT_EQ(cache.Files().Insert(true, shot->ID(), 5, quality, item), 0); });

        const QString file = folder.Path("saved.zavpx");
        {
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::WriteOnly));
            written.write("<Project/>");
        }
        manager.ProjectSaved(file.toStdWString());
        project->SetFilename(file.toStdWString());
        thread->WithFrameCache([](TimelineFrameCache& cache) { cache.Files().WaitForWorker(); });
        manager.SetProject(project);
        thread->WithFrameCache([](TimelineFrameCache& cache) { cache.Files().WaitForWorker(); });
        EXPECT_EQ(manager.CachedFrames(shot->ID(), {{0, 10}}, quality),
                  (available ? FrameBlockList{{5, 1}} : FrameBlockList{}));
    }
}
