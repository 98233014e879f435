// A whole sequence frame inside a transition (a dissolve, and a wipe with a soft edge) of two
// full-frame pictures, rendered by the engine's sequence render and read back, against a bare
// OpenGL program in the same run drawing the same passes: each picture as a textured quad into
// a target of its own, the mix of the two into a third, the mix drawn over the cleared frame,
// the read-back. At 192 x 108, 607 x 342 and 1920 x 1080 (ten times the pixels each).
// Goal: at most 1.5 x the bare time; ten times the pixels cost about ten times the time.
#include <GL/glew.h>

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/zelk/BuiltInEffects.h"

#include "GrowthTable.h"
#include "bench/support/BareProgram.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesp;

constexpr int kSizes[][2] = {{192, 108}, {607, 342}, {1920, 1080}};
constexpr int kRounds = 10;
constexpr double kGoal = 1.5;
// Clips 0..20 and 20..40 share a transition of 20 frames over the cut; frame 16 is 0.325 of it.
constexpr int kFrame = 16;
constexpr float kProgress = (kFrame - 10 + 0.5f) / 20.0f;
constexpr float kSoftness = 40.0f;

QImage Pattern(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        auto* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[x * 4] = static_cast<std::uint8_t>((x + seed * 40) & 255);
            row[x * 4 + 1] = static_cast<std::uint8_t>((y * 3 + seed) & 255);
            row[x * 4 + 2] = static_cast<std::uint8_t>((x ^ y) & 255);
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

template <class Draw>
double Milliseconds(Draw draw)
{
    draw(); // the first round decodes, compiles and allocates
    draw();
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        draw();
        times.push_back(zdbench::ElapsedMs(start));
    }
    return zdbench::Median(times);
}

/// The engine's side: a project, a sequence of two image clips on one track joined by a
/// transition, an engine rendering it.
struct EngineScene {
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::EditorSequence> sequence;
    std::shared_ptr<glarn::Glarn> engine;

    EngineScene(int width, int height, const QString& fromPath, const QString& toPath, bool wipe)
    {
        ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetWidth(width);
        settings.SetHeight(height);
        settings.SetFrameCount(100);
        project = ledra::Project::Create(settings);
        sequence = ledra::EditorSequence::Create(L"Edit", settings);
        auto track = ledra::VideoTrack::Create(L"V1");
        sequence->InsertVideoTrack(0, track);
        std::shared_ptr<ledra::AssetVisualObject> clips[2];
        const QString paths[2] = {fromPath, toPath};
        for (int i = 0; i < 2; ++i) {
            auto image = ledra::ImageAsset::Create(paths[i].toStdWString());
            project->Assets().All().PushBack(image);
            clips[i] = ledra::AssetVisualObject::Create(image);
            clips[i]->SetFrames(i * 20, i * 20 + 20);
            track->InsertObject(clips[i]);
        }
        using namespace zelk::BuiltInEffects;
        auto transition = ledra::Transition::Create(wipe ? WipeID : CrossDissolveID, 2, 20, -10);
        if (wipe) {
            transition->Properties()->CreateProperty("direction", ledra::PropertyValue(int(WipeRight)), 0);
            transition->Properties()->CreateProperty("softness", ledra::PropertyValue(kSoftness),
                                                     ledra::PropertyManager::Flag_CanAnimate);
        }
        track->AddTransition(transition, clips[0], clips[1]);
        engine = glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
        engine->SetProject(project);
    }
};

constexpr const char* kQuadVertex = R"(#version 330 core
out vec2 at;
void main()
{
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    at = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A picture drawn as a textured quad with its opacity, premultiplied.
constexpr const char* kQuadFragment = R"(#version 330 core
uniform sampler2D picture;
uniform float opacity;
in vec2 at;
out vec4 result;
void main()
{
    vec4 c = texture(picture, at);
    result = vec4(c.rgb * c.a, c.a) * opacity;
}
)";

// Both kinds of mix in one program, the kind a uniform.
constexpr const char* kMixFragment = R"(#version 330 core
uniform sampler2D fromImage;
uniform sampler2D toImage;
uniform vec2 size;
uniform int kind;
uniform float progress;
uniform float softness;
out vec4 result;
void main()
{
    ivec2 at = ivec2(gl_FragCoord.xy);
    float w = progress;
    if (kind == 1) {
        float edge = progress * (size.x + softness) - 0.5 * softness;
        w = 1.0 - smoothstep(edge - 0.5 * softness, edge + 0.5 * softness, gl_FragCoord.x);
    }
    result = mix(texelFetch(fromImage, at, 0), texelFetch(toImage, at, 0), w);
}
)";

/// The bare program: two picture textures uploaded once, four targets, the four passes and the
/// read-back of a frame.
class BareTransitionFrame {
public:
    BareTransitionFrame(int width, int height, const QImage& from, const QImage& to, bool wipe)
        : m_width(width)
        , m_height(height)
        , m_wipe(wipe)
        , m_quad(kQuadVertex, kQuadFragment)
        , m_mix(kMixFragment)
        , m_pixels(static_cast<std::size_t>(width) * height * 4)
    {
        const QImage* pictures[2] = {&from, &to};
        for (int i = 0; i < 2; ++i)
            m_pictures[i] = MakeTexture(pictures[i]->constBits(), GL_LINEAR);
        for (GLuint& target : m_targets)
            target = MakeTexture(nullptr, GL_NEAREST);
        m_mixed = MakeTexture(nullptr, GL_NEAREST);
        glGenVertexArrays(1, &m_vertexArray);
        glGenFramebuffers(1, &m_frameBuffer);
    }
    ~BareTransitionFrame()
    {
        glDeleteFramebuffers(1, &m_frameBuffer);
        glDeleteVertexArrays(1, &m_vertexArray);
        glDeleteTextures(2, m_pictures);
        glDeleteTextures(3, m_targets);
        glDeleteTextures(1, &m_mixed);
    }
    BareTransitionFrame(const BareTransitionFrame&) = delete;
    BareTransitionFrame& operator=(const BareTransitionFrame&) = delete;

    /// The last frame read back, rows from the pictures' top.
    const std::vector<std::uint8_t>& Pixels() const { return m_pixels; }

    void Draw()
    {
        glBindVertexArray(m_vertexArray);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glViewport(0, 0, m_width, m_height);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(m_quad.program);
        glUniform1i(glGetUniformLocation(m_quad.program, "picture"), 0);
        glUniform1f(glGetUniformLocation(m_quad.program, "opacity"), 1.0f);
        // Each side into its own cleared target.
        for (int i = 0; i < 2; ++i)
            Quad(m_pictures[i], m_targets[i], {0, 0, 0, 0});
        // The mix.
        glDisable(GL_BLEND);
        glUseProgram(m_mix.Program());
        glUniform1i(m_mix.Uniform("fromImage"), 0);
        glUniform1i(m_mix.Uniform("toImage"), 1);
        glUniform2f(m_mix.Uniform("size"), float(m_width), float(m_height));
        glUniform1i(m_mix.Uniform("kind"), m_wipe ? 1 : 0);
        glUniform1f(m_mix.Uniform("progress"), kProgress);
        glUniform1f(m_mix.Uniform("softness"), m_wipe ? kSoftness : 0.0f);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_targets[1]);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(m_vertexArray);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        m_mix.Draw(m_targets[0], m_mixed);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        // The mix over the cleared frame, then the read-back.
        glEnable(GL_BLEND);
        glUseProgram(m_quad.program);
        Quad(m_mixed, m_targets[2], {0, 0, 0, 1});
        glDisable(GL_BLEND);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        glBindVertexArray(0);
    }

private:
    struct Program {
        Program(const char* vertex, const char* fragment)
            : program(zdbench::BareProgram(vertex, fragment))
        {
        }
        ~Program() { glDeleteProgram(program); }
        GLuint program;
    };

    GLuint MakeTexture(const void* texels, GLint filter) const
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    void Quad(GLuint source, GLuint target, const std::array<float, 4>& clear)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, source);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    const int m_width;
    const int m_height;
    const bool m_wipe;
    Program m_quad;
    zdbench::BareTexelPass m_mix;
    GLuint m_pictures[2] = {};
    GLuint m_targets[3] = {}; // the two sides and the frame
    GLuint m_mixed = 0;
    GLuint m_vertexArray = 0;
    GLuint m_frameBuffer = 0;
    std::vector<std::uint8_t> m_pixels;
};

void BM_SequenceTransitionFrameAgainstBareProgram(benchmark::State& state)
{
    QTemporaryDir folder;
    // An error flag left by an earlier benchmark would be taken for the engine's.
    while (const GLenum error = glGetError())
        std::printf("an earlier benchmark left OpenGL error 0x%x\n", error);
    for (auto _ : state) {
        for (const bool wipe : {false, true}) {
            const auto rows = zdbench::MeasureSizes({0, 1, 2}, [&](zdbench::GrowthRow& row) {
                const int width = kSizes[row.size][0], height = kSizes[row.size][1];
                row.size = width * height;
                const QImage from = Pattern(width, height, 0), to = Pattern(width, height, 1);
                const QString fromPath = folder.filePath(QString("from%1.png").arg(width));
                const QString toPath = folder.filePath(QString("to%1.png").arg(width));
                from.save(fromPath);
                to.save(toPath);
                EngineScene scene(width, height, fromPath, toPath, wipe);
                std::vector<std::uint8_t> sink(static_cast<std::size_t>(width) * height * 4);
                glarn::FrameRequest request;
                request.width = width;
                request.height = height;
                request.deliver = [&](const void* pixels, int w, int h, int rowBytes) {
                    for (int y = 0; y < h; ++y)
                        std::memcpy(sink.data() + std::size_t(y) * w * 4,
                                    static_cast<const std::uint8_t*>(pixels) + std::size_t(y) * rowBytes,
                                    std::size_t(w) * 4);
                };
                row.measured = Milliseconds([&] {
                    if (scene.engine->RenderFrame(scene.sequence, kFrame, request, nullptr) != 0)
                        state.SkipWithError("render failed");
                    benchmark::DoNotOptimize(sink.data());
                });
                BareTransitionFrame bare(width, height, from, to, wipe);
                row.bare = Milliseconds([&] { bare.Draw(); });
                // Both drew the same frame, else the comparison means nothing.
                int largest = 0;
                for (std::size_t i = 0; i < sink.size(); ++i)
                    largest = std::max(largest, std::abs(int(sink[i]) - int(bare.Pixels()[i])));
                std::printf("  %d x %d: largest difference of the two frames %d / 255\n", width, height, largest);
                if (largest > 3)
                    state.SkipWithError("the engine and the bare program drew different frames");
            });
            zdbench::PrintGrowth(wipe ? "whole sequence frame with a soft wipe against a bare program of its passes"
                                      : "whole sequence frame with a dissolve against a bare program of its passes",
                                 rows, kGoal);
            std::fflush(stdout);
        }
    }
}

} // namespace

BENCHMARK(BM_SequenceTransitionFrameAgainstBareProgram)->Iterations(1)->Unit(benchmark::kMillisecond);
