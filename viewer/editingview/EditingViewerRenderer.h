#pragma once

#include "common/EditingViewerData.h"

#include "engines/glarn/view/GlarnCanvasCache.h"
#include "qvtl/QvID.h"
#include "render/ViewKindState.h"

#include <memory>
#include <vector>

namespace kesp::glarn {
class Glarn;
struct RenderOptions;
} // namespace kesp::glarn

namespace qvtl::gl {
class QvFrameBuffer;
}

namespace kesp::ui::viewer {

class FramePreview;
class ViewerLayoutManager;
struct RenderResource;

/// Renders the editing view on the render thread: each requested frame once into a canvas of its
/// own, kept while consecutive editing renders ask for the same frame, then composed by the
/// layout of the editing data into the view's render buffer and resolved into its texture.
///
/// | layout | manager                                                   | bar     |
/// |--------|-----------------------------------------------------------|---------|
/// | 0      | nothing shown (opaque black)                              | none    |
/// | 1      | one preview above the bar                                 | 0.21 h  |
/// | 2      | two previews side by side                                 | 0.21 h  |
/// | 3      | two large previews, two small ones at the far left, right | 0.12 h  |
/// | 4      | two large previews, two small ones in the middle          | 0.12 h  |
class EditingViewerRenderer : public ViewKindState {
public:
    EditingViewerRenderer();
    ~EditingViewerRenderer() override;
    EditingViewerRenderer(const EditingViewerRenderer&) = delete;
    EditingViewerRenderer& operator=(const EditingViewerRenderer&) = delete;

    /// Renders the view; 1 when a preview failed (the view then holds nothing new), else 0.
    /// A layout index without a manager shows no preview (opaque black).
    /// Render thread, with its context current.
    int Render(glarn::Glarn& engine, int width, int height, const glarn::RenderOptions& options,
               const EditingViewerData& data, qvtl::gl::QvFrameBuffer& copyFrameBuffer,
               qvtl::gl::QvFrameBuffer& readFrameBuffer, RenderResource& resource);

    const std::vector<std::shared_ptr<FramePreview>>& Previews() const { return m_previews; }
    /// Releases the canvas of every preview of that clip and frame, so it renders again.
    void ReleasePreviews(const qvtl::QvID& objectId, int frame);
    /// Drops every preview (their canvases go back to the cache).
    void ClearPreviews() { m_previews.clear(); }
    /// Another kind of view rendered: the previews are not kept.
    void OtherKindRendered() override { ClearPreviews(); }
    glarn::GlarnCanvasCache& CanvasCache() { return m_canvases; }
    /// The layout managers by layout index.
    const std::vector<std::shared_ptr<ViewerLayoutManager>>& Layouts() const { return m_layouts; }

private:
    std::vector<std::shared_ptr<FramePreview>> m_previews;
    std::vector<std::shared_ptr<ViewerLayoutManager>> m_layouts;
    glarn::GlarnCanvasCache m_canvases;
};

} // namespace kesp::ui::viewer
