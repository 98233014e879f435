// The mix pass of a sequence transition (a dissolve, and a wipe with a soft edge) of two
// full-frame pictures against a bare GLSL program mixing the same two textures into the same
// kind of texture, at 192 x 108, 607 x 342 and 1920 x 1080 (ten times the pixels each).
// Goal: at most 1.5 x the bare time; ten times the pixels cost about ten times the time.
#include <GL/glew.h>

#include "engines/glarn/render/TransitionMix.h"
#include "qvtl/gl/QvTexture.h"

#include "GrowthTable.h"
#include "bench/support/BareProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace kesp;

// These are 20736, 207594 and 2073600 pixels, so each step is very close to ten times the one
// before. The rows refer to them by index.
constexpr int kSizes[][2] = {{192, 108}, {607, 342}, {1920, 1080}};
constexpr int kRounds = 20;
constexpr double kGoal = 1.5;

// Makes an opaque picture with constant red and blue and a green that counts pixels and starts
// over after 250. Both inputs share the green, so a mix shows in red and blue: at 0.4, a red of
// 230 going to 20 becomes 146.
std::shared_ptr<qvtl::gl::QvTexture> Picture(int width, int height, std::uint8_t red, std::uint8_t blue)
{
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = red;
        texels[i + 1] = static_cast<std::uint8_t>(i / 4 % 251);
        texels[i + 2] = blue;
        texels[i + 3] = 255;
    }
    return std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                                                 width * 4, texels.data(), GL_NEAREST);
}

// The same mix in its plainest form: both kinds in one program, the kind a uniform.
constexpr const char* kFragment = R"(#version 330 core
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

// Returns the mean wall time of one draw over kRounds draws, after an untimed one.
template <class Draw>
double Milliseconds(Draw draw)
{
    draw(); // the first round compiles and allocates
    // Waits for the warm-up draw, so that its GPU work does not run into the timed rounds.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        draw();
    // OpenGL calls may return before the work is done; without this wait the clock could stop
    // after mere submission.
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_TransitionMixAgainstBareProgram(benchmark::State& state)
{
    for (auto _ : state) {
        for (const int kind : {glarn::TransitionMix::Dissolve, glarn::TransitionMix::Wipe}) {
            // The callback runs with row.size as an index into kSizes and fills in both times of
            // the row. Both sides use the same input and output textures.
            const auto rows = zdbench::MeasureSizes({0, 1, 2}, [&](zdbench::GrowthRow& row) {
                const int width = kSizes[row.size][0], height = kSizes[row.size][1];
                const auto from = Picture(width, height, 230, 20);
                const auto to = Picture(width, height, 20, 230);
                const auto out = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA,
                                                                       GL_UNSIGNED_BYTE);
                glarn::TransitionMix mix;
                glarn::TransitionMix::Look look;
                look.kind = static_cast<glarn::TransitionMix::Kind>(kind);
                look.progress = 0.4f;
                look.direction = glarn::TransitionMix::Right;
                // A softness of 40 at width 1920 and progress 0.4 puts the bare program's edge at
                // 0.4 * 1960 - 20 = 764: the second picture is full up to x = 744, the first from
                // 784, with a smooth ramp between. The dissolve uses only the progress.
                look.softness = kind == glarn::TransitionMix::Wipe ? 40.0f : 0.0f;
                row.measured = Milliseconds([&] { mix.Mix(from, to, out, width, height, look); });
                // Constructed outside the timed lambda, so that building it is not counted.
                const zdbench::BareTexelPass pass(kFragment);
                row.bare = Milliseconds([&] {
                    pass.Begin(width, height);
                    glUniform1i(pass.Uniform("fromImage"), 0);
                    glUniform1i(pass.Uniform("toImage"), 1);
                    glUniform2f(pass.Uniform("size"), float(width), float(height));
                    glUniform1i(pass.Uniform("kind"), kind);
                    glUniform1f(pass.Uniform("progress"), look.progress);
                    glUniform1f(pass.Uniform("softness"), look.softness);
                    // The second picture goes to unit 1, as set for toImage. Unit 0 is made active
                    // again before pass.Draw, which is handed the first picture.
                    glActiveTexture(GL_TEXTURE1);
                    glBindTexture(GL_TEXTURE_2D, to->Name());
                    glActiveTexture(GL_TEXTURE0);
                    pass.Draw(from->Name(), out->Name());
                    // Clears unit 1 and ends on unit 0, so every round starts from the same
                    // texture state.
                    glActiveTexture(GL_TEXTURE1);
                    glBindTexture(GL_TEXTURE_2D, 0);
                    glActiveTexture(GL_TEXTURE0);
                    pass.Finish();
                });
            });
            zdbench::PrintGrowth(kind == glarn::TransitionMix::Dissolve
                                     ? "dissolve mix pass of two full-frame pictures against a bare mix program"
                                     : "soft wipe mix pass of two full-frame pictures against a bare mix program",
                                 rows, kGoal);
        }
    }
}

} // namespace

// One iteration is enough because Milliseconds repeats the draws itself. The time the framework
// reports also covers setup and warm-up; the printed tables hold the comparison.
BENCHMARK(BM_TransitionMixAgainstBareProgram)->Iterations(1)->Unit(benchmark::kMillisecond);
