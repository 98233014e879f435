// A 1920 x 1080 shot whose particle layer holds 1,000, 10,000 and 100,000 live particles,
// stepped one frame (40 ms) and rendered by the renderer with the pixels read back, beside a
// bare OpenGL program uploading and drawing as many textured quads into a 1080p frame buffer
// and reading it back; then a rain of 2,000, 20,000 and 200,000 live drops the same way.
// Goal: at most 2 x the bare time; the cost grows with the particles.
#include <GL/glew.h>

#include "bench/support/BareProgram.h"
#include "bench/support/GrowthTable.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "render/ParticleSprites.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace kesp;

// Both sides use this size, so each reads back 1920 x 1080 x 4 = 8,294,400 bytes a frame.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct ParticleShot {
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::CompositionAsset> composition;
    std::shared_ptr<glarn::Glarn> engine;
    std::vector<std::uint8_t> pixels;

    /// A shot of `live` particles of a particle layer, or of as many drops of rain.
    ParticleShot(int live, bool rain)
    {
        ledra::AudioVideoSettings settings;
        // At 25 frames a second one frame is 40 ms, which makes frame 75 the 3 s mark that Measure
        // starts from.
        settings.SetFrameRate(25.0);
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        settings.SetFrameCount(1000);
        project = ledra::Project::Create(settings);
        composition = ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        auto layer = pyxa::Pyxa::CreateEffect3DLayer(
            rain ? pyxa::EffectGUID::Rain3DEffect : pyxa::EffectGUID::Particle3DEffect, nullptr, kWidth, kHeight);
        layer->SetEndFrame(1000);
        layer->SetParentCompositionID(composition->ID());
        composition->Layers().Insert(0, layer);
        engine = glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
        engine->SetProject(project);
        engine->SetEffect3DSpriteSource(ui::viewer::ParticleSpriteSource(nullptr));
        // One unit of amount keeps 20 x 1.2 = 24 drops alive, hence the division by 24. For 2,000
        // drops the amount is about 83.3, which gives about 1,667 new drops a second.
        if (rain) {
            // Twenty drops a second for each of the amount, each living 1.2 s.
            layer->Effect()->Properties()->SetStaticValue("amount", float(live) / 24.0f);
            return;
        }
        // The downcast holds because the rain case has already returned, so the layer was created
        // with the Particle3DEffect identifier.
        auto& effect = static_cast<pyxa::Particle3DEffect&>(*layer->Effect());
        // Only the emitters made here, not the new layer's own.
        effect.RootEmitterSystems().Clear();
        auto emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
        emitter->SetShape(pyxa::EmitterShapeSphere);
        emitter->Shape()->Properties()->SetStaticValue("radius", 400.0f);
        emitter->SetDirectionStrategy(pyxa::DirectionStrategy::Create(pyxa::DirectionRandom));
        auto system = pyxa::ParticleSystem::Create(L"System");
        // The steady count is life times rate: 2 s x live / 2 a second = live. For 10,000
        // particles that is 5,000 a second, reached after 2 s; changing one of the two values
        // means changing the other.
        system->Properties()->SetStaticValue("life", 2.0f);
        system->Properties()->SetStaticValue("particlesPerSecond", float(live) / 2.0f);
        system->Properties()->SetStaticValue("speed", 50.0f);
        emitter->ParticleSystems().PushBack(system);
        effect.RootEmitterSystems().PushBack(emitter);
    }

    // Renders one frame and leaves it tightly packed in pixels. The vector is kept between calls,
    // so later frames of the same size reuse its storage.
    void Render(int frame)
    {
        glarn::FrameRequest request;
        request.width = kWidth;
        request.height = kHeight;
        request.pixelFormat = glarn::FrameRequest::PixelFormat_RGBA8;
        // Source rows are rowBytes apart, which may be more than w * 4, so each row is copied on
        // its own and padding is dropped. The callback captures by reference and may only be
        // called while this shot and the request's scope are alive.
        request.deliver = [&](const void* data, int w, int h, int rowBytes) {
            pixels.resize(std::size_t(w) * std::size_t(h) * 4);
            for (int y = 0; y < h; ++y)
                std::memcpy(pixels.data() + std::size_t(y) * std::size_t(w) * 4,
                            static_cast<const std::uint8_t*>(data) + std::size_t(y) * std::size_t(rowBytes),
                            std::size_t(w) * 4);
        };
        engine->RenderFrame(composition, frame, request, nullptr);
    }
};

// Corners run from -0.5 to 0.5, so adding 0.5 gives texture coordinates from 0 to 1. The attribute
// locations 0, 1 and 2 must match the pointers set in Draw.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 place;
layout(location = 1) in vec2 corner;
layout(location = 2) in vec4 colour;
out vec2 uv;
out vec4 tint;
void main()
{
    uv = corner + 0.5;
    tint = colour;
    gl_Position = vec4(place, 0.0, 1.0);
}
)";
constexpr const char* kFragment = R"(#version 330 core
uniform sampler2D image;
in vec2 uv;
in vec4 tint;
out vec4 result;
void main()
{
    result = texture(image, uv) * tint;
}
)";

/// The bare program: every frame the quads' corners are written and uploaded, drawn with
/// blending into a 1080p frame buffer, and the frame read back.
class BareQuads {
public:
    // Needs a current OpenGL context, because the program is already built in the initialiser
    // list. The context must still be current when the destructor deletes the objects.
    explicit BareQuads(int count)
        : m_count(count)
        , m_program(zdbench::BareProgram(kVertex, kFragment))
    {
        glGenVertexArrays(1, &m_vertexArray);
        glGenBuffers(1, &m_buffer);
        glGenTextures(2, m_textures);
        const std::vector<std::uint8_t> white(8 * 8 * 4, 255);
        glBindTexture(GL_TEXTURE_2D, m_textures[0]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
        // The default minifying filter expects mipmaps, and only level 0 is uploaded; without this
        // line the texture would be incomplete and sample as black. The second texture is only
        // rendered into, never sampled, so it does without.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, m_textures[1]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &m_frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_textures[1], 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Sized once here, because glReadPixels writes through a raw pointer and can't grow the
        // vector.
        m_pixels.resize(std::size_t(kWidth) * kHeight * 4);
    }
    ~BareQuads()
    {
        glDeleteFramebuffers(1, &m_frameBuffer);
        glDeleteTextures(2, m_textures);
        glDeleteBuffers(1, &m_buffer);
        glDeleteVertexArrays(1, &m_vertexArray);
        glDeleteProgram(m_program);
    }

    // Rewrites all vertices on the CPU, uploads them, draws and reads back; the frame number
    // shifts the quads so that the data differs from frame to frame.
    void Draw(int frame)
    {
        // Two triangles make up a quad, so two of the corners appear twice.
        static const float corners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                            {-0.5f, -0.5f}, {0.5f, 0.5f},  {-0.5f, 0.5f}};
        // Each quad takes 6 vertices of 8 floats: place (2), corner (2) and colour (4). At 100,000
        // quads that is 4,800,000 floats. The size must match what the loop writes through v,
        // which checks no bounds.
        m_vertices.resize(std::size_t(m_count) * 6 * 8);
        // Clip space is 2 units wide, so 8 pixels are 8 / 1920 x 2, about 0.0083. Corners half a
        // unit either side of the centre then span exactly 8 pixels each way.
        const float sx = 8.0f / kWidth * 2.0f, sy = 8.0f / kHeight * 2.0f;
        float* v = m_vertices.data();
        for (int i = 0; i < m_count; ++i) {
            // The remainder picks one of 1,800 columns and maps it to -1 up to just under 1. Quad
            // 1 in frame 0 gives 7919 % 1800 = 719, so x is about -0.2.
            const float x = float((i * 7919 + frame * 13) % 1800) / 900.0f - 1.0f;
            const float y = float((i * 104729 + frame * 7) % 1000) / 500.0f - 1.0f;
            for (const auto& c : corners) {
                *v++ = x + c[0] * sx;
                *v++ = y + c[1] * sy;
                *v++ = c[0];
                *v++ = c[1];
                *v++ = 1.0f;
                *v++ = 1.0f;
                *v++ = 1.0f;
                *v++ = 1.0f;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(m_program);
        glBindVertexArray(m_vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        // The buffer must be bound before the attribute pointers are set, as each pointer records
        // the buffer bound at that moment.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(float)), m_vertices.data(), GL_STREAM_DRAW);
        for (GLuint a = 0; a < 3; ++a)
            glEnableVertexAttribArray(a);
        // The stride is 32 bytes, with place at byte 0, corner at byte 8 and colour at byte 16, in
        // the order the loop above writes them.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<const void*>(2 * sizeof(float)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<const void*>(4 * sizeof(float)));
        // The sampler uniform is never assigned and so reads texture unit 0; this bind relies on
        // unit 0 being the active one.
        glBindTexture(GL_TEXTURE_2D, m_textures[0]);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_TRIANGLES, 0, m_count * 6);
        glDisable(GL_BLEND);
        // Reading into client memory waits for the drawing to end, so the measured time includes
        // the GPU's work.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
    }

private:
    int m_count;
    GLuint m_program;
    GLuint m_vertexArray = 0, m_buffer = 0, m_frameBuffer = 0;
    GLuint m_textures[2] = {0, 0};
    std::vector<float> m_vertices;
    std::vector<std::uint8_t> m_pixels;
};

// Fills one row per size, with the shot and the bare program given the same count. The bare
// objects are declared after the shot and so are destroyed before it.
std::vector<zdbench::GrowthRow> Measure(const std::vector<int>& sizes, bool rain)
{
    return zdbench::MeasureSizes(sizes, [rain](zdbench::GrowthRow& row) {
        ParticleShot shot(row.size, rain);
        int frame = 75; // 3 s: the particles reach their steady count
        // This untimed render carries the simulation from its start to the steady count. Each
        // timed call then raises the frame number first, so it asks for exactly one new frame.
        shot.Render(frame);
        row.measured = zdbench::MedianMs(9, [&] { shot.Render(++frame); });
        BareQuads bare(row.size);
        int bareFrame = 0;
        // An untimed first draw allocates the vertex storage, which later draws reuse.
        bare.Draw(bareFrame);
        row.bare = zdbench::MedianMs(9, [&] { bare.Draw(++bareFrame); });
    });
}

void ParticleShotStepAndRender(benchmark::State& state)
{
    std::vector<zdbench::GrowthRow> particles, rain;
    for (auto _ : state) {
        particles = Measure({1000, 10000, 100000}, false);
        rain = Measure({2000, 20000, 200000}, true);
    }
    zdbench::PrintGrowth("A 1080p particle shot stepped one frame and rendered, by live particles", particles, 2.0);
    zdbench::PrintGrowth("A 1080p shot of rain stepped one frame and rendered, by live drops", rain, 2.0);
}

} // namespace

// Measure already repeats and takes medians, so one iteration is enough. More would redo all
// sizes, and only the last rows would be printed; the figures to read are the two tables, not the
// benchmark's own time.
BENCHMARK(ParticleShotStepAndRender)->Iterations(1)->Unit(benchmark::kMillisecond);
