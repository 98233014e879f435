#pragma once

#include <QColor>

#include <memory>

namespace qvtl::gl {
class QvFrameBuffer;
class QvShaderProgramTable;
class QvVertexArrayObject;
} // namespace qvtl::gl

namespace kesp::ui::viewer {

class CanvasTarget;
class ControlManager;
class TimelineProxy;
class VBOCache;

// The passes of a view's paint. Each runs with the view's context current; the canvas target is
// the view's multisampled colour buffer with the texture it is resolved into. Sizes are device
// pixels of the view.

/// Clears the canvas target's colour buffer to the background and draws the engine canvas into
/// it at the active view state's zoom, pan and zoom anchor.
void DrawCanvasImage(int width, int height, CanvasTarget& target, qvtl::gl::QvFrameBuffer& primary,
                     const qvtl::gl::QvVertexArrayObject& vertexArray, VBOCache& vertexCache, TimelineProxy& proxy,
                     const QColor& background, bool notLayerView);

/// Hands the control manager its drawing resources, draws every active control in drawing order
/// into the canvas target's colour buffer and resolves the target.
void DrawControlsOverlay(ControlManager& manager, int width, int height, CanvasTarget& target,
                         const std::shared_ptr<qvtl::gl::QvFrameBuffer>& primary,
                         const std::shared_ptr<qvtl::gl::QvFrameBuffer>& secondary,
                         const std::shared_ptr<qvtl::gl::QvFrameBuffer>& firstControl,
                         const std::shared_ptr<qvtl::gl::QvFrameBuffer>& secondControl,
                         const qvtl::gl::QvShaderProgramTable& shaders,
                         const std::shared_ptr<qvtl::gl::QvVertexArrayObject>& vertexArray,
                         const std::shared_ptr<VBOCache>& vertexCache);

/// Copies the canvas target's colour buffer into its texture (nearest).
void ResolveCanvasTarget(CanvasTarget& target, qvtl::gl::QvFrameBuffer& primary, qvtl::gl::QvFrameBuffer& secondary);

/// Clears the bound frame buffer to transparent black and draws the canvas target's texture
/// over all of it.
void PresentCanvasTarget(int width, int height, CanvasTarget& target, const qvtl::gl::QvShaderProgramTable& shaders,
                         const qvtl::gl::QvVertexArrayObject& vertexArray, VBOCache& vertexCache);

/// Draws `texture` (its part from texel (0, 0) to texel (right, top)) as the quad (x0, y0)-(x1, y1)
/// through `matrix` with the texture program; the target frame buffer and viewport are the
/// caller's.
void DrawTextureQuad(unsigned int texture, float x0, float y0, float x1, float y1, float s1, float t1,
                     const float matrix[16], const qvtl::gl::QvShaderProgramTable& shaders,
                     const qvtl::gl::QvVertexArrayObject& vertexArray, VBOCache& vertexCache);

} // namespace kesp::ui::viewer
