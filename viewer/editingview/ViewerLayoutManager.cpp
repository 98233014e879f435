/*
 * Renders the editing view into an offscreen buffer: preview canvases scaled into their slots,
 * then the time code bar over the lower edge. `Render` sets up the frame buffer and a pixel
 * projection, and asks the virtual `DrawViews`, `ViewRects` and time code sources what goes where,
 * so a derived layout need only override those. `Fitted` does the geometry and `DrawCanvas` the GL
 * work for one preview. GL bindings are set back to 0 after use, and a context must be current
 * throughout. The GLEW header has to come before any other OpenGL header.
 */
#include <GL/glew.h>

#include "viewer/editingview/ViewerLayoutManager.h"

#include "common/EditingViewerData.h"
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
#include "viewer/editingview/TimeCodeBar.h"

#include <cmath>

namespace kesp::ui::viewer {

ViewerLayoutManager::ViewerLayoutManager(int viewCount, float barFraction)
    : m_viewCount(viewCount)
    , m_barFraction(barFraction)
    , m_bar(TimeCodeBar::Create())
{
}

ViewerLayoutManager::~ViewerLayoutManager() = default;

// One shared constant item, so the functions returning a reference have something that outlives
// the call.
const EditingPreviewItem& ViewerLayoutManager::EmptyItem()
{
    static const EditingPreviewItem empty;
    return empty;
}

// An index past the end and a null slot are treated alike, so callers need not check either.
const EditingPreviewItem& ViewerLayoutManager::ItemAt(const FramePreviews& previews, std::size_t index)
{
    return index < previews.size() && previews[index] ? previews[index]->Request() : EmptyItem();
}

const EditingPreviewItem& ViewerLayoutManager::LeftTimeCodeSource(const FramePreviews& previews) const
{
    return ItemAt(previews, 0);
}

const EditingPreviewItem& ViewerLayoutManager::RightTimeCodeSource(const FramePreviews&) const { return EmptyItem(); }

// No rectangles means that `DrawViews` has nothing to loop over, whatever previews are passed.
std::vector<QRectF> ViewerLayoutManager::ViewRects(int, int) const { return {}; }

// Stops at the shorter of the two lists. A null preview leaves its slot black, and the later ones
// keep their own places.
void ViewerLayoutManager::DrawViews(glarn::Glarn& engine, const FramePreviews& previews, int width, int height,
                                    const qvtl::matl::QvMatrix4_32f& projection) const
{
    const std::vector<QRectF> rects = ViewRects(width, height);
    for (std::size_t i = 0; i < rects.size() && i < previews.size(); ++i) {
        if (!previews[i])
            continue;
        const QRectF& rect = rects[i];
        DrawCanvas(static_cast<float>(rect.x()), static_cast<float>(rect.y()), static_cast<float>(rect.width()),
                   static_cast<float>(rect.height()), projection, *previews[i], engine);
    }
}

// Compares the aspect ratios to find the side that limits the scale. A 1920 x 1080 frame in a 960
// x 1080 slot is the wider one: scale 0.5, height 540, margins of 270 above and below. With equal
// ratios neither branch runs and the frame fills the slot.
QRectF ViewerLayoutManager::Fitted(const QRectF& rect, int assetWidth, int assetHeight)
{
    // Guards the divisions below; the null rectangle is empty, which makes `DrawCanvas` return.
    if (assetWidth <= 0 || assetHeight <= 0 || rect.width() <= 0.0 || rect.height() <= 0.0)
        return {};
    const double a = assetWidth;
    const double b = assetHeight;
    const double w = rect.width();
    const double h = rect.height();
    double scale = w / a;
    double marginX = 0.0;
    double marginY = 0.0;
    if (a / b > w / h) {
        marginY = (h - w / a * b) / 2.0;
    } else if (a / b < w / h) {
        scale = h / b;
        marginX = (w - h / b * a) / 2.0;
    }
    return QRectF(rect.x() + marginX, rect.y() + marginY, a * scale, b * scale);
}

void ViewerLayoutManager::DrawCanvas(float x, float y, float width, float height,
                                     const qvtl::matl::QvMatrix4_32f& projection, const FramePreview& preview,
                                     glarn::Glarn& engine)
{
    const auto& canvas = preview.Canvas();
    if (!canvas || !canvas->Texture())
        return;
    const int assetWidth = canvas->AssetWidth();
    const int assetHeight = canvas->AssetHeight();
    const QRectF fitted = Fitted(QRectF(x, y, width, height), assetWidth, assetHeight);
    if (fitted.isEmpty())
        return;
    const auto& texture = *canvas->Texture();
    const auto topRight = canvas->TopRight();
    // The frame may cover just part of its texture, so the coordinates end at the canvas's top
    // right corner: 960 of 1024 texels give 0.9375 instead of 1.
    const float s = static_cast<float>(topRight[0]) / static_cast<float>(texture.Width());
    const float t = static_cast<float>(topRight[1]) / static_cast<float>(texture.Height());
    // One factor serves both axes, because `Fitted` keeps the aspect ratio.
    const auto scale = static_cast<float>(fitted.width() / assetWidth);
    qvtl::matl::QvMatrix4_32f model;
    model(0, 0) = scale;
    model(1, 1) = scale;
    model(2, 2) = scale;
    model(0, 3) = static_cast<float>(fitted.x());
    model(1, 3) = static_cast<float>(fitted.y());
    // The model is applied first, then the projection: the quad is given in asset pixels, scaled
    // and moved to target pixels, then taken to clip space.
    qvtl::matl::QvMatrix4_32f clipEye = projection;
    clipEye *= model;

    const auto& shaders = *engine.Shaders();
    const int program = qvtl::gl::QvShaderProgramTable::TextureRGBA;
    glUseProgram(shaders.ProgramName(program));
    glUniformMatrix4fv(shaders.Locations(program).clipEyeMatrix, 1, GL_FALSE, clipEye.Data());
    // A location of -1 means that the program has no such active uniform. The 0 set here is the
    // texture unit activated next.
    if (shaders.Locations(program).textureMap >= 0)
        glUniform1i(shaders.Locations(program).textureMap, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(texture.Target(), texture.Name());
    glBindVertexArray(engine.VertexArrayObject()->Name());
    glBindBuffer(GL_ARRAY_BUFFER, engine.VertexBufferObject()->Name());
    const auto a = static_cast<float>(assetWidth);
    const auto b = static_cast<float>(assetHeight);
    // Four vertices of x, y, s, t: lower left, lower right, upper left, upper right.
    const float quad[16] = {0, 0, 0, 0, a, 0, s, 0, 0, b, 0, t, a, b, s, t};
    // Overwrites the first 64 bytes of the engine's own vertex buffer, which must already be at
    // least that large, since this call cannot enlarge it.
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    // Canvases hold premultiplied colour: what they leave uncovered stays black and opaque.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    qvtl::gl::DrawTexturedQuad();
    glDisable(GL_BLEND);
    glBindTexture(texture.Target(), 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

void ViewerLayoutManager::Render(glarn::Glarn& engine, const EditingViewerData& data, const FramePreviews& previews,
                                 int width, int height, qvtl::gl::QvFrameBuffer& frameBuffer, RenderResource& resource)
{
    // The bar's box follows from the target size and the fixed bar fraction, so a change of size
    // is the one thing here that calls for new measuring.
    if (width != m_lastWidth || height != m_lastHeight) {
        m_lastWidth = width;
        m_lastHeight = height;
        m_bar->SetNeedsMeasuring();
    }
    // Binding comes first, as attaching acts on the bound frame buffer; clearing comes after, as
    // it needs the attached buffer to write to.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.Name());
    frameBuffer.SetBoundTarget(GL_FRAMEBUFFER);
    frameBuffer.AttachRenderBuffer(resource.renderBuffer, GL_COLOR_ATTACHMENT0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();

    glViewport(0, 0, width, height);
    qvtl::matl::QvMatrix4_32f projection;
    // One unit is one pixel with the origin at the lower left, the same system that `ViewRects`
    // uses.
    projection.Ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    DrawViews(engine, previews, width, height, projection);

    if (m_barFraction > 0.0f) {
        const float barHeight = static_cast<float>(height) * m_barFraction;
        // The inset is taken off on both sides: a bar of 100 pixels has an inset of 10, which
        // leaves a text box 80 high and 20 narrower than the target.
        const float inset = std::sqrt(barHeight);
        m_bar->Draw(engine, QPointF(inset, inset), static_cast<float>(width) - 2.0f * inset, barHeight - 2.0f * inset,
                    projection, data, LeftTimeCodeSource(previews), RightTimeCodeSource(previews));
    }
    qvtl::gl::CheckGLError();
    // Must run before frame buffer 0 is bound, while this one is still the bound target.
    frameBuffer.Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Puts back OpenGL's initial clear colour, so the opaque black does not carry over to later
    // clears in this context.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace kesp::ui::viewer
