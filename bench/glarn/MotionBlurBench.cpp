// Motion blur and unrolled shots against bare OpenGL programs doing the same passes, measured in
// the same run at three shot sizes (pixel counts about 10 times apart, the last 1920 x 1080), each
// frame read back as 8-bit RGBA:
//   (a) ten planes, the top one moving with its blur on, 8 samples; bare: the nine still planes
//       drawn once into a float target, then for each sample that picture copied, the moving
//       plane drawn over it and the sample added with weight 1/8 into a float sum, rounded once;
//   (b) all ten moving, 8 samples; bare: eight whole renders of the ten planes averaged the same way;
//   (c) a shot unrolling ten inner 3D planes against the same ten planes drawn in the shot itself.
// The goal: each at least 0.75 times the frame rate of its baseline.
#include <GL/glew.h>

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include "GrowthTable.h"
#include "TenLayerScene.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace kesp;
using Point3 = qvtl::matl::QvPoint<3, float>;

constexpr int kLayers = 10;
constexpr int kSamples = 8;
constexpr int kRuns = 5;
constexpr double kAngle = 180.0;
constexpr double kPhase = -90.0;
constexpr double kFrameMs = 40.0; // 25 fps
/// The shot sizes: pixel counts about 10 times apart.
const std::array<std::array<int, 2>, 3> kSizes{{{192, 108}, {608, 342}, {1920, 1080}}};

/// Where plane i sits at a shot of `width` (the places spread with the shot), its colour and opacity.
Point3 Offset(int i, int width)
{
    const float s = float(width) / 1920.0f;
    return {float(i * 13 - 60) * s, float(i * 7 - 30) * s, 0};
}
std::array<float, 3> Colour(int i) { return {0.1f * float(i), 1.0f - 0.1f * float(i), float(i % 2)}; }
float Opacity(int i) { return 0.1f * float(i + 1); }
/// A moving plane travels one pixel a millisecond of a 1920 wide shot, to scale.
double Speed(int width) { return double(width) / 1920.0; }
double SampleMs(int i) { return kFrameMs * (kPhase / 360.0 + kAngle / 360.0 * (i + 0.5) / kSamples); }

struct EngineScene {
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::CompositionAsset> composition;
    std::shared_ptr<glarn::Glarn> engine;
    std::vector<std::uint8_t> sink;
    int width;
    int height;

    EngineScene(int width, int height)
        : sink(static_cast<std::size_t>(width) * height * 4)
        , width(width)
        , height(height)
    {
        composition = Shot(L"Shot");
        project = ledra::Project::Create(composition->Settings());
        project->Assets().All().PushBack(composition);
        engine = glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
        engine->SetProject(project);
        auto& settings = composition->RenderSettings();
        settings.SetMotionBlurEnabled(true);
        settings.SetShutterAngle(float(kAngle));
        settings.SetShutterPhase(float(kPhase));
        settings.SetMaxNumOfSamples(kSamples);
        settings.SetUseAdaptiveSamples(false);
    }

    std::shared_ptr<ledra::CompositionAsset> Shot(const wchar_t* name) const
    {
        ledra::AudioVideoSettings settings;
        settings.SetWidth(width);
        settings.SetHeight(height);
        settings.SetFrameRate(1000.0 / kFrameMs);
        settings.SetFrameCount(100);
        return ledra::CompositionAsset::Create(name, settings);
    }

    /// Adds the ten planes to `shot` (bottom first); the top `moving` ones move with their blur on.
    void AddPlanes(const std::shared_ptr<ledra::CompositionAsset>& shot, int moving, ledra::LayerDimensions dimension)
    {
        for (int i = 0; i < kLayers; ++i) {
            const auto c = Colour(i);
            auto solid =
                ledra::SolidAsset::Create(L"Plane", ledra::KespColor(c[0], c[1], c[2], 1, false), width, height, 1.0);
            project->Assets().All().PushBack(solid);
            auto layer = AddLayer(shot, solid, Offset(i, width), dimension);
            layer->Properties()->SetStaticValue("opacity", ledra::PropertyValue(Opacity(i) * 100.0f));
            if (i < kLayers - moving)
                continue;
            const Point3 at = Offset(i, width);
            const float travel = float(200.0 * Speed(width));
            auto& keys = layer->Properties()->KeyFrames("position");
            keys.Add(ledra::KeyFrame::Create(-200, ledra::PropertyValue(Point3{at.x - travel, at.y, at.z}),
                                             ledra::KeyFrame::TemporalLinear));
            keys.Add(ledra::KeyFrame::Create(200, ledra::PropertyValue(Point3{at.x + travel, at.y, at.z}),
                                             ledra::KeyFrame::TemporalLinear));
            layer->SetMotionBlur(true);
        }
    }

    static std::shared_ptr<ledra::AssetLayer> AddLayer(const std::shared_ptr<ledra::CompositionAsset>& shot,
                                                       const std::shared_ptr<ledra::AbstractAsset>& asset,
                                                       const Point3& position, ledra::LayerDimensions dimension)
    {
        auto layer = ledra::AssetLayer::Create(asset->ID(), L"Layer", 0, 100, true, false);
        layer->Properties()->SetStaticValue("position", ledra::PropertyValue(position));
        layer->SetDimension(dimension);
        layer->SetParentCompositionID(shot->ID());
        shot->Layers().Insert(0, layer);
        return layer;
    }

    double FrameMs()
    {
        glarn::FrameRequest request;
        request.width = width;
        request.height = height;
        request.deliver = [&](const void* pixels, int, int, int) {
            sink[0] = *static_cast<const std::uint8_t*>(pixels);
        };
        engine->RenderFrame(composition, 0, request, nullptr); // made once outside the timing
        return zdbench::MedianMs(kRuns, [&] {
            if (engine->RenderFrame(composition, 0, request, nullptr) != 0)
                std::fprintf(stderr, "render failed\n");
            benchmark::DoNotOptimize(sink.data());
        });
    }
};

const char* const kQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 in_Position;
uniform mat4 uMatrix;
out vec2 vUv;
void main() { vUv = in_Position + 0.5; gl_Position = uMatrix * vec4(in_Position, 0.0, 1.0); }
)";
const char* const kColourFragment = R"(#version 330 core
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uColour; }
)";
const char* const kCopyFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
out vec4 fragColour;
void main() { fragColour = texture(uImage, vUv); }
)";

/// The bare accumulation program: coloured quads into float targets, a weighted sum, one rounding.
class BareAccumulation {
public:
    BareAccumulation(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_pixels(static_cast<std::size_t>(width) * height * 4)
    {
        m_colour = zdbench::BareProgram(kQuadVertex, kColourFragment);
        m_copy = zdbench::BareProgram(kQuadVertex, kCopyFragment);
        for (int i = 0; i < 4; ++i) {
            glGenTextures(1, &m_textures[i]);
            glBindTexture(GL_TEXTURE_2D, m_textures[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, i == 3 ? GL_RGBA8 : GL_RGBA32F, width, height, 0, GL_RGBA,
                         i == 3 ? GL_UNSIGNED_BYTE : GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glGenFramebuffers(1, &m_frameBuffers[i]);
            glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffers[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_textures[i], 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        zdbench::MakeBareUnitQuad(m_vertexArray, m_buffer);
        glBindVertexArray(0);
    }

    ~BareAccumulation()
    {
        glDeleteFramebuffers(4, m_frameBuffers);
        glDeleteTextures(4, m_textures);
        glDeleteBuffers(1, &m_buffer);
        glDeleteVertexArrays(1, &m_vertexArray);
        zdbench::DeleteBareProgram(m_colour);
        zdbench::DeleteBareProgram(m_copy);
    }

    /// One frame with the top `moving` planes moving (1: the nine still ones drawn once).
    void Frame(int moving)
    {
        glViewport(0, 0, m_width, m_height);
        glBindVertexArray(m_vertexArray);
        const int still = kLayers - moving;
        if (moving == 1) {
            Bind(kBase, true);
            for (int i = 0; i < still; ++i)
                Plane(i, 0.0);
        }
        for (int s = 0; s < kSamples; ++s) {
            if (moving == 1) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frameBuffers[kBase]);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_frameBuffers[kSample]);
                glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                Bind(kSample, false);
            } else {
                Bind(kSample, true);
            }
            for (int i = moving == 1 ? still : 0; i < kLayers; ++i)
                Plane(i, i >= still ? SampleMs(s) * Speed(m_width) : 0.0);
            Bind(kSum, s == 0);
            glEnable(GL_BLEND);
            glBlendColor(0, 0, 0, 1.0f / kSamples);
            glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE);
            Copy(kSample);
        }
        Bind(kOut, false);
        glDisable(GL_BLEND);
        Copy(kSum);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
        glFinish();
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        benchmark::DoNotOptimize(m_pixels.data());
    }

private:
    enum { kBase = 0, kSample = 1, kSum = 2, kOut = 3 };

    void Bind(int target, bool clear)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffers[target]);
        if (clear) {
            glClearColor(0, 0, 0, target == kSum ? 0 : 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }

    void Plane(int i, double dx)
    {
        const auto f = zdbench::BareCanvasPlacement(m_width, m_height, Offset(i, m_width).x + dx, Offset(i, m_width).y);
        glUseProgram(m_colour);
        glUniformMatrix4fv(glGetUniformLocation(m_colour, "uMatrix"), 1, GL_FALSE, f.data());
        const auto c = Colour(i);
        const float a = Opacity(i);
        glUniform4f(glGetUniformLocation(m_colour, "uColour"), c[0] * a, c[1] * a, c[2] * a, a);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisable(GL_BLEND);
    }

    void Copy(int source)
    {
        const float whole[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUseProgram(m_copy);
        glUniformMatrix4fv(glGetUniformLocation(m_copy, "uMatrix"), 1, GL_FALSE, whole);
        glUniform1i(glGetUniformLocation(m_copy, "uImage"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_textures[source]);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
    GLuint m_colour = 0;
    GLuint m_copy = 0;
    GLuint m_textures[4] = {0, 0, 0, 0};
    GLuint m_frameBuffers[4] = {0, 0, 0, 0};
    GLuint m_vertexArray = 0;
    GLuint m_buffer = 0;
};

/// Measured times become frame rates: the goal is engine fps >= 0.75 x bare fps, that is engine
/// ms <= bare ms / 0.75.
constexpr double kGoal = 1.0 / 0.75;

void BM_MotionBlurAgainstBarePrograms(benchmark::State& state)
{
    for (auto _ : state) {
        for (const int moving : {1, kLayers}) {
            const auto rows = zdbench::MeasureSizes({0, 1, 2}, [&](zdbench::GrowthRow& row) {
                const auto size = kSizes[static_cast<std::size_t>(row.size)];
                EngineScene scene(size[0], size[1]);
                scene.AddPlanes(scene.composition, moving, ledra::LayerDimensions_2D);
                row.measured = scene.FrameMs();
                BareAccumulation bare(size[0], size[1]);
                bare.Frame(moving);
                row.bare = zdbench::MedianMs(kRuns, [&] { bare.Frame(moving); });
                row.size = size[0] * size[1];
            });
            zdbench::PrintGrowth(moving == 1 ? "(a) one of ten planes blurred, 8 samples, against bare accumulation"
                                             : "(b) all ten planes blurred, 8 samples, against bare accumulation",
                                 rows, kGoal);
        }
        const auto rows = zdbench::MeasureSizes({0, 1, 2}, [&](zdbench::GrowthRow& row) {
            const auto size = kSizes[static_cast<std::size_t>(row.size)];
            EngineScene unrolled(size[0], size[1]);
            auto inner = unrolled.Shot(L"Inner");
            unrolled.project->Assets().All().PushBack(inner);
            unrolled.AddPlanes(inner, 0, ledra::LayerDimensions_3DPlane);
            EngineScene::AddLayer(unrolled.composition, inner, {0, 0, 0}, ledra::LayerDimensions_3DUnrolled);
            row.measured = unrolled.FrameMs();
            EngineScene direct(size[0], size[1]);
            direct.AddPlanes(direct.composition, 0, ledra::LayerDimensions_3DPlane);
            row.bare = direct.FrameMs();
            row.size = size[0] * size[1];
        });
        zdbench::PrintGrowth("(c) ten inner planes unrolled, against the same planes drawn in the shot", rows, kGoal);
    }
}
BENCHMARK(BM_MotionBlurAgainstBarePrograms)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
