#include <GL/glew.h>

#include "viewer/view/ViewDrawing.h"

#include "app/KespDocument.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvGLexception.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "viewer/CanvasTarget.h"
#include "viewer/TimelineProxy.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/view/VBOCache.h"

namespace kesp::ui::viewer {

namespace {

/// Binds the primary frame buffer with the target's colour buffer attached and sets the viewport.
void BindColourBuffer(CanvasTarget& target, qvtl::gl::QvFrameBuffer& primary, int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, primary.Name());
    primary.SetBoundTarget(GL_FRAMEBUFFER);
    if (primary.RenderBuffer(0) != target.Colour())
        primary.AttachRenderBuffer(target.Colour(), GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width, height);
}

} // namespace

void DrawTextureQuad(unsigned int texture, float x0, float y0, float x1, float y1, float s1, float t1,
                     const float matrix[16], const qvtl::gl::QvShaderProgramTable& shaders,
                     const qvtl::gl::QvVertexArrayObject& vertexArray, VBOCache& vertexCache)
{
    const int program = qvtl::gl::QvShaderProgramTable::TextureRGBA;
    glUseProgram(shaders.ProgramName(program));
    glUniformMatrix4fv(shaders.Locations(program).clipEyeMatrix, 1, GL_FALSE, matrix);
    if (shaders.Locations(program).textureMap >= 0)
        glUniform1i(shaders.Locations(program).textureMap, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    const float quad[16] = {x0, y0, 0, 0, x1, y0, s1, 0, x0, y1, 0, t1, x1, y1, s1, t1};
    glBindVertexArray(vertexArray.Name());
    const auto& buffer = vertexCache.Upload(sizeof quad, quad).Buffer();
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
    qvtl::gl::DrawTexturedQuad();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    qvtl::gl::CheckGLError();
}

void DrawCanvasImage(int width, int height, CanvasTarget& target, qvtl::gl::QvFrameBuffer& primary,
                     const qvtl::gl::QvVertexArrayObject& vertexArray, VBOCache& vertexCache, TimelineProxy& proxy,
                     const QColor& background, bool notLayerView)
{
    (void)notLayerView;
    if (!target.Colour())
        return;
    BindColourBuffer(target, primary, width, height);
    glClearColor(float(background.redF()), float(background.greenF()), float(background.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto& view = proxy.View();
    const auto canvas = view ? view->Canvas() : nullptr;
    const auto document = proxy.Document();
    if (!canvas || !canvas->Texture() || !document || !document->ShaderProgramTable())
        return;
    const auto& texture = *canvas->Texture();
    ViewParameters parameters = ViewParametersOf(proxy);
    parameters.viewWidth = width;
    parameters.viewHeight = height;
    const ViewMatrix toView = CanvasToViewMatrix(parameters);
    qvtl::matl::QvMatrix4_64f matrix;
    matrix.Ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
    matrix *= toView;
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(matrix[i]);
    const auto filled = canvas->TopRight();
    const float s1 = texture.Width() > 0 ? float(filled[0]) / float(texture.Width()) : 0.0f;
    const float t1 = texture.Height() > 0 ? float(filled[1]) / float(texture.Height()) : 0.0f;
    DrawTextureQuad(texture.Name(), 0.0f, 0.0f, float(canvas->AssetWidth()), float(canvas->AssetHeight()), s1, t1, m,
                    *document->ShaderProgramTable(), vertexArray, vertexCache);
}

void DrawControlsOverlay(ControlManager& manager, int width, int height, CanvasTarget& target,
                         const std::shared_ptr<qvtl::gl::QvFrameBuffer>& primary,
                         const std::shared_ptr<qvtl::gl::QvFrameBuffer>& secondary,
                         const std::shared_ptr<qvtl::gl::QvFrameBuffer>& firstControl,
                         const std::shared_ptr<qvtl::gl::QvFrameBuffer>& secondControl,
                         const qvtl::gl::QvShaderProgramTable& shaders,
                         const std::shared_ptr<qvtl::gl::QvVertexArrayObject>& vertexArray,
                         const std::shared_ptr<VBOCache>& vertexCache)
{
    (void)shaders;
    if (!target.Colour())
        return;
    ControlDrawResources resources;
    resources.multisampleFrameBuffer = primary;
    resources.controlFrameBuffer = firstControl;
    resources.spareFrameBuffer = secondControl;
    resources.vertexArray = vertexArray;
    resources.vertexCache = vertexCache;
    resources.canvasTexture = target.Texture();
    manager.SetDrawResources(resources);
    BindColourBuffer(target, *primary, width, height);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vertexArray->Name());
    for (const auto& control : manager.SortedControls(1)) {
        if (control->isActive())
            control->paintGL();
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    qvtl::gl::CheckGLError();
    ResolveCanvasTarget(target, *primary, *secondary);
}

void ResolveCanvasTarget(CanvasTarget& target, qvtl::gl::QvFrameBuffer& primary, qvtl::gl::QvFrameBuffer& secondary)
{
    if (!target.Colour() || !target.Texture())
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, primary.Name());
    primary.SetBoundTarget(GL_READ_FRAMEBUFFER);
    if (primary.RenderBuffer(0) != target.Colour())
        primary.AttachRenderBuffer(target.Colour(), GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, secondary.Name());
    secondary.SetBoundTarget(GL_DRAW_FRAMEBUFFER);
    if (secondary.Texture(0) != target.Texture())
        secondary.AttachColorTexture(target.Texture());
    glBlitFramebuffer(0, 0, target.Width(), target.Height(), 0, 0, target.Width(), target.Height(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    primary.SetBoundTarget(GL_FRAMEBUFFER);
    secondary.SetBoundTarget(GL_FRAMEBUFFER);
    qvtl::gl::CheckGLError();
}

void PresentCanvasTarget(int width, int height, CanvasTarget& target, const qvtl::gl::QvShaderProgramTable& shaders,
                         const qvtl::gl::QvVertexArrayObject& vertexArray, VBOCache& vertexCache)
{
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!target.Texture())
        return;
    qvtl::matl::QvMatrix4_32f matrix;
    matrix.Ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
    DrawTextureQuad(target.Texture()->Name(), 0.0f, 0.0f, float(width), float(height), 1.0f, 1.0f, matrix.Data(),
                    shaders, vertexArray, vertexCache);
}

} // namespace kesp::ui::viewer
