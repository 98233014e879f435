#pragma once

#include "common/EditingViewerData.h"

#include <memory>

namespace kesp::glarn {
class Glarn;
class GlarnCanvas;
class GlarnCanvasCache;
struct RenderOptions;
} // namespace kesp::glarn

namespace kesp::ledra {
class Project;
class VisualObject;
} // namespace kesp::ledra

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

    /// Renders the clip when there is no canvas yet and the identifier is not null: the clip
    /// found in the engine's current project's editing sequence, into a canvas of the cache of
    /// the clip's frame size (`FrameSize`) and the options' downsample; for a grade clip, the
    /// whole sequence at that frame (with the edit applied, as the render job has it). A clip that is not there
    /// (the edit removed it) or whose asset is gone gets no canvas: its rectangle stays black,
    /// the result 0. Returns 1 and releases the canvas when the engine fails, else 0.
    /// Render thread, with its context current.
    int Render(glarn::Glarn& engine, glarn::GlarnCanvasCache& canvases, const glarn::RenderOptions& options);

    /// The size a clip's frame is shown at: an asset clip's asset's width times its pixel
    /// aspect ratio (truncated) by its height, a text or grade clip's the sequence's video size.
    /// False when the asset clip's asset is not in the project or the size is empty.
    /// The sequence frame the engine renders for an item's frame: an asset clip's item frame is
    /// its source position in sequence frames, less the clip's offset from its source (instance
    /// start minus clip start); a grade clip's counts from the clip's start; a text clip's is
    /// taken as it is.
    static int SequenceFrame(const ledra::VisualObject& object, int frame);
    static bool FrameSize(const ledra::Project& project, const ledra::VisualObject& object, int& width, int& height);

private:
    EditingPreviewItem m_request;
    std::shared_ptr<glarn::GlarnCanvas> m_canvas;
};

} // namespace kesp::ui::viewer
