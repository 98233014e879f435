/*
 * Paints a view in passes that share one view texture. `DrawViewCanvas` clears it and draws the
 * asset background and the canvas into it, `DrawViewControls` copies it to a multisample buffer,
 * paints the controls there and has `ResolveViewControls` bring the result back, and `PresentView`
 * draws it to the frame buffer bound at that moment. The passes work in pixels with the origin at
 * the bottom left, and each sets the blend function it needs before it enables blending. GLEW
 * comes first because it has to precede other OpenGL headers.
 */
#include <GL/glew.h>

#include "viewer/view/ViewDrawing.h"

#include "common/application/KespDocument.h"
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
#include "render/TimelineProxy.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/view/VBOCache.h"

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

/// Binds `frameBuffer` as GL_FRAMEBUFFER with `texture` as colour attachment 0.
void BindTextureTarget(qvtl::gl::QvFrameBuffer& frameBuffer, const std::shared_ptr<qvtl::gl::QvTexture>& texture)
{
    // The bind goes straight to GL, so the wrapper is told its target before anything is attached.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.Name());
    frameBuffer.SetBoundTarget(GL_FRAMEBUFFER);
    frameBuffer.AttachColorTexture(texture);
}

/// Detaches colour attachment 0 of the bound `frameBuffer` and binds none.
void UnbindTarget(qvtl::gl::QvFrameBuffer& frameBuffer, unsigned int target)
{
    // Detaching has to come before the unbind, while `frameBuffer` is still the one on `target`.
    frameBuffer.Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(target, 0);
    // Puts the noted target back to GL_FRAMEBUFFER, since `ResolveViewControls` sets it to the
    // read or draw target.
    frameBuffer.SetBoundTarget(GL_FRAMEBUFFER);
    qvtl::gl::CheckGLError();
}

// Maps pixel (0, 0) to clip (-1, -1) and (width, height) to (1, 1). The result is column-major, as
// GL takes it without transposing: for a width of 200, m[0] is 0.01 and m[12] is -1.
void OrthoMatrix(float width, float height, float m[16])
{
    qvtl::matl::QvMatrix4_32f matrix;
    matrix.Ortho(0.0f, width, 0.0f, height, 0.0f, 1.0f);
    for (int i = 0; i < 16; ++i)
        m[i] = matrix[i];
}

/// The asset area's fill: the "Checkerboard" program over the quad of four view points.
void DrawAssetBackground(const float corners[8], const float projection[16],
                         const ledra::PanelRenderState::State& state, double devicePixelRatio,
                         const qvtl::gl::QvShaderProgramTable& shaders,
                         const qvtl::gl::QvVertexArrayObject& vertexArray, VBOCache& vertexCache)
{
    // Colour channels 1 and 2 get a plain black background, whatever colour or checkerboard the
    // state asks for.
    const bool special = state.colorChannel == 1 || state.colorChannel == 2;
    const bool checkered = state.showCheckerboard && !special;
    const auto& colour = state.renderOptions.backgroundColor;
    const float red = special ? 0.0f : float(colour.R(false));
    const float green = special ? 0.0f : float(colour.G(false));
    const float blue = special ? 0.0f : float(colour.B(false));
    // Squares are 8 logical pixels wide, so at a device pixel ratio of 2 they cover 16 device
    // pixels.
    const float square = float(8.0 * devicePixelRatio);

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const GLuint program = shaders.ProgramName(qvtl::gl::QvShaderProgramTable::Checkerboard);
    glUseProgram(program);
    glUniformMatrix4fv(shaders.Locations(qvtl::gl::QvShaderProgramTable::Checkerboard).clipEyeMatrix, 1, GL_FALSE,
                       projection);
    glUniform1i(glGetUniformLocation(program, "checkerboardEnabled"), checkered ? 1 : 0);
    glUniform4f(glGetUniformLocation(program, "backgroundColor"), red, green, blue, 1.0f);
    glUniform2f(glGetUniformLocation(program, "checkerboardSize"), square, square);
    qvtl::gl::CheckGLError();
    glBindVertexArray(vertexArray.Name());
    const auto& buffer = vertexCache.Upload(8 * sizeof(float), corners).Buffer();
    // The buffer must be bound before `glVertexAttribPointer`, whose null pointer then means
    // offset 0 in that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glEnableVertexAttribArray(0);
    // The strip needs the corners as bottom left, bottom right, top left, top right, the order in
    // which `DrawViewCanvas` fills them.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    qvtl::gl::CheckGLError();
}

} // namespace

int CanvasMaximumMipmapLevel(int assetWidth, int assetHeight)
{
    // The shorter side decides, and the result stays one below its last halving: 1920 x 1080 gives
    // floor(log2(1080)) - 1 = 9, where a full chain would run to level 10. A side of 1 would give
    // -1 and is raised to 0; empty sizes return before the logarithm.
    const int side = std::min(assetWidth, assetHeight);
    if (side <= 0)
        return 0;
    return std::max(0, int(std::floor(std::log2(double(side)))) - 1);
}

// `s1` and `t1` are texture coordinates, not texels: 1 and 1 show the whole texture. Blending is
// left as the caller has it, so the caller decides whether the quad replaces or mixes with what is
// there.
void DrawTextureQuad(unsigned int texture, float x0, float y0, float x1, float y1, float s1, float t1,
                     const float matrix[16], const qvtl::gl::QvShaderProgramTable& shaders,
                     const qvtl::gl::QvVertexArrayObject& vertexArray, VBOCache& vertexCache)
{
    const int program = qvtl::gl::QvShaderProgramTable::TextureRGBA;
    glUseProgram(shaders.ProgramName(program));
    glUniformMatrix4fv(shaders.Locations(program).clipEyeMatrix, 1, GL_FALSE, matrix);
    // A negative location means the program has no such uniform; otherwise the sampler reads unit
    // 0, where the texture is bound next.
    if (shaders.Locations(program).textureMap >= 0)
        glUniform1i(shaders.Locations(program).textureMap, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Each vertex is x, y, s, t, in triangle strip order: bottom left, bottom right, top left, top
    // right.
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

void DrawViewCanvas(int width, int height, const std::shared_ptr<qvtl::gl::QvTexture>& viewTexture,
                    qvtl::gl::QvFrameBuffer& offscreen, const qvtl::gl::QvVertexArrayObject& vertexArray,
                    VBOCache& vertexCache, TimelineProxy& proxy, const QColor& clear, bool premultiplied)
{
    if (!viewTexture)
        return;
    // The clear comes before the canvas and shader checks, so a view with nothing to draw still
    // shows the clear colour and not its last picture.
    BindTextureTarget(offscreen, viewTexture);
    glClearColor(float(clear.redF()), float(clear.greenF()), float(clear.blueF()), float(clear.alphaF()));
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    glViewport(0, 0, width, height);
    qvtl::gl::CheckGLError();

    const auto& view = proxy.View();
    const auto canvas = view ? view->Canvas() : nullptr;
    const auto document = proxy.Document();
    // The table is asked for only after this call, so that it can exist on the first paint.
    if (document)
        document->CreateShaderProgramTable();
    const auto shaders = document ? document->ShaderProgramTable() : nullptr;
    if (!canvas || !shaders) {
        UnbindTarget(offscreen, GL_FRAMEBUFFER);
        return;
    }

    float projection[16];
    OrthoMatrix(float(width), float(height), projection);
    ViewParameters parameters = ViewParametersOf(proxy);
    // The size passed in replaces the proxy's, so that the canvas matrix agrees with the
    // projection and viewport of this pass.
    parameters.viewWidth = width;
    parameters.viewHeight = height;
    const ViewMatrix toView = CanvasToViewMatrix(parameters);
    const float assetWidth = float(canvas->AssetWidth());
    const float assetHeight = float(canvas->AssetHeight());
    const float asset[8] = {0.0f, 0.0f, assetWidth, 0.0f, 0.0f, assetHeight, assetWidth, assetHeight};
    float corners[8];
    // Applies the column-major matrix by hand: entries 0 and 1 weigh x, 4 and 5 weigh y, 12 and 13
    // shift. With a scale of 0.5 and a shift of (100, 50), the asset corner (200, 0) lands on view
    // point (200, 50).
    for (int i = 0; i < 4; ++i) {
        const double x = asset[2 * i];
        const double y = asset[2 * i + 1];
        corners[2 * i] = float(toView[0] * x + toView[4] * y + toView[12]);
        corners[2 * i + 1] = float(toView[1] * x + toView[5] * y + toView[13]);
    }
    const auto& state = proxy.ActiveViewStateConst();
    DrawAssetBackground(corners, projection, state, proxy.DevicePixelRatio(), *shaders, vertexArray, vertexCache);

    const auto& texture = canvas->Texture();
    if (texture) {
        const bool minified = state.zoom < 1.0;
        // Texture parameters go to the bound texture, so the canvas is bound before they are set.
        canvas->Bind();
        // Clamping keeps linear filtering at the border from mixing in texels of the opposite
        // edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        bool anisotropic = false;
        if (minified) {
            texture->GenerateMipmaps();
            // Bound again so that the parameters below reach the canvas texture, whatever
            // `GenerateMipmaps` leaves bound.
            canvas->Bind();
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            // Caps the levels by the asset's size and not the texture's, which may differ.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                            CanvasMaximumMipmapLevel(canvas->AssetWidth(), canvas->AssetHeight()));
            if (texture->MaxAnisotropy() > 1.0f) {
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, texture->MaxAnisotropy());
                anisotropic = true;
            }
        }
        qvtl::gl::CheckGLError();

        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Premultiplied colours already hold their alpha and are added as they are; straight ones
        // must be multiplied by it here.
        glBlendFunc(premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The corners go in clip space already: P x M applied here.
        float clip[8];
        // In a view 200 pixels wide, x = 50 becomes 0.01 * 50 - 1 = -0.5. The program therefore
        // gets the identity as its matrix; passing the projection would apply it twice.
        for (int i = 0; i < 4; ++i) {
            clip[2 * i] = projection[0] * corners[2 * i] + projection[4] * corners[2 * i + 1] + projection[12];
            clip[2 * i + 1] = projection[1] * corners[2 * i] + projection[5] * corners[2 * i + 1] + projection[13];
        }
        // Only the part of the texture up to `TopRight` is shown. If that is 1920 in a texture
        // 2048 wide, s ends at 0.9375. A texture without size gives 0 instead of a division by
        // zero.
        const auto filled = canvas->TopRight();
        const float s = texture->Width() > 0 ? float(filled[0]) / float(texture->Width()) : 0.0f;
        const float t = texture->Height() > 0 ? float(filled[1]) / float(texture->Height()) : 0.0f;
        const float quad[16] = {clip[0], clip[1], 0.0f, 0.0f, clip[2], clip[3], s, 0.0f,
                                clip[4], clip[5], 0.0f, t,    clip[6], clip[7], s, t};
        const int program = qvtl::gl::QvShaderProgramTable::TextureRGBA;
        static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUseProgram(shaders->ProgramName(program));
        glUniformMatrix4fv(shaders->Locations(program).clipEyeMatrix, 1, GL_FALSE, identity);
        if (shaders->Locations(program).textureMap >= 0)
            glUniform1i(shaders->Locations(program).textureMap, 0);
        glBindVertexArray(vertexArray.Name());
        const auto& buffer = vertexCache.Upload(sizeof quad, quad).Buffer();
        glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
        qvtl::gl::DrawTexturedQuad();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(0);
        glUseProgram(0);
        glBlendFunc(GL_ONE, GL_ONE);
        glDisable(GL_BLEND);
        qvtl::gl::CheckGLError();

        // Filter, level limit and anisotropy belong to the texture object and would outlast this
        // pass, so they are put back for its next user. 1000 is GL's initial maximum level;
        // anisotropy is reset only if it was raised above.
        if (minified) {
            canvas->Bind();
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
            if (anisotropic)
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
        }
        canvas->UnBind();
        qvtl::gl::CheckGLError();
    }
    UnbindTarget(offscreen, GL_FRAMEBUFFER);
}

void DrawViewControls(ControlManager& manager, int width, int height,
                      const std::shared_ptr<qvtl::gl::QvTexture>& viewTexture,
                      const std::shared_ptr<qvtl::gl::QvRenderBuffer>& multisampleColour,
                      const std::shared_ptr<qvtl::gl::QvFrameBuffer>& offscreen,
                      const std::shared_ptr<qvtl::gl::QvFrameBuffer>& multisample,
                      const std::shared_ptr<qvtl::gl::QvFrameBuffer>& firstAuxiliary,
                      const std::shared_ptr<qvtl::gl::QvFrameBuffer>& secondAuxiliary,
                      const qvtl::gl::QvShaderProgramTable& shaders,
                      const std::shared_ptr<qvtl::gl::QvVertexArrayObject>& vertexArray,
                      const std::shared_ptr<VBOCache>& vertexCache)
{
    // Both the picture to paint over and the buffer to paint into are needed; without either the
    // view texture stays as the canvas pass left it.
    if (!viewTexture || !multisampleColour)
        return;
    ControlDrawResources resources;
    resources.multisampleFrameBuffer = multisample;
    resources.controlFrameBuffer = firstAuxiliary;
    resources.spareFrameBuffer = secondAuxiliary;
    resources.vertexArray = vertexArray;
    resources.vertexCache = vertexCache;
    resources.canvasTexture = viewTexture;
    // Handed over before the loop, so that the controls find this paint's buffers when `paintGL`
    // runs.
    manager.SetDrawResources(resources);

    glBindFramebuffer(GL_FRAMEBUFFER, multisample->Name());
    multisample->SetBoundTarget(GL_FRAMEBUFFER);
    multisample->AttachRenderBuffer(multisampleColour, GL_COLOR_ATTACHMENT0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    glViewport(0, 0, width, height);
    float projection[16];
    OrthoMatrix(float(width), float(height), projection);
    // The copy must come before blending is enabled. Blended by source alpha over the transparent
    // clear, translucent pixels would have their colour multiplied by their alpha and come out
    // darker.
    DrawTextureQuad(viewTexture->Name(), 0.0f, 0.0f, float(width), float(height), 1.0f, 1.0f, projection, shaders,
                    *vertexArray, *vertexCache);

    // Controls may bind frame buffers of their own; they draw into the multisample one.
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // `DrawTextureQuad` leaves no vertex array bound, so the shared one is bound again for the
    // controls.
    glBindVertexArray(vertexArray->Name());
    for (const auto& control : manager.SortedControls(1)) {
        if (control->isActive())
            control->paintGL();
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_MULTISAMPLE);
    qvtl::gl::CheckGLError();
    // The resolve also unbinds both frame buffers, which ends this pass.
    ResolveViewControls(viewTexture, multisampleColour, *offscreen, *multisample);
}

void ResolveViewControls(const std::shared_ptr<qvtl::gl::QvTexture>& viewTexture,
                         const std::shared_ptr<qvtl::gl::QvRenderBuffer>& multisampleColour,
                         qvtl::gl::QvFrameBuffer& offscreen, qvtl::gl::QvFrameBuffer& multisample)
{
    if (!viewTexture || !multisampleColour)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample.Name());
    multisample.SetBoundTarget(GL_READ_FRAMEBUFFER);
    // Attached again although `DrawViewControls` has just done so: the end of each resolve
    // detaches the buffer, and a resolve called by itself would otherwise have no source.
    multisample.AttachRenderBuffer(multisampleColour, GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, offscreen.Name());
    offscreen.SetBoundTarget(GL_DRAW_FRAMEBUFFER);
    offscreen.AttachColorTexture(viewTexture);
    // GL resolves a multisample source only between rectangles of equal size, so both take the
    // view texture's.
    glBlitFramebuffer(0, 0, viewTexture->Width(), viewTexture->Height(), 0, 0, viewTexture->Width(),
                      viewTexture->Height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    qvtl::gl::CheckGLError();
    // The two frame buffers sit on separate targets, so each is detached and unbound on its own.
    UnbindTarget(offscreen, GL_DRAW_FRAMEBUFFER);
    UnbindTarget(multisample, GL_READ_FRAMEBUFFER);
}

void PresentView(int width, int height, const std::shared_ptr<qvtl::gl::QvTexture>& viewTexture,
                 const qvtl::gl::QvShaderProgramTable& shaders, const qvtl::gl::QvVertexArrayObject& vertexArray,
                 VBOCache& vertexCache)
{
    // No frame buffer is bound here: the picture goes to whichever one the caller has bound.
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Without a view texture the target is left cleared, so no stale picture remains.
    if (!viewTexture)
        return;
    float projection[16];
    OrthoMatrix(float(width), float(height), projection);
    DrawTextureQuad(viewTexture->Name(), 0.0f, 0.0f, float(width), float(height), 1.0f, 1.0f, projection, shaders,
                    vertexArray, vertexCache);
}

} // namespace kesp::ui::viewer
