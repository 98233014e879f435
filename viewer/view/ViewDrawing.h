#pragma once

#include <QColor>

#include <memory>

namespace qvtl::gl {
class QvFrameBuffer;
class QvRenderBuffer;
class QvShaderProgramTable;
class QvTexture;
class QvVertexArrayObject;
} // namespace qvtl::gl

namespace kesp::ui::viewer {

class ControlManager;
class TimelineProxy;
class VBOCache;

// The passes of a view's paint. Each runs with the view's context current and leaves no frame
// buffer bound and no program in use. The view texture holds the view's picture in device pixels;
// the multisample colour buffer is where the controls are drawn over it. Sizes are device pixels
// of the view.

/// The canvas pass: clears the view texture to `clear`, fills the shown asset's area with the view
/// state's background colour or checkerboard and draws the engine canvas over it at the view
/// state's zoom, pan and zoom anchor. The canvas is blended as premultiplied when `premultiplied`
/// holds, with straight alpha otherwise. Below a zoom of 1 the canvas is minified through its
/// mipmaps.
void DrawViewCanvas(int width, int height, const std::shared_ptr<qvtl::gl::QvTexture>& viewTexture,
                    qvtl::gl::QvFrameBuffer& offscreen, const qvtl::gl::QvVertexArrayObject& vertexArray,
                    VBOCache& vertexCache, TimelineProxy& proxy, const QColor& clear, bool premultiplied);

/// The controls pass: copies the view texture into the multisample colour buffer, draws every
/// active control of `manager` over it in drawing order with multisampling and resolves the
/// result back into the view texture.
void DrawViewControls(ControlManager& manager, int width, int height,
                      const std::shared_ptr<qvtl::gl::QvTexture>& viewTexture,
                      const std::shared_ptr<qvtl::gl::QvRenderBuffer>& multisampleColour,
                      const std::shared_ptr<qvtl::gl::QvFrameBuffer>& offscreen,
                      const std::shared_ptr<qvtl::gl::QvFrameBuffer>& multisample,
                      const std::shared_ptr<qvtl::gl::QvFrameBuffer>& firstAuxiliary,
                      const std::shared_ptr<qvtl::gl::QvFrameBuffer>& secondAuxiliary,
                      const qvtl::gl::QvShaderProgramTable& shaders,
                      const std::shared_ptr<qvtl::gl::QvVertexArrayObject>& vertexArray,
                      const std::shared_ptr<VBOCache>& vertexCache);

/// The resolve pass: copies the multisample colour buffer (what the last controls pass drew) into
/// the view texture (nearest).
void ResolveViewControls(const std::shared_ptr<qvtl::gl::QvTexture>& viewTexture,
                         const std::shared_ptr<qvtl::gl::QvRenderBuffer>& multisampleColour,
                         qvtl::gl::QvFrameBuffer& offscreen, qvtl::gl::QvFrameBuffer& multisample);

/// The present pass: clears the bound frame buffer to transparent black and draws the view
/// texture over all of it.
void PresentView(int width, int height, const std::shared_ptr<qvtl::gl::QvTexture>& viewTexture,
                 const qvtl::gl::QvShaderProgramTable& shaders, const qvtl::gl::QvVertexArrayObject& vertexArray,
                 VBOCache& vertexCache);

/// Draws `texture` (its part from texel (0, 0) to texel (right, top)) as the quad (x0, y0)-(x1, y1)
/// through `matrix` with the texture program; the target frame buffer and viewport are the
/// caller's.
void DrawTextureQuad(unsigned int texture, float x0, float y0, float x1, float y1, float s1, float t1,
                     const float matrix[16], const qvtl::gl::QvShaderProgramTable& shaders,
                     const qvtl::gl::QvVertexArrayObject& vertexArray, VBOCache& vertexCache);

/// The highest mipmap level the canvas pass minifies an asset of that size through.
int CanvasMaximumMipmapLevel(int assetWidth, int assetHeight);

} // namespace kesp::ui::viewer
