// The grading passes (Curves' master lookup, Levels, Color Wheels) through the effect passes
// against a bare GLSL program doing the same per texel into the same half-float buffers, at
// 192 x 108, 607 x 342 and 1920 x 1080 (ten times the pixels each). Goal: each pass at most
// 1.3 x the bare time; ten times the pixels cost at most twelve times the time.
#include <GL/glew.h>

#include "engines/glarn/render/EffectPasses.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/effects/ToneCurve.h"
#include "qvtl/gl/QvTexture.h"

#include "bench/support/BareProgram.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesp;

constexpr int kSizes[][2] = {{192, 108}, {607, 342}, {1920, 1080}};
enum Grade { Lookup = 0, Levels = 1, Wheels = 2 };

std::shared_ptr<qvtl::gl::QvTexture> Ramp(int width, int height)
{
    std::vector<float> texels(static_cast<std::size_t>(width * height * 4));
    for (int i = 0; i < width * height; ++i) {
        const float v = float(i % width) / float(width);
        texels[std::size_t(i) * 4] = v;
        texels[std::size_t(i) * 4 + 1] = v * 0.8f;
        texels[std::size_t(i) * 4 + 2] = v * 0.6f;
        texels[std::size_t(i) * 4 + 3] = 1.0f;
    }
    return std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA16F, width, height, GL_RGBA, GL_FLOAT,
                                                 width * 16, texels.data(), GL_NEAREST);
}

std::shared_ptr<ledra::EffectInstance> GradeEffect(Grade grade)
{
    using IDs = ledra::BuiltIn2DPluginQvID;
    if (grade == Lookup) {
        auto effect =
            ledra::EffectInstance::Create(IDs::Curves2DPluginID, ledra::EffectInstance::VisualEffect, 1, L"Curves");
        for (const char* key : ledra::Curves2DInstanceData::ChannelPropertyNames)
            effect->Properties()->CreateProperty(key, ledra::PropertyValue(std::string(key) == "curvesPath_master"));
        const auto data = std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(effect->EffectInstanceData());
        const auto master = data->CurvePath(0);
        master->Points().Insert(1, ledra::PathPoint::Create(0.5f, 0.7f, master->ID()));
        return effect;
    }
    if (grade == Levels) {
        auto effect =
            ledra::EffectInstance::Create(IDs::LevelsPluginID, ledra::EffectInstance::VisualEffect, 1, L"Levels");
        effect->Properties()->CreateProperty("rgbInputWhite", ledra::PropertyValue(0.8f));
        effect->Properties()->CreateProperty("rgbGamma", ledra::PropertyValue(1.4f));
        effect->Properties()->CreateProperty("redOutputBlack", ledra::PropertyValue(0.1f));
        return effect;
    }
    auto effect = ledra::EffectInstance::Create(IDs::ColorWheelsPluginID, ledra::EffectInstance::VisualEffect, 1,
                                                L"Color Wheels");
    effect->Properties()->CreateProperty("highlightsHue", ledra::PropertyValue(40.0f));
    effect->Properties()->CreateProperty("highlightsWheelStrength", ledra::PropertyValue(0.6f));
    effect->Properties()->CreateProperty("shadowsLightness", ledra::PropertyValue(0.6f));
    return effect;
}

void EffectPassesGrade(benchmark::State& state, Grade grade)
{
    const int width = kSizes[state.range(0)][0], height = kSizes[state.range(0)][1];
    const auto picture = Ramp(width, height);
    const auto effect = GradeEffect(grade);
    glarn::EffectPasses passes;
    const auto apply = [&] {
        glarn::LayerCompositor::Source source;
        source.texture = picture;
        const bool ran = passes.Apply({effect}, 0, source, width, height);
        glFinish();
        return ran;
    };
    // The program is compiled at its first draw, outside the timing.
    if (!apply())
        state.SkipWithError("no pass ran");
    for (auto _ : state)
        apply();
    state.SetComplexityN(int64_t(width) * height);
}

// The bare program: the same three gradings, each straight from its formula.
constexpr const char* kFragment = R"(#version 330 core
uniform sampler2D image;
uniform sampler2D table;
uniform int grade;
out vec4 result;
float Lookup(float v)
{
    float at = clamp(v, 0.0, 1.0) * 1023.0;
    int low = int(floor(at));
    return mix(texelFetch(table, ivec2(low, 0), 0).r, texelFetch(table, ivec2(min(low + 1, 1023), 0), 0).r,
               at - float(low));
}
void main()
{
    vec4 texel = texelFetch(image, ivec2(gl_FragCoord.xy), 0);
    vec3 c = texel.a > 0.0 ? clamp(texel.rgb / texel.a, 0.0, 1.0) : vec3(0.0);
    if (grade == 0) {
        c = vec3(Lookup(c.r), Lookup(c.g), Lookup(c.b));
    } else if (grade == 1) {
        c = pow(clamp(c / 0.8, 0.0, 1.0), vec3(1.0 / 1.4));
        c.r = 0.1 + 0.9 * c.r;
    } else {
        float y = dot(c, vec3(0.2126, 0.7152, 0.0722));
        c += (1.0 - y) * (1.0 - y) * vec3(0.1) + y * y * vec3(0.4, 0.0, -0.4);
    }
    result = vec4(clamp(c, 0.0, 1.0) * texel.a, texel.a);
}
)";

void BareGrade(benchmark::State& state, Grade grade)
{
    const int width = kSizes[state.range(0)][0], height = kSizes[state.range(0)][1];
    const auto picture = Ramp(width, height);
    const zdbench::BareTexelPass pass(kFragment);
    GLuint table = 0;
    glGenTextures(1, &table);
    const std::vector<float> tones = ledra::ToneCurve::Table({{0.0, 0.0}, {0.5, 0.7}, {1.0, 1.0}}, 1024);
    const auto draw = [&] {
        const auto out =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA16F, width, height, GL_RGBA, GL_FLOAT);
        pass.Begin(width, height);
        glUniform1i(pass.Uniform("image"), 0);
        glUniform1i(pass.Uniform("table"), 1);
        glUniform1i(pass.Uniform("grade"), int(grade));
        if (grade == Lookup) {
            // Uploaded per frame, as the effect passes do.
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, table);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 1024, 1, 0, GL_RED, GL_FLOAT, tones.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glActiveTexture(GL_TEXTURE0);
        }
        pass.Draw(picture->Name(), out->Name());
        pass.Finish();
    };
    // The program is compiled at its first draw, outside the timing.
    draw();
    for (auto _ : state)
        draw();
    glDeleteTextures(1, &table);
    state.SetComplexityN(int64_t(width) * height);
}

} // namespace

BENCHMARK_CAPTURE(EffectPassesGrade, lookup, Lookup)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();
BENCHMARK_CAPTURE(BareGrade, lookup, Lookup)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();
BENCHMARK_CAPTURE(EffectPassesGrade, levels, Levels)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();
BENCHMARK_CAPTURE(BareGrade, levels, Levels)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();
BENCHMARK_CAPTURE(EffectPassesGrade, wheels, Wheels)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();
BENCHMARK_CAPTURE(BareGrade, wheels, Wheels)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();
