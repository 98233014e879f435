#include <GL/glew.h>

#include "viewer/editingview/ViewerLayoutManager.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "render/RenderResource.h"
#include "viewer/editingview/FramePreview.h"

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

ViewerLayoutManager::ViewerLayoutManager(int count, double value)
    : m_count(count)
    , m_value(value)
{
}

QRect ViewerLayoutManager::PreviewArea(int width, int height) const
{
    const double band = std::clamp(m_value, 0.0, 1.0);
    const int free = static_cast<int>(std::lround(height * band));
    return QRect(0, free, std::max(0, width), std::max(0, height - free));
}

std::vector<QRect> ViewerLayoutManager::Cells(int width, int height) const { return {PreviewArea(width, height)}; }

QRect ViewerLayoutManager::Fit(const QRect& cell, int width, int height)
{
    if (cell.isEmpty() || width <= 0 || height <= 0)
        return {};
    const double scale =
        std::min(static_cast<double>(cell.width()) / width, static_cast<double>(cell.height()) / height);
    const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
    return QRect(cell.x() + (cell.width() - w) / 2, cell.y() + (cell.height() - h) / 2, w, h);
}

void ViewerLayoutManager::Compose(glarn::Glarn& engine, const EditingViewerData& /*data*/,
                                  const std::vector<std::shared_ptr<FramePreview>>& previews, int width, int height,
                                  qvtl::gl::QvFrameBuffer& frameBuffer, RenderResource& resource) const
{
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.Name());
    frameBuffer.SetBoundTarget(GL_FRAMEBUFFER);
    frameBuffer.AttachRenderBuffer(resource.renderBuffer, GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    const auto& shaders = *engine.Shaders();
    const auto& vertexArray = *engine.VertexArrayObject();
    const auto& vertexBuffer = *engine.VertexBufferObject();
    const int program = qvtl::gl::QvShaderProgramTable::TextureRGBA;
    glUseProgram(shaders.ProgramName(program));
    if (shaders.Locations(program).textureMap >= 0)
        glUniform1i(shaders.Locations(program).textureMap, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray.Name());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer.Name());
    // Canvases hold premultiplied colour: what they leave uncovered stays black and opaque.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const std::vector<QRect> cells = Cells(width, height);
    for (std::size_t i = 0; i < cells.size() && i < previews.size(); ++i) {
        const auto& canvas = previews[i] ? previews[i]->Canvas() : nullptr;
        if (!canvas || !canvas->Texture())
            continue;
        const QRect rect = Fit(cells[i], canvas->AssetWidth(), canvas->AssetHeight());
        if (rect.isEmpty())
            continue;
        const auto& texture = *canvas->Texture();
        const auto topRight = canvas->TopRight();
        const float s = static_cast<float>(topRight[0]) / static_cast<float>(texture.Width());
        const float t = static_cast<float>(topRight[1]) / static_cast<float>(texture.Height());
        const auto w = static_cast<float>(rect.width());
        const auto h = static_cast<float>(rect.height());
        glViewport(rect.x(), rect.y(), rect.width(), rect.height());
        const auto projection = qvtl::gl::CanvasProjection(rect.width(), rect.height(), 1.0f);
        glUniformMatrix4fv(shaders.Locations(program).clipEyeMatrix, 1, GL_FALSE, projection.Data());
        glBindTexture(texture.Target(), texture.Name());
        const float quad[16] = {0, 0, 0, 0, w, 0, s, 0, 0, h, 0, t, w, h, s, t};
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
        qvtl::gl::DrawTexturedQuad();
        glBindTexture(texture.Target(), 0);
    }
    glDisable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    qvtl::gl::CheckGLError();
    frameBuffer.Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace kesp::ui::viewer
