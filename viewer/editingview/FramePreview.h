#pragma once

#include "viewer/EditingViewerData.h"

#include <memory>

namespace kesp::glarn {
class Glarn;
class GlarnCanvas;
class GlarnCanvasCache;
struct RenderOptions;
} // namespace kesp::glarn

namespace kesp::ui::viewer {

/// One frame of the editing view: a visual clip of the editing sequence at one sequence frame,
/// rendered once into a canvas and kept while consecutive editing renders ask for it.
class FramePreview {
public:
    explicit FramePreview(const EditingPreviewItem& request)
        : m_request(request)
    {
    }

    const EditingPreviewItem& Request() const { return m_request; }
    /// Empty until rendered, and again after `ReleaseCanvas`.
    const std::shared_ptr<glarn::GlarnCanvas>& Canvas() const { return m_canvas; }
    void ReleaseCanvas() { m_canvas.reset(); }

    /// Renders the clip when there is no canvas yet and the identifier is not null: a canvas of
    /// the cache, sized from the sequence's video settings and the options' downsample, the clip
    /// found in the engine's current project's editing sequence. A clip that is not there (the
    /// edit removed it) leaves the canvas empty of content (transparent). Returns 1 and releases
    /// the canvas when the engine fails, else 0. Render thread, with its context current.
    int Render(glarn::Glarn& engine, glarn::GlarnCanvasCache& canvases, const glarn::RenderOptions& options);

private:
    EditingPreviewItem m_request;
    std::shared_ptr<glarn::GlarnCanvas> m_canvas;
};

} // namespace kesp::ui::viewer
