/*
 * Draws a text layout into a texture with OpenGL, tinting glyph coverage from the atlas with a
 * uniform colour. Extent fixes the pixel size and the plane rectangle, and Draw is then given
 * both. Draw has Quads turn the runs into an ordered list of textured rectangles, plus an underlay
 * (the background and the glyphs the atlas does not hold) that QPainter paints and that is
 * uploaded beneath them. Quads name atlas pages by index, so the atlas must not be reset between
 * building a list and drawing it.
 */
#include <GL/glew.h>

#include "engines/glarn/text/GlarnGlyphPass.h"

#include "engines/glarn/render/ShaderProgram.h"
#include "engines/glarn/text/GlarnTextLayout.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvTexture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <string>

namespace kesp::glarn {

namespace {

/// Text areas larger than this on a side (in box pixels) are not drawn.
constexpr double kMaxTextSide = 1 << 20;
/// Fonts (faces at sizes) the atlas names before it starts again.
constexpr int kMaxFonts = 512;

const char* const kVertexSource = R"(#version 330 core
layout(location = 0) in vec2 aPixel;
layout(location = 1) in vec2 aTexel;
uniform vec2 uSize;
out vec2 vTexel;
void main()
{
    // Row 0 of the target is the picture's top: it goes to the first texture row.
    gl_Position = vec4(aPixel.x / uSize.x * 2.0 - 1.0, aPixel.y / uSize.y * 2.0 - 1.0, 0.0, 1.0);
    vTexel = aTexel;
}
)";

// Across a quad the texel coordinate is sampled at pixel centres: with pixel 10 mapped to texel 4,
// the centre 10.5 gives 4.5, which truncates to 4. Glyphs are thus copied texel for texel,
// unfiltered.
const char* const kFragmentSource = R"(#version 330 core
in vec2 vTexel;
uniform sampler2D uAtlas;
uniform vec4 uColour;
out vec4 fragColour;
void main()
{
    fragColour = uColour * texelFetch(uAtlas, ivec2(vTexel), 0).r;
}
)";

// The shader scales all four channels by coverage, which is right only for premultiplied colour:
// red at alpha 0.5 is (0.5, 0, 0, 0.5), and at half coverage (0.25, 0, 0, 0.25).
std::array<float, 4> Premultiplied(const QColor& c)
{
    const float a = static_cast<float>(c.alphaF());
    return {static_cast<float>(c.redF()) * a, static_cast<float>(c.greenF()) * a, static_cast<float>(c.blueF()) * a, a};
}

/// The target pixel of a plane point (y down) drawn at `scale` into `area`, `height` pixels high.
struct ToPixels {
    double scale;
    double left;
    // Holds area.top() * scale + height. With top -5, scale 2 and 40 rows it is 30, so layout y
    // -15 maps to row 0 and y 5 to row 40, the lower edge.
    double offsetY;
    QPointF operator()(const QPointF& p) const { return {(p.x() - left) * scale, p.y() * scale + offsetY}; }
};

} // namespace

GlarnGlyphPass::GlarnGlyphPass() = default;

GlarnGlyphPass::~GlarnGlyphPass()
{
    if (m_program)
        glDeleteProgram(m_program);
    if (m_buffer)
        glDeleteBuffers(1, &m_buffer);
    if (m_vertexArray)
        glDeleteVertexArrays(1, &m_vertexArray);
}

bool GlarnGlyphPass::Extent(const GlarnTextLayout& layout, double scale, QRectF& area, QSize& size)
{
    const QRectF bounds = layout.DrawBounds();
    area = QRectF();
    size = QSize();
    // Written as !(scale > 0.0) so that a NaN scale is refused as well. The outputs were emptied
    // above, so a refusal leaves no stale size behind.
    if (bounds.isEmpty() || !(scale > 0.0) || !std::isfinite(scale) || bounds.width() > kMaxTextSide
        || bounds.height() > kMaxTextSide)
        return false;
    // Whole box pixels, so that a scale of 1 keeps glyphs on the pixel grid they were laid out on.
    const double left = std::floor(bounds.left());
    // QRectF's top() is its smallest y, which is the lower edge in a plane whose y runs up.
    const double bottom = std::floor(bounds.top());
    const double right = std::ceil(bounds.right());
    const double top = std::ceil(bounds.bottom());
    size = QSize(std::max(1, static_cast<int>(std::ceil((right - left) * scale))),
                 std::max(1, static_cast<int>(std::ceil((top - bottom) * scale))));
    // The area is recomputed from the rounded size so that it matches the pixels exactly. Bounds
    // from -1.3 to 10.2 widen to -2 to 11; at scale 1.5 those 13 units need 19.5, so 20 pixels,
    // and the area becomes 13.33 wide.
    area = QRectF(left, bottom, size.width() / scale, size.height() / scale);
    return true;
}

// Returns the same font object for the same font and scale, which lets the atlas recognise it. A
// font resized anew for each draw would have its own engine, take a new font index and have its
// glyphs rasterized again. Scales are told apart in steps of 1/4096.
QRawFont GlarnGlyphPass::Scaled(const QRawFont& font, double scale)
{
    if (scale == 1.0)
        return font;
    const QPair<QRawFont, qint64> key(font, std::llround(scale * 4096.0));
    const auto found = m_scaled.constFind(key);
    if (found != m_scaled.constEnd())
        return found.value();
    QRawFont scaled = font;
    scaled.setPixelSize(font.pixelSize() * scale);
    m_scaled.insert(key, scaled);
    return scaled;
}

// Lists the rectangles in painting order, since later quads cover earlier ones. `height` is the
// target's height in pixels and must belong to the same scale and area. Needs no GL context, as
// textures are only touched when drawing.
std::vector<GlarnGlyphPass::Quad> GlarnGlyphPass::Quads(const GlarnTextLayout& layout, double scale, const QRectF& area,
                                                        int height, Underlay& underlay)
{
    underlay = Underlay();
    // Between draws only (the quads name pages): a full atlas, or one naming many fonts, starts
    // again, and the scaled fonts its entries name with it.
    if (m_atlas.PageCount() >= GlarnGlyphAtlas::kMaxPages || m_atlas.FontCount() >= kMaxFonts
        || m_scaled.size() >= kMaxFonts) {
        m_atlas.Reset();
        m_scaled.clear();
    }
    // Underlines and strikethroughs use page 0, which must exist even if no glyph gets stored, and
    // the reset above may just have removed it.
    m_atlas.EnsurePage();
    // The plane's y runs down from the origin: the target's first row is the area's top.
    const ToPixels toPixels{scale, area.left(), area.top() * scale + height};
    std::vector<Quad> quads;
    const QPoint solid = GlarnGlyphAtlas::SolidTexel();
    const auto glyphQuads = [&](const GlarnTextLayout::Run& run, const QRawFont& font, double outline,
                                const QColor& colour) {
        const auto glyphs = run.glyphs.glyphIndexes();
        const auto positions = run.glyphs.positions();
        const std::array<float, 4> premultiplied = Premultiplied(colour);
        for (int i = 0; i < glyphs.size(); ++i) {
            const QPointF pen = toPixels(positions[i]);
            // A quarter-pixel phase across, whole pixels down, as the font engine places glyphs.
            const long quarters = std::lround(pen.x() * GlarnGlyphAtlas::kPhases);
            // Floor, not truncation, keeps the phase within 0 to 3 for pens left of the target
            // too. A pen at 10.4 rounds to 42 quarters, pixel 10 and phase 2; one at -0.3 rounds
            // to -1 quarter, pixel -1 and phase 3.
            const int x = static_cast<int>(std::floor(double(quarters) / GlarnGlyphAtlas::kPhases));
            const int phase = static_cast<int>(quarters - long(x) * GlarnGlyphAtlas::kPhases);
            const int y = static_cast<int>(std::lround(pen.y()));
            // The font is already scaled, but the outline is still in layout units and has to be
            // scaled here.
            const GlarnGlyphAtlas::Entry& entry = m_atlas.Find(font, glyphs[i], phase, outline * scale);
            if (entry.page == -2) {
                // Too large for the atlas: its outline is filled under the quads.
                QPainterPath path = font.pathForGlyph(glyphs[i]).translated(pen);
                // The path keeps the exact pen position and is in target pixels already. Being
                // part of the underlay, it lies below every quad, whatever its place in the run
                // order.
                underlay.large.push_back({path, outline * scale, colour});
                continue;
            }
            if (!entry.Drawable())
                continue;
            quads.push_back(
                {entry.page, QRect(QPoint(x, y) + entry.offset, entry.texels.size()), entry.texels, premultiplied});
        }
    };
    for (const GlarnTextLayout::Run& run : layout.Runs()) {
        const QRawFont font = Scaled(run.glyphs.rawFont(), scale);
        const bool over = GlarnTextLayout::OutlinesOver(run);
        const auto outlines = [&] {
            if (!run.format)
                return;
            for (const auto& o : run.format->Outlines())
                if (o.size > 0)
                    glyphQuads(run, font, GlarnTextLayout::OutlineReach(run, o), GlarnTextLayout::Colour(o));
        };
        // Outlines are emitted for the whole run before or after its fill, not glyph by glyph, so
        // a neighbour's outline cannot cover a fill when outlines belong beneath.
        if (!over)
            outlines();
        const QColor colour = GlarnTextLayout::Colour(run);
        glyphQuads(run, font, 0.0, colour);
        QRectF underline;
        QRectF strikeOut;
        GlarnTextLayout::Decorations(run, underline, strikeOut);
        for (const QRectF& r : {underline, strikeOut}) {
            if (r.isEmpty())
                continue;
            const QPointF a = toPixels(r.topLeft());
            const QPointF b = toPixels(r.bottomRight());
            // QRect corners are inclusive, so the far ones lose a pixel. A line thinner than a
            // pixel still gets one row: from y 20.2 to 20.4 both round to 20, and the maximum
            // picks 20 over 19. No such minimum applies to the width, so a line that rounds to
            // zero width is skipped.
            const QRect pixels(
                QPoint(static_cast<int>(std::lround(a.x())), static_cast<int>(std::lround(a.y()))),
                QPoint(static_cast<int>(std::lround(b.x())) - 1,
                       std::max(static_cast<int>(std::lround(a.y())), static_cast<int>(std::lround(b.y())) - 1)));
            // One solid texel is stretched over the whole rectangle, so decorations share the
            // glyphs' shader and can join their draw calls.
            if (!pixels.isEmpty())
                quads.push_back({0, pixels, QRect(solid, QSize(1, 1)), Premultiplied(colour)});
        }
        if (over)
            outlines();
    }
    underlay.background = layout.HasBackground();
    return quads;
}

void GlarnGlyphPass::EnsureProgram()
{
    if (m_program)
        return;
    m_program = LinkProgram("Glyph", {{GL_VERTEX_SHADER, kVertexSource}, {GL_FRAGMENT_SHADER, kFragmentSource}});
    m_sizeAt = glGetUniformLocation(m_program, "uSize");
    m_colourAt = glGetUniformLocation(m_program, "uColour");
    m_atlasAt = glGetUniformLocation(m_program, "uAtlas");
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_buffer);
    glBindVertexArray(m_vertexArray);
    // The buffer must be bound before the attribute pointers are set, because the vertex array
    // records the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlarnGlyphPass::Draw(const GlarnTextLayout& layout, double scale, const QRectF& area, const QSize& size,
                          const std::shared_ptr<qvtl::gl::QvTexture>& target)
{
    if (!target || size.isEmpty())
        return;
    Underlay underlay;
    const std::vector<Quad> quads = Quads(layout, scale, area, size.height(), underlay);
    EnsureProgram();

    // What the caller had bound comes back at the end.
    GLint previousFrameBuffer = 0;
    GLint previousViewport[4] = {};
    GLint previousProgram = 0;
    GLint previousVertexArray = 0;
    GLint previousActive = 0;
    GLint blendSource = 0;
    GLint blendDestination = 0;
    GLint blendSourceAlpha = 0;
    GLint blendDestinationAlpha = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFrameBuffer);
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVertexArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousActive);
    // Colour and alpha factors are read separately, since the caller may have set them apart while
    // glBlendFunc below overwrites both.
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSource);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDestination);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSourceAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDestinationAlpha);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);

    if (underlay.background || !underlay.large.empty()) {
        // Painted on the CPU, its first row the picture's top as the target's.
        QImage image(size, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image's bits are read for the upload.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // The background is drawn in layout units, but the large glyphs' paths are in target
            // pixels, so the transform has to be undone before they are painted.
            painter.save();
            painter.scale(scale, scale);
            painter.translate(-area.left(), area.top() + size.height() / scale);
            layout.DrawBackground(painter);
            painter.restore();
            for (const Underlay::Glyph& glyph : underlay.large) {
                if (glyph.outline > 0) {
                    QPen pen(glyph.colour, 2.0 * glyph.outline);
                    pen.setJoinStyle(Qt::RoundJoin);
                    painter.strokePath(glyph.path, pen);
                } else {
                    painter.fillPath(glyph.path, glyph.colour);
                }
            }
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Row length counts pixels, not bytes, and this format has four bytes per pixel. It is set
        // back to 0 after the upload so that later uploads do not use this image's stride.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, image.bytesPerLine() / 4);
        glBindTexture(GL_TEXTURE_2D, target->Name());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        image.constBits());
        glBindTexture(GL_TEXTURE_2D, 0);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }

    if (!m_frameBuffer)
        m_frameBuffer = qvtl::gl::QvFrameBuffer::Create();
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer->Name());
    m_frameBuffer->SetBoundTarget(GL_FRAMEBUFFER);
    m_frameBuffer->AttachColorTexture(target);
    glViewport(0, 0, size.width(), size.height());
    // A scissor box left on would limit the clear below as well as the quads.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // The uploaded underlay already overwrote the drawn area, transparent parts included, and a
    // clear now would erase it. Without one, the clear removes the target's former contents, even
    // when there are no quads to draw.
    if (!underlay.background && underlay.large.empty()) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    if (!quads.empty()) {
        // Six corners a quad: pixel x, y and texel x, y.
        std::vector<float> vertices;
        vertices.reserve(quads.size() * 24);
        for (const Quad& q : quads) {
            const float x0 = float(q.pixels.left());
            const float y0 = float(q.pixels.top());
            // Left plus width, not right(), which is one less for a QRect: a quad 5 wide at 10 has
            // to span 10 to 15.
            const float x1 = float(q.pixels.left() + q.pixels.width());
            const float y1 = float(q.pixels.top() + q.pixels.height());
            const float u0 = float(q.texels.left());
            const float v0 = float(q.texels.top());
            const float u1 = float(q.texels.left() + q.texels.width());
            const float v1 = float(q.texels.top() + q.texels.height());
            const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x0, y1, u0, v1},
                                         {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
            for (const auto& c : corners)
                vertices.insert(vertices.end(), c, c + 4);
        }
        glUseProgram(m_program);
        glUniform2f(m_sizeAt, float(size.width()), float(size.height()));
        glUniform1i(m_atlasAt, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(m_vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
        glEnable(GL_BLEND);
        // Source factor GL_ONE, because the shader's output is already multiplied by alpha and
        // coverage.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Pages are uploaded before the loop that draws, since Upload leaves no 2D texture bound
        // and would undo the loop's own binding.
        std::vector<unsigned int> pages(std::size_t(m_atlas.PageCount()), 0);
        for (int p = 0; p < m_atlas.PageCount(); ++p)
            pages[std::size_t(p)] = m_atlas.Upload(p)->Name();
        // Runs of quads of one page and colour are drawn together, in order.
        std::size_t first = 0;
        // Only neighbours in the list are joined, which keeps the painting order. Colours A, A, B,
        // A on one page take three draws; the second starts at vertex 12 and has 6 vertices.
        while (first < quads.size()) {
            std::size_t end = first + 1;
            while (end < quads.size() && quads[end].page == quads[first].page
                   && quads[end].colour == quads[first].colour)
                ++end;
            const auto& c = quads[first].colour;
            glUniform4f(m_colourAt, c[0], c[1], c[2], c[3]);
            glBindTexture(GL_TEXTURE_2D, pages[std::size_t(quads[first].page)]);
            glDrawArrays(GL_TRIANGLES, GLint(first * 6), GLsizei((end - first) * 6));
            first = end;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // Releases the target before another frame buffer is bound, so that m_frameBuffer does not
    // stay attached to it between draws.
    m_frameBuffer->Detach(GL_COLOR_ATTACHMENT0);

    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFrameBuffer));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    glUseProgram(GLuint(previousProgram));
    glBindVertexArray(GLuint(previousVertexArray));
    glActiveTexture(GLenum(previousActive));
    glBlendFuncSeparate(GLenum(blendSource), GLenum(blendDestination), GLenum(blendSourceAlpha),
                        GLenum(blendDestinationAlpha));
    const auto restore = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    restore(GL_BLEND, blend);
    restore(GL_SCISSOR_TEST, scissor);
    restore(GL_DEPTH_TEST, depth);
    restore(GL_CULL_FACE, cull);
}

} // namespace kesp::glarn
