// Text layout costs against a bare program measured in the same run, at three sizes ten times
// apart (paragraphs of 100 characters wrapped at 400 px in DejaVu Sans 24 px; drawn: 1, 10 and
// 100 paragraphs and the 20 of the goal; caret queries: 2, 20 and 200):
//   the box laid out, drawn by the glyph pass and read back (the renderer's text path) against
//   a bare program: QTextLayout of the same text, the same glyph quads from a cached R8 atlas
//   drawn with OpenGL, read back;
//   the same box painted by QPainter, for comparison;
//   100 caret queries after an edit against one layout.
#include <GL/glew.h>

#include "engines/glarn/render/TextPainter.h"
#include "engines/glarn/text/GlarnGlyphPass.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/glarn/text/GlarnTextLayout.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "qvtl/gl/QvTexture.h"

#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesp;

// The cache is a function-local static, made on the first call and shared by the benchmarks that
// lay out a box, so its creation is paid for once and not in every round.
std::shared_ptr<ledra::FontCache> Fonts()
{
    static auto fonts = ledra::FontCache::Create();
    return fonts;
}

/// Paragraphs of about 100 characters of words.
std::wstring Text(int paragraphs)
{
    // The phrase is 66 characters long, so two copies (132) pass the 99 wanted and the cut falls
    // after "over a ". With the newline between paragraphs, n paragraphs give 100 * n - 1
    // characters.
    const std::wstring words = L"the quick brown fox jumps over a lazy dog while seven wizards box ";
    std::wstring text;
    for (int p = 0; p < paragraphs; ++p) {
        // The newline goes between paragraphs and not after the last, so splitting the text at
        // newlines gives back exactly the number asked for, with no empty one at the end.
        if (p > 0)
            text += L'\n';
        std::wstring paragraph;
        while (paragraph.size() < 99)
            paragraph += words;
        text += paragraph.substr(0, 99);
    }
    return text;
}

std::shared_ptr<ledra::TextBox> Box(int paragraphs)
{
    auto format = std::make_shared<ledra::TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(24);
    auto box = ledra::TextBox::Create(format);
    box->SetText(Text(paragraphs), format);
    box->SetMode(ledra::TextBox::TextMode_Paragraph);
    // The box is 400 wide, from -200 to 200, which has to match the line width set in BareLayouts,
    // or the two sides would wrap different lines.
    box->SetMinX(-200);
    box->SetMaxX(200);
    box->SetMinY(-100000);
    box->SetMaxY(0);
    return box;
}

// The box is built once outside the timed loop, so a round costs one layout and one painting. The
// picture is already in main memory, so no read-back is needed.
void BM_LayoutAndQPainter(benchmark::State& state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    // Gives the x value for the curve that Complexity() fits at registration; without it the fit
    // would have no problem size to work with.
    state.SetComplexityN(paragraphs);
    auto box = Box(paragraphs);
    std::size_t lines = 0;
    for (auto _ : state) {
        // Every round lays out again, as after an edit.
        box->FormatsChanged();
        const auto layout = glarn::GlarnTextLayout::Create(*box, Fonts());
        QRectF area;
        const QImage image = glarn::TextPainter::Paint(*layout, 1.0, area);
        benchmark::DoNotOptimize(image.constBits());
        lines = layout->Lines().size();
    }
    state.counters["lines"] = double(lines);
    state.counters["boxes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

/// Reads an RGBA texture back, as a frame's read-back does.
void ReadBack(const qvtl::gl::QvTexture& texture, std::vector<unsigned char>& pixels)
{
    // The cast comes first so that the product is computed in std::size_t. After the first round
    // the vector already has its size, and resize neither allocates nor clears.
    pixels.resize(std::size_t(texture.Width()) * texture.Height() * 4);
    glBindTexture(GL_TEXTURE_2D, texture.Name());
    // Fetching the pixels makes the driver finish the drawing into this texture, so the timed
    // round includes the GPU's work. Four-byte texels keep the rows tight under the default pack
    // alignment.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

/// A texture of the size, kept while the size holds (the renderer's texture cache does the same).
std::shared_ptr<qvtl::gl::QvTexture> TargetOf(std::shared_ptr<qvtl::gl::QvTexture>& held, int width, int height)
{
    // The caller's pointer is replaced in place when the size differs. The text does not change
    // between rounds, so in the benchmarks the texture is made in the first round and reused after
    // it.
    if (!held || held->Width() != width || held->Height() != height)
        held = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
    return held;
}

void BM_LayoutDrawReadBack(benchmark::State& state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    state.SetComplexityN(paragraphs);
    auto box = Box(paragraphs);
    glarn::GlarnGlyphPass pass;
    std::shared_ptr<qvtl::gl::QvTexture> target;
    std::vector<unsigned char> pixels;
    std::size_t lines = 0;
    std::size_t glyphs = 0;
    for (auto _ : state) {
        // Every round lays out again, as after an edit.
        box->FormatsChanged();
        const auto layout = glarn::GlarnTextLayout::Create(*box, Fonts());
        QRectF area;
        QSize size;
        // Extent fills area and size, which Draw and the target need, so it has to come first.
        // When it returns false the run is marked as failed and left at once, since no valid size
        // exists.
        if (!glarn::GlarnGlyphPass::Extent(*layout, 1.0, area, size)) {
            state.SkipWithError("nothing to draw");
            return;
        }
        // TargetOf also sets `target` through its reference, and the read-back on the next line
        // relies on that.
        pass.Draw(*layout, 1.0, area, size, TargetOf(target, size.width(), size.height()));
        ReadBack(*target, pixels);
        benchmark::DoNotOptimize(pixels.data());
        lines = layout->Lines().size();
        // Reset in every round, so the counter reports the glyphs of one layout and not the sum
        // over all rounds.
        glyphs = 0;
        for (const auto& run : layout->Runs())
            glyphs += std::size_t(run.glyphs.glyphIndexes().size());
    }
    state.counters["lines"] = double(lines);
    state.counters["glyphs"] = double(glyphs);
    state.counters["boxes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

/// The bare program's OpenGL side: a cached R8 atlas of the font engine's glyph coverage and one
/// program drawing coloured quads of it.
class BareGlyphQuads {
public:
    // Needs a current OpenGL context, as does the destructor. The atlas starts without contents;
    // the first Draw that meets a visible glyph uploads them.
    BareGlyphQuads()
    {
        // Positions are in pixels of the target: for a width of 400, x = 0 becomes -1, 200 becomes
        // 0 and 400 becomes 1. The y axis is not flipped, so the top line of text lands in texture
        // row 0 and is read back first.
        const char* vertex = "#version 330 core\n"
                             "layout(location = 0) in vec2 p; layout(location = 1) in vec2 t;\n"
                             "uniform vec2 size; out vec2 vt;\n"
                             "void main() { gl_Position = vec4(p / size * 2.0 - 1.0, 0.0, 1.0); vt = t; }\n";
        // Quads sit on whole pixels and are as large as their atlas cells, so a pixel centre
        // interpolates to texel + 0.5 and ivec2 cuts it to that texel, with no filtering. The
        // coverage goes into all four channels, which is premultiplied white.
        const char* fragment = "#version 330 core\n"
                               "in vec2 vt; uniform sampler2D atlas; out vec4 colour;\n"
                               "void main() { colour = vec4(texelFetch(atlas, ivec2(vt), 0).r); }\n";
        m_program = glCreateProgram();
        for (const auto& [type, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertex},
                                           std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, fragment}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(m_program, shader);
            // Deleting an attached shader only marks it; it lives until the program lets go of it.
            glDeleteShader(shader);
        }
        glLinkProgram(m_program);
        m_sizeAt = glGetUniformLocation(m_program, "size");
        glGenVertexArrays(1, &m_vertexArray);
        glGenBuffers(1, &m_buffer);
        glBindVertexArray(m_vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glEnableVertexAttribArray(0);
        // A vertex is four floats, 16 bytes: position at byte 0, atlas texel at byte 8. The call
        // stores the currently bound buffer in the vertex array, so both must be bound before it.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
        glBindVertexArray(0);
        glGenFramebuffers(1, &m_frameBuffer);
        m_atlas = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_R8, kSide, kSide, GL_RED, GL_UNSIGNED_BYTE);
    }
    ~BareGlyphQuads()
    {
        glDeleteFramebuffers(1, &m_frameBuffer);
        glDeleteBuffers(1, &m_buffer);
        glDeleteVertexArrays(1, &m_vertexArray);
        glDeleteProgram(m_program);
    }

    // Works in two stages: the quads are collected on the CPU first, where Find may add glyphs to
    // the atlas picture, and only then is the atlas uploaded and drawn. Uploading earlier would
    // miss glyphs first seen in this call.
    void Draw(const std::vector<std::unique_ptr<QTextLayout>>& layouts, const QPointF& offset,
              qvtl::gl::QvTexture& target)
    {
        m_vertices.clear();
        for (const auto& layout : layouts)
            for (const QGlyphRun& run : layout->glyphRuns()) {
                const QRawFont raw = run.rawFont();
                const auto glyphs = run.glyphIndexes();
                const auto positions = run.positions();
                for (int i = 0; i < glyphs.size(); ++i) {
                    // The reference points into the hash and a later insertion may move its
                    // entries, so it is used only until the next call of Find.
                    const Glyph& g = Find(raw, glyphs[i]);
                    // Glyphs without ink, such as the space, are cached with an empty rectangle
                    // and give no quad.
                    if (g.texels.isEmpty())
                        continue;
                    // The pen position is rounded to a whole pixel before the glyph's whole-pixel
                    // offset is added: a position of 10.4 with a draw offset of 1 gives 11, and a
                    // glyph offset of -1 puts the left edge at 10.
                    const float x0 = float(std::lround(positions[i].x() + offset.x()) + g.offset.x());
                    const float y0 = float(std::lround(positions[i].y() + offset.y()) + g.offset.y());
                    // Built from width() because QRect::right() is left + width - 1 and would make
                    // the quad one pixel too narrow.
                    const float x1 = x0 + g.texels.width();
                    const float y1 = y0 + g.texels.height();
                    const float u0 = float(g.texels.left());
                    const float v0 = float(g.texels.top());
                    const float u1 = u0 + g.texels.width();
                    const float v1 = v0 + g.texels.height();
                    // Two triangles of three vertices with x, y, u and v each, 24 floats per
                    // glyph.
                    for (const float v : {x0, y0, u0, v0, x1, y0, u1, v0, x0, y1, u0, v1,
                                          x1, y0, u1, v0, x1, y1, u1, v1, x0, y1, u0, v1})
                        m_vertices.push_back(v);
                }
            }
        glBindTexture(GL_TEXTURE_2D, m_atlas->Name());
        // The whole atlas is sent again only when Find has added a glyph since the last upload;
        // rounds that repeat the same text skip this.
        if (m_dirty) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // A row is 1024 bytes, a multiple of four, so QImage adds no padding and its bits can
            // be passed as one tight block.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide, kSide, GL_RED, GL_UNSIGNED_BYTE, m_pixels.constBits());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            m_dirty = false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.Name(), 0);
        glViewport(0, 0, target.Width(), target.Height());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(m_program);
        glUniform2f(m_sizeAt, float(target.Width()), float(target.Height()));
        glBindVertexArray(m_vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(float)), m_vertices.data(), GL_STREAM_DRAW);
        glEnable(GL_BLEND);
        // Blending for premultiplied colour: where two glyphs overlap with coverage 0.5 each, the
        // result is 0.5 + 0.5 * (1 - 0.5) = 0.75.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Four floats make a vertex, so ten glyphs are 240 floats and 60 vertices.
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_vertices.size() / 4));
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        glUseProgram(0);
        // Detaches the target, so the framebuffer does not keep hold of a texture that the caller
        // may replace.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

private:
    static constexpr int kSide = 1024;
    // `texels` is the glyph's cell in the atlas, empty when there is nothing to draw; `offset`
    // leads from the rounded pen position to the cell's top left corner.
    struct Glyph {
        QRect texels;
        QPoint offset;
    };
    // Rasterises a glyph the first time it is asked for and answers from the hash afterwards.
    // Blank glyphs are stored too, so they are not rasterised again.
    const Glyph& Find(const QRawFont& raw, quint32 glyph)
    {
        const auto found = m_glyphs.constFind(glyph);
        if (found != m_glyphs.constEnd())
            return found.value();
        Glyph g;
        const QImage map = raw.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
        const QRectF bounds = raw.boundingRect(glyph);
        if (m_pixels.isNull()) {
            m_pixels = QImage(kSide, kSide, QImage::Format_Grayscale8);
            m_pixels.fill(0);
        }
        if (!map.isNull() && !bounds.isEmpty()) {
            // Glyphs are packed in rows from left to right. At m_x = 1000 a width of 20 still fits
            // (1021) and moves m_x to 1021; a following width of 5 would reach 1027, so a new row
            // starts one texel below the tallest glyph of the old one.
            if (m_x + map.width() + 1 > kSide) {
                m_x = 0;
                m_y += m_row + 1;
                m_row = 0;
            }
            for (int y = 0; y < map.height(); ++y)
                for (int x = 0; x < map.width(); ++x)
                    m_pixels.scanLine(m_y + y)[m_x + x] = uchar(qAlpha(map.pixel(x, y)));
            g.texels = QRect(m_x, m_y, map.width(), map.height());
            // Rounds down and not towards zero: a left bound of -0.3 has to give -1, where a plain
            // cast would give 0 and shift the glyph right by a pixel.
            g.offset = QPoint(int(std::floor(bounds.left())), int(std::floor(bounds.top())));
            m_x += map.width() + 1;
            m_row = std::max(m_row, map.height());
            m_dirty = true;
        }
        return *m_glyphs.insert(glyph, g);
    }

    QHash<quint32, Glyph> m_glyphs;
    // The atlas in main memory, created by the first Find and copied to m_atlas when m_dirty is
    // set.
    QImage m_pixels;
    int m_x = 0;
    int m_y = 0;
    // Height of the tallest glyph in the current row, which decides where the next row starts.
    int m_row = 0;
    bool m_dirty = false;
    std::shared_ptr<qvtl::gl::QvTexture> m_atlas;
    // A member so that clear() keeps its storage from one Draw to the next.
    std::vector<float> m_vertices;
    GLuint m_program = 0;
    GLuint m_vertexArray = 0;
    GLuint m_buffer = 0;
    GLuint m_frameBuffer = 0;
    GLint m_sizeAt = -1;
};

/// The bare program's layout: a QTextLayout per paragraph wrapped at 400 px, lines stacked;
/// `size` receives the picture size that holds them, a pixel of margin around.
std::vector<std::unique_ptr<QTextLayout>> BareLayouts(const QStringList& texts, const QFont& font, QSize& size)
{
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    // Runs on across paragraphs, so each starts below the last line of the one before; at the end
    // it is the height of the whole text.
    double y = 0;
    QRectF bounds;
    for (const QString& text : texts) {
        auto layout = std::make_unique<QTextLayout>(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->beginLayout();
        // createLine gives an invalid line once the text is used up, which ends the loop. It may
        // only be called between beginLayout and endLayout.
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // Setting the width breaks the line, so it must come before height() is read.
            line.setLineWidth(400);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        bounds |= layout->boundingRect();
        layouts.push_back(std::move(layout));
    }
    // Fractions are rounded up and a pixel is added on each side: a width of 395.2 and a height of
    // 112 give 398 x 114.
    size = QSize(static_cast<int>(std::ceil(bounds.width())) + 2, static_cast<int>(std::ceil(y)) + 2);
    return layouts;
}

void BM_BareQTextLayout(benchmark::State& state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    state.SetComplexityN(paragraphs);
    const QStringList texts = QString::fromStdWString(Text(paragraphs)).split(QLatin1Char('\n'));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    for (auto _ : state) {
        QSize size;
        const auto layouts = BareLayouts(texts, font, size);
        QImage image(size, QImage::Format_RGBA8888_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be cleared before glyphs are blended
        // onto it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::white);
        for (const auto& layout : layouts)
            for (const QGlyphRun& run : layout->glyphRuns())
                painter.drawGlyphRun(QPointF(0, 0), run);
        // Ends the painting before the pixels are looked at.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["boxes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BareQTextLayoutAtlasQuads(benchmark::State& state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    state.SetComplexityN(paragraphs);
    const QStringList texts = QString::fromStdWString(Text(paragraphs)).split(QLatin1Char('\n'));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    // Lives outside the loop with the target and the pixels, so the first round fills the atlas
    // and the later ones measure layout, quads, drawing and read-back with cached glyphs.
    BareGlyphQuads quads;
    std::shared_ptr<qvtl::gl::QvTexture> target;
    std::vector<unsigned char> pixels;
    for (auto _ : state) {
        QSize size;
        const auto layouts = BareLayouts(texts, font, size);
        TargetOf(target, size.width(), size.height());
        // Moves the text by the one pixel of margin that BareLayouts added at the left and top.
        quads.Draw(layouts, QPointF(1, 1), *target);
        ReadBack(*target, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["boxes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

/// 100 caret queries after an edit: one layout and 100 look-ups.
void BM_CaretQueriesAfterAnEdit(benchmark::State& state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    state.SetComplexityN(paragraphs);
    auto box = Box(paragraphs);
    glarn::GlarnTextData data(Fonts());
    // Taken once before timing, so the rounds do not pay for collecting the tokens.
    std::vector<ledra::TextTokenPtr> tokens = box->Tokens().ToVector();
    for (auto _ : state) {
        box->FormatsChanged();
        for (int i = 0; i < 100; ++i) {
            QPointF bottom;
            QPointF top;
            int direction = 0;
            // Steps of 37 with wrap-around spread the queries over the text instead of asking for
            // neighbours: with 199 tokens, i = 5 asks for token 185 and i = 6 for 222 - 199 = 23.
            data.GetCursorPosition(box.get(), tokens[(i * 37) % tokens.size()], bottom, top, direction);
            benchmark::DoNotOptimize(bottom);
        }
    }
    // Layouts per round: 1 means that a single layout served all 100 queries, while 100 would mean
    // a new one for each.
    state.counters["layouts"] = double(data.LayoutCount()) / double(state.iterations());
}

/// One layout alone, the measure the caret queries are held to.
void BM_LayoutAlone(benchmark::State& state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    state.SetComplexityN(paragraphs);
    auto box = Box(paragraphs);
    for (auto _ : state) {
        box->FormatsChanged();
        benchmark::DoNotOptimize(glarn::GlarnTextLayout::Create(*box, Fonts()));
    }
}

// Drawn boxes of 1, 10 and 100 paragraphs (and the 20 of the goal): 200 paragraphs stand taller
// than the largest texture.
BENCHMARK(BM_LayoutDrawReadBack)
    ->Arg(1)
    ->Arg(10)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();
// Uses the same arguments as BM_LayoutDrawReadBack, so that the two can be compared row by row.
// Wall time is used because waiting for the GPU need not show up as CPU time.
BENCHMARK(BM_BareQTextLayoutAtlasQuads)
    ->Arg(1)
    ->Arg(10)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();
BENCHMARK(BM_LayoutAndQPainter)
    ->Arg(1)
    ->Arg(10)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();
// The sizes match those of the caret queries, which are read against BM_LayoutAlone at the same
// number of paragraphs.
BENCHMARK(BM_BareQTextLayout)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_LayoutAlone)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_CaretQueriesAfterAnEdit)
    ->Arg(2)
    ->Arg(20)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

} // namespace
