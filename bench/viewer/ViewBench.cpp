// Costs of the OpenGL view in a real panel:
//   one paint of a view showing a rendered frame of its own size with the checkerboard and without
//   controls (the frame shown in the canvas, background and checkerboard, canvas draw, present,
//   glFinish) - goal at 1920 x 1080: at most 1.3 times a bare OpenGL program of its own drawing
//   the same passes (the frame blitted into its canvas texture, the checker quad and the canvas
//   quad into its view texture, the present quad into the window) in the same run; also at
//   607 x 342 and 192 x 108 (a tenth and a hundredth of the pixels), with the growth printed;
//   a mouse move on the view that drags 20 selected layers through the X arrow, rendering
//   excluded - goal: median at most 1 ms;
//   a burst of 1,000 property messages through the panel's responder - goal: at most 20 us per
//   message, and one render request for the burst.
#include <GL/glew.h>

#include "TenLayerScene.h"
#include "ViewerBench.h"
#include "bench/support/GrowthTable.h"

#include "common/CommonModel.h"
#include "common/PropertyChangeMsg.h"
#include "common/application/KespDocument.h"
#include "common/graphics/KespRenderContext.h"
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
#include "render/CanvasTarget.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"
#include "viewer/OpenGLView.h"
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

using zdbench::ElapsedMs;
using zdbench::Median;

// The medians for one frame size, recorded by BM_ViewPaint and printed by BM_ViewGoals.
struct PaintTiming {
    int width = 0;
    int height = 0;
    double paintMs = 0.0;
    double bareMs = 0.0;
};
// These globals carry results from the measuring benchmarks to BM_ViewGoals, which is registered
// last and so runs after them in the usual order. A benchmark left out by a filter leaves its
// start value here.
std::vector<PaintTiming> g_paints;
double g_moveUs = 0.0;
double g_messageUs = 0.0;
double g_turnMs = 0.0;
// Starts at -1 because 0 is a count that a burst could really give.
int g_burstRenders = -1;

// A document with one composition of the given layers, shown in a real viewer panel. The
// constructor builds only the document and its model. StartRendering is optional and, where it is
// used, comes before ShowPanel; view and proxy are set only by ShowPanel.
struct ViewScene {
    explicit ViewScene(int layerCount, int shotWidth = 1920, int shotHeight = 1080)
    {
        using namespace kesp::ledra;
        const BenchShot base = MakeBenchShot(200, 100);
        document = base.document;
        project = base.project;
        shot = base.shot;
        // This is a copy, so the new size reaches the composition only through SetSettings.
        auto settings = shot->Settings();
        settings.SetWidth(shotWidth);
        settings.SetHeight(shotHeight);
        shot->SetSettings(settings);
        const auto& plane = base.plane;
        // All layers show the same plane asset, so a higher count adds layers without adding
        // assets.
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

    // Gives the document and the render manager one shared plugin manager. Only BM_ViewPaint calls
    // this, because it needs a rendered frame; the drag and the message burst leave it out, which
    // keeps rendering out of their timings.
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

    // Shows the panel and waits until its view has taken the requested width. Returns false if the
    // window is not exposed or the width does not match in the end, and the callers then skip the
    // benchmark.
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
        // A plain pointer to a view of the panel. It must not be used after the panel is reset.
        view = panel->Views().front();
        proxy = std::dynamic_pointer_cast<CompositionProxy>(view->Proxy());
        // Resizing is finished through the event loop, so this polls while letting events run: at
        // most 200 waits of 50 ms, about 10 seconds.
        for (int wait = 0; wait < 200 && !(proxy->WidgetWidth() == width && !view->IsResizePending()); ++wait)
            QTest::qWait(50);
        return proxy->WidgetWidth() == width;
    }

    ~ViewScene()
    {
        // The panel goes first, so its views no longer exist while the render thread is waited
        // for.
        panel.reset();
        if (renderManager && renderManager->Thread())
            renderManager->Thread()->Wait();
        // The members are destroyed after this body ends. Making the bench context current here
        // lets GL objects that they still hold be released with a context.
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

// A bare OpenGL program of its own drawing what the view's paint draws: the rendered frame blitted
// into its canvas texture, the checker quad (squares of 8 pixels, the colour and the colour 15 %
// towards white) and the canvas quad blended over it into its view texture, and the present quad
// of the view texture into the window.
class BarePasses {
public:
    // Compiles the two programs and creates the quad, three textures of the frame's size and a
    // frame buffer for each drawing step. The frame texture is only attached for reading; it stays
    // the caller's and must have this same size, as Draw copies it one to one.
    BarePasses(int width, int height, GLuint frameTexture)
        : m_width(width)
        , m_height(height)
    {
        // Turns a quad with corners at -0.5 and 0.5 into one that fills the target: the corner
        // (-0.5, -0.5) gets the texture coordinate (0, 0) and the clip position (-1, -1).
        static const char* const vertex = R"(#version 410
layout(location = 0) in vec2 position;
out vec2 coordinate;
void main()
{
    coordinate = position + 0.5;
    gl_Position = vec4(position * 2.0, 0.0, 1.0);
}
)";
        // Squares are counted in target pixels, so their size does not depend on the quad. The
        // pixel at (12.5, 3.5) lies in square (1, 0), whose sum is odd, so it gets the lighter
        // colour: 0.2 becomes 0.2 * 0.85 + 0.15 = 0.32.
        static const char* const checker = R"(#version 410
uniform vec4 colour;
out vec4 fragment;
void main()
{
    ivec2 square = ivec2(floor(gl_FragCoord.xy / 8.0));
    fragment = ((square.x + square.y) % 2 == 0) ? colour : mix(colour, vec4(1.0), 0.15);
}
)";
        // Serves two passes, the canvas over the checkerboard and the finished view into the
        // window texture. Only the bound texture and the blending differ.
        static const char* const textured = R"(#version 410
uniform sampler2D picture;
in vec2 coordinate;
out vec4 fragment;
void main()
{
    fragment = texture(picture, coordinate);
}
)";
        m_checker = Program(vertex, checker);
        m_textured = Program(vertex, textured);
        // The locations are looked up once here, so Draw does not pay for the lookup by name in
        // each run.
        m_colourLocation = glGetUniformLocation(m_checker, "colour");
        m_pictureLocation = glGetUniformLocation(m_textured, "picture");
        zdbench::MakeBareUnitQuad(m_vertexArray, m_buffer);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_canvas = Texture();
        m_view = Texture();
        // Stands for the window, so that the present pass draws offscreen on this side too.
        m_window = Texture();
        m_frameBuffer = FrameBuffer(frameTexture);
        m_canvasBuffer = FrameBuffer(m_canvas);
        m_viewBuffer = FrameBuffer(m_view);
        m_windowBuffer = FrameBuffer(m_window);
    }

    // Deletes what the constructor made. The frame texture is not in the list because it belongs
    // to the caller.
    ~BarePasses()
    {
        const GLuint buffers[] = {m_frameBuffer, m_canvasBuffer, m_viewBuffer, m_windowBuffer};
        glDeleteFramebuffers(4, buffers);
        const GLuint textures[] = {m_canvas, m_view, m_window};
        glDeleteTextures(3, textures);
        glDeleteBuffers(1, &m_buffer);
        glDeleteVertexArrays(1, &m_vertexArray);
        glDeleteProgram(m_checker);
        glDeleteProgram(m_textured);
    }

    /// Whether both programs were built.
    bool IsValid() const { return m_checker != 0 && m_textured != 0; }

    // Runs the passes in the order in which they feed each other: frame to canvas, checkerboard
    // and canvas to view, view to window. Call it only when IsValid is true, with the context
    // current in which the object was built.
    void Draw() const
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frameBuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_canvasBuffer);
        // Source and destination rectangles are equal, so this is a plain copy and the filter has
        // no influence.
        glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);

        glBindFramebuffer(GL_FRAMEBUFFER, m_viewBuffer);
        // Set once for both drawing passes, since the view and window textures have the same size.
        glViewport(0, 0, m_width, m_height);
        glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindVertexArray(m_vertexArray);
        glUseProgram(m_checker);
        glUniform4f(m_colourLocation, 0.2f, 0.2f, 0.2f, 1.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // The canvas is blended as premultiplied colour: its own colour is added in full and the
        // background is scaled by 1 - alpha. White at alpha 0.5 is stored as 0.5, and over a
        // background of 0.2 it gives 0.5 + 0.2 * 0.5 = 0.6.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(m_textured);
        glUniform1i(m_pictureLocation, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_canvas);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Blending must be off again before the present pass, which has to replace the window's
        // pixels and not mix with them.
        glDisable(GL_BLEND);

        glBindFramebuffer(GL_FRAMEBUFFER, m_windowBuffer);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The view texture can be sampled now because the window's frame buffer is bound; reading
        // a texture while drawing into it is undefined.
        glBindTexture(GL_TEXTURE_2D, m_view);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Waits for the GPU, as the view's paint does, so both timings cover finished work.
        glFinish();
    }

private:
    // Returns 0 when linking failed, after deleting the program. IsValid relies on that 0, and
    // deleting program 0 later is harmless in OpenGL.
    static GLuint Program(const char* vertex, const char* fragment)
    {
        const GLuint program = zdbench::BareProgram(vertex, fragment);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            glDeleteProgram(program);
            return 0;
        }
        return program;
    }
    // Reads the member sizes, so it can be called only once they are set.
    GLuint Texture() const
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has a single level, so the minifying filter must not use mipmaps; with
        // OpenGL's default filter it would be incomplete and sample as black. At one to one the
        // samples fall on texel centres, so linear filtering does not blur.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }
    // Attaches the texture without taking it over, which lets the same helper serve the caller's
    // frame and the textures made here.
    static GLuint FrameBuffer(GLuint texture)
    {
        GLuint buffer = 0;
        glGenFramebuffers(1, &buffer);
        glBindFramebuffer(GL_FRAMEBUFFER, buffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return buffer;
    }

    int m_width;
    int m_height;
    GLuint m_checker = 0;
    GLuint m_textured = 0;
    // OpenGL ignores uniform calls with the location -1, so that value is a harmless start.
    GLint m_colourLocation = -1;
    GLint m_pictureLocation = -1;
    GLuint m_vertexArray = 0;
    GLuint m_buffer = 0;
    GLuint m_canvas = 0;
    GLuint m_view = 0;
    GLuint m_window = 0;
    GLuint m_frameBuffer = 0;
    GLuint m_canvasBuffer = 0;
    GLuint m_viewBuffer = 0;
    GLuint m_windowBuffer = 0;
};

// The view's paint passes over a rendered frame of the view's size with the checkerboard (in the
// view's own context, into the canvas target and a texture standing for the window), against the
// bare program above drawing the same passes.
void BM_ViewPaint(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // The composition and the panel get the same size, which makes a canvas pixel fall on a view
    // pixel.
    ViewScene scene(1, width, height);
    scene.StartRendering();
    if (!scene.ShowPanel(width, height)) {
        state.SkipWithError("the panel did not show");
        return;
    }
    // One to one: the canvas is neither minified nor magnified, as in the bare program.
    scene.proxy->ActiveViewState().scaleToFit = false;
    // Scaling to fit is turned off first, so that this zoom and the zero pan decide where the
    // canvas lies.
    scene.proxy->ActiveViewState().zoom = 1.0;
    scene.proxy->ActiveViewState().panX = 0.0;
    scene.proxy->ActiveViewState().panY = 0.0;
    scene.proxy->ActiveViewState().showCheckerboard = true;
    // The spy has to exist before the render is requested, or a completion signal could be missed.
    QSignalSpy completed(scene.renderManager.get(), &RenderManager::RenderCompleted);
    scene.renderManager->RenderCompositionView(scene.shot->ID(), 0, {scene.proxy});
    // Waiting runs the event loop, through which the signal from the rendering arrives; after 30
    // seconds the benchmark is skipped.
    if (!completed.wait(30000)) {
        state.SkipWithError("no frame rendered");
        return;
    }
    OpenGLView* view = scene.view;
    // Vertex arrays and frame buffers are not shared between OpenGL contexts, so everything
    // created below needs the view's own context current, and paint has to run in it as well.
    view->makeCurrent();
    scene.document->CreateShaderProgramTable();
    const auto& shaders = *scene.document->ShaderProgramTable();
    auto vertexArray = qvtl::gl::QvVertexArrayObject::Create();
    VBOCache& cache = view->VertexCache();
    auto window =
        std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
    auto windowBuffer = qvtl::gl::QvFrameBuffer::Create();
    CanvasTarget& target = *scene.proxy->Target();
    const auto canvas = scene.proxy->View()->Canvas();
    auto& panelState = scene.proxy->PanelState();
    // Tells ShowRenderResult which view's result to fetch; it is worked out once, as the layout
    // does not change during the runs.
    const auto viewId = panelState.ViewStateForPosition(panelState.Layout(), scene.proxy->ActivePosition());

    // One full paint as the view does it. The order matters: the rendered frame must be in the
    // canvas before the canvas is drawn into the target, and the target must be finished before it
    // is presented.
    auto paint = [&] {
        std::int64_t setup = 0;
        std::int64_t total = 0;
        scene.renderManager->Thread()->ShowRenderResult(viewId, false, *canvas, *view->PrimaryFrameBuffer(), setup,
                                                        total);
        canvas->Update(canvas->AssetWidth(), canvas->AssetHeight(), 1);
        // The canvas has just received new pixels, so mipmaps made from the earlier ones no longer
        // count as current.
        canvas->Texture()->SetMipmapsCurrent(false);
        DrawViewCanvas(width, height, target.Texture(), *view->SecondaryFrameBuffer(), *vertexArray, cache,
                       *scene.proxy, Qt::darkGray, true);
        glBindFramebuffer(GL_FRAMEBUFFER, windowBuffer->Name());
        // The frame buffer was bound by a direct OpenGL call, so the wrapper is told its target
        // before it is used to attach the texture.
        windowBuffer->SetBoundTarget(GL_FRAMEBUFFER);
        // Attaches only when needed, so normally the untimed first paint pays for it and the timed
        // ones do not.
        if (windowBuffer->Texture(0) != window)
            windowBuffer->AttachColorTexture(window);
        PresentView(width, height, target.Texture(), shaders, *vertexArray, cache);
        glFinish();
    };
    // An untimed first paint takes the one-time costs out of the medians. It also fills the
    // canvas, whose texture the bare program reads as its frame.
    paint();
    // The bare program's frame: the rendered frame's own texture, read through a frame buffer.
    const BarePasses bare(width, height, canvas->Texture()->Name());
    if (!bare.IsValid()) {
        state.SkipWithError("the bare program's shaders did not build");
        view->doneCurrent();
        return;
    }
    // The bare program gets the same untimed first run.
    bare.Draw();
    std::vector<double> paints;
    std::vector<double> bares;
    // Both sides run in turns within each iteration, so a slow moment of the machine affects both
    // alike. The time t1 ends the paint and starts the bare run.
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        paint();
        auto t1 = std::chrono::steady_clock::now();
        bare.Draw();
        auto t2 = std::chrono::steady_clock::now();
        paints.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        bares.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    PaintTiming timing{width, height, Median(paints), Median(bares)};
    g_paints.push_back(timing);
    state.counters["paint_ms"] = timing.paintMs;
    state.counters["bare_ms"] = timing.bareMs;
    // Guards the division in case the bare median is zero.
    state.counters["ratio"] = timing.bareMs > 0 ? timing.paintMs / timing.bareMs : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    view->doneCurrent();
}
// The sizes run from small to large, and BM_ViewGoals relies on that order when it prints each
// growth against the size before.
BENCHMARK(BM_ViewPaint)
    ->Args({192, 108})
    ->Args({607, 342})
    ->Args({1920, 1080})
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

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
    // Lets work queued by the selection changes run before the controls are looked up.
    QCoreApplication::processEvents();
    std::shared_ptr<ArrowControl> arrow;
    // The drag needs the control whose axis is 0, the X arrow; the first one found is taken.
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
    // Takes a point 35 units from the object along the arrow and converts it to view coordinates,
    // so that the press lands on the arrow and the moves after it drag the layers.
    const QPointF cone = arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), arrow->AxisVector(), 35));
    const QPoint start(int(cone.x()), int(cone.y()));
    QTest::mousePress(scene.view, Qt::LeftButton, Qt::NoModifier, start);
    std::vector<double> moves;
    int step = 0;
    for (auto _ : state) {
        // The position alternates between the start and one pixel to its right, so from the second
        // move on each event brings a real change, yet the layers do not wander off over 200
        // iterations.
        const QPoint at = start + QPoint((step++ % 2) ? 1 : 0, 0);
        // A move event names no changed button; the held left button in the next argument is what
        // makes it a drag.
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(scene.view->mapToGlobal(at)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        auto t0 = std::chrono::steady_clock::now();
        // sendEvent returns only when the event has been handled, so the time covers the handling
        // itself. Repaints that are merely posted stay in the queue and are not counted.
        QCoreApplication::sendEvent(scene.view, &event);
        moves.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    // Ends the drag before the scene is taken down.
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
    // The same message is sent each time, so building it is not part of the measured cost.
    kesp::ui::common::PropertyChangeMsg message;
    message.type = 1500;
    message.id = scene.layers[0]->ID();
    message.object = std::static_pointer_cast<kesp::ledra::AbstractLayer>(scene.layers[0]);
    message.property = "position";
    std::vector<double> perMessage;
    std::vector<double> turns;
    for (auto _ : state) {
        // Clears what the setup or the previous burst left in the queue, so that it counts neither
        // in the turn's time nor in the render requests.
        QCoreApplication::processEvents();
        // A new spy for every iteration makes the count belong to one burst.
        QSignalSpy renders(scene.panel->Responder().get(), &ViewResponder::RequestRender);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i)
            scene.model->Notify(message);
        auto t1 = std::chrono::steady_clock::now();
        // The turn of the event loop that runs the one coalesced repaint (a real paint of the
        // view) and the one render request.
        QCoreApplication::processEvents();
        auto t2 = std::chrono::steady_clock::now();
        // The time of the whole burst divided by its 1,000 messages: a burst of 5 ms gives 5 us
        // per message.
        perMessage.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / 1000.0);
        turns.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        // Keeps the count of the last burst, while the two times are medians over all iterations.
        g_burstRenders = renders.count();
    }
    g_messageUs = Median(perMessage);
    g_turnMs = Median(turns);
    state.counters["per_message_us"] = g_messageUs;
    state.counters["turn_ms"] = g_turnMs;
    state.counters["renders"] = g_burstRenders;
}
BENCHMARK(BM_ResponderBurst1000)->Iterations(20)->Unit(benchmark::kMillisecond);

// Measures nothing itself: it prints the results that the benchmarks above left in the globals,
// next to their goals. A missed goal does not fail the run.
void BM_ViewGoals(benchmark::State& state)
{
    // The library expects a benchmark to run its state loop, so it is run empty before the
    // printing.
    for (auto _ : state) { }
    double previous = 0.0;
    for (const PaintTiming& timing : g_paints) {
        std::printf("view paint %d x %d: %.2f ms vs the bare passes %.2f ms: ratio %.2f%s", timing.width, timing.height,
                    timing.paintMs, timing.bareMs, timing.bareMs > 0 ? timing.paintMs / timing.bareMs : 0.0,
                    timing.width == 1920 ? " (goal <= 1.3)" : "");
        // The first size has nothing to be compared with. After that, 0.4 ms followed by 1.2 ms
        // prints a growth of x3.00.
        if (previous > 0.0)
            std::printf(", growth x%.2f for 10 times the pixels", timing.paintMs / previous);
        std::printf("\n");
        previous = timing.paintMs;
    }
    std::printf("drag move of 20 layers: median %.1f us (goal <= 1000)\n", g_moveUs);
    std::printf("responder burst: %.2f us per message, %d render request(s) (goal <= 20, 1); the event-loop "
                "turn after it (one repaint of the view) %.2f ms\n",
                g_messageUs, g_burstRenders, g_turnMs);
}
// Has to stay the last registration in this group, since the globals are filled by the benchmarks
// registered before it.
BENCHMARK(BM_ViewGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
