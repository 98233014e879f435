// The grading passes (Curves' master lookup, Levels, Color Wheels) through the effect passes
// against a bare GLSL program doing the same per texel into the same half-float buffers, at
// 192 x 108, 607 x 342 and 1920 x 1080 (ten times the pixels each), the two timed in turn in the
// same run so that both see the same load. Goal: each pass at most 1.3 x the bare time; ten
// times the pixels cost at most about ten times the time (the growth column).
#include <GL/glew.h>

#include "engines/glarn/render/EffectPasses.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/effects/ToneCurve.h"
#include "qvtl/gl/QvTexture.h"

#include "bench/support/BareProgram.h"
#include "bench/support/GrowthTable.h"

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

/// The effect passes' grading of the ramp, finished: a callable timed by the table.
class PassesRun {
public:
    PassesRun(Grade grade, int width, int height)
        : m_picture(Ramp(width, height))
        , m_effect(GradeEffect(grade))
        , m_width(width)
        , m_height(height)
    {
    }
    bool operator()()
    {
        glarn::LayerCompositor::Source source;
        source.texture = m_picture;
        const bool ran = m_passes.Apply({m_effect}, 0, source, m_width, m_height);
        glFinish();
        return ran;
    }

private:
    std::shared_ptr<qvtl::gl::QvTexture> m_picture;
    std::shared_ptr<ledra::EffectInstance> m_effect;
    glarn::EffectPasses m_passes;
    int m_width, m_height;
};

// The bare programs: the same three gradings, each straight from its formula, one program a
// grading (GRADE defined before this text).
constexpr const char* kFragment = R"(
uniform sampler2D image;
uniform sampler2D table;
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
    if (GRADE == 0) {
        c = vec3(Lookup(c.r), Lookup(c.g), Lookup(c.b));
    } else if (GRADE == 1) {
        c = pow(clamp(c / 0.8, 0.0, 1.0), vec3(1.0 / 1.4));
        c.r = 0.1 + 0.9 * c.r;
    } else {
        float y = dot(c, vec3(0.2126, 0.7152, 0.0722));
        c += (1.0 - y) * (1.0 - y) * vec3(0.1) + y * y * vec3(0.4, 0.0, -0.4);
    }
    result = vec4(clamp(c, 0.0, 1.0) * texel.a, texel.a);
}
)";

/// The bare program's grading of the ramp into one output, finished.
class BareRun {
public:
    BareRun(Grade grade, int width, int height)
        : m_grade(grade)
        , m_width(width)
        , m_height(height)
        , m_picture(Ramp(width, height))
        , m_pass(("#version 330 core\n#define GRADE " + std::to_string(int(grade)) + "\n" + kFragment).c_str())
        , m_tones(ledra::ToneCurve::Table({{0.0, 0.0}, {0.5, 0.7}, {1.0, 1.0}}, 1024))
        // One output, written again each frame, as the effect passes keep theirs.
        , m_out(std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA16F, width, height, GL_RGBA, GL_FLOAT))
    {
        glGenTextures(1, &m_table);
    }
    ~BareRun() { glDeleteTextures(1, &m_table); }
    BareRun(const BareRun&) = delete;
    BareRun& operator=(const BareRun&) = delete;
    void operator()() const
    {
        m_pass.Begin(m_width, m_height);
        glUniform1i(m_pass.Uniform("image"), 0);
        glUniform1i(m_pass.Uniform("table"), 1);
        if (m_grade == Lookup) {
            // Uploaded per frame, as the effect passes do.
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, m_table);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 1024, 1, 0, GL_RED, GL_FLOAT, m_tones.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glActiveTexture(GL_TEXTURE0);
        }
        m_pass.Draw(m_picture->Name(), m_out->Name());
        m_pass.Finish();
    }

private:
    Grade m_grade;
    int m_width, m_height;
    std::shared_ptr<qvtl::gl::QvTexture> m_picture;
    zdbench::BareTexelPass m_pass;
    std::vector<float> m_tones;
    std::shared_ptr<qvtl::gl::QvTexture> m_out;
    GLuint m_table = 0;
};

void GradeGrowth(benchmark::State& state, Grade grade, const char* title)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({0, 1, 2}, [&](zdbench::GrowthRow& row) {
            const int width = kSizes[row.size][0], height = kSizes[row.size][1];
            PassesRun passes(grade, width, height);
            BareRun bare(grade, width, height);
            // The programs are compiled at their first draw, outside the timing.
            if (!passes())
                state.SkipWithError("no pass ran");
            bare();
            // Timed in turn, so that a change of the machine's load falls on both.
            const int runs = row.size == 2 ? 15 : 41;
            std::vector<double> measured, baseline;
            for (int i = 0; i < runs; ++i) {
                measured.push_back(zdbench::MedianMs(1, [&] { passes(); }));
                baseline.push_back(zdbench::MedianMs(1, [&] { bare(); }));
            }
            row.measured = zdbench::Median(measured);
            row.bare = zdbench::Median(baseline);
            row.size = width * height;
        });
        zdbench::PrintGrowth(title, rows, 1.3);
    }
}

} // namespace

BENCHMARK_CAPTURE(GradeGrowth, lookup, Lookup, "Curves' master lookup against the bare program (pixels)")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GradeGrowth, levels, Levels, "Levels against the bare program (pixels)")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GradeGrowth, wheels, Wheels, "Color Wheels against the bare program (pixels)")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
