// Costs of the quad controls' drawing and drags and of the object adapters, each against the
// bare work it wraps, in the same run:
//   LineBatch::Draw of a 150-segment sphere outline - goal: at most 1.3 x a bare upload and draw
//   of the same vertices with the same program;
//   one corner-handle scale step on 20 selected layers - goal: at most 1.5 x 20 bare merged
//   pushes of the same values;
//   LayerAnimation::worldTransform of a layer under a two-level parent chain - goal: at most
//   1.2 x the data-model call it wraps.
#include <GL/glew.h>

#include "ViewerBench.h"

#include "commands/MergePropertyCmd.h"
#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "render/TimelineProxies.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/LayerAnimations.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/QuadControl.h"
#include "viewer/controls/QuadHandleControl.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/view/VBOCache.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kesp::ui::viewer;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// The number of layers that are selected, given a quad and scaled by a drag. The scene makes two
// more, at indices 20 and 21, to act as parents only.
constexpr int kSelected = 20;
// The side of the view in pixels, shared by the proxy, the frame buffer's texture, the viewport
// and the projection in DrawBare. These must agree, or the two drawing paths would cover different
// areas.
constexpr int kViewSize = 512;

// Returns the middle of `runs` separate timings, in microseconds. `runs` must be at least 1; the
// odd counts used here have a true middle, such as element 100 of 201.
double Median(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// A composition view without a window, holding twenty selected layers with a quad control each.
// Quad i belongs to layer i, which PressCorner and the benchmarks rely on when they use index 0
// for both.
struct QuadScene {
    QuadScene()
    {
        using namespace kesp::ledra;
        const BenchShot base = MakeBenchShot(100, 50);
        document = base.document;
        project = base.project;
        shot = base.shot;
        for (int i = 0; i < kSelected + 2; ++i) {
            auto layer = AssetLayer::Create(base.plane->ID(), L"Layer", 0, 100, true, true);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            shot->Layers().PushBack(layer);
            layers.push_back(layer);
        }
        // The last two are the parent chain of the first.
        layers[0]->SetParentLayerID(layers[kSelected]->ID());
        layers[kSelected]->SetParentLayerID(layers[kSelected + 1]->ID());
        // The rotation sits at the top of the chain 0, 20, 21, so the world transform of layer 0
        // has to pass through both parents to pick it up.
        layers[kSelected + 1]->Properties()->SetStaticValue("rotationZ", PropertyValue(30.0f));
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, shot);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
        proxy = MakeCompositionProxy(model, 0, nullptr);
        // With no widget to supply them, the view size, the canvas size and the zoom are set by
        // hand before the control manager is built on the proxy.
        proxy->SetWidgetSize(kViewSize, kViewSize);
        proxy->RecreateView(kViewSize, kViewSize, 1);
        proxy->View()->Canvas()->Update(1920, 1080, 1);
        proxy->ActiveViewState().zoom = 2.0;
        manager = std::make_shared<ControlManager>(proxy);
        // The whole selection is in place before any quad is created. The last argument is false
        // for layer 0 and true for the other nineteen.
        for (int i = 0; i < kSelected; ++i)
            AddToSelection(proxy, 1500, layers[i]->ID(), i > 0);
        for (int i = 0; i < kSelected; ++i) {
            // The cast is unchecked: type 1005 must go on giving a QuadControl, or every later use
            // of `quads` is undefined behaviour.
            auto quad = std::static_pointer_cast<QuadControl>(
                ControlFactory::Create(1005,
                                       std::make_shared<TimelineObject>(
                                           TimelineObject::Object(std::static_pointer_cast<AbstractLayer>(layers[i]))),
                                       manager));
            manager->Register(quad);
            quads.push_back(quad);
        }
    }
    // Sends the release that matches the press from PressCorner, so the application is not left
    // with a button held when the next scene starts. It is sent even when nothing was pressed. The
    // quads then go before their manager, and the manager before the proxy.
    ~QuadScene()
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &release);
        quads.clear();
        manager.reset();
        proxy.reset();
    }

    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::vector<std::shared_ptr<kesp::ledra::AssetLayer>> layers;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::shared_ptr<TimelineProxy> proxy;
    std::shared_ptr<ControlManager> manager;
    std::vector<std::shared_ptr<QuadControl>> quads;
};

// The overlay pass's resources: a frame buffer of the view's size, a vertex array and a cache.
struct OverlayPass {
    // Needs a current GL context. It also creates the document's shader program table, which
    // DrawBare reads, so a pass must exist before either drawing function is called.
    explicit OverlayPass(QuadScene& scene)
    {
        scene.document->CreateShaderProgramTable();
        vertexArray = qvtl::gl::QvVertexArrayObject::Create();
        cache = std::make_shared<VBOCache>();
        ControlDrawResources resources;
        resources.vertexCache = cache;
        resources.vertexArray = vertexArray;
        // The manager gets the same vertex array and cache that DrawBare takes from this pass, so
        // neither side gains from resources of its own.
        scene.manager->SetDrawResources(resources);
        target = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, kViewSize, kViewSize, GL_RGBA,
                                                       GL_UNSIGNED_BYTE);
        frameBuffer = qvtl::gl::QvFrameBuffer::Create();
        // glFramebufferTexture2D acts on whichever frame buffer is bound, so the binding comes
        // first. It stays bound for the life of the pass, and all the drawing lands in this
        // texture.
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->Name(), 0);
        glViewport(0, 0, kViewSize, kViewSize);
    }
    // Unbinds before the members are destroyed, while the frame buffer still exists.
    ~OverlayPass() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }
    std::shared_ptr<qvtl::gl::QvVertexArrayObject> vertexArray;
    std::shared_ptr<VBOCache> cache;
    std::shared_ptr<qvtl::gl::QvTexture> target;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> frameBuffer;
};

// A sphere's outline as 150 segments: three great circles of 50 segments each.
std::vector<std::pair<Point2, Point2>> SphereOutline()
{
    std::vector<std::pair<Point2, Point2>> segments;
    // The centre is 256 and the radius 200, so the outline spans 56 to 456 and lies wholly inside
    // the 512-pixel view; no segment is clipped away.
    const float r = 200.0f, c = kViewSize * 0.5f;
    for (int circle = 0; circle < 3; ++circle) {
        for (int i = 0; i < 50; ++i) {
            // Each segment ends at the angle where the next begins, and the last ends at a full
            // turn, which closes the circle.
            const float a0 = 2.0f * float(M_PI) * i / 50, a1 = 2.0f * float(M_PI) * (i + 1) / 50;
            const auto at = [&](float a) {
                const float x = std::cos(a), y = std::sin(a);
                // Circle 0 is round. The others are narrowed in x to stand for circles seen at an
                // angle: half-widths of 80 for circle 1 and 160 for circle 2, with the height
                // unchanged.
                return circle == 0 ? Point2{c + r * x, c + r * y}
                                   : Point2{c + r * x * (circle == 1 ? 0.4f : 0.8f), c + r * y};
            };
            segments.emplace_back(at(a0), at(a1));
        }
    }
    return segments;
}

// Makes a new batch on every call, so collecting the segments is part of the measured cost, just
// as DrawBare fills its vertex vector each time.
void DrawBatch(QuadScene& scene, const std::vector<std::pair<Point2, Point2>>& segments)
{
    LineBatch batch(scene.proxy, scene.manager);
    for (const auto& s : segments)
        batch.AddSegment(s.first, s.second);
    LineStyle style;
    // Width, primitive and smoothing match what DrawBare sets by hand. A change to one side needs
    // the same change on the other, or the ratio no longer compares equal work.
    style.lineWidth = 1.5f;
    style.SetColor(OverlaySelectionBlue);
    style.primitive = GL_LINES;
    style.smooth = 1;
    batch.Draw(style);
    // Waits until the GPU is done. Without it the timing would cover little more than queuing the
    // commands, and unfinished work could spill into the next sample.
    glFinish();
}

// The same vertices uploaded and drawn with the same program and matrix, by hand.
void DrawBare(QuadScene& scene, OverlayPass& pass, const std::vector<std::pair<Point2, Point2>>& segments)
{
    std::vector<float> vertices;
    // Two vertices of six floats make twelve per segment: 150 segments give 1,800 floats, or 300
    // vertices.
    vertices.reserve(segments.size() * 12);
    for (const auto& s : segments) {
        for (const Point2& p : {s.first, s.second}) {
            // Position x and y, followed by the four colour components. The divisor 6 in the draw
            // call depends on this layout.
            const float v[6] = {p.x, p.y, 0.25f, 0.5f, 1.0f, 1.0f};
            vertices.insert(vertices.end(), v, v + 6);
        }
    }
    const auto table = scene.document->ShaderProgramTable();
    const int index = qvtl::gl::QvShaderProgramTable::LineWidthColorRGBA;
    qvtl::matl::QvMatrix4_32f m;
    m.Ortho(0.0f, float(kViewSize), 0.0f, float(kViewSize), 0.0f, 1.0f);
    qvtl::matl::QvMatrix4_32f shift;
    // Elements 12 and 13 are the x and y translation of a column-major matrix. The half pixel
    // moves whole coordinates onto pixel centres, so 256 becomes 256.5.
    shift[12] = 0.5f;
    shift[13] = 0.5f;
    m *= shift;
    // Smoothed lines carry their edge coverage in alpha, so they need blending to show it. Both
    // states are switched off again at the end, so that the next draw starts from the same state.
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const GLuint program = table->ProgramName(index);
    glUseProgram(program);
    glUniformMatrix4fv(table->Locations(index).clipEyeMatrix, 1, GL_FALSE, m.Data());
    glUniform1f(glGetUniformLocation(program, "lineWidth"), 1.5f);
    glUniform2f(glGetUniformLocation(program, "viewportSize"), float(kViewSize), float(kViewSize));
    glBindVertexArray(pass.vertexArray->Name());
    // The size is passed in bytes, 7,200 for the 1,800 floats. The buffer that comes back is bound
    // before the draw call, which is given only a vertex count and a primitive.
    const auto buffer = pass.cache->Upload(int(vertices.size() * sizeof(float)), vertices.data()).Buffer();
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
    DrawColorVertices(int(vertices.size() / 6), GL_LINES);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glFinish();
}

void BM_LineBatchSphereOutline(benchmark::State& state)
{
    QuadScene scene;
    // Not used by name, but its constructor binds the frame buffer and hands the manager its
    // drawing resources. Declared after the scene, it is also destroyed before it.
    OverlayPass pass(scene);
    const auto segments = SphereOutline();
    for (auto _ : state)
        DrawBatch(scene, segments);
}
BENCHMARK(BM_LineBatchSphereOutline)->Unit(benchmark::kMicrosecond);

/// Presses corner 2 of the first layer's quad and answers the mouse record.
MouseState PressCorner(QuadScene& scene)
{
    // The application sees the press before the handle does. ~QuadScene sends the matching
    // release, so callers must not release the button themselves.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &press);
    const auto handle = scene.quads[0]->Handles()[2];
    const Point2 c = handle->CornerViewPoint();
    MouseState mouse;
    // The mouse record takes whole pixels, so the corner is rounded to the nearest one; truncating
    // could put the press almost a pixel away.
    mouse.Press(int(std::lround(c.x)), int(std::lround(c.y)), Qt::LeftButton, 0);
    handle->mousePress(mouse);
    return mouse;
}

// Moves the mouse by `direction` on both axes and then flips the sign. From (100, 100) with
// direction 2 it goes to (102, 102) and back again, so any number of steps stays near the corner
// while each one is a real move. `mouse` must come from PressCorner.
void CornerStep(QuadScene& scene, MouseState& mouse, int& direction)
{
    mouse.previousX = mouse.x;
    mouse.previousY = mouse.y;
    mouse.x += direction;
    mouse.y += direction;
    direction = -direction;
    scene.quads[0]->Handles()[2]->mouseDrag(mouse);
}

// The baseline for one corner step: one merged scale edit per selected layer, with no handle or
// mouse work around it.
void BareScalePushes(QuadScene& scene, double factor)
{
    for (int i = 0; i < kSelected; ++i)
        kesp::ui::common::CommonModel::Push(
            scene.model,
            new kesp::ui::common::MergePropertyCmd(
                scene.model, 1500, boost::any(std::static_pointer_cast<kesp::ledra::AbstractLayer>(scene.layers[i])),
                "scale", QStringLiteral("Scale"), 0, kesp::ledra::Scale3D(factor, factor, 100.0)));
}

void BM_CornerHandleStep20(benchmark::State& state)
{
    QuadScene scene;
    // Pressed once, outside the loop, so each iteration is one step of a single continuing drag.
    MouseState mouse = PressCorner(scene);
    int direction = 2;
    for (auto _ : state)
        CornerStep(scene, mouse, direction);
}
BENCHMARK(BM_CornerHandleStep20)->Unit(benchmark::kMicrosecond);

void BM_WorldTransform(benchmark::State& state)
{
    QuadScene scene;
    // Made once, so the loop times the call and not the building of the adapter.
    const LayerAnimation animation(scene.layers[0], scene.project);
    for (auto _ : state)
        benchmark::DoNotOptimize(animation.worldTransform());
}
BENCHMARK(BM_WorldTransform)->Unit(benchmark::kNanosecond);

// The three goals measured in one run, with their verdicts.
void BM_QuadGoals(benchmark::State& state)
{
    for (auto _ : state) {
        QuadScene scene;
        double batch = 0.0, bare = 0.0;
        {
            // The inner scope ends the pass, and with it the frame buffer binding, before the drag
            // is measured.
            OverlayPass pass(scene);
            const auto segments = SphereOutline();
            // One untimed draw on each side keeps first-use costs, such as setting up the program,
            // out of the samples.
            DrawBatch(scene, segments);
            DrawBare(scene, pass, segments);
            // Interleaved, so that both see the same machine load.
            std::vector<double> b, r;
            // Each side yields fifteen medians of 21 draws, and the middle of the sorted fifteen,
            // index 7, is the result. A burst of load that spoils a few rounds therefore changes
            // neither figure much.
            for (int i = 0; i < 15; ++i) {
                b.push_back(Median(21, [&] { DrawBatch(scene, segments); }));
                r.push_back(Median(21, [&] { DrawBare(scene, pass, segments); }));
            }
            std::sort(b.begin(), b.end());
            std::sort(r.begin(), r.end());
            batch = b[b.size() / 2];
            bare = r[r.size() / 2];
        }
        MouseState mouse = PressCorner(scene);
        int direction = 2;
        // The opening step of the drag is taken untimed, so that the samples hold only steps of a
        // drag already under way.
        CornerStep(scene, mouse, direction);
        const double step = Median(201, [&] { CornerStep(scene, mouse, direction); });
        double factor = 101.0;
        const double pushes = Median(201, [&] {
            BareScalePushes(scene, factor);
            // Alternates between 101 and 102, so each round of pushes carries a value different
            // from the one before, as each corner step does.
            factor = factor == 101.0 ? 102.0 : 101.0;
        });
        const LayerAnimation animation(scene.layers[0], scene.project);
        const auto& layer = *scene.layers[0];
        // The direct call is given the adapter's own time, so that both evaluate the chain at the
        // same moment.
        const int t = animation.currentTime();
        // 100 calls a sample: one call is below the clock's grain.
        double adapter = 0.0, direct = 0.0;
        // The second round overwrites the first, which serves only to warm up both paths. Dividing
        // by 100 turns a sample into the time of one call: 250 us becomes 2.5 us.
        for (int round = 0; round < 2; ++round) {
            adapter = Median(201,
                             [&] {
                                 for (int i = 0; i < 100; ++i)
                                     benchmark::DoNotOptimize(animation.worldTransform());
                             })
                / 100.0;
            direct = Median(201,
                            [&] {
                                for (int i = 0; i < 100; ++i)
                                    benchmark::DoNotOptimize(layer.WorldTransformationAtTime(
                                        t, scene.project, true, true, qvtl::QvID::Null(), true));
                            })
                / 100.0;
        }
        // The counters hold the raw medians in microseconds; the ratios and verdicts are only
        // printed.
        state.counters["batch_us"] = batch;
        state.counters["bare_us"] = bare;
        state.counters["corner_step_us"] = step;
        state.counters["pushes_us"] = pushes;
        state.counters["world_us"] = adapter;
        state.counters["direct_us"] = direct;
        std::printf("LineBatch::Draw of 150 segments: median %.1f us, bare upload and draw %.1f us, ratio %.2f "
                    "(goal <= 1.3): %s\n",
                    batch, bare, batch / bare, batch / bare <= 1.3 ? "met" : "NOT met");
        std::printf("Corner-handle step on %d layers: median %.1f us, %d bare merged pushes %.1f us, ratio %.2f "
                    "(goal <= 1.5): %s\n",
                    kSelected, step, kSelected, pushes, step / pushes, step / pushes <= 1.5 ? "met" : "NOT met");
        std::printf("worldTransform: median %.3f us, the data-model call %.3f us, ratio %.2f (goal <= 1.2): %s\n",
                    adapter, direct, adapter / direct, adapter / direct <= 1.2 ? "met" : "NOT met");
    }
}
// A single iteration already takes hundreds of samples of each kind, and another would only repeat
// the three printed lines.
BENCHMARK(BM_QuadGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
