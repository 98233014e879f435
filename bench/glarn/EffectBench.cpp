// A layer picture's Gaussian Blur of radius 20 px through the effect passes against a bare
// two-pass GLSL blur of the same kernel into the same half-float buffers, at 192 x 108,
// 607 x 342 and 1920 x 1080 (ten times the pixels each). Goal: at most 1.3 x the bare time;
// ten times the pixels cost at most twelve times the time.
#include <GL/glew.h>

#include "engines/glarn/render/EffectPasses.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "qvtl/gl/QvTexture.h"

#include "bench/support/BareProgram.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace kesp;

// Pixel counts are 20736, 207594 and 2073600, so each step is ten times the one before. The
// benchmarks take an index into this table as their argument.
constexpr int kSizes[][2] = {{192, 108}, {607, 342}, {1920, 1080}};
constexpr float kRadius = 20.0f;

// Makes a transparent picture with an opaque red band over the middle half of its width. At width
// 192 the band covers columns 49 to 143, as both comparisons are strict. Green and blue keep the
// zeros the vector starts with.
std::shared_ptr<qvtl::gl::QvTexture> Picture(int width, int height)
{
    std::vector<float> texels(static_cast<std::size_t>(width * height * 4));
    for (int i = 0; i < width * height; ++i) {
        const bool inside = (i % width) > width / 4 && (i % width) < 3 * width / 4;
        texels[i * 4] = inside ? 1.0f : 0.0f;
        texels[i * 4 + 3] = inside ? 1.0f : 0.0f;
    }
    // The row stride is 16 bytes a pixel: four channels of four-byte floats.
    return std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA16F, width, height, GL_RGBA, GL_FLOAT,
                                                 width * 16, texels.data(), GL_NEAREST);
}

void EffectPassesBlur(benchmark::State& state)
{
    const int width = kSizes[state.range(0)][0], height = kSizes[state.range(0)][1];
    const auto picture = Picture(width, height);
    auto blur = ledra::EffectInstance::Create(ledra::BuiltIn2DPluginQvID::GaussianBlurPluginID,
                                              ledra::EffectInstance::VisualEffect, 1, L"Gaussian Blur");
    blur->Properties()->CreateProperty("radius", ledra::PropertyValue(kRadius));
    blur->Properties()->CreateProperty("direction", ledra::PropertyValue(0));
    // One object serves all iterations, so whatever it sets up once is not charged to each pass.
    glarn::EffectPasses passes;
    for (auto _ : state) {
        // A new source for each iteration, so that every blur starts from the sharp picture,
        // whatever Apply leaves in the one it was given.
        glarn::LayerCompositor::Source source;
        source.texture = picture;
        passes.Apply({blur}, 0, source, width, height);
        // OpenGL queues its commands; without the wait the loop would time the queueing and not
        // the blur.
        glFinish();
    }
    // N is the pixel count, widened before the multiplication, so the fitted complexity is time
    // against pixels.
    state.SetComplexityN(int64_t(width) * height);
}

// The bare blur: one program, two passes, the kernel of the effect's formula.
constexpr const char* kFragment = R"(#version 330 core
uniform sampler2D image;
uniform ivec2 size;
uniform ivec2 step;
uniform int taps;
uniform float sigma;
out vec4 result;
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -taps; i <= taps; ++i) {
        float w = exp(-float(i * i) / (2.0 * sigma * sigma));
        ivec2 q = p + i * step;
        if (all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, size)))
            sum += w * texelFetch(image, q, 0);
        total += w;
    }
    result = sum / total;
}
)";

// The kernel reaches 20 texels to each side, 41 taps a pass, with a sigma of 20 / 3, about 6.67.
// Taps outside the picture add no colour but still count in the total, so the result fades towards
// the borders: in the first column 21 of the 41 taps land inside.
void BareTwoPassBlur(benchmark::State& state)
{
    const int width = kSizes[state.range(0)][0], height = kSizes[state.range(0)][1];
    const auto picture = Picture(width, height);
    const zdbench::BareTexelPass pass(kFragment);
    for (auto _ : state) {
        // Both targets are allocated inside the timed loop, so their cost is part of the bare
        // time.
        const auto middle =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA16F, width, height, GL_RGBA, GL_FLOAT);
        const auto out =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA16F, width, height, GL_RGBA, GL_FLOAT);
        pass.Begin(width, height);
        glUniform2i(pass.Uniform("size"), width, height);
        glUniform1i(pass.Uniform("taps"), int(kRadius));
        glUniform1f(pass.Uniform("sigma"), kRadius / 3.0f);
        const std::pair<const qvtl::gl::QvTexture*, const qvtl::gl::QvTexture*> steps[] = {
            {picture.get(), middle.get()}, {middle.get(), out.get()}};
        for (int each = 0; each < 2; ++each) {
            // The first pass steps along x from the picture into middle, the second along y from
            // middle into out. The second needs the first one's result, so the order of the pairs
            // matters.
            glUniform2i(pass.Uniform("step"), each == 0 ? 1 : 0, each == 0 ? 0 : 1);
            pass.Draw(steps[each].first->Name(), steps[each].second->Name());
        }
        pass.Finish();
    }
    state.SetComplexityN(int64_t(width) * height);
}

} // namespace

// The range 0 to 2 must match the entries of kSizes. Real time is used because waiting for the GPU
// may cost little CPU time.
BENCHMARK(EffectPassesBlur)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BareTwoPassBlur)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
