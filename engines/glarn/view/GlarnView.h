#pragma once

#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/RenderOptions.h"

#include <memory>

namespace kesp::ledra {
class CompositionAsset;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::glarn {

class Glarn;

/// What a viewer renders into: a canvas of its own, the render options and, optionally, a
/// camera of the view's own that replaces the shot's cameras for 3D layers.
class GlarnView {
public:
    /// A view of width x height at that downsample and bit depth; null for a size of 0 or
    /// one above the largest texture. Needs a current context.
    static std::shared_ptr<GlarnView> Create(int width, int height, int downsample, int bitDepth);
    static std::shared_ptr<GlarnView> Create(const std::shared_ptr<GlarnCamera>& camera, int width, int height,
                                             int downsample, int bitDepth);

    const std::shared_ptr<GlarnCanvas>& Canvas() const { return m_canvas; }
    RenderOptions& Options() { return m_options; }
    const RenderOptions& Options() const { return m_options; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    const std::shared_ptr<GlarnCamera>& ViewCamera() const { return m_camera; }
    void SetViewCamera(const std::shared_ptr<GlarnCamera>& camera) { m_camera = camera; }
    int DownsampleValue() const { return m_options.downsample; }

private:
    friend class Glarn;
    GlarnView() = default;

    std::weak_ptr<ledra::CompositionAsset> m_composition;
    std::weak_ptr<ledra::EditorSequence> m_sequence;
    int m_frame = 0;

    std::shared_ptr<GlarnCanvas> m_canvas;
    RenderOptions m_options;
    std::shared_ptr<GlarnCamera> m_camera;
    bool m_active = true;
};

} // namespace kesp::glarn
