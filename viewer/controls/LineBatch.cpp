/*
 * Collects coloured 2D vertices on the CPU and draws them as blended lines or filled shapes. A
 * draw builds a device-pixel projection, writes the style's colour into the stored vertices, binds
 * a program from the document's table and hands over to a shared upload step. That step borrows
 * the manager's vertex array and buffer, draws, and puts the earlier vertex array back. Because
 * the colour is stored in the vertices, a new draw overwrites what the last one left, and the
 * positions can be drawn again.
 */
#include <GL/glew.h>

#include "viewer/controls/LineBatch.h"

#include "common/application/KespDocument.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "qvtl/matl/QvMatrix.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/ControlManager.h"

namespace kesp::ui::viewer {

const ledra::KespColor OverlayWhite(1.0f, 1.0f, 1.0f, 1.0f, false);
const ledra::KespColor OverlayRed(1.0f, 0.0f, 0.0f, 1.0f, false);
const ledra::KespColor OverlayGreen(0.0f, 1.0f, 0.0f, 1.0f, false);
const ledra::KespColor OverlayBlue(0.0f, 0.0f, 1.0f, 1.0f, false);
const ledra::KespColor OverlaySelectionBlue(0.25f, 0.5f, 1.0f, 1.0f, false);
const ledra::KespColor OverlayFaintWhite(1.0f, 1.0f, 1.0f, 0.75f, false);
const ledra::KespColor OverlayLightRed(1.0f, 0.5f, 0.5f, 1.0f, false);
const ledra::KespColor OverlayLightGreen(0.5f, 1.0f, 0.5f, 1.0f, false);

OverlayRGBA OverlayRGBA::Of(const ledra::KespColor& colour)
{
    return {static_cast<float>(colour.R(false)), static_cast<float>(colour.G(false)),
            static_cast<float>(colour.B(false)), static_cast<float>(colour.A())};
}

void LineStyle::SetColor(const ledra::KespColor& colour)
{
    const OverlayRGBA c = OverlayRGBA::Of(colour);
    r = c.r;
    g = c.g;
    b = c.b;
    a = c.a;
}

void FillStyle::SetColor(const ledra::KespColor& colour)
{
    const OverlayRGBA c = OverlayRGBA::Of(colour);
    r = c.r;
    g = c.g;
    b = c.b;
    a = c.a;
}

namespace {

// Two position floats and four colour floats. Count() in the header divides by a literal 6 and
// DrawColorVertices fixes the 2 + 4 split, so all three change together.
constexpr int kFloatsPerVertex = 6;

bool IsLine(int primitive) { return primitive == GL_LINES || primitive == GL_LINE_LOOP || primitive == GL_LINE_STRIP; }

bool IsTriangle(int primitive)
{
    return primitive == GL_TRIANGLES || primitive == GL_TRIANGLE_STRIP || primitive == GL_TRIANGLE_FAN;
}

} // namespace

// The attribute pointers refer to the buffer bound when they are set, so the caller's bind has to
// come first. The pointer argument is then a byte offset: 0 for the position, 2 * 4 = 8 for the
// colour.
void DrawColorVertices(int count, unsigned int mode)
{
    constexpr GLsizei kStride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    qvtl::gl::CheckGLError();
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, nullptr);
    qvtl::gl::CheckGLError();
    glEnableVertexAttribArray(3);
    qvtl::gl::CheckGLError();
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(2 * sizeof(float)));
    qvtl::gl::CheckGLError();
    glDrawArrays(mode, 0, count);
    qvtl::gl::CheckGLError();
    glDisableVertexAttribArray(0);
    qvtl::gl::CheckGLError();
    glDisableVertexAttribArray(3);
    qvtl::gl::CheckGLError();
}

LineBatch::LineBatch(const std::shared_ptr<TimelineProxy>& proxy, const std::shared_ptr<ControlManager>& manager)
    : m_proxy(proxy)
    , m_manager(manager)
{
}

LineBatch::~LineBatch() = default;

void LineBatch::AddPoint(const qvtl::matl::QvPoint<2, float>& point)
{
    const float v[kFloatsPerVertex] = {point.x, point.y, 0.0f, 0.0f, 0.0f, 1.0f};
    m_vertices.insert(m_vertices.end(), v, v + kFloatsPerVertex);
}

void LineBatch::AddSegment(const qvtl::matl::QvPoint<2, float>& a, const qvtl::matl::QvPoint<2, float>& b)
{
    AddPoint(a);
    AddPoint(b);
}

// Rewrites the four colour floats in place and leaves x and y alone: vertex 1 starts at float 6,
// so its colour goes to floats 8 to 11.
void LineBatch::Colour(float r, float g, float b, float a)
{
    for (std::size_t i = 0; i < m_vertices.size(); i += kFloatsPerVertex) {
        m_vertices[i + 2] = r;
        m_vertices[i + 3] = g;
        m_vertices[i + 4] = b;
        m_vertices[i + 5] = a;
    }
}

void LineBatch::UploadAndDraw(int primitive)
{
    // The batch holds the manager weakly, so a batch that outlives it uploads and draws nothing.
    const auto manager = m_manager.lock();
    if (!manager)
        return;
    // The pass's vertex array; the binding found is given back, so the pass's own drawing after
    // the batch finds what it set.
    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    qvtl::gl::CheckGLError();
    if (const auto vertexArray = manager->DrawResources().vertexArray.lock()) {
        glBindVertexArray(vertexArray->Name());
        qvtl::gl::CheckGLError();
    }
    // The size is in bytes: two vertices are 12 floats, or 48 bytes. A null buffer skips the draw
    // but still reaches the restore of the vertex array below.
    const auto buffer = manager->UploadVertices(static_cast<int>(m_vertices.size() * sizeof(float)), m_vertices.data());
    if (buffer) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
        qvtl::gl::CheckGLError();
        DrawColorVertices(static_cast<int>(Count()), static_cast<unsigned int>(primitive));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        qvtl::gl::CheckGLError();
    }
    glBindVertexArray(static_cast<GLuint>(previousArray));
    qvtl::gl::CheckGLError();
}

// Returns 0 without touching GL when there is no program table or the primitive is outside codes 1
// to 6. Callers draw either way and use the result only to decide whether to unbind.
unsigned int LineBatch::SelectProgram(int primitive, const float matrix[16], float lineWidth, float width, float height)
{
    const auto document = m_proxy ? m_proxy->Document() : nullptr;
    const auto table = document ? document->ShaderProgramTable() : nullptr;
    if (!table || (!IsLine(primitive) && !IsTriangle(primitive)))
        return 0;
    const int index = IsLine(primitive) ? qvtl::gl::QvShaderProgramTable::LineWidthColorRGBA
                                        : qvtl::gl::QvShaderProgramTable::ColorRGBA;
    const GLuint program = table->ProgramName(index);
    glUseProgram(program);
    qvtl::gl::CheckGLError();
    glUniformMatrix4fv(table->Locations(index).clipEyeMatrix, 1, GL_FALSE, matrix);
    qvtl::gl::CheckGLError();
    if (IsLine(primitive)) {
        glUniform1f(glGetUniformLocation(program, "lineWidth"), lineWidth);
        qvtl::gl::CheckGLError();
        glUniform2f(glGetUniformLocation(program, "viewportSize"), width, height);
        qvtl::gl::CheckGLError();
    }
    return program;
}

namespace {

struct Projection {
    float width = 0.0f;
    float height = 0.0f;
    qvtl::matl::QvMatrix4_32f matrix;
};

Projection ViewProjection(const TimelineProxy* proxy)
{
    Projection p;
    if (proxy) {
        // Widget sizes are scaled to device pixels, the unit of the vertices: 800 x 600 at a ratio
        // of 2 gives a 1600 x 1200 projection.
        const double ratio = proxy->DevicePixelRatio();
        p.width = static_cast<float>(proxy->WidgetWidth() * ratio);
        p.height = static_cast<float>(proxy->WidgetHeight() * ratio);
    }
    p.matrix.Ortho(0.0f, p.width, 0.0f, p.height, 0.0f, 1.0f);
    return p;
}

// Elements 12 and 13 are the x and y translation of a column-major matrix. The shift is multiplied
// onto the projection so that it acts on the vertices first and counts in pixels, not clip units.
qvtl::matl::QvMatrix4_32f Shifted(qvtl::matl::QvMatrix4_32f m, float dx, float dy)
{
    qvtl::matl::QvMatrix4_32f shift;
    shift[12] = dx;
    shift[13] = dy;
    m *= shift;
    return m;
}

} // namespace

void LineBatch::Draw(const LineStyle& style)
{
    if (m_vertices.empty())
        return;
    const Projection projection = ViewProjection(m_proxy.get());
    // A vertex at (10, 20) lands on (10.5, 20.5), the centre of its pixel.
    const auto centred = Shifted(projection.matrix, 0.5f, 0.5f);
    if (style.smooth == 1) {
        glEnable(GL_LINE_SMOOTH);
        qvtl::gl::CheckGLError();
    }
    glEnable(GL_BLEND);
    qvtl::gl::CheckGLError();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    qvtl::gl::CheckGLError();
    // The dark pass goes first so that the coloured one covers it. Its shift cancels the half
    // pixel: a vertex at (10, 20) is drawn there for the shadow and at (10.5, 20.5) for the line.
    if (style.shadow == 1) {
        Colour(0.2f, 0.2f, 0.2f, 0.8f);
        const auto shadow = Shifted(centred, -0.5f, -0.5f);
        const bool bound =
            SelectProgram(style.primitive, shadow.Data(), style.lineWidth, projection.width, projection.height) != 0;
        UploadAndDraw(style.primitive);
        if (bound) {
            glUseProgram(0);
            qvtl::gl::CheckGLError();
        }
    }
    const bool bound =
        SelectProgram(style.primitive, centred.Data(), style.lineWidth, projection.width, projection.height) != 0;
    // Needed after the shadow pass, which has left the stored vertices grey.
    Colour(style.r, style.g, style.b, style.a);
    UploadAndDraw(style.primitive);
    // Unbinds only what SelectProgram bound; for other primitive codes the program that was
    // current stays so.
    if (bound) {
        glUseProgram(0);
        qvtl::gl::CheckGLError();
    }
    glDisable(GL_BLEND);
    qvtl::gl::CheckGLError();
    if (style.smooth == 1) {
        glDisable(GL_LINE_SMOOTH);
        qvtl::gl::CheckGLError();
    }
}

void LineBatch::DrawFilled(const FillStyle& style)
{
    if (m_vertices.empty())
        return;
    const Projection projection = ViewProjection(m_proxy.get());
    // Starts from the full colour on each call, so the fade below, which multiplies in place, does
    // not build up when the batch is drawn twice.
    Colour(style.r, style.g, style.b, style.a);
    if (style.fade == 1) {
        // For 8 vertices half is 4, and vertices 0, 2, 4 and 6 get the factors 0.4, 0.7, 1.0 and
        // 0.7.
        const float half = static_cast<float>(Count()) / 2.0f;
        for (std::size_t v = 0; v < Count(); v += 2) {
            const float at = static_cast<float>(v);
            const float f = at < half ? at / half * 0.6f + 0.4f : (1.0f - (at - half) / half) * 0.6f + 0.4f;
            // Floats 2 to 4 are red, green and blue; alpha stays, so the fade darkens without
            // making the shape more transparent.
            for (int c = 2; c < 5; ++c)
                m_vertices[v * kFloatsPerVertex + c] *= f;
        }
    }
    const auto document = m_proxy ? m_proxy->Document() : nullptr;
    const auto table = document ? document->ShaderProgramTable() : nullptr;
    // Without a table the batch is still uploaded and drawn, with whatever program is current.
    if (table) {
        const int index = qvtl::gl::QvShaderProgramTable::ColorRGBA;
        glUseProgram(table->ProgramName(index));
        qvtl::gl::CheckGLError();
        glUniformMatrix4fv(table->Locations(index).clipEyeMatrix, 1, GL_FALSE, projection.matrix.Data());
        qvtl::gl::CheckGLError();
    }
    glEnable(GL_BLEND);
    qvtl::gl::CheckGLError();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    qvtl::gl::CheckGLError();
    UploadAndDraw(style.primitive);
    if (table) {
        glUseProgram(0);
        qvtl::gl::CheckGLError();
    }
    glDisable(GL_BLEND);
    qvtl::gl::CheckGLError();
}

} // namespace kesp::ui::viewer
