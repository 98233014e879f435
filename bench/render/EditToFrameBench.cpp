// Edit-to-frame latency on a shot with one full-frame layer at full resolution: from pushing a
// position edit (a property command on the document's undo stack) through its message, the
// view's request to the render manager, the render thread and RenderCompleted, to the frame
// shown in the view's canvas and read back. Measured idle (one edit, then wait) at three shot
// sizes 10 x apart in pixels (192 x 108, 607 x 342, 1920 x 1080) and, at 1920 x 1080, during a
// drag (an edit every 4 ms for 2 s with a mouse button held), against the bare OpenGL passes of
// the same frame size measured in the same run: a clear, one flat quad, a finish and the read-back
// of one row. (The engine draws the frame straight into the texture the view shows, which the view
// takes without a copy: the bare passes have no copies either.)
//
// Each frame's content tells which edit it shows: edit k moves the layer k pixels to the right,
// so the first lit column of a row is k. A frame's latency runs from the push of the edit it
// shows to its read-back.
//   Goals: plane, median at most 1.25 x the bare time at every size; image layer, at least
//   0.75 x the bare frame rate. The drag also reports whether every shown edit is newer than the
//   one before.
#include <GL/glew.h>

#include "commands/SetStaticPropertyValueCmd.h"
#include "common/Message.h"
#include "common/ModelObserverAdaptor.h"
#include "common/application/KespDocument.h"
#include "common/graphics/KespRenderContext.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesp;
using namespace kesp::ui::viewer;
using Clock = std::chrono::steady_clock;
using Point3 = qvtl::matl::QvPoint<3, float>;

struct ShotSize {
    int width;
    int height;
};
/// Three sizes 10 x apart in pixels; the last is the full-HD shot.
constexpr ShotSize kSizes[] = {{192, 108}, {607, 342}, {1920, 1080}};
constexpr int kFullSize = 2;

std::string SizeName(int size)
{
    return std::to_string(kSizes[size].width) + " x " + std::to_string(kSizes[size].height);
}

std::map<std::string, double>& Figures()
{
    static std::map<std::string, double> figures;
    return figures;
}

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double Percentile(std::vector<double> values, double part)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(part * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

const std::shared_ptr<ui::common::KespRenderContext>& Context()
{
    static const auto* context =
        new std::shared_ptr<ui::common::KespRenderContext>(ui::common::KespRenderContext::Create(true));
    (*context)->MakeCurrent();
    return *context;
}

/// The composite-shot viewer's part: every message of the shot's model asks for a frame.
class RequestingViewer : public ui::common::ModelObserverAdaptor<ui::common::CommonModel> {
public:
    RequestingViewer(RenderManager& manager, qvtl::QvID shotId, std::shared_ptr<CompositionProxy> proxy)
        : m_manager(manager)
        , m_shotId(shotId)
        , m_proxy(std::move(proxy))
    {
    }
    void OnMessage(const ui::common::Message&) override
    {
        ++requests;
        m_manager.RenderCompositionView(m_shotId, 0, {m_proxy});
    }
    int requests = 0;

private:
    RenderManager& m_manager;
    qvtl::QvID m_shotId;
    std::shared_ptr<CompositionProxy> m_proxy;
};

/// The document, the shot with one full-frame layer, the render manager with its own render
/// thread, the shot's viewer proxy at full resolution and the GUI side's canvas of the view.
struct EditScene {
    int width;
    int height;
    std::shared_ptr<ui::common::KespDocument> document = std::make_shared<ui::common::KespDocument>();
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::CompositionAsset> shot;
    std::shared_ptr<ledra::AssetLayer> layer;
    std::shared_ptr<ui::composition::CompositionModel> model;
    std::shared_ptr<RenderManager> manager;
    std::shared_ptr<CompositionProxy> proxy;
    std::unique_ptr<RequestingViewer> viewer;
    qvtl::QvID viewId;
    std::shared_ptr<glarn::Glarn> gui;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> frameBuffer;
    std::shared_ptr<glarn::GlarnCanvas> shown;
    std::vector<std::uint8_t> row;
    /// The earlier way, for comparison in the same run: the frame copied into the canvas's own texture.
    bool copied = false;
    int completed = 0;
    std::atomic<Clock::rep> threadCompletedAt{0};
    std::int64_t renderMs = 0;
    double copyMs = 0;

    EditScene(const std::shared_ptr<ledra::AbstractAsset>& asset, ShotSize size, bool copy = false)
        : width(size.width)
        , height(size.height)
        , row(static_cast<std::size_t>(size.width) * 4)
        , copied(copy)
    {
        document->SetRenderContext(Context());
        ledra::AudioVideoSettings settings;
        settings.SetWidth(width);
        settings.SetHeight(height);
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = ledra::Project::Create(settings);
        shot = ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        project->Assets().All().PushBack(asset);
        layer = ledra::AssetLayer::Create(asset->ID(), L"Layer", 0, 100, true, false);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        shot->Layers().Insert(0, layer);
        document->SetProject(project);
        model = ui::composition::CompositionModel::Create(document, shot);
        model->SetDispatchMode(ui::common::CommonModel::DispatchBroadcast);
        model->Reset();

        manager = std::make_shared<RenderManager>(Context(), nullptr, false, false);
        manager->Thread()->SetOfflineMediaImage(QImage());
        manager->Thread()->SetPluginManager(nullptr);
        manager->SetProject(project);
        proxy = MakeCompositionProxy(model, 0, nullptr);
        proxy->RecreateView(width, height, 1);
        auto& panel = proxy->PanelState();
        viewId = panel.ViewStateForPosition(panel.Layout(), proxy->ActivePosition());
        panel.ViewState(viewId).renderOptions.downsample = 1;
        viewer = std::make_unique<RequestingViewer>(*manager, shot->ID(), proxy);
        viewer->SetModel(model);
        QObject::connect(manager.get(), &RenderManager::RenderCompleted, manager.get(),
                         [this](const qvtl::QvID&, bool) { ++completed; });
        QObject::connect(
            manager->Thread().get(), &GlarnThread::RenderCompleted, manager->Thread().get(),
            [this](const qvtl::QvID&, bool) { threadCompletedAt.store(Clock::now().time_since_epoch().count()); },
            Qt::DirectConnection);

        gui = glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
        frameBuffer = qvtl::gl::QvFrameBuffer::Create();
        shown = glarn::GlarnCanvas::Create(width, height, 1000);
        Edit(0);
        WaitForFrame(0);
    }

    ~EditScene() { viewer->Detach(); }

    /// Pushes edit k: the layer k pixels right of the centre.
    void Edit(int k)
    {
        ui::common::CommonModel::Push(
            model,
            new ui::common::SetStaticPropertyValueCmd(model, std::weak_ptr<ledra::AbstractLayer>(layer), "position",
                                                      ledra::PropertyValue(Point3{float(k), 0, 0})));
    }

    /// What the OpenGL view does on RenderCompleted: shows the frame in its canvas. Returns the
    /// edit the frame shows (the first lit column of the middle row of the canvas's texture).
    int CopyAndRead()
    {
        std::int64_t setupMs = 0;
        const auto copyStart = Clock::now();
        if (copied) {
            manager->Thread()->CopyRenderResult(viewId, width, height, false, *frameBuffer, *gui->Shaders(),
                                                *gui->VertexArrayObject(), *gui->VertexBufferObject(), shown->Texture(),
                                                setupMs, renderMs);
        } else {
            manager->Thread()->ShowRenderResult(viewId, false, *shown, *frameBuffer, setupMs, renderMs);
        }
        copyMs = Milliseconds(Clock::now() - copyStart);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
        frameBuffer->AttachColorTexture(shown->Texture());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, height / 2, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
        frameBuffer->Detach(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
            if (p[0] > 8 || p[1] > 8 || p[2] > 8)
                return x;
        }
        return -1;
    }

    /// Serves events until a frame came; false after 10 s without one.
    bool WaitForFrame(int before)
    {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (completed == before && Clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return completed != before;
    }
};

/// The bare passes of one frame as the product makes and shows it: clear, one flat quad, finish,
/// and the middle row read back.
void BM_BarePasses(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const int width = kSizes[size].width;
    const int height = kSizes[size].height;
    Context();
    const char* vertexSource = "#version 330 core\nlayout(location = 0) in vec2 p;\n"
                               "void main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
    // The plane's colour is the document's, given at draw time as the product gives it: a colour
    // written into the shader would let the compiler fold its conversion to the canvas's bytes.
    const char* fragmentSource = "#version 330 core\nuniform vec4 colour;\nout vec4 c;\nvoid main() { c = colour; }\n";
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] :
         {std::pair{GL_VERTEX_SHADER, vertexSource}, {GL_FRAGMENT_SHADER, fragmentSource}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    const GLint colourAt = glGetUniformLocation(program, "colour");
    GLuint texture = 0;
    GLuint frameBuffer = 0;
    glGenTextures(1, &texture);
    glGenFramebuffers(1, &frameBuffer);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    int lit = 0;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    const float quad[8] = {-0.8f, -1, 1, -1, -0.8f, 1, 1, 1};
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glUniform4f(colourAt, 1.0f, 0.0f, 0.0f, 1.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, height / 2, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
        lit += row[static_cast<std::size_t>(width - 1) * 4] > 8 ? 1 : 0;
        times.push_back(Milliseconds(Clock::now() - start));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteTextures(1, &texture);
    benchmark::DoNotOptimize(lit);
    glDeleteProgram(program);
    Figures()["bare " + SizeName(size) + " median ms"] = Percentile(times, 0.5);
    Figures()["bare " + SizeName(size) + " p95 ms"] = Percentile(times, 0.95);
    state.counters["median ms"] = Percentile(times, 0.5);
    state.counters["p95 ms"] = Percentile(times, 0.95);
}
BENCHMARK(BM_BarePasses)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100)->DenseRange(0, 2);

std::shared_ptr<ledra::AbstractAsset> Plane(ShotSize size)
{
    return ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), size.width, size.height, 1.0);
}

std::shared_ptr<ledra::AbstractAsset> Picture()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath("picture.png");
    if (!QFile::exists(path)) {
        const auto [width, height] = kSizes[kFullSize];
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qRgb(64 + (x & 127), 64 + (y & 127), 200);
        }
        image.save(path);
    }
    return ledra::ImageAsset::Create(path.toStdWString());
}

/// Idle: one edit, then its frame; the next edit only after the copy.
void IdleEdits(benchmark::State& state, const std::shared_ptr<ledra::AbstractAsset>& asset, ShotSize size,
               const std::string& name, bool copy = false)
{
    EditScene scene(asset, size, copy);
    // Edits move the layer at most half the shot's width.
    const int steps = std::min(400, size.width / 2 - 1);
    std::vector<double> times;
    std::vector<double> engineTimes;
    std::vector<double> toCompleted;
    std::vector<double> toRequest;
    std::vector<double> copies;
    std::vector<double> onThread;
    int wrong = 0;
    int k = 0;
    const int requestsBefore = scene.viewer->requests;
    const auto renderedBefore = scene.manager->Thread()->RenderedFrameCount(scene.viewId);
    for (auto _ : state) {
        k = k % steps + 1;
        const int before = scene.completed;
        const auto start = Clock::now();
        scene.Edit(k);
        toRequest.push_back(Milliseconds(Clock::now() - start));
        if (!scene.WaitForFrame(before)) {
            state.SkipWithError("no frame");
            break;
        }
        toCompleted.push_back(Milliseconds(Clock::now() - start));
        onThread.push_back(Milliseconds(Clock::duration(scene.threadCompletedAt.load()) - start.time_since_epoch()));
        const int shownEdit = scene.CopyAndRead();
        times.push_back(Milliseconds(Clock::now() - start));
        engineTimes.push_back(double(scene.renderMs));
        copies.push_back(scene.copyMs);
        wrong += shownEdit != k ? 1 : 0;
    }
    const double edits = double(std::max<std::int64_t>(1, state.iterations()));
    state.counters["requests per edit"] = (scene.viewer->requests - requestsBefore) / edits;
    state.counters["renders per edit"] =
        (scene.manager->Thread()->RenderedFrameCount(scene.viewId) - renderedBefore) / edits;
    state.counters["thread render ms"] = Percentile(engineTimes, 0.5);
    state.counters["push ms"] = Percentile(toRequest, 0.5);
    state.counters["copy ms"] = Percentile(copies, 0.5);
    state.counters["to completed on the thread ms"] = Percentile(onThread, 0.5);
    state.counters["to completed ms"] = Percentile(toCompleted, 0.5);
    Figures()[name + " median ms"] = Percentile(times, 0.5);
    Figures()[name + " p95 ms"] = Percentile(times, 0.95);
    state.counters["median ms"] = Percentile(times, 0.5);
    state.counters["p95 ms"] = Percentile(times, 0.95);
    state.counters["frames not showing their edit"] = wrong;
}

void BM_IdleEditPlane(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    IdleEdits(state, Plane(kSizes[size]), kSizes[size], "idle plane " + SizeName(size));
}
BENCHMARK(BM_IdleEditPlane)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60)->DenseRange(0, 2);

/// The same edits with the frame copied into the view's own texture, as views once did.
void BM_IdleEditPlaneCopied(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    IdleEdits(state, Plane(kSizes[size]), kSizes[size], "idle plane copied " + SizeName(size), true);
}
BENCHMARK(BM_IdleEditPlaneCopied)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60)->DenseRange(0, 2);

void BM_IdleEditImage(benchmark::State& state)
{
    IdleEdits(state, Picture(), kSizes[kFullSize], "idle image " + SizeName(kFullSize));
}
BENCHMARK(BM_IdleEditImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

/// A drag: an edit every 4 ms for 2 s with the left button held on a window, frames copied as
/// they come.
void BM_DragEditPlane(benchmark::State& state)
{
    EditScene scene(Plane(kSizes[kFullSize]), kSizes[kFullSize]);
    QWidget widget;
    widget.resize(200, 150);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        state.SkipWithError("no window");
    QWindow* window = widget.windowHandle();
    std::vector<double> times;
    int frames = 0;
    int backwards = 0;
    for (auto _ : state) {
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(window, QPoint(20, 20));
        std::vector<Clock::time_point> pushed;
        const auto start = Clock::now();
        auto next = start;
        int seen = scene.completed;
        int last = -1;
        const auto handleFrames = [&] {
            if (scene.completed == seen)
                return;
            seen = scene.completed;
            const int k = scene.CopyAndRead();
            const auto now = Clock::now();
            if (k >= 1 && static_cast<std::size_t>(k) <= pushed.size()) {
                times.push_back(Milliseconds(now - pushed[static_cast<std::size_t>(k - 1)]));
                backwards += k < last ? 1 : 0;
                last = k;
                ++frames;
            }
        };
        while (Clock::now() - start < std::chrono::seconds(2)) {
            if (Clock::now() >= next) {
                pushed.push_back(Clock::now());
                scene.Edit(static_cast<int>(pushed.size()));
                next += std::chrono::milliseconds(4);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            handleFrames();
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (last != static_cast<int>(pushed.size()) && Clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            handleFrames();
        }
        state.counters["edits"] = double(pushed.size());
        state.counters["last edit shown"] = last == static_cast<int>(pushed.size()) ? 1 : 0;
    }
    widget.close();
    Figures()["drag plane " + SizeName(kFullSize) + " median ms"] = Percentile(times, 0.5);
    Figures()["drag plane " + SizeName(kFullSize) + " p95 ms"] = Percentile(times, 0.95);
    state.counters["frames"] = frames;
    state.counters["median ms"] = Percentile(times, 0.5);
    state.counters["p95 ms"] = Percentile(times, 0.95);
    state.counters["frames showing an older edit than the one before"] = backwards;
}
BENCHMARK(BM_DragEditPlane)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_EditGoals(benchmark::State& state)
{
    for (auto _ : state) { }
    const auto& f = Figures();
    const auto get = [&f](const std::string& key) {
        const auto it = f.find(key);
        return it == f.end() ? -1.0 : it->second;
    };
    double firstPlane = -1;
    double firstBare = -1;
    for (int size = 0; size < 3; ++size) {
        const std::string at = SizeName(size);
        const double bare = get("bare " + at + " median ms");
        if (bare <= 0) {
            std::fprintf(stderr, "%s: the bare passes were not measured in this run\n", at.c_str());
            continue;
        }
        std::fprintf(stderr, "%s bare passes: median %.2f ms, p95 %.2f ms (one frame at 60 Hz is 16.7 ms)\n",
                     at.c_str(), bare, get("bare " + at + " p95 ms"));
        for (const char* name : {"idle plane", "idle plane copied", "drag plane", "idle image"}) {
            const std::string key = std::string(name) + " " + at;
            const double median = get(key + " median ms");
            if (median < 0)
                continue;
            std::fprintf(stderr, "%s: median %.2f ms, p95 %.2f ms, median/bare %.2f\n", key.c_str(), median,
                         get(key + " p95 ms"), median / bare);
        }
        const double plane = get("idle plane " + at + " median ms");
        const double drag = get("drag plane " + at + " median ms");
        const double image = get("idle image " + at + " median ms");
        if (plane > 0) {
            std::fprintf(stderr, "%s idle plane at most 1.25 x bare: %s\n", at.c_str(),
                         plane <= 1.25 * bare ? "met" : "NOT met");
            if (firstPlane < 0) {
                firstPlane = plane;
                firstBare = bare;
            } else {
                std::fprintf(stderr, "%s growth from %s: idle plane %.2f x, bare %.2f x\n", at.c_str(),
                             SizeName(0).c_str(), plane / firstPlane, bare / firstBare);
            }
        }
        if (drag > 0)
            std::fprintf(stderr, "%s drag plane at most 1.25 x bare: %s\n", at.c_str(),
                         drag <= 1.25 * bare ? "met" : "NOT met");
        if (image > 0)
            std::fprintf(stderr, "%s image layer at least 0.75 x the bare frame rate: %.2f, %s\n", at.c_str(),
                         bare / image, bare / image >= 0.75 ? "met" : "NOT met");
    }
}
BENCHMARK(BM_EditGoals)->Iterations(1);

} // namespace
