// Costs of the OpenGL view in a real panel:
//   one paint of a 1080p view showing a rendered 1080p frame without controls (the frame shown in
//   the canvas, canvas draw, resolve, present, glFinish) - goal: at most 6 times one full-screen
//   textured quad of that texture drawn in the same run;
//   a mouse move on the view that drags 20 selected layers through the X arrow, rendering
//   excluded - goal: median at most 1 ms;
//   a burst of 1,000 property messages through the panel's responder - goal: at most 20 us per
//   message, and one render request for the burst.
#include <GL/glew.h>

#include "ViewerBench.h"

#include "app/KespDocument.h"
#include "app/KespRenderContext.h"
#include "common/CommonModel.h"
#include "common/PropertyChangeMsg.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/PluginManager.h"
#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"
#include "viewer/CanvasTarget.h"
#include "viewer/OpenGLView.h"
#include "viewer/TimelineProxies.h"
#include "viewer/ViewResponder.h"
#include "viewer/ViewerPanelWidget.h"
#include "viewer/controls/ArrowControl.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/view/VBOCache.h"
#include "viewer/view/View.h"
#include "viewer/view/ViewDrawing.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

double g_paintMs = 0.0;
double g_quadMs = 0.0;
double g_moveUs = 0.0;
double g_messageUs = 0.0;
double g_turnMs = 0.0;
int g_burstRenders = -1;

struct ViewScene {
    explicit ViewScene(int layerCount)
    {
        using namespace kesp::ledra;
        const BenchShot base = MakeBenchShot(200, 100);
        document = base.document;
        project = base.project;
        shot = base.shot;
        const auto& plane = base.plane;
        for (int i = 0; i < layerCount; ++i) {
            auto layer = AssetLayer::Create(plane->ID(), L"Layer", 0, 100, true, true);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            shot->Layers().PushBack(layer);
            layers.push_back(layer);
        }
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, shot);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
    }

    void StartRendering()
    {
        plugins = kesp::zelk::PluginManager::Create();
        document->SetPluginManager(plugins);
        renderManager = std::make_shared<RenderManager>(BenchRenderContext(), nullptr, false, false);
        renderManager->Thread()->SetOfflineMediaImage(QImage());
        renderManager->SetPluginManager(plugins);
        renderManager->SetSignals(document->Signals());
        renderManager->SetProject(project);
        document->SetRenderManager(renderManager);
    }

    bool ShowPanel(int width, int height)
    {
        panel = std::make_unique<ViewerPanelWidget>(nullptr, nullptr);
        panel->SetViews(
            {View::CreateCompositionView(model, 0, kesp::ledra::PanelRenderState::ViewType_NoCamera, 0, panel.get())});
        panel->SetModel(model);
        panel->resize(width, height);
        panel->show();
        if (!QTest::qWaitForWindowExposed(panel.get()))
            return false;
        view = panel->Views().front();
        proxy = std::dynamic_pointer_cast<CompositionProxy>(view->Proxy());
        for (int wait = 0; wait < 200 && !(proxy->WidgetWidth() == width && !view->IsResizePending()); ++wait)
            QTest::qWait(50);
        return proxy->WidgetWidth() == width;
    }

    ~ViewScene()
    {
        panel.reset();
        if (renderManager && renderManager->Thread())
            renderManager->Thread()->Wait();
        BenchRenderContext()->MakeCurrent();
    }

    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::vector<std::shared_ptr<kesp::ledra::AssetLayer>> layers;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::shared_ptr<kesp::zelk::PluginManager> plugins;
    std::shared_ptr<RenderManager> renderManager;
    std::unique_ptr<ViewerPanelWidget> panel;
    OpenGLView* view = nullptr;
    std::shared_ptr<CompositionProxy> proxy;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The view's paint passes over a rendered 1080p frame (in the view's own context, into the
// canvas target and a 1080p texture standing for the window), against a full-screen textured
// quad of the same texture.
void BM_ViewPaint1080(benchmark::State& state)
{
    ViewScene scene(1);
    scene.StartRendering();
    if (!scene.ShowPanel(1920, 1080)) {
        state.SkipWithError("the panel did not show");
        return;
    }
    QSignalSpy completed(scene.renderManager.get(), &RenderManager::RenderCompleted);
    scene.renderManager->RenderCompositionView(scene.shot->ID(), 0, {scene.proxy});
    if (!completed.wait(30000)) {
        state.SkipWithError("no frame rendered");
        return;
    }
    OpenGLView* view = scene.view;
    view->makeCurrent();
    scene.document->CreateShaderProgramTable();
    const auto& shaders = *scene.document->ShaderProgramTable();
    auto vertexArray = qvtl::gl::QvVertexArrayObject::Create();
    VBOCache& cache = view->VertexCache();
    auto window = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 1920, 1080, GL_RGBA, GL_UNSIGNED_BYTE);
    auto windowBuffer = qvtl::gl::QvFrameBuffer::Create();
    CanvasTarget& target = *scene.proxy->Target();
    const auto canvas = scene.proxy->View()->Canvas();
    auto& panelState = scene.proxy->PanelState();
    const auto viewId = panelState.ViewStateForPosition(panelState.Layout(), scene.proxy->ActivePosition());

    scene.proxy->ActiveViewState().showCheckerboard = true;
    auto paint = [&] {
        std::int64_t setup = 0;
        std::int64_t total = 0;
        scene.renderManager->Thread()->ShowRenderResult(viewId, false, *canvas, *view->PrimaryFrameBuffer(), setup,
                                                        total);
        canvas->Update(canvas->AssetWidth(), canvas->AssetHeight(), 1);
        canvas->Texture()->SetMipmapsCurrent(false);
        DrawViewCanvas(1920, 1080, target.Texture(), *view->SecondaryFrameBuffer(), *vertexArray, cache, *scene.proxy,
                       Qt::darkGray, true);
        glBindFramebuffer(GL_FRAMEBUFFER, windowBuffer->Name());
        windowBuffer->SetBoundTarget(GL_FRAMEBUFFER);
        if (windowBuffer->Texture(0) != window)
            windowBuffer->AttachColorTexture(window);
        PresentView(1920, 1080, target.Texture(), shaders, *vertexArray, cache);
        glFinish();
    };
    auto bareQuad = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, windowBuffer->Name());
        windowBuffer->SetBoundTarget(GL_FRAMEBUFFER);
        if (windowBuffer->Texture(0) != window)
            windowBuffer->AttachColorTexture(window);
        glViewport(0, 0, 1920, 1080);
        qvtl::matl::QvMatrix4_32f matrix;
        matrix.Ortho(0.0f, 1920.0f, 0.0f, 1080.0f, -1.0f, 1.0f);
        DrawTextureQuad(canvas->Texture()->Name(), 0, 0, 1920, 1080, 1, 1, matrix.Data(), shaders, *vertexArray, cache);
        glFinish();
    };
    paint();
    bareQuad();
    std::vector<double> paints;
    std::vector<double> quads;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        paint();
        auto t1 = std::chrono::steady_clock::now();
        bareQuad();
        auto t2 = std::chrono::steady_clock::now();
        paints.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        quads.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    g_paintMs = Median(paints);
    g_quadMs = Median(quads);
    state.counters["paint_ms"] = g_paintMs;
    state.counters["quad_ms"] = g_quadMs;
    state.counters["ratio"] = g_quadMs > 0 ? g_paintMs / g_quadMs : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    view->doneCurrent();
}
BENCHMARK(BM_ViewPaint1080)->Iterations(30)->Unit(benchmark::kMillisecond);

// A mouse move on the view dragging the X arrow of the first of 20 selected layers.
void BM_ViewDragMove20(benchmark::State& state)
{
    ViewScene scene(20);
    if (!scene.ShowPanel(970, 550)) {
        state.SkipWithError("the panel did not show");
        return;
    }
    for (std::size_t i = 0; i < scene.layers.size(); ++i)
        AddToSelection(scene.proxy, 1500, scene.layers[i]->ID(), i > 0);
    QCoreApplication::processEvents();
    std::shared_ptr<ArrowControl> arrow;
    for (const auto& control : scene.view->CurrentToolMode()->Manager()->ControlsOfType(1007, 0)) {
        auto a = std::static_pointer_cast<ArrowControl>(control);
        if (a->Axis() == 0) {
            arrow = a;
            break;
        }
    }
    if (!arrow) {
        state.SkipWithError("no arrow");
        return;
    }
    const QPointF cone = arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), arrow->AxisVector(), 35));
    const QPoint start(int(cone.x()), int(cone.y()));
    QTest::mousePress(scene.view, Qt::LeftButton, Qt::NoModifier, start);
    std::vector<double> moves;
    int step = 0;
    for (auto _ : state) {
        const QPoint at = start + QPoint((step++ % 2) ? 1 : 0, 0);
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(scene.view->mapToGlobal(at)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        auto t0 = std::chrono::steady_clock::now();
        QCoreApplication::sendEvent(scene.view, &event);
        moves.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    QTest::mouseRelease(scene.view, Qt::LeftButton, Qt::NoModifier, start);
    g_moveUs = Median(moves);
    state.counters["move_us"] = g_moveUs;
}
BENCHMARK(BM_ViewDragMove20)->Iterations(200)->Unit(benchmark::kMicrosecond);

// 1,000 property messages of a layer's position through the panel's responder.
void BM_ResponderBurst1000(benchmark::State& state)
{
    ViewScene scene(1);
    if (!scene.ShowPanel(970, 550)) {
        state.SkipWithError("the panel did not show");
        return;
    }
    kesp::ui::common::PropertyChangeMsg message;
    message.type = 1500;
    message.id = scene.layers[0]->ID();
    message.object = std::static_pointer_cast<kesp::ledra::AbstractLayer>(scene.layers[0]);
    message.property = "position";
    std::vector<double> perMessage;
    std::vector<double> turns;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        QSignalSpy renders(scene.panel->Responder().get(), &ViewResponder::RequestRender);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i)
            scene.model->Notify(message);
        auto t1 = std::chrono::steady_clock::now();
        // The turn of the event loop that runs the one coalesced repaint (a real paint of the
        // view) and the one render request.
        QCoreApplication::processEvents();
        auto t2 = std::chrono::steady_clock::now();
        perMessage.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / 1000.0);
        turns.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        g_burstRenders = renders.count();
    }
    g_messageUs = Median(perMessage);
    g_turnMs = Median(turns);
    state.counters["per_message_us"] = g_messageUs;
    state.counters["turn_ms"] = g_turnMs;
    state.counters["renders"] = g_burstRenders;
}
BENCHMARK(BM_ResponderBurst1000)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ViewGoals(benchmark::State& state)
{
    for (auto _ : state) { }
    std::printf("view paint %.2f ms vs one textured quad %.2f ms: ratio %.2f (goal <= 6)\n", g_paintMs, g_quadMs,
                g_quadMs > 0 ? g_paintMs / g_quadMs : 0.0);
    std::printf("drag move of 20 layers: median %.1f us (goal <= 1000)\n", g_moveUs);
    std::printf("responder burst: %.2f us per message, %d render request(s) (goal <= 20, 1); the event-loop "
                "turn after it (one repaint of the view) %.2f ms\n",
                g_messageUs, g_burstRenders, g_turnMs);
}
BENCHMARK(BM_ViewGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
