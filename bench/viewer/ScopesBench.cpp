// Costs of the video scopes and of the 360 view, each against the same work done bare on the same
// texture, in the same run, at three frame sizes about 10 x apart in pixels:
//   the four scopes of a frame computed (read back, counted) and drawn - goal: at most 1.5 x the
//   bare work done as the scopes do it: the frame read back once, the bins of all four scopes
//   counted in one pass, and each scope's display picture made from its bins and drawn;
//   a 360 projection of the frame through the effect - goal: at most 1.3 x a bare GLSL program
//   drawing the same projection (the effect's own shaders, without the effect around them).
#include <GL/glew.h>

#include "ViewerBench.h"

#include "TenLayerScene.h"

#include "bench/support/GrowthTable.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/EffectPluginObject.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ScopeEffects.h"
#include "engines/zelk/View360Effect.h"
#include "qvtl/gl/QvTexture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

namespace scopes = kesp::zelk::ScopeEffects;
using zdbench::BareProgram;

// In pixels these are 20,736, 207,594 and 2,073,600, so each size has about ten times the pixels
// of the one before. The growth line printed at the end reads the sizes in this order.
constexpr int kSizes[3][2] = {{192, 108}, {607, 342}, {1920, 1080}};
// Scope pictures are square with this edge. As it equals the 256 levels of a channel, a picture
// row or column stands for exactly one level, and BarePicture uses y and x as bin indices without
// scaling.
constexpr int kDisplay = 256;

/// The medians of `runs` timings of the product's work and of its baseline, taken in turns (the
/// order swapped every round), each timed until the driver has done it.
std::pair<double, double> InterleavedMedians(int runs, const std::function<void()>& product,
                                             const std::function<void()>& bare)
{
    // OpenGL only queues commands, so without glFinish a timing would end at submission and part
    // of one side's work would fall into the other side's turn. The wrapper holds a reference to
    // the work, which is valid because both callables outlive this call.
    const auto finished = [](const std::function<void()>& work) {
        return [&work] {
            work();
            glFinish();
        };
    };
    zdbench::GrowthRow row;
    zdbench::MeasureInterleaved(row, runs, finished(product), finished(bare));
    return {row.measured, row.bare};
}

// Builds an opaque test frame whose channels differ, so that the scopes have bins spread over many
// levels: red rises to the right, green with the row, and blue repeats along the diagonals every
// 256 pixels.
std::shared_ptr<qvtl::gl::QvTexture> Frame(int width, int height)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bytes[static_cast<std::size_t>((y * width + x) * 4)];
            // Integer division keeps the value below 255: at width 192 the last column gives 191 *
            // 255 / 192 = 253.
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = static_cast<std::uint8_t>((x + y) & 255);
            p[3] = 255;
        }
    return std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                                                 width * 4, bytes.data(), GL_NEAREST);
}

/// The bins of the four scopes, counted in one pass over the read-back frame: the histogram
/// (red, green, blue, luma), the waveform (luma per column), the RGB parade (each channel per
/// column) and the vectorscope (Cb across, Cr up).
struct BareCounts {
    std::vector<std::uint32_t> histogram;
    std::vector<std::uint32_t> waveform;
    std::vector<std::uint32_t> parade;
    std::vector<std::uint32_t> vector;
};

// Rounds to the nearest level and clamps, so the result can index 256 bins directly: 254.7 becomes
// 255, and -3.2 becomes 0.
int BareLevel(double value) { return std::clamp(static_cast<int>(value + 0.5), 0, 255); }

// Expects tightly packed RGBA rows of width * 4 bytes. Bins lie level by level within a column:
// the waveform is [column][level], the parade [channel][column][level], the histogram
// [channel][level] with luma as the fourth run, and the vectorscope [Cr][Cb].
void BareCount(const std::uint8_t* rgba, int width, int height, BareCounts& counts)
{
    const std::size_t w = static_cast<std::size_t>(width);
    // assign both sizes and zeroes the bins, so the same BareCounts can be used for every run
    // without adding to the previous counts.
    counts.histogram.assign(4 * 256, 0);
    counts.waveform.assign(w * 256, 0);
    counts.parade.assign(3 * w * 256, 0);
    counts.vector.assign(256 * 256, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* p = row + x * 4;
            const double luma = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            const int level = BareLevel(luma);
            for (std::size_t c = 0; c < 3; ++c) {
                ++counts.histogram[c * 256 + p[c]];
                ++counts.parade[(c * w + x) * 256 + p[c]];
            }
            ++counts.histogram[3 * 256 + static_cast<std::size_t>(level)];
            ++counts.waveform[x * 256 + static_cast<std::size_t>(level)];
            // The divisors scale the colour differences to about -127.5..127.5, and the offset
            // moves them into 0..255. Pure red (255, 0, 0) has luma 54.2, which gives Cb 98 and Cr
            // 255, so bin 255 * 256 + 98 is raised.
            const int cb = BareLevel((p[2] - luma) / 1.8556 + 127.5);
            const int cr = BareLevel((p[0] - luma) / 1.5748 + 127.5);
            ++counts.vector[static_cast<std::size_t>(cr * 256 + cb)];
        }
    }
}

/// The display picture of one scope (0 waveform, 1 parade, 2 vectorscope, 3 histogram), each
/// cell as bright as its count against the fullest one.
void BarePicture(const BareCounts& counts, int scope, int columns, std::vector<std::uint8_t>& image)
{
    const std::vector<std::uint32_t>& bins =
        scope == 0 ? counts.waveform : (scope == 1 ? counts.parade : (scope == 2 ? counts.vector : counts.histogram));
    // The lower bound of 1 keeps the divisions below defined when the bins are all zero.
    const std::uint32_t peak = std::max<std::uint32_t>(1, *std::max_element(bins.begin(), bins.end()));
    std::fill(image.begin(), image.end(), std::uint8_t(0));
    for (int y = 0; y < kDisplay; ++y)
        for (int x = 0; x < kDisplay; ++x) {
            std::uint32_t count = 0;
            if (scope == 0) {
                // Picture columns are spread over the frame's columns by sampling, not by summing:
                // at 1920 columns x = 1 reads column 7 and x = 2 column 15, while at 192 columns
                // some are read twice. Row y is level y, and since OpenGL takes the first uploaded
                // row as the bottom one, bright levels stand at the top.
                count = bins[static_cast<std::size_t>(x * columns / kDisplay) * 256 + y];
            } else if (scope == 1) {
                // The picture is split into three side by side parts, one for each channel. With
                // 192 columns, x = 100 falls in part 1 (green), 15 pixels from that part's start
                // at 85, and reads column 15 * 192 * 3 / 256 = 33.
                const int part = x * 3 / kDisplay;
                const int column = (x - part * kDisplay / 3) * columns * 3 / kDisplay;
                count = bins[(static_cast<std::size_t>(part) * columns + std::min(column, columns - 1)) * 256 + y];
            } else if (scope == 2) {
                count = bins[static_cast<std::size_t>(y) * 256 + x];
            } else {
                // Here x is the level and y the height of a bar. A bin with half the peak count
                // gives 128, so rows 0 to 127 are lit. A pixel lit by any of the four channels
                // gets the full peak, so bars are drawn at full brightness.
                for (int c = 0; c < 4; ++c)
                    if (bins[static_cast<std::size_t>(c) * 256 + x] * kDisplay / peak > std::uint32_t(y))
                        count = peak;
            }
            std::uint8_t* pixel = &image[(static_cast<std::size_t>(y) * kDisplay + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(count * 255 / peak);
            pixel[3] = 255;
        }
}

// A texture with a frame buffer that draws into it. It owns both GL names, so it has to be built
// and destroyed with a context current, and it leaves nothing bound after construction.
struct Target {
    Target(int width, int height, GLenum format)
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The null pointer reserves storage without uploading, so the contents are undefined until
        // something is drawn.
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
    // The plugins have to be registered before ScopePlugins and FindPlugin are asked for them
    // below.
    for (const auto& scope : scopes::Create())
        plugins->AddViewerPlugin(scope);
    plugins->AddViewerPlugin(kesp::zelk::View360Effect::Create());
    std::vector<std::shared_ptr<kesp::ledra::EffectInstance>> instances;
    for (const auto& plugin : plugins->ScopePlugins())
        instances.push_back(kesp::ledra::EffectInstance::Create(plugins, plugin));
    // The engine gets the same instances that are drawn in the timed work, so what RenderScopes
    // computes is what the Draw calls after it show.
    engine->SetScopeEffects(scopes::ScopesOf(instances));
    const auto view360 =
        kesp::ledra::EffectInstance::Create(plugins, plugins->FindPlugin(kesp::zelk::View360Effect::ID));
    const auto object = std::dynamic_pointer_cast<kesp::zelk::EffectPluginObject>(view360->PluginObject());

    // Compiling the effect's own shader sources keeps the shader work equal on both sides, so the
    // ratio shows what the effect adds around the draw.
    const GLuint projection =
        BareProgram(kesp::zelk::View360Effect::VertexShaderSource(), kesp::zelk::View360Effect::FragmentShaderSource());
    // The bare draw uses no vertex buffer, but a core profile context still needs a vertex array
    // bound for glDrawArrays. An empty one is enough.
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    Target display(kDisplay, kDisplay, GL_RGBA8);

    for (auto _ : state) {
        // The first index is the work (0 scopes, 1 360 projection), the second the frame size.
        double ratios[2][3] = {};
        double times[2][3] = {};
        for (int s = 0; s < 3; ++s) {
            const int w = kSizes[s][0];
            const int h = kSizes[s][1];
            const auto frame = Frame(w, h);
            Target output(w, h, GL_RGBA8);
            Target picture(kDisplay, kDisplay, GL_RGBA8);
            // The read-back buffer, bins and picture are created outside the timed work, so their
            // first allocation is not charged to every run.
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
            BareCounts counts;
            std::vector<std::uint8_t> image(static_cast<std::size_t>(kDisplay) * kDisplay * 4);

            const auto [scopesMs, bareScopesMs] = InterleavedMedians(
                9,
                [&] {
                    engine->RenderScopes(frame);
                    glBindFramebuffer(GL_FRAMEBUFFER, display.frameBuffer);
                    for (const auto& instance : instances)
                        instance->CustomControl(&display)->Draw(instance, scopes::DisplayKey, &display, 0, {}, kDisplay,
                                                                kDisplay, 1, 1, 1, 0.1, 0.1, 0.1, false);
                    glBindFramebuffer(GL_FRAMEBUFFER, 0);
                },
                [&] {
                    glBindTexture(GL_TEXTURE_2D, frame->Name());
                    // RGBA rows are a multiple of 4 bytes at any width (607 * 4 = 2428), so this
                    // alignment adds no padding and the frame fills the buffer exactly.
                    glPixelStorei(GL_PACK_ALIGNMENT, 4);
                    // Reading into client memory waits for the pixels, so the counting that
                    // follows works on a complete frame.
                    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                    glBindTexture(GL_TEXTURE_2D, 0);
                    BareCount(pixels.data(), w, h, counts);
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.frameBuffer);
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, display.frameBuffer);
                    for (int scope = 0; scope < 4; ++scope) {
                        BarePicture(counts, scope, w, image);
                        glBindTexture(GL_TEXTURE_2D, picture.texture);
                        // OpenGL has taken the client data when this call returns, so image can be
                        // refilled for the next scope at once, although the blit may still be
                        // queued.
                        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kDisplay, kDisplay, GL_RGBA, GL_UNSIGNED_BYTE,
                                        image.data());
                        glBlitFramebuffer(0, 0, kDisplay, kDisplay, 0, 0, kDisplay, kDisplay, GL_COLOR_BUFFER_BIT,
                                          GL_NEAREST);
                    }
                    glBindTexture(GL_TEXTURE_2D, 0);
                    glBindFramebuffer(GL_FRAMEBUFFER, 0);
                });

            kesp::zelk::ImageRecord source;
            source.texture = frame->Name();
            source.width = source.usedWidth = w;
            source.height = source.usedHeight = h;
            kesp::zelk::ImageRecord destination;
            destination.texture = output.texture;
            destination.width = destination.usedWidth = w;
            destination.height = destination.usedHeight = h;
            const auto [effectMs, bareProjectionMs] = InterleavedMedians(
                9,
                [&] {
                    glBindFramebuffer(GL_FRAMEBUFFER, output.frameBuffer);
                    // The bare program below has to use the same view angle and rotation as this
                    // effect instance, or the two sides would draw different projections and the
                    // ratio would mean nothing.
                    object->Render(view360, output.frameBuffer, source, destination, w, h, {});
                    glBindFramebuffer(GL_FRAMEBUFFER, 0);
                },
                [&] {
                    glBindFramebuffer(GL_FRAMEBUFFER, output.frameBuffer);
                    // Other work in the same context draws at other sizes, such as the 256 x 256
                    // display, so the viewport is set for each run.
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
            // Only the product's times are kept for the growth line; the baselines enter the
            // ratios alone.
            times[0][s] = scopesMs;
            times[1][s] = effectMs;
            ratios[0][s] = scopesMs / bareScopesMs;
            ratios[1][s] = effectMs / bareProjectionMs;
            // A missed goal is only printed. It does not fail the benchmark.
            std::printf("%4d x %4d: scopes computed and drawn %.2f ms, bare read-back, count and draw %.2f ms, ratio "
                        "%.2f (goal <= 1.5): "
                        "%s; 360 projection %.2f ms, bare GLSL %.2f ms, ratio %.2f (goal <= 1.3): %s\n",
                        w, h, scopesMs, bareScopesMs, ratios[0][s], ratios[0][s] <= 1.5 ? "met" : "missed", effectMs,
                        bareProjectionMs, ratios[1][s], ratios[1][s] <= 1.3 ? "met" : "missed");
        }
        // The two figures are the steps from the first to the second size and from the second to
        // the third. A value near 10 means cost in proportion to the pixels, a value near 1 a cost
        // that hardly depends on them.
        std::printf("growth per 10 x pixels: scopes %.2f, %.2f; 360 projection %.2f, %.2f\n", times[0][1] / times[0][0],
                    times[0][2] / times[0][1], times[1][1] / times[1][0], times[1][2] / times[1][1]);
    }
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(projection);
}
// One iteration is enough, since each comparison already takes the medians of its own nine rounds.
BENCHMARK(BM_ScopesAnd360Goals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
