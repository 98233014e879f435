#include <GL/glew.h>

#include "viewer/controls/LineBatch.h"

#include "app/KespDocument.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "qvtl/matl/QvMatrix.h"
#include "viewer/TimelineProxy.h"
#include "viewer/controls/ControlManager.h"

#include <algorithm>

namespace kesp::ui::viewer {

namespace {

constexpr int kFloatsPerVertex = 6;

std::vector<float> Vertices(const std::vector<qvtl::matl::QvPoint<2, float>>& points, float r, float g, float b,
                            float a)
{
    std::vector<float> vertices;
    vertices.reserve(points.size() * kFloatsPerVertex);
    for (const auto& p : points) {
        const float v[kFloatsPerVertex] = {p.x, p.y, r, g, b, a};
        vertices.insert(vertices.end(), v, v + kFloatsPerVertex);
    }
    return vertices;
}

bool IsLine(unsigned int primitive)
{
    return primitive == GL_LINES || primitive == GL_LINE_STRIP || primitive == GL_LINE_LOOP;
}

} // namespace

void DrawVertexColorArrays(int count, unsigned int mode)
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

void LineBatch::AddPoint(const qvtl::matl::QvPoint<2, float>& point) { m_points.push_back(point); }

void LineBatch::DrawPass(const std::vector<float>& vertices, unsigned int primitive, bool wide, float lineWidth,
                         float offset)
{
    const auto proxy = m_proxy.lock();
    const auto manager = m_manager.lock();
    const auto document = proxy ? proxy->Document() : nullptr;
    const auto table = document ? document->ShaderProgramTable() : nullptr;
    if (!manager || !table)
        return;
    const auto buffer = manager->UploadVertices(static_cast<int>(vertices.size() * sizeof(float)), vertices.data());
    if (!buffer)
        return;
    const double ratio = proxy->DevicePixelRatio();
    const float width = static_cast<float>(proxy->WidgetWidth() * ratio);
    const float height = static_cast<float>(proxy->WidgetHeight() * ratio);
    qvtl::matl::QvMatrix4_32f m;
    m.Ortho(0.0f, width, 0.0f, height, 0.0f, 1.0f);
    qvtl::matl::QvMatrix4_32f shift;
    shift[12] = 0.5f + offset;
    shift[13] = 0.5f - offset;
    m *= shift;
    const int index =
        wide ? qvtl::gl::QvShaderProgramTable::LineWidthColorRGBA : qvtl::gl::QvShaderProgramTable::ColorRGBA;
    const GLuint program = table->ProgramName(index);
    glUseProgram(program);
    glUniformMatrix4fv(table->Locations(index).clipEyeMatrix, 1, GL_FALSE, m.Data());
    if (wide) {
        glUniform1f(glGetUniformLocation(program, "lineWidth"), lineWidth);
        glUniform2f(glGetUniformLocation(program, "viewportSize"), width, height);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
    DrawVertexColorArrays(static_cast<int>(vertices.size() / kFloatsPerVertex), primitive);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    qvtl::gl::CheckGLError();
}

void LineBatch::Draw(const Style& style)
{
    if (m_points.empty())
        return;
    const bool wide = IsLine(style.primitive);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (style.smooth)
        glEnable(GL_LINE_SMOOTH);
    if (style.shadow)
        DrawPass(Vertices(m_points, 0.2f, 0.2f, 0.2f, 0.8f), style.primitive, wide, style.lineWidth, 0.5f);
    DrawPass(Vertices(m_points, style.r, style.g, style.b, style.a), style.primitive, wide, style.lineWidth, 0.0f);
    if (style.smooth)
        glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
}

void LineBatch::DrawFilled(const FillStyle& style)
{
    if (m_points.empty())
        return;
    std::vector<float> vertices = Vertices(m_points, style.r, style.g, style.b, style.a);
    if (style.shading) {
        const std::size_t count = m_points.size();
        const double middle = (count - 1) / 2.0;
        for (std::size_t i = 0; i < count; i += 2) {
            const double distance = middle > 0.0 ? std::abs(static_cast<double>(i) - middle) / middle : 0.0;
            const float factor = static_cast<float>(1.0 - 0.6 * distance);
            for (int c = 2; c < 5; ++c)
                vertices[i * kFloatsPerVertex + c] *= factor;
        }
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawPass(vertices, style.primitive, false, 1.0f, 0.0f);
    glDisable(GL_BLEND);
}

} // namespace kesp::ui::viewer
