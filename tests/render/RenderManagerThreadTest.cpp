#include "support/TempFolder.h"

#include "RenderThreadDoubles.h"

#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/media/MediaPath.h"
#include "engines/ledra/project/Project.h"
#include "render/GlarnThread.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using namespace kesp::ui::viewer;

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
