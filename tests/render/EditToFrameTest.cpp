// From an edit to the frame that shows it, with every real part on the way: a property command
// pushed on the document's undo stack, its message, the composite-shot view's request to the
// render manager, the render thread and engine, RenderCompleted, and the copy an OpenGL view makes.

#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"

#include "RenderThreadDoubles.h"

#include "commands/SetStaticPropertyValueCmd.h"
#include "common/CommandProcessor.h"
#include "common/Message.h"
#include "common/ModelObserverAdaptor.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"

#include <GL/glew.h>

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

// One size for the shot, the view and the copied texture, so that the centre pixel means the same
// place in all three.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

/// Stands in for the composite-shot viewer: every message of the shot's model asks for a frame.
class RequestingViewer : public kesp::ui::common::ModelObserverAdaptor<kesp::ui::common::CommonModel> {
public:
    // The manager is held by reference and must outlive the viewer; the proxy is shared.
    RequestingViewer(RenderManager& manager, qvtl::QvID shotId, std::shared_ptr<CompositionProxy> proxy)
        : m_manager(manager)
        , m_shotId(shotId)
        , m_proxy(std::move(proxy))
    {
    }
    // Counts the message, then asks for frame 0 whatever the message says. One edit may therefore
    // cause several renders.
    void OnMessage(const kesp::ui::common::Message&) override
    {
        ++messages;
        m_manager.RenderCompositionView(m_shotId, 0, {m_proxy});
    }
    int messages = 0;

private:
    RenderManager& m_manager;
    qvtl::QvID m_shotId;
    std::shared_ptr<CompositionProxy> m_proxy;
};

// The texture must be kWidth x kHeight, since the buffer is sized from the constants and not from
// the texture.
std::array<int, 4> CentreOf(const std::shared_ptr<qvtl::gl::QvTexture>& texture)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth * kHeight * 4));
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Pixel (32, 24) starts at byte (24 * 64 + 32) * 4 = 6272.
    const std::size_t at = (static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

class EditToFrameTest : public zdtest::ShotModelFixture { };

} // namespace

// Hiding the red plane with a property command: the view's copied frame goes from red to black.
TEST_F(EditToFrameTest, APushedPropertyCommandShowsInTheViewsCopiedFrame)
{
    const auto context = zdtest::SharedGLContext();
    ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
    document->SetRenderContext(context);
    BuildShot(0, 50);
    // This is a copy, so the new size takes effect only through SetSettings below.
    kesp::ledra::AudioVideoSettings settings = shot->Settings();
    settings.SetWidth(kWidth);
    settings.SetHeight(kHeight);
    shot->SetSettings(settings);
    // At 32 x 24 the plane is half the shot's width and height, enough to cover the centre pixel
    // that the test reads.
    auto solid = kesp::ledra::SolidAsset::Create(L"Red", kesp::ledra::KespColor(1, 0, 0, 1, false), 32, 24, 1.0);
    project->Assets().All().PushBack(solid);
    auto plane = kesp::ledra::AssetLayer::Create(solid->ID(), L"Plane", 0, 100, true, false);
    plane->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    shot->Layers().Insert(0, plane);

    auto plugins = std::make_shared<zdtest::RecordingPluginManager>();
    zdtest::StartedThread started(plugins);
    RenderManager manager(started.thread);
    manager.SetPluginManager(plugins);
    manager.SetProject(project);
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    proxy->RecreateView(kWidth, kHeight, 1);
    auto& panel = proxy->PanelState();
    // The render result is looked up under this identifier, and RenderCompleted carries it as its
    // first argument.
    const qvtl::QvID viewId = panel.ViewStateForPosition(panel.Layout(), proxy->ActivePosition());
    RequestingViewer viewer(manager, shot->ID(), proxy);
    // From here on the model's messages reach the viewer, and each one requests a frame.
    viewer.SetModel(model);

    // Framebuffer and vertex array objects are not shared between OpenGL contexts, so the copy
    // made on this thread uses its own and not the render thread's.
    auto gui = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
    auto frameBuffer = qvtl::gl::QvFrameBuffer::Create();
    auto shown =
        std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE);
    // Copies the latest result into the same texture each time, so a second call replaces what the
    // first one showed.
    const auto show = [&] {
        std::int64_t setupMs = 0;
        std::int64_t renderMs = 0;
        started.thread->CopyRenderResult(viewId, kWidth, kHeight, false, *frameBuffer, *gui->Shaders(),
                                         *gui->VertexArrayObject(), *gui->VertexBufferObject(), shown, setupMs,
                                         renderMs);
        return CentreOf(shown);
    };

    // The spy is connected before the request, or a quick render could complete unnoticed.
    QSignalSpy completed(&manager, &RenderManager::RenderCompleted);
    manager.RenderCompositionView(shot->ID(), 0, {proxy});
    ASSERT_TRUE(completed.wait(10000));
    EXPECT_EQ(show(), (std::array<int, 4>{255, 0, 0, 255}));

    kesp::ui::common::CommonModel::Push(
        model,
        new kesp::ui::common::SetStaticPropertyValueCmd(model, std::weak_ptr<kesp::ledra::AbstractLayer>(plane),
                                                        "opacity", kesp::ledra::PropertyValue(0.0f)));
    // No event loop runs between Push and this check, so the message has to arrive before Push
    // returns.
    EXPECT_GT(viewer.messages, 0) << "the command's message reached the viewer";
    // wait() sees only signals that come after it is called, so the count is checked first in case
    // the frame is already there.
    ASSERT_TRUE(completed.count() > 1 || completed.wait(10000));
    EXPECT_EQ(completed.last().at(0).value<qvtl::QvID>(), viewId);
    // With the plane's opacity at 0 the shot's opaque black background is left: alpha stays 255.
    EXPECT_EQ(show(), (std::array<int, 4>{0, 0, 0, 255})) << "the copied frame shows the edit";

    // Undo brings the plane back through the same road.
    const int before = completed.count();
    document->CommandProcessor().UndoStack()->undo();
    ASSERT_TRUE(completed.count() > before || completed.wait(10000));
    // The undo may have requested more than one frame. Waiting for the thread and then delivering
    // queued events lets them all finish before the last copy.
    started.thread->Wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(show(), (std::array<int, 4>{255, 0, 0, 255}));
    // Ends the viewer's requests while the manager it refers to and the model still exist.
    viewer.Detach();
}
