// Cost of one redraw of the four-frame editing view (layout 3) with its previews already
// rendered: the layout's frames and its bar of time codes, against a bare pass that draws the
// same four textures as quads and one line of text into the same buffer - goal: at most 1.5
// times. Targets of 192 x 108, 608 x 342 and 1920 x 1080 (about 10 times the pixels apart); the
// growth from one size to the next is printed.
#include <GL/glew.h>

#include "GrowthTable.h"
#include "ViewerBench.h"

#include "common/EditingViewerData.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/RenderOptions.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "render/RenderResource.h"
#include "viewer/editingview/EditingViewerRenderer.h"
#include "viewer/editingview/FramePreview.h"
#include "viewer/editingview/TimeCodeBar.h"
#include "viewer/editingview/ViewerLayoutManager.h"

#include "common/graphics/KespRenderContext.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

// Medians of one target size, in milliseconds, each including the wait for the GPU to finish.
struct Timing {
    double viewMs = 0.0;
    double bareMs = 0.0;
};
// Keyed by target width. BM_EditingViewFourFrames fills it and BM_EditingViewGoals reads it; the
// map keeps the widths ascending, which the growth from size to size relies on. Measuring a width
// again replaces its entry.
std::map<int, Timing> g_editing;

/// The four canvases' textures as quads into the buffer's four rectangles, and one line of text.
void BarePass(kesp::glarn::Glarn& engine, const std::vector<std::shared_ptr<FramePreview>>& previews, int width,
              int height, qvtl::gl::QvFrameBuffer& frameBuffer, RenderResource& resource,
              const kesp::ledra::TextBox& line)
{
    // Bound through GL directly, so the wrapper is told its target before it attaches the render
    // buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.Name());
    frameBuffer.SetBoundTarget(GL_FRAMEBUFFER);
    frameBuffer.AttachRenderBuffer(resource.renderBuffer, GL_COLOR_ATTACHMENT0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, width, height);
    qvtl::matl::QvMatrix4_32f projection;
    // Makes one unit one pixel of the target, so the rectangles and the text position below can be
    // given in pixels.
    projection.Ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
    const auto& shaders = *engine.Shaders();
    const int program = qvtl::gl::QvShaderProgramTable::TextureRGBA;
    glUseProgram(shaders.ProgramName(program));
    glUniformMatrix4fv(shaders.Locations(program).clipEyeMatrix, 1, GL_FALSE, projection.Data());
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(engine.VertexArrayObject()->Name());
    // Borrows the engine's own vertex array and buffer, so the baseline creates no GL objects
    // while it is timed.
    glBindBuffer(GL_ARRAY_BUFFER, engine.VertexBufferObject()->Name());
    const float w = float(width);
    const float h = float(height);
    // Each row is x, y, width, height. At 1920 x 1080 the first is (0, 756, 480, 313.2) and the
    // third (960, 129.6, 960, 626.4). The lower pair ends where the upper begins, at 0.12 + 0.58 =
    // 0.70 of the height, and the strip below 0.12 is left for the text.
    const float rects[4][4] = {{0, 0.7f * h, 0.25f * w, 0.29f * h},
                               {0.75f * w, 0.7f * h, 0.25f * w, 0.29f * h},
                               {w / 2, 0.12f * h, w / 2, 0.58f * h},
                               {0, 0.12f * h, w / 2, 0.58f * h}};
    // Bounded by both counts: fewer than four previews draw fewer quads, and previews past the
    // fourth have no rectangle.
    for (std::size_t i = 0; i < previews.size() && i < 4; ++i) {
        const auto& texture = *previews[i]->Canvas()->Texture();
        const float* r = rects[i];
        // Four vertices of x, y, u, v, in the order left and right at y, then left and right at y
        // + height, so that the whole texture spans the rectangle.
        const float quad[16] = {r[0], r[1],        0, 0, r[0] + r[2], r[1],        1, 0,
                                r[0], r[1] + r[3], 0, 1, r[0] + r[2], r[1] + r[3], 1, 1};
        glBindTexture(GL_TEXTURE_2D, texture.Name());
        // Overwrites the start of the buffer without allocating, so its storage must already hold
        // these 16 floats, 64 bytes.
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
        qvtl::gl::DrawTexturedQuad();
    }
    // Sets the quad state back to zero so that the text call below does not inherit the texture,
    // buffer, vertex array or program.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    qvtl::matl::QvMatrix4_32f model;
    // Moves the text to the middle of the width and of the free bottom strip: (960, 64.8) at 1920
    // x 1080.
    model(0, 3) = w / 2;
    model(1, 3) = 0.06f * h;
    engine.RenderTextUsingCurrentContext(projection, model, line);
    // The layout's render is given this same frame buffer and resource, so the attachment is
    // undone and the default buffer bound again at the end of each pass.
    frameBuffer.Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void BM_EditingViewFourFrames(benchmark::State& state)
{
    const int width = int(state.range(0));
    // Exact for the three widths used: 192 gives 108, 608 gives 342 and 1920 gives 1080. A width
    // that is not a multiple of 16 may round down.
    const int height = width * 9 / 16;
    for (auto _ : state) {
        // Must come before the engine, frame buffers and render resource are created, since GL
        // objects belong to the context that is current at that moment.
        BenchRenderContext()->MakeCurrent();
        BenchShot made = MakeBenchShot(1920, 1080);
        auto& sequence = *made.project->Sequence();
        // The clips need a track to go on, so one is added if the sequence has none; front() would
        // otherwise be called on an empty list.
        if (sequence.VideoTracks().empty())
            sequence.InsertVideoTrack(0, kesp::ledra::VideoTrack::Create(L"V1"));
        const auto track = sequence.VideoTracks().front();
        EditingViewerData data;
        data.mode = 3;
        // Four clips of 10 frames laid end to end, so that none overlap: 0 to 10, 10 to 20 and so
        // on. Each previews its own frame 2, and the time code gives the same frame in the
        // sequence: 22 for the third clip, which starts at 20.
        for (int i = 0; i < 4; ++i) {
            auto clip = kesp::ledra::AssetVisualObject::Create(made.plane);
            clip->SetFrames(i * 10, i * 10 + 10);
            track->InsertObject(clip);
            EditingPreviewItem item;
            item.objectId = clip->ID();
            item.frame = 2;
            item.timeCode = kesp::ledra::TimeCode::FromFrame(i * 10 + 2, 25.0);
            item.printTimeCode = true;
            data.previewItems.push_back(item);
        }
        data.offset = kesp::ledra::TimeCode::FromFrame(4, 25.0);
        data.showOffset = true;
        auto engine = kesp::glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
        engine->SetProject(made.project);
        EditingViewerRenderer renderer;
        auto frameBuffer = qvtl::gl::QvFrameBuffer::Create();
        auto readBuffer = qvtl::gl::QvFrameBuffer::Create();
        auto resource = RenderResource::Create(width, height);
        const kesp::glarn::RenderOptions options;
        // The first render renders the previews; the timed ones only draw them.
        renderer.Render(*engine, width, height, options, data, *frameBuffer, *readBuffer, *resource);
        // Waits for the first render's queued work, which would otherwise be charged to the first
        // timed run.
        glFinish();
        // The index matches data.mode, so this is the layout that the first render used. The timed
        // runs call it directly with the previews already made, bypassing renderer.Render.
        auto& layout = *renderer.Layouts()[3];
        const auto& previews = renderer.Previews();
        const auto line = kesp::ledra::TextLayer::Create(L"Line", 100, 100, 0, 1)->Text();
        line->SetText(L"00:00:00:02 +00:00:00:04 00:00:00:32");
        Timing timing;
        // glFinish belongs inside the timed work: GL calls may return before the GPU has done
        // anything, and without the wait only their submission would be measured.
        timing.viewMs = zdbench::MedianMs(15, [&] {
            layout.Render(*engine, data, previews, width, height, *frameBuffer, *resource);
            glFinish();
        });
        // Uses the same frame buffer, resource and size as the layout, and waits in the same way,
        // so the two times differ only by what is drawn.
        timing.bareMs = zdbench::MedianMs(15, [&] {
            BarePass(*engine, previews, width, height, *frameBuffer, *resource, *line);
            glFinish();
        });
        g_editing[width] = timing;
        state.counters["view_ms"] = timing.viewMs;
        state.counters["bare_ms"] = timing.bareMs;
    }
}
// The three targets differ by about 10 times in pixels, not in width: 608 x 342 is 207,936 pixels
// against 20,736 for 192 x 108.
BENCHMARK(BM_EditingViewFourFrames)->Arg(192)->Arg(608)->Arg(1920)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EditingViewGoals(benchmark::State& state)
{
    // The library expects each benchmark to run its loop; there is nothing to time here, as the
    // figures were gathered earlier.
    for (auto _ : state) { }
    std::vector<zdbench::GrowthRow> rows;
    for (const auto& [width, timing] : g_editing)
        rows.push_back({width, timing.viewMs, timing.bareMs});
    zdbench::PrintGrowth("four-frame editing view redraw with cached previews vs four quads and a line of text, by "
                         "target width (16:9)",
                         rows, 1.5);
}
// Benchmarks run in the order they are registered, so this one has to stay below the one that
// fills g_editing. With that one filtered out, there are no rows to print.
BENCHMARK(BM_EditingViewGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
