// Costs of the video scopes and of the 360 view, each against bare GLSL doing the same work on the
// same texture, in the same run, at three frame sizes about 10 x apart in pixels:
//   the four scopes of a frame computed (read back, counted) and drawn - goal: at most 1.5 x a
//   bare GLSL program scattering the same histogram, waveform and vectorscope;
//   a 360 projection of the frame through the effect - goal: at most 1.3 x a bare GLSL program
//   drawing the same projection (the effect's own shaders, without the effect around them).
#include <GL/glew.h>

#include "ViewerBench.h"

#include "TenLayerScene.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/EffectPluginObject.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ScopeEffects.h"
#include "engines/zelk/View360Effect.h"
#include "qvtl/gl/QvTexture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

namespace scopes = kesp::zelk::ScopeEffects;
using zdbench::BareProgram;

constexpr int kSizes[3][2] = {{192, 108}, {607, 342}, {1920, 1080}};
constexpr int kDisplay = 256;

double Median(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

std::shared_ptr<qvtl::gl::QvTexture> Frame(int width, int height)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bytes[static_cast<std::size_t>((y * width + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = static_cast<std::uint8_t>((x + y) & 255);
            p[3] = 255;
        }
    return std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                                                 width * 4, bytes.data(), GL_NEAREST);
}

/// One texel a point, scattered into a float target with additive blending: mode 0 the
/// histogram (256 x 4), 1 the waveform (width x 256), 2 the vectorscope (256 x 256).
constexpr const char* ScatterVertex = R"(#version 330 core
uniform sampler2D image;
uniform int mode;
uniform int channel;
void main()
{
    ivec2 size = textureSize(image, 0);
    ivec2 at = ivec2(gl_VertexID % size.x, gl_VertexID / size.x);
    vec3 c = texelFetch(image, at, 0).rgb * 255.0;
    float y = dot(c, vec3(0.2126, 0.7152, 0.0722));
    vec2 cell;
    vec2 extent;
    if (mode == 0) {
        float v = channel < 3 ? c[channel] : y;
        cell = vec2(floor(v + 0.5), float(channel));
        extent = vec2(256.0, 4.0);
    } else if (mode == 1) {
        cell = vec2(float(at.x), floor(y + 0.5));
        extent = vec2(float(size.x), 256.0);
    } else {
        cell = vec2(floor((c.b - y) / 1.8556 + 128.0), floor((c.r - y) / 1.5748 + 128.0));
        extent = vec2(256.0);
    }
    gl_Position = vec4((cell + 0.5) / extent * 2.0 - 1.0, 0.0, 1.0);
    gl_PointSize = 1.0;
}
)";
constexpr const char* ScatterFragment = R"(#version 330 core
out vec4 result;
void main() { result = vec4(1.0); }
)";

struct Target {
    Target(int width, int height, GLenum format)
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        this->width = width;
        this->height = height;
    }
    ~Target()
    {
        glDeleteFramebuffers(1, &frameBuffer);
        glDeleteTextures(1, &texture);
    }
    GLuint texture = 0;
    GLuint frameBuffer = 0;
    int width = 0;
    int height = 0;
};

void BM_ScopesAnd360Goals(benchmark::State& state)
{
    const BenchShot base = MakeBenchShot(100, 100);
    auto engine = kesp::glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
    auto plugins = kesp::zelk::PluginManager::Create();
    for (const auto& scope : scopes::Create())
        plugins->AddViewerPlugin(scope);
    plugins->AddViewerPlugin(kesp::zelk::View360Effect::Create());
    std::vector<std::shared_ptr<kesp::ledra::EffectInstance>> instances;
    for (const auto& plugin : plugins->ScopePlugins())
        instances.push_back(kesp::ledra::EffectInstance::Create(plugins, plugin));
    engine->SetScopeEffects(scopes::ScopesOf(instances));
    const auto view360 =
        kesp::ledra::EffectInstance::Create(plugins, plugins->FindPlugin(kesp::zelk::View360Effect::ID));
    const auto object = std::dynamic_pointer_cast<kesp::zelk::EffectPluginObject>(view360->PluginObject());

    const GLuint scatter = BareProgram(ScatterVertex, ScatterFragment);
    const GLuint projection =
        BareProgram(kesp::zelk::View360Effect::VertexShaderSource(), kesp::zelk::View360Effect::FragmentShaderSource());
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    Target display(kDisplay, kDisplay, GL_RGBA8);

    for (auto _ : state) {
        double ratios[2][3] = {};
        double times[2][3] = {};
        for (int s = 0; s < 3; ++s) {
            const int w = kSizes[s][0];
            const int h = kSizes[s][1];
            const auto frame = Frame(w, h);
            Target histogram(256, 4, GL_R32F), waveform(w, 256, GL_R32F), vector(256, 256, GL_R32F);
            Target output(w, h, GL_RGBA8);

            const double scopesMs = Median(9, [&] {
                engine->RenderScopes(frame);
                glBindFramebuffer(GL_FRAMEBUFFER, display.frameBuffer);
                for (const auto& instance : instances)
                    instance->CustomControl(&display)->Draw(instance, scopes::DisplayKey, &display, 0, {}, kDisplay,
                                                            kDisplay, 1, 1, 1, 0.1, 0.1, 0.1, false);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            });
            const double bareScopesMs = Median(9, [&] {
                glUseProgram(scatter);
                glUniform1i(glGetUniformLocation(scatter, "image"), 0);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, frame->Name());
                glBindVertexArray(vertexArray);
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
                const Target* targets[3] = {&histogram, &waveform, &vector};
                for (int mode = 0; mode < 3; ++mode) {
                    glBindFramebuffer(GL_FRAMEBUFFER, targets[mode]->frameBuffer);
                    glViewport(0, 0, targets[mode]->width, targets[mode]->height);
                    glClear(GL_COLOR_BUFFER_BIT);
                    glUniform1i(glGetUniformLocation(scatter, "mode"), mode);
                    for (int channel = 0; channel < (mode == 0 ? 4 : 1); ++channel) {
                        glUniform1i(glGetUniformLocation(scatter, "channel"), channel);
                        glDrawArrays(GL_POINTS, 0, w * h);
                    }
                }
                glDisable(GL_BLEND);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glUseProgram(0);
            });

            kesp::zelk::ImageRecord source;
            source.texture = frame->Name();
            source.width = source.usedWidth = w;
            source.height = source.usedHeight = h;
            kesp::zelk::ImageRecord destination;
            destination.texture = output.texture;
            destination.width = destination.usedWidth = w;
            destination.height = destination.usedHeight = h;
            const double effectMs = Median(9, [&] {
                glBindFramebuffer(GL_FRAMEBUFFER, output.frameBuffer);
                object->Render(view360, output.frameBuffer, source, destination, w, h, {});
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            });
            const double bareProjectionMs = Median(9, [&] {
                glBindFramebuffer(GL_FRAMEBUFFER, output.frameBuffer);
                glViewport(0, 0, w, h);
                glUseProgram(projection);
                glUniform1i(glGetUniformLocation(projection, "image"), 0);
                glUniform2f(glGetUniformLocation(projection, "size"), float(w), float(h));
                glUniform1f(glGetUniformLocation(projection, "fov"), 90.0f);
                glUniform3f(glGetUniformLocation(projection, "rotation"), 0.0f, 0.0f, 0.0f);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, frame->Name());
                glBindVertexArray(vertexArray);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                glUseProgram(0);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            });
            times[0][s] = scopesMs;
            times[1][s] = effectMs;
            ratios[0][s] = scopesMs / bareScopesMs;
            ratios[1][s] = effectMs / bareProjectionMs;
            std::printf("%4d x %4d: scopes computed and drawn %.2f ms, bare GLSL %.2f ms, ratio %.2f (goal <= 1.5): "
                        "%s; 360 projection %.2f ms, bare GLSL %.2f ms, ratio %.2f (goal <= 1.3): %s\n",
                        w, h, scopesMs, bareScopesMs, ratios[0][s], ratios[0][s] <= 1.5 ? "met" : "missed", effectMs,
                        bareProjectionMs, ratios[1][s], ratios[1][s] <= 1.3 ? "met" : "missed");
        }
        std::printf("growth per 10 x pixels: scopes %.2f, %.2f; 360 projection %.2f, %.2f\n", times[0][1] / times[0][0],
                    times[0][2] / times[0][1], times[1][1] / times[1][0], times[1][2] / times[1][1]);
    }
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(scatter);
    glDeleteProgram(projection);
}
BENCHMARK(BM_ScopesAnd360Goals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
